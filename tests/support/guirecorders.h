#pragma once

#include "platform/qt/question.h"
#include "platform/qt/shell.h"
#include "platform/settingsbackend.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVector>

namespace namfex::test {

// Settings kept in memory; every save is also logged in order.
class MemorySettings final : public SettingsBackend
{
public:
    bool save(const QString& key, const QString& value) override
    {
        values.insert(key, value);
        saves.append({key, value});
        return true;
    }
    std::optional<QString> read(const QString& key) override
    {
        const auto found = values.constFind(key);
        if (found == values.constEnd())
            return std::nullopt;
        return *found;
    }
    QMap<QString, QString> values;
    QVector<QPair<QString, QString>> saves;
};

// Records what would have been handed to the desktop.
class RecordingOpener final : public DocumentOpener
{
public:
    void open(const QString& target) override { opened.append(target); }
    QStringList opened;
};

// Answers questions with a fixed answer and records them.
class AnsweringQuestion final : public QuestionSink
{
public:
    explicit AnsweringQuestion(bool answer) : m_answer(answer) {}
    bool ask(const QString& text) override
    {
        asked.append(text);
        return m_answer;
    }
    QStringList asked;

private:
    bool m_answer;
};

} // namespace namfex::test
