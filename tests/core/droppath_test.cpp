#include "collect/droppath.h"
#include "platform/filesystem.h"

#include "support/temptree.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace namfex;
using namfex::test::TempTree;

namespace {

TEST(DropPathTest, ParentStepsMeanWhatTheFileSystemMeans)
{
    TempTree tree{"d/", "d/sub/", "d/sub/f", "t/", "t/lnk -> ../d/sub", "t/x/"};
    const std::string r = tree.root();
    // Where the walk of ".." ends is the system's answer: the temp folder may itself lie behind a link.
    const std::string real = std::filesystem::canonical(r).string();
    const struct
    {
        std::string path;
        std::string expected;
    } cases[] = {
        {r + "/t/lnk/..", real + "/d"},                 // above the link's target, not the folder of the link
        {r + "/t/lnk/../sub/f", real + "/d/sub/f"},     // the parts after the last ".." as given
        {r + "/t/lnk/../..", real},                     // more than one step
        {r + "/t/x/../lnk", real + "/t/lnk"},           // a link after the last ".." keeps its name
        {r + "/t/lnk/./../", real + "/d"},              // "." and a trailing separator go
        {r + "/t/lnk", r + "/t/lnk"},                   // no "..": untouched, the link by its name
        {r + "//t/./lnk/", r + "/t/lnk"},               // no "..": only "." and empty parts go
        {r + "/t/missing/../x", r + "/t/missing/../x"}, // cannot be resolved: as given, reading it fails
        {r + "/d/sub/f/..", r + "/d/sub/f/.."},         // a file has no parent step either
        {"/..", "/"},
        {"/../..", "/"},
        {"/", "/"},
        {"//", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ResolveParentSteps(c.path, systemFileSystem()), c.expected);
    }
}

// Counts what it is asked to resolve, and resolves nothing.
class CountingFileSystem final : public FileSystem
{
public:
    Attributes attributes(const std::string&) override { return {}; }
    FsError listDirectory(const std::string&, DirListing&, int&) override { return FsError::None; }
    std::optional<std::string> resolvedPath(const std::string& path) override
    {
        asked.push_back(path);
        return path == "/a/b/.." ? std::optional<std::string>("/elsewhere") : std::nullopt;
    }
    std::vector<std::string> asked;
};

TEST(DropPathTest, OnlyThePartUpToTheLastParentStepIsResolved)
{
    CountingFileSystem fs;
    EXPECT_EQ(ResolveParentSteps("/a/./b/c", fs), "/a/b/c");
    EXPECT_TRUE(fs.asked.empty()) << "a path without \"..\" is never resolved";
    EXPECT_EQ(ResolveParentSteps("/a//b/../c/d", fs), "/elsewhere/c/d");
    EXPECT_EQ(fs.asked, (std::vector<std::string>{"/a/b/.."}));
    EXPECT_EQ(ResolveParentSteps("/a/../b/../c", fs), "/a/../b/../c");
    EXPECT_EQ(fs.asked.back(), "/a/../b/..");
}

} // namespace
