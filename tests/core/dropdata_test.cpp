#include "collect/dropdata.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace namfex;

namespace {

using Paths = std::vector<std::string>;

TEST(DropDataTest, FileUrlsInTheirOrder)
{
    const auto paths = ParseUriList("file:///home/u/b%20c.txt\r\nfile:///home/u/%C3%A4/\r\nfile://localhost/\r\n");
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (Paths{"/home/u/b c.txt", "/home/u/ä", "/"}));
}

TEST(DropDataTest, BytesThatAreNotUtf8BecomeQuestionMarks)
{
    const auto paths = ParseUriList("file:///tmp/caf%E9.txt\n# a comment\n");
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (Paths{"/tmp/caf?.txt"}));
}

TEST(DropDataTest, NotAFileList)
{
    for (const char* list : {"", "\r\n", "# only a comment\r\n", "https://example.org/x\r\n",
                             "file:///ok\r\nhttp://example.org/\r\n", "file://otherhost/x\r\n", "just text"}) {
        SCOPED_TRACE(list);
        EXPECT_FALSE(ParseUriList(list));
    }
}

TEST(DropDataTest, FromMimeData)
{
    QMimeData data;
    data.setText(QStringLiteral("/tmp/x"));
    EXPECT_FALSE(FileListFromMimeData(data)) << "plain text is no file list";
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b")), QUrl::fromLocalFile(QStringLiteral("/tmp/ü"))});
    const auto paths = FileListFromMimeData(data);
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (Paths{"/tmp/a b", "/tmp/ü"}));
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
        {"dots and separators resolved", {"../v//w/./", "/a/../../b/"}, {"/home/v/w", "/b"}},
        {"the root", {"/", "//", "/.."}, {"/", "/", "/"}},
        {"file addresses like a drop's", {"file:///tmp/a%20b/", "file://localhost/tmp/%C3%BC"}, {"/tmp/a b", "/tmp/ü"}},
        {"not UTF-8", {"caf\xE9", "file:///caf%E9"}, {"/home/u/caf?", "/caf?"}},
        {"a colon is no address", {"a:b", "c:/d"}, {"/home/u/a:b", "/home/u/c:/d"}},
        {"a leading dash is a name", {"-x"}, {"/home/u/-x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto paths = FileListFromArguments(c.arguments, "/home/u");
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
        EXPECT_FALSE(FileListFromArguments(arguments, "/home/u"));
    }
}

} // namespace
