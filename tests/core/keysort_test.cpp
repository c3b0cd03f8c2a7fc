// The sorted list is ordered by collation keys, in parts on two threads; these tests hold it
// to a plain stable sort that compares every pair with the collator, and check that the
// list's text comes out the same however it is handed over.

#include "collect/collation.h"
#include "collect/resultlist.h"
#include "options/optionset.h"

#include "support/diskdrop.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

using namespace namfex;

namespace {

// The ids of this process's threads.
std::set<std::string> threadIds()
{
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename().string());
    return ids;
}

// Names that collation treats in every special way: case, umlauts and ß, accents (also
// combining ones, also at the start of a name), dots,
// digits, punctuation, spaces, the empty name, exact duplicates, long common beginnings.
std::vector<std::string> mixedNames(std::size_t count, unsigned seed)
{
    static const char* const parts[] = {"a",       "A",       "ä",         "Ä",          "ae",          "b",
                                        "B",       "ß",       "ss",        "SS",         "é",           "e",
                                        "E",       "ö",       "o",         "z",          "Z",           ".",
                                        "_",       "-",       " ",         "1",          "10",          "2",
                                        "Bericht", "bericht", "Übersicht", "uebersicht", "photo_2021_", "IMG_",
                                        "Ölpreis", "Zürich",  "zurich",    "å",          "ø",           "e\xCC\x81",
                                        "\xCC\x81"}; // e with a combining acute; the acute alone
    std::mt19937 random(seed);
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && random() % 10 == 0) {
            names.push_back(names[random() % names.size()]); // an exact duplicate
            continue;
        }
        std::string name;
        const int pieces = static_cast<int>(random() % 6);
        for (int p = 0; p < pieces; ++p)
            name += parts[random() % std::size(parts)];
        names.push_back(name);
    }
    return names;
}

std::vector<std::string_view> views(const std::vector<std::string>& names)
{
    return {names.begin(), names.end()};
}

struct SortCase
{
    const char* name;
    const char* locale;
    std::size_t count;
    int threads;
    std::string folder = {}; // put before every name, with some names one folder deeper
    bool tree = false;       // with names in random folders of up to four levels below it
    bool numeric = false;    // runs of digits compared by their value
};

// A path below `folder` from folder names that collate alike or begin alike: equal but for
// case or accents, one the other's beginning, differing in a space, a dash or a dot.
std::string randomFolders(std::mt19937& random)
{
    static const char* const parts[] = {"a",  "A", "ä",  "ab",      "a b",     "a-b",    "a.b",   "aB", "b",
                                        "B",  "ß", "ss", "SS",      "é",       "e",      " ",     ".",  "_",
                                        "10", "1", "2",  "Ölpreis", "olpreis", "Zürich", "zurich"};
    std::string path;
    const int depth = static_cast<int>(random() % 5);
    for (int level = 0; level < depth; ++level)
        path.append(parts[random() % std::size(parts)]).append("/");
    return path;
}

void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeySortTest : public testing::TestWithParam<SortCase>
{
};

TEST_P(KeySortTest, SameOrderAsAStableSortByPairwiseComparison)
{
    const SortCase& c = GetParam();
    std::vector<std::string> names = mixedNames(c.count, static_cast<unsigned>(c.count));
    std::mt19937 random(7);
    if (!c.folder.empty()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string below = c.tree ? randomFolders(random) : i % 7 == 0 ? "Ä b/" : i % 11 == 0 ? "a/" : "";
            names[i] = c.folder + below + names[i];
        }
    }
    NameCollator collator(c.locale, c.numeric);

    std::vector<std::string_view> expected = views(names);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::string_view a, std::string_view b) { return collator.compare(a, b) < 0; });

    std::vector<std::string_view> sorted = views(names);
    collator.sort(sorted, c.threads);
    // Views into the same strings: equal positions mean equal order, duplicates included.
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(static_cast<const void*>(sorted[i].data()), static_cast<const void*>(expected[i].data()))
            << "position " << i << ": " << sorted[i] << " instead of " << expected[i];
}

// Lists above 20,000 names are keyed and sorted in two parts. Names below one folder are
// keyed without the folder's path, and paths by their last part, ordered by their folders
// first, which must not change their order.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeySortTest,
    testing::Values(SortCase{"GermanShort", "de_DE.UTF-8", 500, 1},
                    SortCase{"GermanOneThread", "de_DE.UTF-8", 30000, 1},
                    SortCase{"GermanTwoThreads", "de_DE.UTF-8", 30000, 2},
                    SortCase{"SwedishTwoThreads", "sv_SE.UTF-8", 25001, 2},
                    SortCase{"RootOrderTwoThreads", "C", 24999, 2},
                    SortCase{"GermanBelowOneFolder", "de_DE.UTF-8", 30000, 2, "/home/anna/Bücher/"},
                    SortCase{"SwedishBelowRoot", "sv_SE.UTF-8", 3000, 1, "/"},
                    SortCase{"GermanTreeOneThread", "de_DE.UTF-8", 6000, 1, "/home/anna/", true},
                    SortCase{"GermanTreeTwoThreads", "de_DE.UTF-8", 30000, 2, "/home/anna/", true},
                    SortCase{"SwedishTreeBelowRoot", "sv_SE.UTF-8", 25000, 2, "/", true},
                    SortCase{"RootOrderTreeBelowAFile", "C", 5000, 1, "/srv/x", true},
                    // Collation elements reordered by script.
                    SortCase{"RussianTree", "ru_RU.UTF-8", 5000, 1, "/дом/", true},
                    // Accents compared from the end of the text.
                    SortCase{"CanadianFrenchBelowOneFolder", "fr_CA.UTF-8", 3000, 1, "/côté/"},
                    // Digits compared by their value, in names and folders.
                    SortCase{"GermanNaturalTree", "de_DE.UTF-8", 30000, 2, "/home/a10/", true, true},
                    SortCase{"RootOrderNaturalTree", "C", 6000, 1, "/", true, true}),
    [](const testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST(KeySortTest, NamesEqualButForCaseKeepTheirOrderInBothHalves)
{
    // Every name twice, in two cases, spread over both halves of a two-thread sort.
    std::vector<std::string> names;
    for (int i = 0; i < 15000; ++i)
        names.push_back((i % 2 ? "Datei" : "datei") + std::to_string(i % 5000));
    NameCollator collator("de_DE.UTF-8");
    std::vector<std::string_view> sorted = views(names);
    collator.sort(sorted, 2);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (collator.compare(sorted[i - 1], sorted[i]) == 0)
            ASSERT_LT(sorted[i - 1].data(), sorted[i].data()) << "equal names out of their order at " << i;
        else
            ASSERT_LT(collator.compare(sorted[i - 1], sorted[i]), 0) << "out of order at " << i;
    }
}

// A sort asked to stop gives up and leaves the names as they were; stopped at any moment on
// one thread or two, it ends cleanly, and a sort that ended first has put the names in order.
TEST(KeySortTest, StoppedSortLeavesTheNamesAsTheyWere)
{
    for (const std::size_t count : {std::size_t(500), std::size_t(30000)}) {
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(std::to_string(count) + " names, " + std::to_string(threads) + " threads");
            const std::vector<std::string> names = mixedNames(count, 11);
            const std::vector<std::string_view> before = views(names);
            NameCollator collator("de_DE.UTF-8");
            const std::atomic<bool> stop = true;
            std::vector<std::string_view> list = before;
            EXPECT_FALSE(collator.sort(list, threads, &stop));
            EXPECT_EQ(list, before);
            const std::atomic<bool> going = false;
            EXPECT_TRUE(collator.sort(list, threads, &going));
            EXPECT_NE(list, before);
        }
    }

    // Stopped from another thread while the sort runs: once the sort has started its first,
    // second or third helper thread (keying, sorting the halves, merging them). Counted by the
    // threads seen, not timed; wherever the stop lands, the outcome is one of the two clean ones.
    std::vector<std::string> names = mixedNames(300000, 5);
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = "/home/anna/" + std::to_string(i % 97) + "/" + names[i];
    const std::vector<std::string_view> before = views(names);
    NameCollator collator("de_DE.UTF-8");
    int stoppedOnTheWay = 0;
    for (const std::size_t helper : {1, 2, 3}) {
        SCOPED_TRACE("stopped once helper thread " + std::to_string(helper) + " has started");
        std::vector<std::string_view> list = before;
        std::atomic<bool> stop = false;
        std::atomic<bool> returned = false;
        const std::set<std::string> known = threadIds();
        std::jthread stopper([&] {
            const std::string self = std::to_string(::gettid());
            std::set<std::string> helpers;
            while (helpers.size() < helper && !returned) {
                for (const std::string& id : threadIds())
                    if (id != self && !known.contains(id))
                        helpers.insert(id);
                std::this_thread::yield();
            }
            stop = true;
        });
        const bool ended = collator.sort(list, 2, &stop);
        returned = true;
        stopper.join();
        if (!ended) {
            EXPECT_EQ(list, before);
            ++stoppedOnTheWay;
        } else {
            for (std::size_t i = 1; i < list.size(); ++i)
                ASSERT_LE(collator.compare(list[i - 1], list[i]), 0) << "out of order at " << i;
        }
    }
    EXPECT_GT(stoppedOnTheWay, 0);
}

// A real tree whose folders collate alike or begin alike, with links, dropped sorted: the
// list is the unsorted drop's, put in order by a plain stable sort comparing every pair.
TEST(KeySortTest, SortedDropOfARealTreeIsTheUnsortedDropSortedPairwise)
{
    test::TempTree tree({"d/",
                         "d/f.txt",
                         "d/Bücher/",
                         "d/Bücher/Ä.txt",
                         "d/bücher/",
                         "d/bücher/ä.txt",
                         "d/a/",
                         "d/a/b",
                         "d/a b/",
                         "d/a b/c",
                         "d/a-b/",
                         "d/a-b/a",
                         "d/ab/",
                         "d/ab/z",
                         "d/A/",
                         "d/A/B",
                         "d/a/A/",
                         "d/a/A/x",
                         "d/a.txt",
                         "d/up -> ..",
                         "d/sub link -> a",
                         "d/file link -> f.txt"},
                        test::TempTree::fastBase());
    // Enough names for the sort to run in two parts.
    const char* const folders[] = {"Straße", "strasse", "Ölpreis", "olpreis", "x", "X y", "x-y", "x/y"};
    for (int i = 0; i < 1000; ++i)
        tree.add("d/many/" + std::string(folders[i % 8]) + "/" + std::to_string(i % 13) + "/");
    for (int i = 0; i < 24000; ++i)
        tree.add("d/many/" + std::string(folders[i % 8]) + "/" + std::to_string(i % 13) + "/Datei " +
                 std::to_string(i % 3000) + (i % 2 ? ".TXT" : ".txt"));

    const auto drop = [&](const char* optionText) {
        const test::DiskDrop drop = test::dropOnDisk(optionText, {tree.path("d")});
        EXPECT_TRUE(drop.outcome.failures.empty());
        return drop.lines;
    };
    // Files and folders, full paths, walked: unsorted, then sorted.
    std::vector<std::string> expected = drop("10100011000110");
    const std::vector<std::string> sorted = drop("01100011000110");
    ASSERT_GT(expected.size(), 20000u);
    NameCollator collator("de_DE.UTF-8");
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string& a, const std::string& b) { return collator.compare(a, b) < 0; });
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(sorted[i], expected[i]) << "position " << i;
}

struct PiecesCase
{
    const char* name;
    std::vector<std::string> entries;
};

void PrintTo(const PiecesCase& c, std::ostream* os)
{
    *os << c.name;
}

class GatherInPiecesTest : public testing::TestWithParam<PiecesCase>
{
};

TEST_P(GatherInPiecesTest, PiecesJoinToTheGatheredText)
{
    OptionSet options;
    options.flags = ParseOptionText(QStringLiteral("10100001000000")); // unsorted, full paths
    ResultList list(options, "C");
    list.setActiveListIndex(0);
    std::string expected;
    for (const std::string& entry : GetParam().entries) {
        list.AddToList(entry);
        expected += entry + "\r\n";
    }
    std::string joined;
    int pieces = 0;
    EXPECT_TRUE(list.GatherInPieces([&](std::string_view piece) {
        ++pieces;
        EXPECT_FALSE(piece.empty());
        joined.append(piece);
        return true;
    }));
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(list.GatheredSize(), expected.size());
    EXPECT_EQ(list.Gather(), expected);
    EXPECT_EQ(pieces > 1, expected.size() > (std::size_t(1) << 20)) << "pieces of about a megabyte";

    // A writer that refuses the first piece ends the gathering at once.
    int calls = 0;
    EXPECT_EQ(list.GatherInPieces([&](std::string_view) { return ++calls > 1; }), expected.empty());
    EXPECT_LE(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, GatherInPiecesTest,
                         testing::Values(PiecesCase{"Empty", {}}, PiecesCase{"OneEmptyName", {""}},
                                         PiecesCase{"ManySmall",
                                                    std::vector<std::string>(200000, "/ordner/Datei mit Ümlaut.txt")},
                                         PiecesCase{"OneLargerThanAPiece", {"a", std::string(3 << 20, 'x'), "b"}}),
                         [](const testing::TestParamInfo<PiecesCase>& info) { return info.param.name; });

} // namespace
