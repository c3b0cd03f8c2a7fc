#pragma once

#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace namfex {

class FileSystem;

// One switch of a program's own: its name as typed ("--mask") and what it does to the reading.
struct KnownSwitch
{
    enum Kind { Flag, WithValue, Help };
    std::string_view name;
    Kind kind = Flag; // WithValue: the next argument is its value, whatever it reads; Help: as --help
};

// What the arguments of namfex or namfex-list ask for.
struct CommandLine
{
    enum class Request {
        Run,        // process `paths`
        Help,       // print the help and end
        Version,    // print the version and end
        UsageError, // `message` says what is wrong; the usage follows it
        NoFileList, // an item names no local file; `message` asks for files and names it (see NonLocalItemLine)
    };
    Request request = Request::Run;
    std::vector<std::pair<std::string, std::string>> switches; // the program's own, in order, with their values
    std::vector<std::string> paths;                            // Run: the items' paths, in their order
    bool fromClipboard = false; // Run: the window program's --clipboard, in place of items
    QString preset;             // Run: the window program's --preset NAME (empty without), for this drop
    QString message;            // UsageError and NoFileList: German, one line
};

// Reads the arguments after the program's name. Up to "--", an argument that starts with "-"
// (other than "-" itself) is a switch: --help and --version end the reading at once, the
// program's `own` switches are noted, any other is a usage error ("Unbekannte Angabe: -x"), as
// is a switch without its value. Every other argument, and each one after "--", is an item: a
// path or a file:// address made into the path a drop of that item gives (see
// PathOfArgument). An empty item is a usage error; an item that names no local file makes the
// request NoFileList, once the whole line has been read without a usage error.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments, std::span<const KnownSwitch> own,
                            std::string_view workingFolder, FileSystem& fs);

// "--preset NAME", of both programs: the list has the shape of the user's preset NAME.
inline constexpr KnownSwitch PresetSwitch = {"--preset", KnownSwitch::WithValue};

// The window program's own switches: "--clipboard", the files and folders copied to the
// clipboard processed as a drop of them, and --preset.
inline constexpr KnownSwitch WindowProgramSwitches[] = {{"--clipboard", KnownSwitch::Flag}, PresetSwitch};

// Reads the window program's arguments: as ReadCommandLine with WindowProgramSwitches, with
// `fromClipboard` set by --clipboard and `preset` by --preset (the last one given, from the
// locale's encoding); --clipboard together with items is a usage error, and so is --preset
// with neither.
CommandLine ReadWindowCommandLine(const std::vector<std::string>& arguments, std::string_view workingFolder,
                                  FileSystem& fs);

// "<program name> <version>", as --version prints it (without the line end).
QString VersionLine();

// The text of a command-line argument: in the locale's encoding, on Windows in UTF-8 (see
// commandArguments).
QString ArgumentText(const std::string& argument);

} // namespace namfex
