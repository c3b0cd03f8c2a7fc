/*
 * Records clipboard writes and messages and counts yields, letting a test make the clipboard
 * refuse or stop at a chosen yield.
 */
#pragma once

#include "platform/services.h"

#include <QStringList>
#include <optional>
#include <string>

namespace namfex::test {

class RecordingClipboard final : public ClipboardSink
{
public:
    bool setText(std::string text, std::string table) override
    {
        // Counted before the refusal check, so refused writes count too.
        ++writes;
        if (refuse)
            return false;
        this->text = std::move(text);
        this->table = std::move(table);
        return true;
    }
    std::optional<std::string> text;
    std::string table; // the HTML table given beside the last text
    int writes = 0;
    bool refuse = false;
    int error = 0; // the error number a refusal gives
    int lastError() const override { return refuse ? error : 0; }
};

class RecordingMessages final : public MessageSink
{
public:
    void showMessage(const QString& text) override { messages.append(text); }
    QStringList messages;
};

class CountingYield final : public EventYield
{
public:
    // The default -1 is never reached, so yield keeps returning true; with abandonAt 3 the third
    // call returns false.
    bool yield() override { return ++count != abandonAt; }
    int count = 0;
    int abandonAt = -1;
};

} // namespace namfex::test
