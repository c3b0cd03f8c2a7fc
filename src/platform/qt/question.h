#pragma once

#include "platform/services.h"

#include <QString>
#include <memory>
#include <utility>

class QMessageBox;
class QWidget;

namespace namfex {

// A question box with the given title, the information icon, OK and Cancel with OK as the
// default button and Esc as Cancel, the text with its CRs shown as line breaks. Not yet shown.
std::unique_ptr<QMessageBox> CreateQuestionBox(const QString& title, const QString& text, QWidget* parent = nullptr);

// Asks through a modal box of CreateQuestionBox; the caller passes the program's title.
class MessageBoxQuestion final : public QuestionSink
{
public:
    explicit MessageBoxQuestion(QString title, QWidget* parent = nullptr) : m_title(std::move(title)), m_parent(parent)
    {
    }
    bool ask(const QString& text) override;

private:
    QString m_title;
    QWidget* m_parent;
};

} // namespace namfex
