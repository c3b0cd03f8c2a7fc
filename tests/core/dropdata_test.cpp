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

} // namespace
