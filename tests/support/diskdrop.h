#pragma once

#include "collect/dropprocessor.h"
#include "options/optionset.h"
#include "platform/filesystem.h"
#include "platform/services.h"

#include "support/optiontext.h"
#include "support/recorders.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

namespace namfex::test {

// What a drop on the real file system gave: the clipboard's lines, the outcome and the
// messages shown.
struct DiskDrop
{
    std::vector<std::string> lines;
    DropOutcome outcome;
    QStringList messages;
};

// Drops the items with the options of `optionText`, collated in German, and splits the
// clipboard's text into lines, checking that every line ends in CR LF.
inline DiskDrop dropOnDisk(const char* optionText, const std::vector<std::string>& items)
{
    const OptionSet options = OptionsFrom(optionText);
    RecordingClipboard clipboard;
    RecordingMessages messages;
    NoYield yield;
    DropProcessor processor(options, systemFileSystem(), clipboard, messages, yield, "de_DE.UTF-8");
    DiskDrop result;
    result.outcome = processor.CollectDroppedNames(items);
    result.messages = messages.messages;
    const std::string text = clipboard.text.value_or("");
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos)
            break;
        result.lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return result;
}

} // namespace namfex::test
