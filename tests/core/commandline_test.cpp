#include "collect/commandline.h"
#include "collect/dropdata.h"
#include "collect/dropmessages.h"
#include "platform/filesystem.h"

#include <QMimeData>
#include <gtest/gtest.h>

using namespace namfex;

namespace {

using Request = CommandLine::Request;
using Switches = std::vector<std::pair<std::string, std::string>>;
using Paths = std::vector<std::string>;

// A program with switches of its own, as namfex-list has; namfex has none.
constexpr KnownSwitch ListSwitches[] = {
    {"--mask", KnownSwitch::WithValue}, {"--copy", KnownSwitch::Flag}, {"-h", KnownSwitch::Help}};

struct Case
{
    const char* name;
    bool ownSwitches; // read with ListSwitches, else with none
    std::vector<std::string> arguments;
    Request request;
    Switches switches;
    Paths paths;
    std::string message;
};

const std::string Refused = "Bitte nur Datei- und Verzeichnisnamen übergeben. ";

std::string requestName(Request request)
{
    switch (request) {
    case Request::Run:
        return "Run";
    case Request::Help:
        return "Help";
    case Request::Version:
        return "Version";
    case Request::UsageError:
        return "UsageError";
    case Request::NoFileList:
        return "NoFileList";
    }
    return "?";
}

TEST(CommandLineTest, ReadsSwitchesAndItems)
{
    const Case cases[] = {
        {"nothing", false, {}, Request::Run, {}, {}, ""},
        {"paths in their order",
         false,
         {"b/x.txt", "/a", "."},
         Request::Run,
         {},
         {"/home/u/b/x.txt", "/a", "/home/u"},
         ""},
        {"help", false, {"a", "--help", "--bogus"}, Request::Help, {}, {}, ""},
        {"version", false, {"--version", "a"}, Request::Version, {}, {}, ""},
        {"the program's own help switch", true, {"-h"}, Request::Help, {}, {}, ""},
        {"an unknown switch", false, {"a", "--bogus", "b"}, Request::UsageError, {}, {}, "Unbekannte Angabe: --bogus"},
        {"Qt's switches are unknown too",
         false,
         {"-reverse", "x"},
         Request::UsageError,
         {},
         {},
         "Unbekannte Angabe: -reverse"},
        {"another program's switch", false, {"--copy", "a"}, Request::UsageError, {}, {}, "Unbekannte Angabe: --copy"},
        {"after -- every argument is an item",
         false,
         {"--", "-datei", "--help", "-style", "--"},
         Request::Run,
         {},
         {"/home/u/-datei", "/home/u/--help", "/home/u/-style", "/home/u/--"},
         ""},
        {"a lone dash is a name", false, {"-"}, Request::Run, {}, {"/home/u/-"}, ""},
        {"only --", false, {"--"}, Request::Run, {}, {}, ""},
        {"an empty item",
         false,
         {"a", ""},
         Request::UsageError,
         {},
         {},
         "Ein leerer Pfad ist kein Datei- oder Verzeichnisname."},
        {"an empty item after --",
         true,
         {"--", ""},
         Request::UsageError,
         {},
         {},
         "Ein leerer Pfad ist kein Datei- oder Verzeichnisname."},
        {"own switches with their values, taken as they read",
         true,
         {"--mask", "-x", "a", "--copy", "--mask", ""},
         Request::Run,
         {{"--mask", "-x"}, {"--copy", ""}, {"--mask", ""}},
         {"/home/u/a"},
         ""},
        {"a value missing", true, {"a", "--mask"}, Request::UsageError, {}, {}, "Nach --mask muss ein Text folgen."},
        {"file addresses",
         false,
         {"file:///tmp/a%20b/", "file://localhost/tmp/%C3%BCber", "file:///caf%E9"},
         Request::Run,
         {},
         {"/tmp/a b", "/tmp/über", "/caf?"},
         ""},
#ifdef _WIN32
        // On Windows a file on another machine's share is a file like any other.
        {"another host", true, {"/a", "file://server/x"}, Request::Run, {}, {"/a", "//server/x"}, ""},
#else
        {"another host",
         true,
         {"/a", "file://server/x"},
         Request::NoFileList,
         {},
         {},
         Refused + "„file://server/x“ ist keine lokale Datei."},
#endif
        {"the trash, decoded",
         false,
         {"trash:///a%20b%C3%A4.txt"},
         Request::NoFileList,
         {},
         {},
         Refused + "„trash:///a bä.txt“ ist keine lokale Datei."},
        {"no password shown",
         false,
         {"sftp://anna:geheim@host/a"},
         Request::NoFileList,
         {},
         {},
         Refused + "„sftp://anna@host/a“ ist keine lokale Datei."},
        {"not validly encoded",
         false,
         {"file:///a%zz"},
         Request::NoFileList,
         {},
         {},
         Refused + "„file:///a%zz“ ist keine gültige Adresse."},
        {"no absolute path",
         false,
         {"file:relative"},
         Request::NoFileList,
         {},
         {},
         Refused + "„file:relative“ ist keine gültige Adresse."},
        {"a usage error comes before a web address",
         false,
         {"https://x.example/", "--bogus"},
         Request::UsageError,
         {},
         {},
         "Unbekannte Angabe: --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = ReadCommandLine(
            c.arguments, c.ownSwitches ? std::span<const KnownSwitch>(ListSwitches) : std::span<const KnownSwitch>(),
            "/home/u", systemFileSystem());
        EXPECT_EQ(requestName(line.request), requestName(c.request));
        EXPECT_EQ(line.switches, c.switches);
        EXPECT_EQ(line.paths, c.paths);
        EXPECT_EQ(line.message.toStdString(), c.message);
    }
}

// The window program's --clipboard stands in for items: it takes none besides, and the other
// readings (help, version, usage errors) stay as they are.
TEST(CommandLineTest, WindowProgramReadsClipboard)
{
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        Request request;
        bool fromClipboard;
        Paths paths;
        std::string message;
    } cases[] = {
        {"--clipboard", {"--clipboard"}, Request::Run, true, {}, ""},
        {"twice", {"--clipboard", "--clipboard", "--"}, Request::Run, true, {}, ""},
        {"without it, items", {"a"}, Request::Run, false, {"/home/u/a"}, ""},
        {"with an item",
         {"a", "--clipboard"},
         Request::UsageError,
         false,
         {},
         "Mit --clipboard werden keine Pfade angegeben."},
        {"with an item that is no file",
         {"--clipboard", "https://x.example/"},
         Request::UsageError,
         false,
         {},
         "Mit --clipboard werden keine Pfade angegeben."},
        {"after -- it is an item", {"--", "--clipboard"}, Request::Run, false, {"/home/u/--clipboard"}, ""},
        {"help first", {"--clipboard", "--help"}, Request::Help, false, {}, ""},
        {"an unknown switch", {"--clipboard", "--bogus"}, Request::UsageError, false, {}, "Unbekannte Angabe: --bogus"},
        {"not namfex-list's", {"--mask", "x"}, Request::UsageError, false, {}, "Unbekannte Angabe: --mask"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = ReadWindowCommandLine(c.arguments, "/home/u", systemFileSystem());
        EXPECT_EQ(requestName(line.request), requestName(c.request));
        EXPECT_EQ(line.fromClipboard, c.fromClipboard);
        EXPECT_TRUE(line.switches.empty());
        EXPECT_EQ(line.paths, c.paths);
        EXPECT_EQ(line.message.toStdString(), c.message);
    }
}

// The window program's --preset names the shape of the drop its items or --clipboard make; it
// makes no sense without either.
TEST(CommandLineTest, WindowProgramReadsPreset)
{
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        Request request;
        bool fromClipboard;
        Paths paths;
        std::string preset;
        std::string message;
    } cases[] = {
        {"with items",
         {"--preset", "Fotos „neu“", "a", "b"},
         Request::Run,
         false,
         {"/home/u/a", "/home/u/b"},
         "Fotos „neu“",
         ""},
        {"after the items", {"a", "--preset", "-x $HOME"}, Request::Run, false, {"/home/u/a"}, "-x $HOME", ""},
        {"with --clipboard", {"--clipboard", "--preset", "Baum"}, Request::Run, true, {}, "Baum", ""},
        {"the last one counts", {"--preset", "A", "--preset", "B", "a"}, Request::Run, false, {"/home/u/a"}, "B", ""},
        {"with an item that is no file",
         {"--preset", "A", "https://x.example/"},
         Request::NoFileList,
         false,
         {},
         "A",
         "Bitte nur Datei- und Verzeichnisnamen übergeben. „https://x.example/“ ist keine lokale Datei."},
        {"alone", {"--preset", "A"}, Request::UsageError, false, {}, "", "Zu --preset gehören Pfade oder --clipboard."},
        {"empty, alone",
         {"--preset", ""},
         Request::UsageError,
         false,
         {},
         "",
         "Zu --preset gehören Pfade oder --clipboard."},
        {"without its name",
         {"a", "--preset"},
         Request::UsageError,
         false,
         {},
         "",
         "Nach --preset muss ein Text folgen."},
        {"with --clipboard and items",
         {"--preset", "A", "--clipboard", "a"},
         Request::UsageError,
         false,
         {},
         "",
         "Mit --clipboard werden keine Pfade angegeben."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = ReadWindowCommandLine(c.arguments, "/home/u", systemFileSystem());
        EXPECT_EQ(requestName(line.request), requestName(c.request));
        EXPECT_EQ(line.fromClipboard, c.fromClipboard);
        EXPECT_EQ(line.paths, c.paths);
        EXPECT_EQ(line.preset.toStdString(), c.preset);
        EXPECT_EQ(line.message.toStdString(), c.message);
    }
}

// What a paste takes from the clipboard: the file list a drop of it carries, or no list.
TEST(CommandLineTest, PasteTakesCopiedFilesOnly)
{
    const struct
    {
        const char* name;
        QString format;
        QByteArray content;
        std::optional<Paths> paths;
    } cases[] = {
        {"uri-list", "text/uri-list", "file:///a\r\nfile:///b%20c\r\n", Paths{"/a", "/b c"}},
        {"copied", "x-special/gnome-copied-files", "copy\nfile:///a\nfile:///b", Paths{"/a", "/b"}},
        {"cut, a line end at the end", "x-special/gnome-copied-files", "cut\nfile:///b\n", Paths{"/b"}},
        {"copied, nothing", "x-special/gnome-copied-files", "copy\n", std::nullopt},
        {"another action", "x-special/gnome-copied-files", "link\nfile:///a", std::nullopt},
        {"text", "text/plain", "/a", std::nullopt},
        {"nothing", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData clipboard;
        if (!c.format.isEmpty())
            clipboard.setData(c.format, c.content);
        const std::shared_ptr<const QMimeData> pasted = DropDataOfPaste(&clipboard);
        EXPECT_EQ(FileListFromMimeData(*pasted, systemFileSystem()), c.paths);
        EXPECT_EQ(clipboard.formats().size(), c.format.isEmpty() ? 0 : 1); // only read
    }
    EXPECT_EQ(FileListFromMimeData(*DropDataOfPaste(nullptr), systemFileSystem()), std::nullopt);
}

TEST(CommandLineTest, VersionLineNamesTheProgramAndItsVersion)
{
    EXPECT_EQ(VersionLine().toStdString(), "Namfex! 4.0.13");
}

TEST(CommandLineTest, AddressesAsTheyRead)
{
    const std::string longName(300, 'x');
    const struct
    {
        const char* name;
        QByteArray address;
        QString shown;
    } cases[] = {
        {"decoded text", "smb://server/Freigabe/%C3%84rger%20neu.txt",
         QStringLiteral("smb://server/Freigabe/Ärger neu.txt")},
        {"bytes that are no text stay encoded", "trash:///caf%E9", QStringLiteral("trash:///caf%E9")},
        {"control characters", "file:///a%zz\n\tb", QStringLiteral("file:///a%zz??b")},
        {"the middle of a long address elided",
         QByteArray("http://h/") + QByteArray::fromStdString(longName) + "/ende.txt",
         QStringLiteral("http://h/") + QString(40, QLatin1Char('x')) + QChar(0x2026) + QString(41, QLatin1Char('x')) +
             QStringLiteral("/ende.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = AddressForReading(c.address);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        EXPECT_LE(shown.size(), 100);
    }
}

} // namespace
