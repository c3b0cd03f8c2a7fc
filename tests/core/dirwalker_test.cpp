#include "collect/dirwalker.h"

#include "support/fakefilesystem.h"
#include "support/recorders.h"
#include "support/temptree.h"
#include "support/walkyield.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace namfex;
using namfex::test::DirectoryYield;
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
    DirectoryYield yield;
    DirectoryWalker walker(fs, yield);
    walker.setProgress(&yield.progress);
    const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(toVector(walker.FoundFiles()),
              (std::vector<std::string>{"/R/f1", "/R/f2", "/R/B/b1", "/R/A/a1", "/R/A/AA/aa1"}));
    EXPECT_EQ(toVector(walker.FoundDirs()), (std::vector<std::string>{"/R/A", "/R/B", "/R/A/AA"}));
    EXPECT_EQ(yield.count, 4) << "one yield per directory";
    EXPECT_EQ(yield.progress.folders, 4u);
    EXPECT_EQ(fs.attributeReads, 0) << "known entry types need no attribute reads";
}

TEST(DirectoryWalkerTest, SkippedNames)
{
    FakeFileSystem fs{"/R/",
                      "/R/.git/",
                      "/R/.git/config",
                      "/R/.hidden",
                      "/R/wh?t",
                      "/R/d?r/",
                      "/R/d?r/in",
                      "/R/keep",
                      "/R/sub/",
                      "/R/sub/.x",
                      "/R/bad\xff"
                      "name",
                      "/R/empty/",
                      "/R/..."};
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
    EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/R/keep"}));
    EXPECT_EQ(toVector(walker.FoundDirs()), (std::vector<std::string>{"/R/sub", "/R/empty"}));
    // Dot-names go without a word; the names with "?" or bytes that are not UTF-8 are reported.
    EXPECT_EQ(outcome.invalidNames, 3u);
    EXPECT_EQ(outcome.failures, (std::vector<Failure>{{Failure::Kind::InvalidName, "/R/wh?t"},
                                                      {Failure::Kind::InvalidName, "/R/d?r"},
                                                      {Failure::Kind::InvalidName, "/R/bad\xff"
                                                                                   "name"}}));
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
    // Stopped at the yield after B, the second directory: whatever the yields in between, made
    // while the walk waited for a worker, B's file is found and A's is not.
    FakeFileSystem fs{"/R/", "/R/A/", "/R/A/a", "/R/B/", "/R/B/b"};
    for (const int helpers : {0, 2, -1}) {
        SCOPED_TRACE(helpers);
        DirectoryYield yield(2);
        DirectoryWalker walker(fs, yield);
        walker.setHelperThreads(helpers);
        walker.setProgress(&yield.progress);
        const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
        EXPECT_TRUE(outcome.abandoned);
        EXPECT_EQ(toVector(walker.FoundFiles()), (std::vector<std::string>{"/R/B/b"}));
        EXPECT_EQ(yield.count, 2);
    }
}

TEST(DirectoryWalkerTest, LinksWithinAreListedOutsideEnteredEachDirectoryOnce)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> extra; // added to R = {A/ {a1, f}, B/ {b1}}; O = {o1} lies outside
        std::vector<std::pair<std::string, std::string>> links;
        std::vector<std::pair<std::string, std::string>> same; // a folder that is another one (a bind mount)
        std::vector<std::string> files, dirs;
    };
    // R lists A, B, then the extra entries; the walk enters the last listed folder first.
    const Case cases[] = {
        // Links that lead into R are listed, never entered: their folders are walked as themselves.
        {"LinkBackToTheRoot",
         {},
         {{"/R/A/up", "/R"}},
         {},
         {"/R/B/b1", "/R/A/a1", "/R/A/f"},
         {"/R/A", "/R/B", "/R/A/up"}},
        {"LinkBackToTheParent",
         {},
         {{"/R/A/self", "/R/A"}},
         {},
         {"/R/B/b1", "/R/A/a1", "/R/A/f"},
         {"/R/A", "/R/B", "/R/A/self"}},
        {"LinkListedAfterItsTarget",
         {},
         {{"/R/L", "/R/A"}},
         {},
         {"/R/B/b1", "/R/A/a1", "/R/A/f"},
         {"/R/A", "/R/B", "/R/L"}},
        {"LinkInAFolderWalkedEarlier",
         {},
         {{"/R/B/toA", "/R/A"}},
         {},
         {"/R/B/b1", "/R/A/a1", "/R/A/f"},
         {"/R/A", "/R/B", "/R/B/toA"}},
        {"TwoLinksToOneFolderWithin",
         {"/R/C/"},
         {{"/R/C/one", "/R/A"}, {"/R/C/two", "/R/A"}},
         {},
         {"/R/B/b1", "/R/A/a1", "/R/A/f"},
         {"/R/A", "/R/B", "/R/C", "/R/C/one", "/R/C/two"}},
        // Links that lead out of R are followed, each folder once.
        {"LinkOutsideIsEntered",
         {},
         {{"/R/A/out", "/O"}},
         {},
         {"/R/B/b1", "/R/A/a1", "/R/A/f", "/R/A/out/o1"},
         {"/R/A", "/R/B", "/R/A/out"}},
        {"TwoLinksToOneFolderOutside",
         {"/R/C/"},
         {{"/R/C/one", "/O"}, {"/R/C/two", "/O"}},
         {},
         {"/R/C/two/o1", "/R/B/b1", "/R/A/a1", "/R/A/f"},
         {"/R/A", "/R/B", "/R/C", "/R/C/one", "/R/C/two"}},
        // The ancestor holds R, whose identity the walk entered first: listed there, not entered.
        {"LinkToAnAncestor",
         {},
         {{"/R/A/top", "/"}},
         {},
         {"/R/B/b1", "/R/A/a1", "/R/A/f", "/R/A/top/O/o1"},
         {"/R/A", "/R/B", "/R/A/top", "/R/A/top/R", "/R/A/top/O"}},
        // One folder at two places, no link involved: entered where the walk reaches it first.
        {"SameFolderTwice",
         {"/R/C/", "/R/C/c1"},
         {},
         {{"/R/C", "/R/A"}},
         {"/R/C/c1", "/R/B/b1"},
         {"/R/A", "/R/B", "/R/C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int helpers : {0, 2, -1}) {
            SCOPED_TRACE(helpers);
            FakeFileSystem fs{"/R/", "/R/A/", "/R/B/", "/R/A/a1", "/R/B/b1", "/O/", "/O/o1"};
            for (const std::string& e : c.extra)
                fs.add(e);
            for (const auto& [link, target] : c.links)
                fs.addLink(link, target);
            for (const auto& [path, target] : c.same)
                fs.makeSame(path, target);
            fs.add("/R/A/f");
            test::CountingYield yield;
            DirectoryWalker walker(fs, yield);
            walker.setHelperThreads(helpers);
            const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
            EXPECT_TRUE(outcome.failures.empty());
            EXPECT_EQ(toVector(walker.FoundFiles()), c.files);
            EXPECT_EQ(toVector(walker.FoundDirs()), c.dirs);
        }
    }
}

// Stops the walk at one given yield; at the first one it waits until the file system holds
// requests of the walk's workers, so that they are provably inside a request when the stop comes.
struct StopWhileHeld final : EventYield
{
    StopWhileHeld(FakeFileSystem& fs, int heldFirst, int stopAt) : fs(fs), heldFirst(heldFirst), stopAt(stopAt) {}
    bool yield() override
    {
        if (++count == 1)
            fs.waitUntilHeld(heldFirst);
        if (count != stopAt)
            return true;
        heldAtStop = fs.held();
        return false;
    }
    FakeFileSystem& fs;
    int heldFirst;
    int stopAt;
    int count = 0;
    int heldAtStop = -1;
};

// Lets the held requests go and waits for the threads of abandoned walks, also when a check
// failed: the file system outlives them.
struct ReleaseAtEnd
{
    FakeFileSystem& fs;
    ~ReleaseAtEnd()
    {
        fs.releaseHeld();
        DirectoryWalker::waitForStragglers();
    }
};

// A walk on a file system whose every request takes long: the walk's own thread keeps
// serving the event loop while it waits, and a stop there ends the walk and its threads
// without waiting for the rest of the listings under way.
//
// The workers' requests are paced: each one ends only after the walk's own thread yielded, so
// a walk that waits for a worker without serving the event loop never gets its listing (the
// request gives up after long and the walk fails the test). The walk's own requests take
// 20 ms each; between two of its yields it makes no more of them than fit into its serving
// interval of 50 ms, and the two it makes before it starts timing.
TEST(DirectoryWalkerTest, SlowFileSystemKeepsTheEventLoopServedAndStopsAtOnce)
{
    // Folders of entries without a type: each listing is many requests in a row.
    FakeFileSystem fs{"/R/"};
    for (int d = 0; d < 4; ++d) {
        fs.add("/R/d" + std::to_string(d) + "/");
        for (int e = 0; e < 24; ++e) {
            const std::string path = "/R/d" + std::to_string(d) + "/e" + std::to_string(e);
            fs.add(path);
            fs.setTypeUnknown(path);
        }
    }
    fs.setDelay(std::chrono::milliseconds(20), std::chrono::milliseconds(20));
    // Counts the walk's own requests between two yields; at the yield that stops the walk it
    // first waits until workers are inside a request, when it is to stop while they list.
    struct CountingRequests final : EventYield
    {
        explicit CountingRequests(FakeFileSystem& fs) : fs(fs) {}
        bool yield() override
        {
            const int requests = fs.walkThreadRequests.load();
            longestGap = std::max(longestGap, requests - last);
            last = requests;
            if (++count != stopAt) {
                fs.pace();
                return true;
            }
            if (stopWhileWorkersList)
                fs.waitUntilPaced(1);
            requestsAtStop = requests;
            return false;
        }
        FakeFileSystem& fs;
        int last = 0;
        int longestGap = 0; // the most requests of the walk's own thread between two yields
        int count = 0;
        int stopAt = -1;
        bool stopWhileWorkersList = false;
        int requestsAtStop = -1;
    };
    struct Case
    {
        const char* name;
        int helpers;
        int stopAt; // -1: the walk runs to its end
    };
    const Case cases[] = {
        {"ServedWhileTheWorkersList", -1, -1}, // the pool sizes itself: many workers wait at once
        {"ServedWhileTwoWorkersList", 2, -1},
        {"ServedWhileItListsItself", 0, -1},
        // Stopped at the third yield, while a listing is under way.
        {"StoppedWhileTheWorkersList", 16, 3},
        {"StoppedWhileItListsItself", 0, 3},
    };
    constexpr int MostRequestsBetweenYields = 50 / 20 + 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseAtEnd release{fs};
        fs.walkThreadRequests = 0;
        fs.pacedRequests = 0;
        fs.unpacedRequests = 0;
        fs.paceWorkers(std::this_thread::get_id());
        CountingRequests yield(fs);
        yield.stopAt = c.stopAt;
        yield.stopWhileWorkersList = c.helpers > 0;
        DirectoryWalker walker(fs, yield);
        walker.setHelperThreads(c.helpers);
        const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
        const int walkRequests = fs.walkThreadRequests.load();
        const int waitingAtReturn = fs.waitingForPace();
        fs.stopPacing();
        DirectoryWalker::waitForStragglers();

        EXPECT_EQ(fs.unpacedRequests, 0) << "a worker's request waited in vain for the walk to serve";
        EXPECT_LE(yield.longestGap, MostRequestsBetweenYields);
        EXPECT_LE(walkRequests - yield.last, MostRequestsBetweenYields) << "after the last yield";
        if (c.stopAt > 0) {
            EXPECT_TRUE(outcome.abandoned);
            EXPECT_EQ(yield.count, c.stopAt);
            EXPECT_EQ(walkRequests, yield.requestsAtStop) << "no request after the stop";
            EXPECT_LT(walker.FoundFiles().size(), 96u);
            if (c.helpers > 0) {
                EXPECT_GE(waitingAtReturn, 1) << "the walk returned while its workers were inside a request";
            }
        } else {
            EXPECT_FALSE(outcome.abandoned);
            EXPECT_EQ(walker.FoundFiles().size(), 96u);
            if (c.helpers != 0) {
                EXPECT_GT(fs.pacedRequests, 0) << "the workers listed";
            }
        }
    }
    fs.setDelay({}, {});
}

// A stop while a worker is inside a request that does not end (a share that hangs) ends the
// walk at once: the walk does not wait for that request. Once it ends, the worker goes
// without touching the walker's lists.
TEST(DirectoryWalkerTest, AbandonedWalkReturnsWhileAWorkerIsInsideARequest)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> tree;
        std::string held; // requests for it and below it, made by the workers, are held
        int helpers;
        int heldFirst;                  // requests held before the walk goes on after its first directory
        int stopAt;                     // the yield that asks to stop
        std::vector<std::string> files; // the walk's files in walk order: it stops after a prefix
        bool poolGrowing = false;       // fewer workers run than the pool is to have
    };
    std::vector<std::string> wide;
    std::vector<std::string> wideFiles;
    for (int d = 0; d < 8; ++d) {
        wide.push_back("/R/d" + std::to_string(d) + "/");
        wide.push_back("/R/d" + std::to_string(d) + "/f");
    }
    for (int d = 7; d >= 0; --d)
        wideFiles.push_back("/R/d" + std::to_string(d) + "/f");
    const Case cases[] = {
        // The walk's own thread needs next what the worker lists: it waits, serving the event
        // loop, and the stop comes from one of those turns.
        {"WhileTheWalkWaitsForTheWorker", {"/R/f", "/R/B/", "/R/B/b1"}, "/R/B", 1, 1, 2, {"/R/f", "/R/B/b1"}},
        // A worker lists a folder the walk needs later; the walk goes on and stops after the
        // next folder.
        {"WhileAWorkerListsAhead",
         {"/R/A/", "/R/A/a1", "/R/f", "/R/B/", "/R/B/b1"},
         "/R/A",
         2,
         1,
         2,
         {"/R/f", "/R/B/b1", "/R/A/a1"}},
        // The pool has started its first few workers of sixteen, all inside a request.
        {"WhileThePoolGrows", wide, "/R", 16, 2, 1, wideFiles, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fs{"/R/"};
        for (const std::string& path : c.tree)
            fs.add(path);
        fs.giveHandles();
        ReleaseAtEnd release{fs};
        fs.holdRequests(c.held, std::this_thread::get_id());
        StopWhileHeld yield(fs, c.heldFirst, c.stopAt);
        DirectoryWalker walker(fs, yield);
        walker.setHelperThreads(c.helpers);

        const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
        EXPECT_TRUE(outcome.abandoned);
        EXPECT_EQ(yield.count, c.stopAt);
        EXPECT_GE(yield.heldAtStop, c.heldFirst);
        // The held requests are still under way: the walk returned without them.
        EXPECT_GE(fs.held(), c.heldFirst);
        EXPECT_GE(DirectoryWalker::stragglers(), std::size_t(c.heldFirst));
        EXPECT_LE(DirectoryWalker::stragglers(), std::size_t(c.helpers));
        if (c.poolGrowing) {
            EXPECT_LT(DirectoryWalker::stragglers(), std::size_t(c.helpers));
        }
        const std::vector<std::string> files = toVector(walker.FoundFiles());
        const std::vector<std::string> dirs = toVector(walker.FoundDirs());
        ASSERT_LE(files.size(), c.files.size());
        EXPECT_TRUE(std::equal(files.begin(), files.end(), c.files.begin())) << "a prefix of the walk";
        EXPECT_LT(files.size(), c.files.size());

        fs.releaseHeld();
        DirectoryWalker::waitForStragglers();
        EXPECT_EQ(DirectoryWalker::stragglers(), 0u);
        EXPECT_EQ(fs.underWay(), 0) << "every request of the stragglers has ended";
        EXPECT_EQ(fs.openHandles(), 0u) << "what the walk held open is closed";
        EXPECT_EQ(fs.badHandleUses, 0);
        EXPECT_EQ(toVector(walker.FoundFiles()), files) << "the stragglers leave the lists alone";
        EXPECT_EQ(toVector(walker.FoundDirs()), dirs);
    }
}

// A walk started right after an abandoned one, while the first one's workers are still held
// inside their requests, is complete and in order, and leaves them held.
TEST(DirectoryWalkerTest, WalkAfterAnAbandonedOneIsCompleteWhileItsWorkersAreHeld)
{
    FakeFileSystem fs{"/R/"};
    for (int d = 0; d < 8; ++d) {
        fs.add("/R/d" + std::to_string(d) + "/");
        fs.add("/R/d" + std::to_string(d) + "/f");
        fs.add("/R/d" + std::to_string(d) + "/sub/");
        fs.add("/R/d" + std::to_string(d) + "/sub/g");
    }
    fs.giveHandles();
    ReleaseAtEnd release{fs};
    test::CountingYield oneThreadYield;
    DirectoryWalker oneThread(fs, oneThreadYield);
    oneThread.setHelperThreads(0);
    oneThread.WalkDirectory("/R", true, false);
    const std::vector<std::string> files = toVector(oneThread.FoundFiles());
    const std::vector<std::string> dirs = toVector(oneThread.FoundDirs());
    ASSERT_EQ(files.size(), 16u);

    for (const int helpers : {0, 2, -1}) {
        SCOPED_TRACE(helpers);
        fs.holdRequests("/R", std::this_thread::get_id());
        StopWhileHeld stop(fs, 2, 1);
        DirectoryWalker walker(fs, stop);
        walker.setHelperThreads(16);
        ASSERT_TRUE(walker.WalkDirectory("/R", true, false).abandoned);
        fs.stopHolding();
        const int held = fs.held();
        ASSERT_GE(held, 2);

        // The same walker walks again, and so does another one.
        test::CountingYield yield;
        walker.setHelperThreads(helpers);
        const WalkOutcome again = walker.WalkDirectory("/R", true, false);
        EXPECT_FALSE(again.abandoned);
        EXPECT_TRUE(again.failures.empty());
        EXPECT_EQ(toVector(walker.FoundFiles()), files);
        EXPECT_EQ(toVector(walker.FoundDirs()), dirs);
        DirectoryWalker other(fs, yield);
        other.setHelperThreads(helpers);
        other.WalkDirectory("/R", true, false);
        EXPECT_EQ(toVector(other.FoundFiles()), files);
        EXPECT_EQ(toVector(other.FoundDirs()), dirs);

        EXPECT_EQ(fs.held(), held) << "the first walk's workers are still inside their requests";
        EXPECT_GE(DirectoryWalker::stragglers(), std::size_t(held));
        fs.releaseHeld();
        DirectoryWalker::waitForStragglers();
        EXPECT_EQ(fs.underWay(), 0);
        EXPECT_EQ(fs.openHandles(), 0u);
        EXPECT_EQ(fs.badHandleUses, 0);
    }
}

// Threads of abandoned walks that are still inside a request count against the limit of 64
// listings: walk after walk on a share that hangs never gathers more of them, and a walk
// started at the limit walks on its own thread alone, completely.
TEST(DirectoryWalkerTest, StragglersNeverExceedTheLimitOfWorkers)
{
    FakeFileSystem fs{"/R/"};
    for (int d = 0; d < 8; ++d) {
        fs.add("/R/d" + std::to_string(d) + "/");
        fs.add("/R/d" + std::to_string(d) + "/f");
    }
    ReleaseAtEnd release{fs};
    test::CountingYield oneThreadYield;
    DirectoryWalker oneThread(fs, oneThreadYield);
    oneThread.setHelperThreads(0);
    oneThread.WalkDirectory("/R", true, false);

    fs.holdRequests("/R", std::this_thread::get_id());
    int walks = 0;
    while (DirectoryWalker::stragglers() < 64 && walks < 200) {
        ++walks;
        StopWhileHeld stop(fs, fs.held() + 1, 1);
        DirectoryWalker walker(fs, stop);
        walker.setHelperThreads(16);
        ASSERT_TRUE(walker.WalkDirectory("/R", true, false).abandoned);
        // A worker started just before the stop either is held by now or ends without a request.
        while (DirectoryWalker::stragglers() != std::size_t(fs.held()))
            std::this_thread::yield();
    }
    EXPECT_EQ(DirectoryWalker::stragglers(), 64u);
    EXPECT_EQ(fs.held(), 64);

    // Requests of workers would be held as well: this walk must make do without any.
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    walker.setHelperThreads(16);
    const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
    EXPECT_FALSE(outcome.abandoned);
    EXPECT_EQ(toVector(walker.FoundFiles()), toVector(oneThread.FoundFiles()));
    EXPECT_EQ(toVector(walker.FoundDirs()), toVector(oneThread.FoundDirs()));
    EXPECT_EQ(fs.held(), 64);
}

// However few directories the walk may hold open, it opens sub-directories through the ones
// it holds, never has more open than it may, closes each handle once and none in use, and
// lists the same as a walk that holds nothing: when the budget is reached the directory used
// longest ago goes, and its sub-directories are opened by their paths.
TEST(DirectoryWalkerTest, HandleBudgetIsKeptAndChangesNothingListed)
{
    FakeFileSystem fs{"/R/"};
    for (int a = 0; a < 6; ++a) {
        const std::string top = "/R/a" + std::to_string(a);
        fs.add(top + "/");
        fs.add(top + "/f");
        for (int b = 0; b < 4; ++b) {
            const std::string middle = top + "/b" + std::to_string(b);
            fs.add(middle + "/");
            fs.add(middle + "/g");
            for (int c = 0; c < 3; ++c) {
                fs.add(middle + "/c" + std::to_string(c) + "/");
                fs.add(middle + "/c" + std::to_string(c) + "/h");
            }
        }
    }
    test::CountingYield referenceYield;
    DirectoryWalker reference(fs, referenceYield);
    reference.setHelperThreads(0);
    reference.WalkDirectory("/R", true, false);
    ASSERT_EQ(reference.FoundFiles().size(), 6u + 24u + 72u);

    fs.giveHandles();
    for (const int budget : {2, 3, 4, 9, 1024}) {
        for (const int helpers : {0, 1, 8, -1}) {
            SCOPED_TRACE("budget " + std::to_string(budget) + ", helpers " + std::to_string(helpers));
            fs.setHandleBudget(budget);
            fs.mostOpenHandles = 0;
            fs.openedThroughParent = 0;
            test::CountingYield yield;
            DirectoryWalker walker(fs, yield);
            walker.setHelperThreads(helpers);
            const WalkOutcome outcome = walker.WalkDirectory("/R", true, false);
            EXPECT_TRUE(outcome.failures.empty());
            EXPECT_EQ(toVector(walker.FoundFiles()), toVector(reference.FoundFiles()));
            EXPECT_EQ(toVector(walker.FoundDirs()), toVector(reference.FoundDirs()));
            EXPECT_EQ(fs.openHandles(), 0u);
            EXPECT_EQ(fs.badHandleUses, 0);
            EXPECT_LE(fs.mostOpenHandles, std::size_t(budget));
            EXPECT_GT(fs.openedThroughParent, 0);
        }
    }
}

TEST(DirectoryWalkerTest, RealTreeWithLinksAndWeirdNames)
{
    TempTree tree{"d/",
                  "d/f.txt",
                  "d/.hidden/",
                  "d/.hidden/x",
                  "d/sub/",
                  "d/sub/g",
                  "d/up -> ..",
                  "d/dangling -> nowhere",
                  "d/file link -> f.txt",
                  "d/sp ace",
                  "d/ümlaut"};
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
    EXPECT_EQ(files, (std::vector<std::string>{d + "dangling", d + "f.txt", d + "file link", d + "sp ace", d + "ümlaut",
                                               d + "sub/g"}));
    std::sort(dirs.begin(), dirs.end());
    // "up" leads to d's parent: a new directory, walked once; its "d" is the walk's root again.
    EXPECT_EQ(dirs, (std::vector<std::string>{d + "sub", d + "up", d + "up/d"}));
}

} // namespace
