#include "collect/dropdata.h"
#include "platform/filesystem.h"

#include "support/temptree.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>

using namespace namfex;

namespace {

using Paths = std::vector<std::string>;

TEST(DropDataTest, FileUrlsInTheirOrder)
{
    const auto paths =
        ParseUriList("file:///home/u/b%20c.txt\r\nfile:///home/u/%C3%A4/\r\nfile://localhost/\r\n", systemFileSystem());
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (Paths{"/home/u/b c.txt", "/home/u/ä", "/"}));
}

TEST(DropDataTest, BytesThatAreNotUtf8BecomeQuestionMarks)
{
    const auto paths = ParseUriList("file:///tmp/caf%E9.txt\n# a comment\n", systemFileSystem());
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (Paths{"/tmp/caf?.txt"}));
}

TEST(DropDataTest, NotAFileList)
{
    for (const char* list : {"", "\r\n", "# only a comment\r\n", "https://example.org/x\r\n",
                             "file:///ok\r\nhttp://example.org/\r\n", "file://otherhost/x\r\n", "just text"}) {
        SCOPED_TRACE(list);
        EXPECT_FALSE(ParseUriList(list, systemFileSystem()));
    }
}

// The item a message names when a drop is no file list: the first that is no local file.
TEST(DropDataTest, FirstItemThatIsNoLocalFile)
{
    const struct
    {
        const char* list;
        std::optional<QByteArray> item;
    } cases[] = {
        {"file:///ok\r\ntrash:///a.txt\r\nhttp://x.example/\r\n", QByteArray("trash:///a.txt")},
        {"# file:///c\r\nsmb://server/share/a.txt\n", QByteArray("smb://server/share/a.txt")},
        {"file://otherhost/x\r\n", QByteArray("file://otherhost/x")},
        {"file:///tmp/a%zz\r\n", QByteArray("file:///tmp/a%zz")},
        {"file:///ok\r\nfile://localhost/b\r\n", std::nullopt},
        {"# only a comment\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(FirstNonLocalItem(QByteArray(c.list)), c.item);
    }
    QMimeData data;
    data.setText(QStringLiteral("sftp://host/a"));
    EXPECT_FALSE(FirstNonLocalItem(data)) << "plain text names no item";
    data.setData(QStringLiteral("text/uri-list"), "sftp://host/a\r\n");
    EXPECT_EQ(FirstNonLocalItem(data), QByteArray("sftp://host/a"));
}

TEST(DropDataTest, FromMimeData)
{
    QMimeData data;
    data.setText(QStringLiteral("/tmp/x"));
    EXPECT_FALSE(FileListFromMimeData(data, systemFileSystem())) << "plain text is no file list";
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b")), QUrl::fromLocalFile(QStringLiteral("/tmp/ü"))});
    const auto paths = FileListFromMimeData(data, systemFileSystem());
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (Paths{"/tmp/a b", "/tmp/ü"}));
}

TEST(DropDataTest, DecodingsThatNoNameCanHold)
{
    const struct
    {
        const char* list;
        std::optional<Paths> paths;
    } cases[] = {
        // A NUL would end the path early for the system: the item carries "?" and is refused.
        {"file:///tmp/d%00/etc/passwd", Paths{"/tmp/d?/etc/passwd"}},
        {"file:///tmp/d%00", Paths{"/tmp/d?"}},
        {"file:///tmp/a%00b%00/..", Paths{"/tmp/a?b?/.."}}, // never resolved through the system
        {"file:///ok\r\nfile:///%00\r\n", Paths{"/ok", "/?"}},
        // A "/" cannot be part of a name: encoded, it is still the separator.
        {"file:///tmp%2Fx", Paths{"/tmp/x"}},
        // An invalid %-sequence makes the whole list no file list.
        {"file:///tmp/a%zz", std::nullopt},
        {"file:///tmp/a%4", std::nullopt},
        {"file:///tmp/a%", std::nullopt},
        {"file:///ok\r\nfile:///tmp/%g0\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(ParseUriList(c.list, systemFileSystem()), c.paths);
    }
}

TEST(DropDataTest, ParentStepsAreResolvedThroughTheFileSystem)
{
    test::TempTree tree{"d/", "d/sub/", "t/", "t/lnk -> ../d/sub"};
    const std::string real = std::filesystem::canonical(tree.root()).string();
    const QByteArray base = QUrl::fromLocalFile(QString::fromStdString(tree.root())).toEncoded();
    const auto paths =
        ParseUriList(base + "/t/lnk/..\r\n" + base + "/t/lnk/\r\n" + base + "/t/./lnk/../sub\r\n", systemFileSystem());
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (Paths{real + "/d", tree.root() + "/t/lnk", real + "/d/sub"}));
}

// Command-line arguments become the paths a file manager would drop for the same items.
TEST(DropDataTest, PathsFromArguments)
{
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        Paths expected;
    } cases[] = {
        {"absolute paths in their order", {"/b/x.txt", "/a"}, {"/b/x.txt", "/a"}},
        {"relative to the working folder", {"x.txt", "Unter/y", "."}, {"/home/u/x.txt", "/home/u/Unter/y", "/home/u"}},
        // ".." is resolved through the file system: where the part before it does not exist, it
        // stays, so that reading the path fails as the system says.
        {"dots and separators", {"v//w/./", "../v/", "/a/../../b/"}, {"/home/u/v/w", "/home/u/../v", "/a/../../b"}},
        {"the root", {"/", "//", "/.."}, {"/", "/", "/"}},
        {"file addresses like a drop's", {"file:///tmp/a%20b/", "file://localhost/tmp/%C3%BC"}, {"/tmp/a b", "/tmp/ü"}},
        {"not UTF-8", {"caf\xE9", "file:///caf%E9"}, {"/home/u/caf?", "/caf?"}},
        {"a colon is no address", {"a:b", "c:/d"}, {"/home/u/a:b", "/home/u/c:/d"}},
        {"a leading dash is a name", {"-x"}, {"/home/u/-x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto paths = FileListFromArguments(c.arguments, "/home/u", systemFileSystem());
        ASSERT_TRUE(paths);
        EXPECT_EQ(*paths, c.expected);
    }
}

// Like a drop of a web address or of another host's file, such arguments are no file list.
TEST(DropDataTest, ArgumentsThatAreNoFileList)
{
    const std::vector<std::vector<std::string>> lists = {
        {}, {"https://example.org/x"}, {"/tmp/a", "ftp://example.org/"}, {"file://otherhost/x"}, {"file:relative"},
    };
    for (const auto& arguments : lists) {
        SCOPED_TRACE(arguments.empty() ? std::string("none") : arguments.back());
        EXPECT_FALSE(FileListFromArguments(arguments, "/home/u", systemFileSystem()));
    }
}

} // namespace
