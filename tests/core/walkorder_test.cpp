// The walker lists directories ahead on a pool of threads; these tests hold it to the plainest
// possible walk, written here as a recursion over the file-system interface, on many trees.

#include "collect/collation.h"
#include "collect/dirwalker.h"
#include "collect/dropprocessor.h"
#include "collect/listshape.h"
#include "collect/names.h"
#include "options/optionset.h"

#include "support/fakefilesystem.h"
#include "support/optiontext.h"
#include "support/recorders.h"
#include "support/temptree.h"
#include "support/walkyield.h"

#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace namfex;
using namfex::test::DirectoryYield;
using namfex::test::FakeFileSystem;
using namfex::test::TempTree;

namespace {

// The walker's rules, one directory per call: list it (unless it was entered before: then it
// is only yielded for), take its entries in listing order, yield, then walk the
// sub-directories from the last one found to the first. A link to a directory within the
// walked one is listed, not walked; names a line list cannot show are counted, the first ten
// kept as failures. Walk rules: a name that begins with "." (unless hidden ones are kept) or
// matches an exclude pattern is passed over, and a directory at the deepest level allowed is
// listed, not walked.
class ReferenceWalk
{
public:
    ReferenceWalk(FileSystem& fs, bool skipUnreadable, int abandonAt, WalkRules rules = {})
        : m_fs(fs), m_skipUnreadable(skipUnreadable), m_abandonAt(abandonAt), m_rules(std::move(rules))
    {
    }

    std::vector<std::string> files, dirs;
    std::map<std::string, std::uint32_t> places; // each found name's place in its folder's listing
    std::vector<Failure> failures;
    std::size_t invalidNames = 0;
    int yields = 0;
    bool abandoned = false;

    void start(const std::string& root)
    {
        m_rootReal = m_fs.resolvedPath(root);
        walk(root);
    }

    // False when the walk ends early: a failure that stops it, or abandoned at a yield.
    bool walk(const std::string& path, std::uint32_t depth = 0)
    {
        DirListing listing;
        int code = 0;
        const FsError error = m_fs.listDirectory(path, listing, code);
        if (listing.id != FileId{} && !m_entered.insert({listing.id.device, listing.id.inode}).second)
            return yield();
        if (error != FsError::None) {
            failures.push_back({Failure::Kind::Listing, path, error, code});
            if (listing.entries.empty())
                return yield();
        }

        const std::string base = path.ends_with('/') ? path : path + "/";
        std::vector<std::string> pending;
        for (const DirListing::Entry& entry : listing.entries) {
            const std::string name(listing.name(entry));
            if ((!m_rules.hidden && (name.empty() || name[0] == '.')) || anyMatches(m_rules.exclude, name))
                continue;
            const std::string full = base + name;
            places[full] = static_cast<std::uint32_t>(&entry - listing.entries.data());
            if (name.find_first_of("?\r\n") != std::string::npos || !isValidUtf8(name)) {
                if (invalidNames++ < 10)
                    failures.push_back({Failure::Kind::InvalidName, full});
                continue;
            }
            bool isDirectory = entry.type == EntryType::Directory;
            if (entry.type == EntryType::Unknown) {
                const Attributes attributes = m_fs.attributes(full);
                if (attributes.error == FsError::NotFound)
                    continue;
                if (attributes.error == FsError::Access && m_skipUnreadable)
                    continue;
                if (attributes.error != FsError::None) {
                    failures.push_back({Failure::Kind::Attributes, full, attributes.error, attributes.code, true});
                    return false;
                }
                isDirectory = attributes.isDirectory;
                if (isDirectory && attributes.isLink && leadsInside(full)) {
                    dirs.push_back(full);
                    continue;
                }
            }
            if (isDirectory) {
                dirs.push_back(full);
                if (m_rules.maxDepth == 0 || depth + 1 < m_rules.maxDepth)
                    pending.push_back(full);
            } else {
                files.push_back(full);
            }
        }
        if (!yield())
            return false;
        while (!pending.empty()) {
            if (!walk(pending.back(), depth + 1))
                return false;
            pending.pop_back();
        }
        return true;
    }

private:
    bool leadsInside(const std::string& link)
    {
        const std::optional<std::string> real = m_fs.resolvedPath(link);
        if (!real || !m_rootReal)
            return false;
        const std::string& top = *m_rootReal;
        return *real == top || real->starts_with(top.ends_with('/') ? top : top + "/");
    }

    bool yield()
    {
        if (++yields == m_abandonAt) {
            abandoned = true;
            return false;
        }
        return true;
    }

    FileSystem& m_fs;
    bool m_skipUnreadable;
    int m_abandonAt;
    WalkRules m_rules;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_entered;
    std::optional<std::string> m_rootReal;
};

std::vector<std::string> toVector(const NameList& list)
{
    return {list.begin(), list.end()};
}

// Walks `root` with the walker (with `helpers` threads listing ahead, -1: as many as it
// chooses) and with the reference, and expects the very same lists, failures, yields and end.
// A fake file system may delay the walker's requests at random.
void expectSameAsReference(FileSystem& fs, const std::string& root, int helpers, bool skipUnreadable,
                           int abandonAt = -1, std::chrono::microseconds mostDelay = {})
{
    ReferenceWalk reference(fs, skipUnreadable, abandonAt);
    reference.start(root);

    auto* fake = dynamic_cast<FakeFileSystem*>(&fs);
    if (fake)
        fake->setDelay(std::chrono::microseconds(0), mostDelay);
    DirectoryYield yield(abandonAt);
    DirectoryWalker walker(fs, yield);
    walker.setHelperThreads(helpers);
    walker.setProgress(&yield.progress);
    const WalkOutcome outcome = walker.WalkDirectory(root, true, skipUnreadable);
    if (fake)
        fake->setDelay({}, {});

    EXPECT_EQ(toVector(walker.FoundFiles()), reference.files);
    EXPECT_EQ(toVector(walker.FoundDirs()), reference.dirs);
    EXPECT_EQ(outcome.failures, reference.failures);
    EXPECT_EQ(outcome.invalidNames, reference.invalidNames);
    EXPECT_EQ(outcome.abandoned, reference.abandoned);
    EXPECT_EQ(yield.count, reference.yields);
}

// A random tree in a fake file system: names of every kind the walker treats specially,
// links (entries without a type) within the walked folder R, to R itself, out of it to a
// folder Rout (whose path begins like R's) and to the root above both, links from Rout back
// into R, folders that are one another (bind mounts), failures of every kind.
struct RandomTree
{
    explicit RandomTree(unsigned seed, int folders, int files) : fs{"/R/", "/Rout/"}
    {
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        static const char* const names[] = {"Bericht", "bericht", "BERICHT",  "Übersicht", "übersicht",
                                            "Straße",  "strasse", "Äpfel",    "apfel",     "a b c",
                                            "x",       "Zürich",  ".git",     ".hidden",   "wh?t",
                                            "bad\xff", "Ölpreis", "dsc01234", "cr\rx",     "lf\nx"};
        // Outside: a few folders with files, holding links back into R once R has folders.
        std::vector<std::string> outside{"/Rout"};
        for (int i = 0; i < 6; ++i) {
            outside.push_back(outside[pick(static_cast<int>(outside.size()))] + "/o" + std::to_string(i));
            fs.add(outside.back() + "/");
            fs.add(outside.back() + "/of" + std::to_string(i));
        }
        std::vector<std::string> dirs{"/R"};
        std::vector<int> depth{0};
        for (int i = 0; i < folders; ++i) {
            // Mostly below one of the last folders, which gives deep chains, sometimes anywhere.
            const int parent = pick(4) == 0 ? pick(static_cast<int>(dirs.size()))
                                            : std::max(0, static_cast<int>(dirs.size()) - 1 - pick(3));
            const std::string path = dirs[parent] + "/" + names[pick(std::size(names))] + std::to_string(i);
            fs.add(path + "/");
            dirs.push_back(path);
            depth.push_back(depth[parent] + 1);
            if (pick(10) == 0)
                fs.setTypeUnknown(path);
            if (pick(25) == 0)
                fs.failListing(path, pick(2) ? FsError::Access : FsError::Other, 13);
            if (pick(30) == 0 && parent > 0)
                fs.makeSame(path, dirs[pick(parent + 1)]); // may or may not be an ancestor
            if (pick(12) == 0)                             // a link to any folder made so far: up, down or across
                fs.addLink(dirs[parent] + "/link" + std::to_string(i), dirs[pick(static_cast<int>(dirs.size()))]);
            if (pick(15) == 0) // a link out of R
                fs.addLink(path + "/out" + std::to_string(i), outside[pick(static_cast<int>(outside.size()))]);
            if (pick(40) == 0) // a link to R itself, or to the root above R and O
                fs.addLink(path + "/top" + std::to_string(i), pick(2) ? "/R" : "/");
            if (pick(20) == 0) // from outside back into R
                fs.addLink(outside[pick(static_cast<int>(outside.size()))] + "/back" + std::to_string(i), path);
        }
        for (int i = 0; i < files; ++i) {
            const std::string path = dirs[pick(static_cast<int>(dirs.size()))] + "/" + names[pick(std::size(names))] +
                                     "-" + std::to_string(i) + ".txt";
            fs.add(path);
            if (pick(40) == 0) {
                fs.setTypeUnknown(path);
                const int kind = pick(4);
                if (kind == 0)
                    fs.failAttributes(path, FsError::Access, 13);
                else if (kind == 1)
                    fs.failAttributes(path, FsError::NotFound, 2);
            }
        }
        // Rarely a failure that stops the walk.
        if (pick(3) == 0) {
            const std::string path = dirs[pick(static_cast<int>(dirs.size()))] + "/stopper";
            fs.add(path);
            fs.setTypeUnknown(path);
            fs.failAttributes(path, FsError::Other, 5);
        }
    }
    FakeFileSystem fs;
};

TEST(WalkOrderTest, RandomTreesGiveTheReferenceOrder)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const int folders = seed % 5 == 0 ? 600 : 60;
        RandomTree tree(seed, folders, folders * 4);
        for (const int helpers : {0, 1, 2, 16, -1}) {
            for (const bool skip : {false, true}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", helpers " << helpers << ", skip " << skip);
                expectSameAsReference(tree.fs, "/R", helpers, skip);
            }
        }
    }
}

// Whichever thread lists a directory first, and however long each request takes, the walk
// takes the entries over in its own order and enters the same directories.
TEST(WalkOrderTest, ManyWorkersWithRandomDelaysGiveTheReferenceOrder)
{
    for (unsigned seed = 101; seed <= 108; ++seed) {
        RandomTree tree(seed, 150, 400);
        for (const int helpers : {3, 64, -1}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", helpers " << helpers);
            expectSameAsReference(tree.fs, "/R", helpers, seed % 2 == 0, -1, std::chrono::microseconds(300));
        }
    }
}

// A walk that begins on a local disk and reaches a network share mounted below it, first
// or last: listings compute at first, so the pool stays small, then wait, so the pool grows
// and takes the next directories in walk order from then on. The lists stay the reference's,
// links between the two parts included.
TEST(WalkOrderTest, ShareReachedDuringTheWalkGrowsThePoolAndKeepsTheOrder)
{
    // `top` with `folders` sub-directories of four folders that hold a file each.
    const auto addPart = [](FakeFileSystem& fs, const std::string& top, int folders) {
        fs.add(top + "/");
        for (int i = 0; i < folders; ++i) {
            const std::string folder = top + "/s" + std::to_string(i);
            fs.add(folder + "/");
            for (int j = 0; j < 4; ++j) {
                fs.add(folder + "/d" + std::to_string(j) + "/");
                fs.add(folder + "/d" + std::to_string(j) + "/f.txt");
            }
        }
    };
    const auto addShare = [&](FakeFileSystem& fs) {
        addPart(fs, "/R/share", 40);
        fs.addLink("/R/share/s7/local", "/R/local/s3");
    };
    const auto addLocal = [&](FakeFileSystem& fs) {
        addPart(fs, "/R/local", 250);
        fs.addLink("/R/local/s5/remote", "/R/share/s2");
    };
    // The walk takes the sub-directories listed last first: the share listed last is the first
    // part the walk reaches, the share listed first is the part it reaches last.
    for (const bool shareFirstListed : {false, true}) {
        SCOPED_TRACE(shareFirstListed ? "share reached last" : "share reached first");
        FakeFileSystem fs{"/R/"};
        if (shareFirstListed) {
            addShare(fs);
            addLocal(fs);
        } else {
            addLocal(fs);
            addShare(fs);
        }
        fs.setSlowBelow("/R/share", std::chrono::microseconds(500), std::chrono::microseconds(1500));
        fs.mostUnderWay = 0;
        expectSameAsReference(fs, "/R", -1, false);
        EXPECT_GE(fs.mostUnderWay.load(), 4) << "the pool grows once listings wait";
    }
}

TEST(WalkOrderTest, AbandonedAtEveryPointLikeTheReference)
{
    RandomTree tree(7, 30, 120);
    for (int abandonAt = 1; abandonAt <= 35; ++abandonAt) {
        for (const int helpers : {2, 16}) {
            SCOPED_TRACE(testing::Message() << "abandoned at yield " << abandonAt << ", helpers " << helpers);
            expectSameAsReference(tree.fs, "/R", helpers, false, abandonAt,
                                  std::chrono::microseconds(helpers == 16 ? 100 : 0));
        }
    }
}

TEST(WalkOrderTest, DeepChainAndWideFolder)
{
    FakeFileSystem fs{"/R/"};
    std::string path = "/R";
    for (int i = 0; i < 400; ++i) { // deeper than the walker keeps folders open
        fs.add(path + "/f" + std::to_string(i));
        path += "/d" + std::to_string(i);
        fs.add(path + "/");
    }
    for (int w = 0; w < 7; ++w)
        fs.add("/R/wide" + std::to_string(w) + "/");
    for (int i = 0; i < 3000; ++i)
        fs.add("/R/wide" + std::to_string(i % 7) + "/" + std::to_string(i) + (i % 3 ? "/" : ""));
    for (const int helpers : {0, 2}) {
        SCOPED_TRACE(helpers);
        expectSameAsReference(fs, "/R", helpers, false);
    }
}

// A chain of folders below `base`, built and removed folder by folder, since its paths grow
// longer than the system takes as a whole.
class DeepChain
{
public:
    DeepChain(const std::string& base, int levels, int nameLength) : m_name("deep")
    {
        int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i <= levels && fd >= 0; ++i) {
            const std::string name = i == 0 ? m_name : std::string(nameLength, static_cast<char>('a' + i % 26));
            ::mkdirat(fd, name.c_str(), 0755);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(::openat(fd, ("file" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
            ::close(fd);
            fd = next;
        }
        if (fd >= 0)
            ::close(fd);
        m_base = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
    }
    ~DeepChain()
    {
        removeAt(m_base, m_name);
        ::close(m_base);
    }

private:
    static void removeAt(int parent, const std::string& name)
    {
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            DIR* dir = ::fdopendir(fd);
            std::vector<std::pair<std::string, bool>> entries;
            while (const dirent* e = ::readdir(dir)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..")
                    entries.push_back({n, e->d_type == DT_DIR});
            }
            for (const auto& [n, isDir] : entries) {
                if (isDir)
                    removeAt(fd, n);
                else
                    ::unlinkat(fd, n.c_str(), 0);
            }
            ::closedir(dir);
        }
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }

    std::string m_name;
    int m_base = -1;
};

TEST(WalkOrderTest, RealTreeGivesTheReferenceOrder)
{
    TempTree tree({"d/", "d/f.txt", "d/.hidden/", "d/.hidden/x", "d/Bücher/", "d/Bücher/Ä.txt", "d/bücher/",
                   "d/bücher/ä.txt", "d/empty/", "d/sub/", "d/sub/g", "d/up -> ..", "d/dangling -> nowhere",
                   "d/file link -> f.txt", "d/sub link -> sub", "d/sp ace", "d/.dotfile"},
                  TempTree::fastBase());
    // Deep nesting: more levels than the walker keeps open, and paths longer than the system
    // accepts as a whole, which fail the same way however they are reached.
    DeepChain deep(tree.path("d"), 150, 40);
    // Many folders, so that the helpers have work to take.
    for (int i = 0; i < 300; ++i)
        tree.add("d/many/" + std::to_string(i % 17) + "/" + std::to_string(i) + "/x" + std::to_string(i));
    for (const int helpers : {0, 1, 2, 16, -1}) {
        SCOPED_TRACE(helpers);
        expectSameAsReference(systemFileSystem(), tree.path("d"), helpers, false);
    }
}

// Links on the real file system, each case a small tree dropped as `dropped`: a link within the
// dropped folder is listed and not entered, its folder is walked by its own path; a link
// leading out of it is entered, each folder once. Paths are relative to the tree; "*" in an
// expected path stands for whichever of the `rivals` (entries of the dropped folder) the walk
// reaches first, which is the one its listing gives last.
TEST(WalkOrderTest, RealLinksWithinAreListedAndLinksOutsideEntered)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> tree;
        std::string dropped;
        std::vector<std::string> rivals;
        std::vector<std::string> files, dirs;
    };
    const Case cases[] = {
        {"LinkWithin", {"d/real/a.txt", "d/link -> real"}, "d", {}, {"d/real/a.txt"}, {"d/link", "d/real"}},
        {"ChainOfLinksWithin",
         {"d/real/a.txt", "d/l1 -> l2", "d/l2 -> real"},
         "d",
         {},
         {"d/real/a.txt"},
         {"d/l1", "d/l2", "d/real"}},
        {"LinkWithinADeeperFolder",
         {"d/x/y/a.txt", "d/z/", "d/z/toy -> ../x/y"},
         "d",
         {},
         {"d/x/y/a.txt"},
         {"d/x", "d/x/y", "d/z", "d/z/toy"}},
        {"LinkOutside", {"out/o.txt", "d/x.txt", "d/ext -> ../out"}, "d", {}, {"d/ext/o.txt", "d/x.txt"}, {"d/ext"}},
        {"LinkToTheDroppedFolder",
         {"d/f.txt", "d/sub/", "d/sub/self -> .."},
         "d",
         {},
         {"d/f.txt"},
         {"d/sub", "d/sub/self"}},
        // The ancestor lies outside: entered, with the dropped folder in it listed, not entered again.
        {"LinkToAnAncestor",
         {"top/t.txt", "top/d/f.txt", "top/d/up -> .."},
         "top/d",
         {},
         {"top/d/f.txt", "top/d/up/t.txt"},
         {"top/d/up", "top/d/up/d"}},
        {"TwoLinksToOneFolderOutside",
         {"out/o.txt", "d/", "d/one -> ../out", "d/two -> ../out"},
         "d",
         {"one", "two"},
         {"d/*/o.txt"},
         {"d/one", "d/two"}},
        // Dropped by a path through a link: what lies within is told by real paths.
        {"DroppedThroughALink",
         {"d/real/a.txt", "d/link -> real", "dl -> d"},
         "dl",
         {},
         {"dl/real/a.txt"},
         {"dl/link", "dl/real"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        for (const std::string& entry : c.tree)
            tree.add(entry);
        std::string first;
        if (!c.rivals.empty()) {
            DirListing listing;
            int code = 0;
            ASSERT_EQ(systemFileSystem().listDirectory(tree.path(c.dropped), listing, code), FsError::None);
            for (const DirListing::Entry& entry : listing.entries) {
                if (std::find(c.rivals.begin(), c.rivals.end(), listing.name(entry)) != c.rivals.end())
                    first = listing.name(entry);
            }
        }
        const auto absolute = [&](std::vector<std::string> paths) {
            for (std::string& path : paths) {
                if (const std::size_t star = path.find('*'); star != std::string::npos)
                    path.replace(star, 1, first);
                path = tree.path(path);
            }
            std::sort(paths.begin(), paths.end());
            return paths;
        };
        for (const int helpers : {0, 2, -1}) {
            SCOPED_TRACE(helpers);
            test::CountingYield yield;
            DirectoryWalker walker(systemFileSystem(), yield);
            walker.setHelperThreads(helpers);
            const WalkOutcome outcome = walker.WalkDirectory(tree.path(c.dropped), true, false);
            EXPECT_TRUE(outcome.failures.empty());
            std::vector<std::string> files = toVector(walker.FoundFiles());
            std::vector<std::string> dirs = toVector(walker.FoundDirs());
            std::sort(files.begin(), files.end());
            std::sort(dirs.begin(), dirs.end());
            EXPECT_EQ(files, absolute(c.files));
            EXPECT_EQ(dirs, absolute(c.dirs));
            // And in the order of the walk, as the plainest walk gives it.
            expectSameAsReference(systemFileSystem(), tree.path(c.dropped), helpers, false);
        }
    }
}

// A link farm: folders f0 to f9, each holding a file x and links l0 to l9 to all the other
// folders. Dropped as a whole, every link leads within it: each folder is entered as itself,
// no link is. Dropped as one of its folders, the links to the others lead outside: each
// folder is entered once, the first time the walk reaches it, the links back to the dropped
// folder never.
constexpr int FarmFolders = 10;

// What the walk gives on a farm below `root`, worked out from the walk's rule on the farm's
// own shape: the listing order of the root and of each folder is the file system's.
struct FarmWalk
{
    int dropped = -1; // the folder dropped, -1 for the whole farm
    std::vector<std::string> files, dirs;
    std::set<int> entered;

    void walk(FileSystem& fs, const std::string& path, int folder)
    {
        entered.insert(folder);
        DirListing listing;
        int code = 0;
        ASSERT_EQ(fs.listDirectory(path, listing, code), FsError::None) << path;
        std::vector<std::pair<std::string, int>> pending;
        for (const DirListing::Entry& entry : listing.entries) {
            const std::string name(listing.name(entry));
            if (name == "x") {
                files.push_back(path + "/x");
                continue;
            }
            dirs.push_back(path + "/" + name);
            const int target = std::stoi(name.substr(1));
            const bool linkWithin = name[0] == 'l' && (dropped < 0 || target == dropped);
            if (!linkWithin)
                pending.push_back({path + "/" + name, target});
        }
        for (auto p = pending.rbegin(); p != pending.rend(); ++p) {
            if (!entered.contains(p->second))
                walk(fs, p->first, p->second);
        }
    }
};

void expectFarmWalkedOnce(FileSystem& fs, const std::string& farm, int dropped, int helpers)
{
    const std::string root = dropped < 0 ? farm : farm + "/f" + std::to_string(dropped);
    FarmWalk expected;
    expected.dropped = dropped;
    expected.walk(fs, root, dropped);
    ASSERT_EQ(expected.files.size(), std::size_t(FarmFolders));
    ASSERT_EQ(expected.dirs.size(),
              std::size_t(dropped < 0 ? FarmFolders * FarmFolders : FarmFolders * (FarmFolders - 1)));

    auto* fake = dynamic_cast<FakeFileSystem*>(&fs);
    if (fake)
        fake->entryReads = 0;
    test::CountingYield yield;
    DirectoryWalker walker(fs, yield);
    walker.setHelperThreads(helpers);
    const WalkOutcome outcome = walker.WalkDirectory(root, true, false);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(toVector(walker.FoundFiles()), expected.files);
    EXPECT_EQ(toVector(walker.FoundDirs()), expected.dirs);
    // The root and each folder are read once by whoever meets them first, and at most once
    // more when that was not the first path of the walk: never the farm over and over.
    if (fake) {
        EXPECT_LE(fake->entryReads, 2 * (FarmFolders + 1));
    }
}

TEST(WalkOrderTest, LinkFarmEntersEachFolderOnce)
{
    FakeFileSystem fs{"/R/"};
    for (int k = 0; k < FarmFolders; ++k)
        fs.add("/R/f" + std::to_string(k) + "/");
    for (int k = 0; k < FarmFolders; ++k) {
        const std::string folder = "/R/f" + std::to_string(k);
        fs.add(folder + "/x");
        for (int j = 0; j < FarmFolders; ++j) {
            if (j != k)
                fs.addLink(folder + "/l" + std::to_string(j), "/R/f" + std::to_string(j));
        }
    }
    for (const int dropped : {-1, 0, 7}) {
        for (const int helpers : {0, 2, 64, -1}) {
            SCOPED_TRACE(testing::Message() << "dropped " << dropped << ", helpers " << helpers);
            fs.setDelay(std::chrono::microseconds(0), std::chrono::microseconds(helpers == 64 ? 500 : 0));
            expectFarmWalkedOnce(fs, "/R", dropped, helpers);
            fs.setDelay({}, {});
        }
    }

    TempTree tree({"farm/"}, TempTree::fastBase());
    for (int k = 0; k < FarmFolders; ++k) {
        const std::string folder = "farm/f" + std::to_string(k);
        tree.add(folder + "/x");
        for (int j = 0; j < FarmFolders; ++j) {
            if (j != k)
                tree.add(folder + "/l" + std::to_string(j) + " -> ../f" + std::to_string(j));
        }
    }
    for (const int dropped : {-1, 3}) {
        for (const int helpers : {0, 2, 64, -1}) {
            SCOPED_TRACE(testing::Message() << "real tree, dropped " << dropped << ", helpers " << helpers);
            expectFarmWalkedOnce(systemFileSystem(), tree.path("farm"), dropped, helpers);
        }
    }
}

// The list a drop makes, written the plainest way from the reference walk: the names of each
// dropped item in the order the drop takes them, shaped one by one (name form, extension,
// case), then ordered by pairwise comparison, and written with their quotes, encoding and line
// ends; a tree by recursion over each folder's entries.
class ReferenceShaper
{
public:
    ReferenceShaper(FileSystem& fs, const OptionSet& options, const ListShape& shape)
        : m_fs(fs), m_options(options), m_shape(shape), m_collator("de_DE.UTF-8", shape.natural)
    {
    }

    std::string list(const std::vector<std::string>& items)
    {
        std::vector<Entry> entries;
        for (std::size_t item = 0; item < items.size(); ++item) {
            const std::string& path = items[item];
            std::map<std::string, std::uint32_t> places;
            const auto add = [&](const std::string& full, bool isDir) {
                entries.push_back({full, isDir, item, full == path, full == path ? 0 : places.at(full)});
            };
            const Attributes attributes = m_fs.attributes(path);
            if (attributes.isDirectory) {
                if (m_shape.tree || !m_options.isSet(OptFileNames))
                    add(path, true);
                if (!m_options.isSet(OptScanSubdirs))
                    continue;
                ReferenceWalk walk(m_fs, false, -1, m_shape.walk);
                walk.start(path);
                places = walk.places;
                if (!m_options.isSet(OptDirNames))
                    for (const std::string& file : walk.files)
                        if (included(file))
                            add(file, false);
                if (m_shape.tree || !m_options.isSet(OptFileNames))
                    for (const std::string& dir : walk.dirs)
                        add(dir, true);
            } else if (!m_options.isSet(OptDirNames) && included(path) &&
                       QString::fromStdString(leaf(path)).contains(m_options.mask, Qt::CaseInsensitive)) {
                add(path, false);
            }
        }
        std::string text;
        if (m_shape.tree) {
            std::vector<const Entry*> roots;
            for (const Entry& entry : entries)
                if (entry.root)
                    roots.push_back(&entry);
            order(roots, [&](const Entry* e) { return shown(*e, items); });
            for (std::size_t r = 0; r < roots.size(); ++r)
                writeTree(text, entries, *roots[r], items, "", "");
            return text;
        }
        std::vector<const Entry*> all;
        for (const Entry& entry : entries)
            all.push_back(&entry);
        order(all, [&](const Entry* e) { return shown(*e, items); });
        for (std::size_t i = 0; i < all.size(); ++i)
            writeLine(text, "", shown(*all[i], items), i == 0, all[i]);
        return text;
    }

private:
    struct Entry
    {
        std::string path;
        bool isDir;
        std::size_t item;
        bool root;
        std::uint32_t place; // in its folder's listing
    };

    static std::string leaf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    bool included(const std::string& file) const
    {
        return m_shape.include.empty() || anyMatches(m_shape.include, leaf(file));
    }

    // The name as the list shows it, before its encoding and quotes.
    std::string shown(const Entry& e, const std::vector<std::string>& items) const
    {
        std::string name = e.path;
        if (m_shape.tree && !e.root) {
            name = leaf(name);
        } else if (m_shape.nameForm == ListShape::NameForm::Relative) {
            const std::string& item = items[e.item];
            name = name.substr(item.rfind('/') + 1);
        } else if (m_shape.nameForm == ListShape::NameForm::Options && m_options.isSet(OptNoPath)) {
            name = leaf(name);
        }
        if (m_shape.noExtension && !e.isDir) {
            const std::size_t start = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
            const std::size_t dot = name.rfind('.');
            if (dot != std::string::npos && dot > start)
                name.resize(dot);
        }
        const QString text = QString::fromStdString(name);
        if (m_options.isSet(OptUpperCase))
            return text.toUpper().toStdString();
        if (m_options.isSet(OptLowerCase))
            return text.toLower().toStdString();
        return name;
    }

    template <typename Name> void order(std::vector<const Entry*>& entries, const Name& name) const
    {
        if (m_options.isSet(OptSortAlpha))
            std::stable_sort(entries.begin(), entries.end(),
                             [&](const Entry* a, const Entry* b) { return m_collator.compare(name(a), name(b)) < 0; });
        else if (m_shape.tree) // a folder's entries as its listing gave them
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry* a, const Entry* b) { return a->place < b->place; });
        if (m_shape.dirsFirst)
            std::stable_partition(entries.begin(), entries.end(), [](const Entry* e) { return e->isDir; });
    }

    void writeLine(std::string& text, const std::string& prefix, const std::string& name, bool first,
                   const Entry* columnsOf = nullptr) const
    {
        if (m_shape.separated && !first)
            text += m_shape.lineEnd;
        text += prefix;
        std::string written = name;
        if (m_shape.nameForm == ListShape::NameForm::Uri) {
            written = "file://";
            for (const unsigned char c : name) {
                if (std::isalnum(c) || std::strchr("-._~/", c)) {
                    written += static_cast<char>(c);
                } else {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "%%%02X", c);
                    written += hex;
                }
            }
        }
        if (m_shape.quote) {
            std::string quoted = "\"";
            for (const char c : written)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            written = quoted + "\"";
        }
        text += written;
        for (const ListShape::Column column : columnsOf ? m_shape.columns : std::vector<ListShape::Column>()) {
            const EntryStat stat = m_fs.entryStat(columnsOf->path);
            text += '\t';
            if (column == ListShape::Column::Modified)
                text += QDateTime::fromSecsSinceEpoch(stat.modified)
                            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            .toStdString();
            else if (!columnsOf->isDir)
                text += std::to_string(stat.size);
        }
        if (!m_shape.separated)
            text += m_shape.lineEnd;
    }

    void writeTree(std::string& text, const std::vector<Entry>& entries, const Entry& node,
                   const std::vector<std::string>& items, const std::string& lead, const std::string& branch) const
    {
        writeLine(text, lead + branch, shown(node, items), false);
        if (!node.isDir)
            return;
        std::vector<const Entry*> children;
        for (const Entry& entry : entries)
            if (entry.item == node.item && !entry.root && entry.path.substr(0, entry.path.rfind('/')) == node.path)
                children.push_back(&entry);
        order(children, [&](const Entry* e) { return shown(*e, items); });
        const std::string below = branch.empty() ? lead : lead + (branch == "└── " ? "    " : "│   ");
        for (std::size_t c = 0; c < children.size(); ++c)
            writeTree(text, entries, *children[c], items, below, c + 1 == children.size() ? "└── " : "├── ");
    }

    FileSystem& m_fs;
    const OptionSet& m_options;
    const ListShape& m_shape;
    NameCollator m_collator;
};

struct ShapeCase
{
    const char* name;
    std::vector<std::pair<std::string_view, QString>> values; // as namfex-list hands them on
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShapeTest : public testing::TestWithParam<ShapeCase>
{
};

// Random trees (links, umlauts, digits, dot-names, names that cannot be shown, failures), four
// items dropped at once (two folders, the first one again, a file), the list made by the drop
// and by the reference, byte for byte, under option texts that cover every path form, name
// type and case.
TEST_P(ShapeTest, DropGivesTheReferenceList)
{
    QString error;
    const std::optional<ListShape> shape = ReadListShape(GetParam().values, error);
    ASSERT_TRUE(shape) << error.toStdString();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        RandomTree tree(seed, 40, 160);
        tree.fs.add("/Rout/Datei 10.tar.gz");
        tree.fs.add("/Rout/o0/.versteckt");
        const std::vector<std::string> items{"/R", "/Rout", "/R", "/Rout/Datei 10.tar.gz"};
        for (const char* text :
             {"01010101000110", "10100011000110", "01100010100110", "10011000010110", "01011000100101"}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", options " << text);
            const OptionSet options = test::OptionsFrom(text);
            const std::string expected = ReferenceShaper(tree.fs, options, *shape).list(items);

            test::RecordingClipboard clipboard;
            test::RecordingMessages messages;
            test::CountingYield yield;
            DropProcessor processor(options, tree.fs, clipboard, messages, yield, "de_DE.UTF-8");
            processor.setShape(*shape);
            processor.CollectDroppedNames(items);
            ASSERT_TRUE(clipboard.text);
            EXPECT_EQ(*clipboard.text, expected);

            if (shape->isDefault()) {
                // The default shape is the list as it was before there were shapes.
                DropProcessor plain(options, tree.fs, clipboard, messages, yield, "de_DE.UTF-8");
                plain.CollectDroppedNames(items);
                EXPECT_EQ(*clipboard.text, expected);
            }
        }
    }
}

const QString On = QStringLiteral("1");

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeTest,
    testing::Values(
        ShapeCase{"Default", {}},
        ShapeCase{
            "DefaultsStored",
            {{ShapeKey::Relative, "0"}, {ShapeKey::MaxDepth, ""}, {ShapeKey::Separator, ""}, {ShapeKey::Columns, ""}}},
        ShapeCase{"Relative", {{ShapeKey::Relative, On}}}, ShapeCase{"Uri", {{ShapeKey::Uri, On}}},
        ShapeCase{"NoExtension", {{ShapeKey::NoExtension, On}}}, ShapeCase{"Natural", {{ShapeKey::Natural, On}}},
        ShapeCase{"DirsFirst", {{ShapeKey::DirsFirst, On}}},
        ShapeCase{"Exclude", {{ShapeKey::Exclude, "bericht*"}, {ShapeKey::Exclude, "[o-p]?"}}},
        ShapeCase{"Include", {{ShapeKey::Include, "*.TXT"}, {ShapeKey::Include, "*[0-9].tar.gz"}}},
        ShapeCase{"IncludeNothing", {{ShapeKey::Include, "nichts"}}},
        ShapeCase{"MaxDepthOne", {{ShapeKey::MaxDepth, "1"}}}, ShapeCase{"MaxDepthThree", {{ShapeKey::MaxDepth, "3"}}},
        ShapeCase{"Hidden", {{ShapeKey::Hidden, On}}}, ShapeCase{"LineFeed", {{ShapeKey::LineFeed, On}}},
        ShapeCase{"Null", {{ShapeKey::Null, On}}}, ShapeCase{"Separator", {{ShapeKey::Separator, ", "}}},
        ShapeCase{"Quote", {{ShapeKey::Quote, On}}},
        ShapeCase{"UriQuotedOnOneLine", {{ShapeKey::Uri, On}, {ShapeKey::Quote, On}, {ShapeKey::Separator, " "}}},
        ShapeCase{"RelativeNaturalDirsFirstWithoutExtension",
                  {{ShapeKey::Relative, On},
                   {ShapeKey::Natural, On},
                   {ShapeKey::DirsFirst, On},
                   {ShapeKey::NoExtension, On},
                   {ShapeKey::LineFeed, On}}},
        ShapeCase{"Columns", {{ShapeKey::Columns, "size,modified"}}},
        ShapeCase{"ColumnsRelativeDirsFirstQuoted",
                  {{ShapeKey::Columns, "modified,size,modified"},
                   {ShapeKey::Relative, On},
                   {ShapeKey::DirsFirst, On},
                   {ShapeKey::Quote, On},
                   {ShapeKey::Natural, On}}},
        ShapeCase{"Tree", {{ShapeKey::Tree, On}}},
        ShapeCase{"TreeDirsFirstNatural", {{ShapeKey::Tree, On}, {ShapeKey::DirsFirst, On}, {ShapeKey::Natural, On}}},
        ShapeCase{"TreeRelativeHiddenExcluded",
                  {{ShapeKey::Tree, On},
                   {ShapeKey::Relative, On},
                   {ShapeKey::Hidden, On},
                   {ShapeKey::Exclude, "*ü*"},
                   {ShapeKey::MaxDepth, "2"}}},
        ShapeCase{"TreeUriQuotedWithoutExtension",
                  {{ShapeKey::Tree, On},
                   {ShapeKey::Uri, On},
                   {ShapeKey::Quote, On},
                   {ShapeKey::NoExtension, On},
                   {ShapeKey::Null, On}}}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

} // namespace
