#include "collect/commandline.h"

#include "collect/dropdata.h"
#include "collect/dropmessages.h"
#include "common/identity.h"

#include <algorithm>
#include <optional>

namespace namfex {

CommandLine ReadCommandLine(const std::vector<std::string>& arguments, std::span<const KnownSwitch> own,
                            std::string_view workingFolder, FileSystem& fs)
{
    CommandLine line;
    const auto usageError = [&line](const QString& message) {
        line.request = CommandLine::Request::UsageError;
        line.message = message;
        line.switches.clear();
        line.paths.clear();
        return line;
    };

    std::vector<std::string> items;
    bool onlyItems = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyItems || argument.size() < 2 || argument.front() != '-') {
            if (argument.empty())
                return usageError(EmptyPathMessage());
            items.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyItems = true;
            continue;
        }
        const auto known =
            std::find_if(own.begin(), own.end(), [&](const KnownSwitch& s) { return s.name == argument; });
        if (argument == "--help" || (known != own.end() && known->kind == KnownSwitch::Help)) {
            line.request = CommandLine::Request::Help;
            return line;
        }
        if (argument == "--version") {
            line.request = CommandLine::Request::Version;
            return line;
        }
        if (known == own.end())
            return usageError(UnknownSwitchMessage(argument));
        if (known->kind == KnownSwitch::WithValue) {
            if (i + 1 >= arguments.size())
                return usageError(MissingValueMessage(argument));
            line.switches.emplace_back(argument, arguments[++i]);
        } else {
            line.switches.emplace_back(argument, std::string());
        }
    }

    if (items.empty())
        return line;
    if (std::optional<std::vector<std::string>> paths = FileListFromArguments(items, workingFolder, fs)) {
        line.paths = std::move(*paths);
        return line;
    }
    // No file list: the message names the first item that is no local file.
    line.request = CommandLine::Request::NoFileList;
    const auto isNoFile = [&](const std::string& item) { return !PathOfArgument(item, workingFolder, fs); };
    const std::string& item = *std::find_if(items.begin(), items.end(), isNoFile);
    line.message = NoFileListArgumentMessage(QByteArray(item.data(), static_cast<qsizetype>(item.size())));
    return line;
}

CommandLine ReadWindowCommandLine(const std::vector<std::string>& arguments, std::string_view workingFolder,
                                  FileSystem& fs)
{
    CommandLine line = ReadCommandLine(arguments, WindowProgramSwitches, workingFolder, fs);
    if (line.switches.empty())
        return line;
    // The clipboard or the items say what is processed, never both: which would come first?
    if (line.request == CommandLine::Request::Run && line.paths.empty()) {
        line.fromClipboard = true;
    } else if (line.request == CommandLine::Request::Run || line.request == CommandLine::Request::NoFileList) {
        line.request = CommandLine::Request::UsageError;
        line.message = ClipboardWithPathsMessage();
        line.paths.clear();
    }
    line.switches.clear();
    return line;
}

QString VersionLine()
{
    return ProductName() + QLatin1Char(' ') + VersionLabel(VersionBare);
}

} // namespace namfex
