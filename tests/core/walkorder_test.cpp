// The walker lists directories ahead on helper threads; these tests hold it to the plainest
// possible walk, written here as a recursion over the file-system interface, on many trees.

#include "collect/dirwalker.h"
#include "collect/names.h"

#include "support/fakefilesystem.h"
#include "support/recorders.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace namfex;
using namfex::test::FakeFileSystem;
using namfex::test::TempTree;

namespace {

// The walker's rules, one directory per call: list it, take its entries in listing order,
// yield, then walk the sub-directories from the last one found to the first.
class ReferenceWalk
{
public:
    ReferenceWalk(FileSystem& fs, bool skipUnreadable, int abandonAt)
        : m_fs(fs), m_skipUnreadable(skipUnreadable), m_abandonAt(abandonAt)
    {
    }

    std::vector<std::string> files, dirs;
    std::vector<Failure> failures;
    int yields = 0;
    bool abandoned = false;

    // False when the walk ends early: a failure that stops it, or abandoned at a yield.
    bool walk(const std::string& path)
    {
        DirListing listing;
        int code = 0;
        const FsError error = m_fs.listDirectory(path, listing, code);
        if (error != FsError::None) {
            failures.push_back({Failure::Kind::Listing, path, error, code});
            if (listing.entries.empty())
                return yield();
        }
        if (listing.id != FileId{} &&
            std::find(m_ancestors.begin(), m_ancestors.end(), listing.id) != m_ancestors.end())
            return yield();

        const std::string base = path.ends_with('/') ? path : path + "/";
        std::vector<std::string> pending;
        for (const DirListing::Entry& entry : listing.entries) {
            const std::string name(listing.name(entry));
            if (name.empty() || name[0] == '.' || name.find('?') != std::string::npos || !isValidUtf8(name))
                continue;
            const std::string full = base + name;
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
            }
            if (isDirectory) {
                dirs.push_back(full);
                pending.push_back(full);
            } else {
                files.push_back(full);
            }
        }
        if (!yield())
            return false;
        m_ancestors.push_back(listing.id);
        while (!pending.empty()) {
            if (!walk(pending.back()))
                return false;
            pending.pop_back();
        }
        m_ancestors.pop_back();
        return true;
    }

private:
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
    std::vector<FileId> m_ancestors;
};

std::vector<std::string> toVector(const NameList& list)
{
    return {list.begin(), list.end()};
}

// Walks `root` with the walker (with `helpers` helper threads) and with the reference, and
// expects the very same lists, failures, yields and end.
void expectSameAsReference(FileSystem& fs, const std::string& root, int helpers, bool skipUnreadable,
                           int abandonAt = -1)
{
    ReferenceWalk reference(fs, skipUnreadable, abandonAt);
    reference.walk(root);

    test::CountingYield yield;
    yield.abandonAt = abandonAt;
    DirectoryWalker walker(fs, yield);
    walker.setHelperThreads(helpers);
    const WalkOutcome outcome = walker.WalkDirectory(root, true, skipUnreadable);

    EXPECT_EQ(toVector(walker.FoundFiles()), reference.files);
    EXPECT_EQ(toVector(walker.FoundDirs()), reference.dirs);
    EXPECT_EQ(outcome.failures, reference.failures);
    EXPECT_EQ(outcome.abandoned, reference.abandoned);
    EXPECT_EQ(yield.count, reference.yields);
}

// A random tree in a fake file system: names of every kind the walker treats specially,
// links (entries without a type), links back to an ancestor, failures of every kind.
struct RandomTree
{
    explicit RandomTree(unsigned seed, int folders, int files) : fs{"/R/"}
    {
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        static const char* const names[] = {"Bericht", "bericht", "BERICHT", "Übersicht", "übersicht", "Straße",
                                            "strasse", "Äpfel",   "apfel",   "a b c",     "x",         "Zürich",
                                            ".git",    ".hidden", "wh?t",    "bad\xff",   "Ölpreis",   "dsc01234"};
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
        for (const int helpers : {0, 1, 2}) {
            for (const bool skip : {false, true}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", helpers " << helpers << ", skip " << skip);
                expectSameAsReference(tree.fs, "/R", helpers, skip);
            }
        }
    }
}

TEST(WalkOrderTest, AbandonedAtEveryPointLikeTheReference)
{
    RandomTree tree(7, 30, 120);
    for (int abandonAt = 1; abandonAt <= 35; ++abandonAt) {
        SCOPED_TRACE(testing::Message() << "abandoned at yield " << abandonAt);
        expectSameAsReference(tree.fs, "/R", 2, false, abandonAt);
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
    for (const int helpers : {0, 1, 2}) {
        SCOPED_TRACE(helpers);
        expectSameAsReference(systemFileSystem(), tree.path("d"), helpers, false);
    }
}

} // namespace
