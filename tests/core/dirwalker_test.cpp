#include "collect/dirwalker.h"

#include "support/fakefilesystem.h"
#include "support/recorders.h"
#include "support/temptree.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace namfex;
using namfex::test::FakeFileSystem;
using namfex::test::TempTree;

namespace {

std::vector<std::string> toVector(const NameList& list)
{
    return {list.begin(), list.end()};
}

TEST(DirectoryWalkerTest, ExampleTreeInWalkOrder)
{
    // R lists A (dir), f1, B (dir), f2; A holds a1 and AA (holding aa1); B holds b1.
    FakeFileSystem fs{"/R/", "/R/A/", "/R/f1", "/R/B/", "/R/f2", "/R/A/a1", "/R/A/AA/", "/R/A/AA/aa1", "/R/B/b1"};
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(toVector(walker.FoundFiles()),
              (std::vector<std::string>{"/R/f1", "/R/f2", "/R/B/b1", "/R/A/a1", "/R/A/AA/aa1"}));
    EXPECT_EQ(toVector(walker.FoundDirs()), (std::vector<std::string>{"/R/A", "/R/B", "/R/A/AA"}));
    EXPECT_EQ(yield.count, 4) << "one yield per directory";
    EXPECT_EQ(fs.attributeReads, 0) << "known entry types need no attribute reads";
}

TEST(DirectoryWalkerTest, SkippedNames)
{
    FakeFileSystem fs{"/R/", "/R/.git/", "/R/.git/config", "/R/.hidden", "/R/wh?t", "/R/d?r/", "/R/d?r/in",
                      "/R/keep", "/R/sub/", "/R/sub/.x", "/R/bad\xff" "name", "/R/empty/", "/R/..."};
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    walker.WalkDirectory("/R", true, false);
    EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/R/keep"}));
    EXPECT_EQ(toVector(walker.FoundDirs()), (std::vector<std::string>{"/R/sub", "/R/empty"}));
}

TEST(DirectoryWalkerTest, RootPathGetsOneSeparatorAndResetEmpties)
{
    FakeFileSystem fs{"/x.txt", "/d/", "/d/y"};
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    walker.WalkDirectory("/", true, false);
    EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/x.txt", "/d/y"}));
    walker.WalkDirectory("/d", false, false);
    EXPECT_EQ(walker.FoundFiles().size(), 3u) << "without reset the lists grow";
    walker.WalkDirectory("/d", true, false);
    EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/d/y"}));
    EXPECT_TRUE(walker.FoundDirs().empty());
}

TEST(DirectoryWalkerTest, UnknownTypesAreReadFromAttributes)
{
    FakeFileSystem fs{"/R/", "/R/link-to-dir/", "/R/link-to-dir/in", "/R/other"};
    fs.setTypeUnknown("/R/link-to-dir");
    fs.setTypeUnknown("/R/other");
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    walker.WalkDirectory("/R", true, false);
    EXPECT_EQ(fs.attributeReads, 2);
    EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/R/other", "/R/link-to-dir/in"}));
    EXPECT_EQ(toVector(walker.FoundDirs()), (std::vector<std::string>{"/R/link-to-dir"}));
}

TEST(DirectoryWalkerTest, AttributeFailures)
{
    struct Case
    {
        const char* name;
        FsError error;
        bool skipUnreadable;
        std::vector<std::string> files;
        bool reported;
    };
    // R lists a, bad, c; bad's attributes fail. A stop keeps what was found before it.
    const Case cases[] = {
        {"AccessStops", FsError::Access, false, {"/R/a"}, true},
        {"AccessSkipped", FsError::Access, true, {"/R/a", "/R/c"}, false},
        {"OtherStopsEvenWhenSkipping", FsError::Other, true, {"/R/a"}, true},
        {"VanishedIsLeftOut", FsError::NotFound, false, {"/R/a", "/R/c"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fs{"/R/", "/R/a", "/R/bad", "/R/c"};
        fs.setTypeUnknown("/R/bad");
        fs.failAttributes("/R/bad", c.error, 5);
        test::CountingYield yield;
        DirectoryWalker walker(fs, yield);
        const WalkOutcome outcome = walker.WalkDirectory("/R", true, c.skipUnreadable);
        EXPECT_EQ(toVector(walker.FoundFiles()), c.files);
        if (c.reported) {
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_EQ(outcome.failures[0], (Failure{Failure::Kind::Attributes, "/R/bad", c.error, 5, true}));
        } else {
            EXPECT_TRUE(outcome.failures.empty());
        }
    }
}

TEST(DirectoryWalkerTest, UnlistableDirectoryIsKeptReportedAndTheWalkGoesOn)
{
    FakeFileSystem fs{"/R/", "/R/A/", "/R/A/a", "/R/locked/", "/R/locked/secret", "/R/B/", "/R/B/b"};
    fs.failListing("/R/locked", FsError::Access, 13);
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
    EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/R/B/b", "/R/A/a"}));
    EXPECT_EQ(toVector(walker.FoundDirs()), (std::vector<std::string>{"/R/A", "/R/locked", "/R/B"}));
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0], (Failure{Failure::Kind::Listing, "/R/locked", FsError::Access, 13}));
}

TEST(DirectoryWalkerTest, AbandonedWhenTheYieldSaysSo)
{
    FakeFileSystem fs{"/R/", "/R/A/", "/R/A/a", "/R/B/", "/R/B/b"};
    test::CountingYield yield;
    yield.abandonAt = 2;
    DirectoryWalker walker(fs, yield);
    const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
    EXPECT_TRUE(outcome.abandoned);
    EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/R/B/b"}));
}

TEST(DirectoryWalkerTest, LinkBackToAnAncestorIsListedButNotEntered)
{
    FakeFileSystem fs{"/R/", "/R/A/", "/R/A/up/", "/R/A/up/never", "/R/A/f"};
    fs.makeSame("/R/A/up", "/R");
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    walker.WalkDirectory("/R", true, false);
    EXPECT_EQ(toVector(walker.FoundDirs()), (std::vector<std::string>{"/R/A", "/R/A/up"}));
    EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/R/A/f"}));
}

TEST(DirectoryWalkerTest, RealTreeWithLinksAndWeirdNames)
{
    TempTree tree{"d/",        "d/f.txt",       "d/.hidden/",        "d/.hidden/x", "d/sub/", "d/sub/g",
                  "d/up -> ..", "d/dangling -> nowhere", "d/file link -> f.txt", "d/sp ace",  "d/ümlaut"};
    test::CountingYield yield;
    DirectoryWalker walker(systemFileSystem(), yield);
    const WalkOutcome outcome = walker.WalkDirectory(tree.path("d"), true, false);
    EXPECT_TRUE(outcome.failures.empty());
    std::vector<std::string> files = toVector(walker.FoundFiles());
    std::vector<std::string> dirs = toVector(walker.FoundDirs());
    // The enumeration order is the file system's own; compare as sets, and check the order
    // rule: the direct entries of d come before the entries of its sub-directories.
    const std::string d = tree.path("d") + "/";
    std::sort(files.begin(), files.begin() + 5);
    EXPECT_EQ(files, (std::vector<std::string>{d + "dangling", d + "f.txt", d + "file link", d + "sp ace",
                                               d + "ümlaut", d + "sub/g"}));
    std::sort(dirs.begin(), dirs.end());
    // "up" leads to d's parent: a new directory, walked once; its "d" is the walk's root again.
    EXPECT_EQ(dirs, (std::vector<std::string>{d + "sub", d + "up", d + "up/d"}));
}

} // namespace
