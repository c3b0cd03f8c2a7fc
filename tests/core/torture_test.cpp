// Hostile trees on the real file system: links, special files, odd names, deep and wide folders.

#include "collect/dropmessages.h"
#include "collect/dropprocessor.h"
#include "options/optionset.h"
#include "platform/filesystem.h"

#include "support/diskdrop.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace namfex;
using namfex::test::TempTree;

namespace {

constexpr char FullUnsortedAll[] = "10100011000110"; // full paths, files and folders, walked
constexpr char FullSortedAll[] = "01100011000110";

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(TortureTest, LinksLoopsChainsAndDanglingLinks)
{
    TempTree tree{"d/",
                  "d/a/",
                  "d/a/f",
                  "d/self -> .",        // the walked folder itself
                  "d/a/up -> ..",       // back to the walked folder
                  "d/a/upup -> ../a",   // back to its own parent folder
                  "d/chain1 -> chain2", // a chain of links ending in a folder
                  "d/chain2 -> chain3",
                  "d/chain3 -> a",
                  "d/broken -> nowhere",  // dangling
                  "d/circle1 -> circle2", // links that only lead to each other
                  "d/circle2 -> circle1"};
    const std::string d = tree.path("d");
    const test::DiskDrop c = test::dropOnDisk(FullUnsortedAll, {d});
    EXPECT_TRUE(c.outcome.failures.empty()) << FailureReport(c.outcome.failures, c.outcome.invalidNames).toStdString();
    EXPECT_EQ(c.lines.front(), d);
    // Every link here that leads to a folder leads within d: listed, never entered. a is
    // entered as itself, so its entries carry its own path; the dangling and circular links
    // are files.
    const std::string a = d + "/a";
    EXPECT_EQ(sorted({c.lines.begin() + 1, c.lines.end()}),
              sorted({a, d + "/self", d + "/chain1", d + "/chain2", d + "/chain3", a + "/f", a + "/up", a + "/upup",
                      d + "/broken", d + "/circle1", d + "/circle2"}));
}

TEST(TortureTest, FifosAndSocketsAreListedAsFilesAndNeverOpened)
{
    TempTree tree{"d/"};
    const std::string d = tree.path("d");
    ASSERT_EQ(::mkfifo((d + "/pipe").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = d + "/sock";
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // A FIFO that somebody opened would block this test forever.
    const test::DiskDrop c = test::dropOnDisk(FullSortedAll, {d, d + "/pipe"});
    ::close(sock);
    EXPECT_EQ(c.lines, (std::vector<std::string>{d, d + "/pipe", d + "/pipe", d + "/sock"}));
}

TEST(TortureTest, OddNamesKeepTheirBytes)
{
    TempTree tree{"d/"};
    const std::string d = tree.path("d");
    const std::vector<std::string> names = {
        "tab\tbed", "back\\slash", " leading space", "trailing space ", std::string(255, 'x'), "ü€😀 mixed", "-dash"};
    for (const std::string& name : names)
        std::ofstream(d + "/" + name);
    // A line list cannot show these: left out, counted and named in the report, never split
    // over two lines of the list.
    const std::vector<std::string> unlistable = {"new\nline", "carriage\rreturn", "caf\xe9", "wh?t"};
    for (const std::string& name : unlistable)
        std::ofstream(d + "/" + name);
    const test::DiskDrop c = test::dropOnDisk("10010101000110", {d});
    EXPECT_EQ(sorted(c.lines), sorted(names));
    EXPECT_TRUE(c.messages.isEmpty());
    EXPECT_EQ(c.outcome.invalidNames, unlistable.size());
    std::vector<std::string> reported;
    for (const Failure& failure : c.outcome.failures) {
        EXPECT_EQ(failure.kind, Failure::Kind::InvalidName);
        reported.push_back(failure.path.substr(d.size() + 1));
    }
    EXPECT_EQ(sorted(reported), sorted(unlistable));
}

TEST(TortureTest, DroppedNameThatIsNotUtf8IsRejectedWithTheMessage)
{
    TempTree tree{"ok"};
    const test::DiskDrop c = test::dropOnDisk(FullUnsortedAll, {tree.path("caf?"), tree.path("ok")});
    EXPECT_EQ(c.lines, (std::vector<std::string>{tree.path("ok")}));
    ASSERT_EQ(c.messages.size(), 1);
    EXPECT_TRUE(c.messages[0].contains(QStringLiteral("enthält ungültige Zeichen")));
}

TEST(TortureTest, VeryDeepNesting)
{
    TempTree tree({}, TempTree::fastBase());
    constexpr int Depth = 2000;
    // Built one level at a time, relative to the folder above, as no single call takes such a path.
    int fd = ::open(tree.root().c_str(), O_DIRECTORY);
    for (int i = 0; i < Depth; ++i) {
        const char* name = i == 0 ? "t" : "a";
        ASSERT_EQ(::mkdirat(fd, name, 0755), 0) << i;
        const int next = ::openat(fd, name, O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ::close(::openat(fd, "leaf", O_CREAT | O_WRONLY, 0644));
    ::close(fd);
    const test::DiskDrop c = test::dropOnDisk("10010101000110", {tree.path("t")});
    EXPECT_TRUE(c.outcome.failures.empty()) << FailureReport(c.outcome.failures, c.outcome.invalidNames).toStdString();
    EXPECT_EQ(c.lines, (std::vector<std::string>{"leaf"}));
    const test::DiskDrop dirs = test::dropOnDisk("10011001000110", {tree.path("t")});
    EXPECT_EQ(dirs.lines.size(), std::size_t(Depth));
}

TEST(TortureTest, FolderOfTwoHundredThousandEntries)
{
    TempTree tree({"big/"}, TempTree::fastBase());
    constexpr int Entries = 200000;
    for (int i = 0; i < Entries; ++i)
        std::ofstream(tree.path("big/e" + std::to_string(i)));
    const test::DiskDrop c = test::dropOnDisk("01010101000110", {tree.path("big")});
    ASSERT_EQ(c.lines.size(), std::size_t(Entries));
    EXPECT_EQ(c.lines.front(), "e0");
    EXPECT_EQ(c.lines[1], "e1");
    EXPECT_EQ(c.lines[2], "e10") << "language order, not numeric";
    EXPECT_EQ(std::set<std::string>(c.lines.begin(), c.lines.end()).size(), std::size_t(Entries));
}

} // namespace
