/*
 * Turns a program's argument strings into a CommandLine request. ReadCommandLine splits the
 * arguments into switches and items, then has FileListFromArguments turn the items into paths.
 * ReadWindowCommandLine runs that reading with the window program's switches, then checks how
 * --clipboard, --preset and the items combine. VersionLine and ArgumentText build the texts that
 * are printed or stored.
 */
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
    // A usage error drops the switches and paths read so far, so callers never act on a partial
    // reading.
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
        // "-" alone, and every argument after "--", is an item; an empty item fails at once, even
        // after "--".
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
        // Help and version end the reading where they stand: "--help -x" asks for help, but "-x
        // --help" is a usage error because "-x" is met first.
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
            // The value is taken as the next argument whatever it reads, so "--preset --clipboard"
            // sets the preset to "--clipboard".
            if (i + 1 >= arguments.size())
                return usageError(MissingValueMessage(argument));
            line.switches.emplace_back(argument, arguments[++i]);
        } else {
            line.switches.emplace_back(argument, std::string());
        }
    }

    // Switches alone leave a Run request with no paths.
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
    bool clipboard = false;
    bool preset = false;
    // Each --preset overwrites the one before, so the last wins; any other switch of this program
    // is --clipboard.
    for (const auto& [name, value] : line.switches) {
        if (name == PresetSwitch.name) {
            preset = true;
            line.preset = ArgumentText(value);
        } else {
            clipboard = true;
        }
    }
    // Their meaning now lives in fromClipboard and preset.
    line.switches.clear();
    // These checks only touch Run and NoFileList requests; Help, Version and UsageError pass
    // through unchanged. For example, "--clipboard a.txt" is a usage error, and "--preset X"
    // without items is one too.
    const bool run = line.request == CommandLine::Request::Run;
    // Unlike the reader's own lambda, this one also clears the preset and returns nothing.
    const auto usageError = [&line](const QString& message) {
        line.request = CommandLine::Request::UsageError;
        line.message = message;
        line.paths.clear();
        line.preset.clear();
    };
    // The clipboard or the items say what is processed, never both: which would come first?
    if (clipboard && run && line.paths.empty())
        line.fromClipboard = true;
    else if (clipboard && (run || line.request == CommandLine::Request::NoFileList))
        usageError(ClipboardWithPathsMessage());
    else if (preset && run && line.paths.empty())
        usageError(PresetWithoutItemsMessage()); // a start that only shows the window has no list to shape
    return line;
}

QString VersionLine()
{
    return ProductName() + QLatin1Char(' ') + VersionLabel(VersionBare);
}

QString ArgumentText(const std::string& argument)
{
#ifdef _WIN32
    // On Windows the arguments arrive as UTF-8; elsewhere they are in the locale's encoding.
    return QString::fromUtf8(argument);
#else
    return QString::fromLocal8Bit(argument);
#endif
}

} // namespace namfex
