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

} // namespace
