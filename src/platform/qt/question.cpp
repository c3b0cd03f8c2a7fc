/*
 * Builds an OK/Cancel question box and asks through it modally.
 */
#include "platform/qt/question.h"

#include "platform/qt/displaytext.h"

#include <QMessageBox>

namespace namfex {

std::unique_ptr<QMessageBox> CreateQuestionBox(const QString& title, const QString& text, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, title, DisplayText(text),
                                             QMessageBox::Ok | QMessageBox::Cancel, parent);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

bool MessageBoxQuestion::ask(const QString& text)
{
    const std::unique_ptr<QMessageBox> box = CreateQuestionBox(m_title, text, m_parent);
    // Esc and the window's close button both give Cancel, so false.
    return box->exec() == QMessageBox::Ok;
}

} // namespace namfex
