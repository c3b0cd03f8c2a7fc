/*
 * Tests DropProcessor end to end against a fake or a real file system. Each test builds a
 * processor from an option text, a recording clipboard, recording messages and an event yield. It
 * feeds the processor dropped paths through CollectDroppedNames, then checks the clipboard text,
 * the DropOutcome and the messages. Through WatchedDrop a yield also holds a pointer to the
 * processor, so between batches it can read results() or progress(), or ask the drop to stop.
 * Further groups check the German failure report and rejected-name message, ElideMiddle's
 * shortening, and the HTML table written beside the plain text, which tableRows reads back.
 */
#include "collect/dropmessages.h"
#include "collect/dropprocessor.h"
#include "options/optionset.h"
#include "platform/filesystem.h"

#include "support/fakefilesystem.h"
#include "support/optiontext.h"
#include "support/recorders.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

using namespace namfex;
using namfex::test::FakeFileSystem;
using namfex::test::manyFiles;

namespace {

// The fake tree, recorders and last outcome are fixture members, so several drop() calls in one
// test share them: messages and clipboard writes accumulate, while m_outcome holds only the latest
// drop's result.
class DropProcessorTest : public testing::Test
{
protected:
    // Builds a fresh processor with the given options and mask, drops the items and returns the
    // clipboard text. It returns "<untouched>" when the clipboard never received text, so an empty
    // list ("") stays distinguishable from no write at all.
    std::string drop(const char* optionText, const QString& mask, const std::vector<std::string>& items)
    {
        m_options = test::OptionsFrom(optionText);
        // Set after OptionsFrom, so this mask is the one the processor sees, whatever the option
        // text held.
        m_options.mask = mask;
        // A new processor per call, so nothing of an earlier drop's list is inside it; only the
        // shared recorders carry over.
        DropProcessor processor(m_options, m_fs, m_clipboard, m_messages, m_yield, "de_DE.UTF-8");
        m_outcome = processor.CollectDroppedNames(items);
        // Checked on every call: whatever the outcome, results() must be empty once
        // CollectDroppedNames returns.
        EXPECT_EQ(processor.results().size(), 0u) << "the list is emptied after every drop";
        return m_clipboard.text.value_or("<untouched>");
    }

    // Entries ending in "/" are folders. /Daten holds four files whose names exercise the mask. /A
    // holds one file, a sub-folder B with one file and a dot-folder .git. The root holds /top.txt.
    FakeFileSystem m_fs{"/Daten/",       "/Daten/Rechnung.DOC",
                        "/Daten/a.docx", "/Daten/x.doc.txt",
                        "/Daten/b.txt",  "/A/",
                        "/A/x.txt",      "/A/B/",
                        "/A/B/y.txt",    "/A/.git/",
                        "/A/.git/HEAD",  "/",
                        "/top.txt"};
    OptionSet m_options;
    test::RecordingClipboard m_clipboard;
    test::RecordingMessages m_messages;
    test::CountingYield m_yield;
    DropOutcome m_outcome;
};

// Option texts: sort | path | name types | case | on top | sub-directories.
constexpr char FullUnsortedFiles[] = "10100101000110";     // files only, walked
constexpr char FullUnsortedAll[] = "10100011000110";       // files and directories, walked
constexpr char FullUnsortedAllFlat[] = "10100011000101";   // files and directories, not walked
constexpr char FullUnsortedDirs[] = "10101001000110";      // directories only, walked
constexpr char FullUnsortedFilesFlat[] = "10100101000101"; // files only, not walked

// A processor whose event yield watches it: `Yield` has a `processor` to look at.
template <typename Yield> struct WatchedDrop
{
    WatchedDrop(const char* optionText, FileSystem& fs)
        : options(test::OptionsFrom(optionText)), processor(options, fs, clipboard, messages, yield, "de_DE.UTF-8")
    {
        // The pointer can only be set once the processor exists, and it must be set before
        // CollectDroppedNames runs, because the yield reads the processor at every turn.
        yield.processor = &processor;
    }

    OptionSet options;
    test::RecordingClipboard clipboard;
    test::RecordingMessages messages;
    Yield yield;
    // Declared last, so the options, clipboard, messages and yield it is handed in the initializer
    // list are already constructed when it is built.
    DropProcessor processor;
};

// The mask is a plain substring test on the file name, ignoring case. There are no wildcards, so
// "*.doc" matches nothing. The folder part is not searched, so "daten" matches nothing although
// every path contains Daten. A leading space counts as a character, and an empty mask passes all
// four files.
TEST_F(DropProcessorTest, MaskIsACaseInsensitiveSubstringOfTheFileName)
{
    const struct
    {
        QString mask;
        std::string expected;
    } cases[] = {
        {".doc", "/Daten/Rechnung.DOC\r\n/Daten/a.docx\r\n/Daten/x.doc.txt\r\n"},
        {"daten", ""},
        {"*.doc", ""},
        {"", "/Daten/Rechnung.DOC\r\n/Daten/a.docx\r\n/Daten/x.doc.txt\r\n/Daten/b.txt\r\n"},
        {" .doc", ""},
        {"RECHNUNG", "/Daten/Rechnung.DOC\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.toStdString());
        EXPECT_EQ(drop(FullUnsortedFiles, c.mask,
                       {"/Daten/Rechnung.DOC", "/Daten/a.docx", "/Daten/x.doc.txt", "/Daten/b.txt"}),
                  c.expected);
    }
}

TEST_F(DropProcessorTest, MaskDoesNotApplyInsideDroppedFolders)
{
    // Only dropped files meet the mask: /A/x.txt and /A/B/y.txt contain no ".doc", yet both appear
    // because they come from the walk of a dropped folder.
    EXPECT_EQ(drop(FullUnsortedFiles, ".doc", {"/A"}), "/A/x.txt\r\n/A/B/y.txt\r\n");
}

TEST_F(DropProcessorTest, DroppedFolderContributesItsNameThenFilesThenFolders)
{
    // The dropped folder's name leads the list, while the walked sub-folder's name /A/B comes
    // after its file. Nothing from /A/.git appears.
    EXPECT_EQ(drop(FullUnsortedAll, "", {"/A"}), "/A\r\n/A/x.txt\r\n/A/B/y.txt\r\n/A/B\r\n");
}

TEST_F(DropProcessorTest, NameTypeAndWalkFlags)
{
    const struct
    {
        const char* options;
        std::string expected;
    } cases[] = {
        // Directory names only: dropped files are ignored, folders give themselves and their folders.
        {FullUnsortedDirs, "/A\r\n/A/B\r\n"},
        // File names only without walking: a dropped folder gives nothing.
        {FullUnsortedFilesFlat, "/top.txt\r\n"},
        // Both without walking: the folder's own name only.
        {FullUnsortedAllFlat, "/A\r\n/top.txt\r\n"},
        // Directories and files both "only": nothing passes.
        {"10101100000110", ""},
        // Defaults: sorted bare file names, walked.
        {"01010101000110", "top.txt\r\nx.txt\r\ny.txt\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // Every case drops the folder /A and the file /top.txt. In the last case the names are
        // sorted and bare, so top.txt precedes x.txt and y.txt.
        EXPECT_EQ(drop(c.options, "", {"/A", "/top.txt"}), c.expected);
    }
}

TEST_F(DropProcessorTest, RootGetsOneSeparatorAndBecomesAnEmptyBareName)
{
    // With full paths the root gives a single "/", never "//".
    EXPECT_EQ(drop("10100011000101", "", {"/"}), "/\r\n");
    // As a bare name the root is empty, so its line holds nothing but CRLF.
    EXPECT_EQ(drop("10010011000101", "", {"/"}), "\r\n");
}

TEST_F(DropProcessorTest, RejectedItemAmongThreeShowsOneMessage)
{
    // A '?' in a dropped name refuses that item alone; the items before and after it still reach
    // the list.
    EXPECT_EQ(drop(FullUnsortedFiles, "", {"/Daten/b.txt", "/Daten/wh?t.txt", "/top.txt"}),
              "/Daten/b.txt\r\n/top.txt\r\n");
    ASSERT_EQ(m_messages.messages.size(), 1);
    EXPECT_EQ(m_messages.messages[0], QStringLiteral("Der Verzeichnisname '/Daten/wh?t.txt'\renthält ungültige "
                                                     "Zeichen und wird daher nicht berücksichtigt."));
    EXPECT_EQ(m_outcome.rejected, 1);
    // The yield runs once per dropped item, so three items give three turns, even though one of
    // them was refused.
    EXPECT_EQ(m_yield.count, 3) << "one yield after every item, the rejected one included";
}

// Walked names a line list cannot show are left out, counted and the first ten kept for the
// report; dot-names are left out without a word. A dropped item with such characters is refused
// with the message instead.
TEST(InvalidNameTest, WalkedNamesAreLeftOutCountedAndKept)
{
    // Each case gets a fresh tree holding /W/ok.txt and two top-level names containing a line
    // break. The entries field adds names below /W, and the dropped field adds items that are
    // dropped after /W.
    struct Case
    {
        const char* name;
        std::vector<std::string> entries; // below /W, which also holds ok.txt
        std::vector<std::string> dropped; // besides /W
        std::string text;                 // the clipboard's text
        std::size_t invalidNames;
        std::vector<std::string> kept; // the invalid names kept among the failures, in order
        int rejected;
    };
    // In SeveralInWalkOrder the kept order puts /W's own entries before the one inside /W/s, which
    // matches the walk order of files before sub-folders.
    const Case cases[] = {
        {"QuestionMark", {"/W/wh?t.txt"}, {}, "/W/ok.txt\r\n", 1, {"/W/wh?t.txt"}, 0},
        {"NotUtf8", {"/W/caf\xe9.txt"}, {}, "/W/ok.txt\r\n", 1, {"/W/caf\xe9.txt"}, 0},
        {"CarriageReturn", {"/W/a\rb.txt"}, {}, "/W/ok.txt\r\n", 1, {"/W/a\rb.txt"}, 0},
        {"LineFeed", {"/W/a\nb.txt"}, {}, "/W/ok.txt\r\n", 1, {"/W/a\nb.txt"}, 0},
        // A folder with such a name is left out with everything in it, counted once.
        {"FolderAndItsContents", {"/W/d\n/", "/W/d\n/inner.txt"}, {}, "/W/ok.txt\r\n", 1, {"/W/d\n"}, 0},
        {"DotNamesStaySilent", {"/W/.a\nb", "/W/.x?/"}, {}, "/W/ok.txt\r\n", 0, {}, 0},
        {"SeveralInWalkOrder",
         {"/W/s/", "/W/s/x\r", "/W/y?", "/W/z\xff"},
         {},
         "/W/ok.txt\r\n",
         3,
         {"/W/y?", "/W/z\xff", "/W/s/x\r"},
         0},
        {"DroppedItemWithLineFeed", {}, {"/top\n.txt"}, "/W/ok.txt\r\n", 0, {}, 1},
        {"DroppedItemWithCarriageReturn", {}, {"/top\r.txt"}, "/W/ok.txt\r\n", 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop, so entries added for one case never reach the next.
        FakeFileSystem fs{"/W/", "/W/ok.txt", "/top\n.txt", "/top\r.txt"};
        for (const std::string& e : c.entries)
            fs.add(e);
        const OptionSet options = test::OptionsFrom(FullUnsortedFiles);
        test::RecordingClipboard clipboard;
        test::RecordingMessages messages;
        test::CountingYield yield;
        DropProcessor processor(options, fs, clipboard, messages, yield, "de_DE.UTF-8");
        // /W is always dropped first, so any refused items in dropped come after its walk.
        std::vector<std::string> items{"/W"};
        items.insert(items.end(), c.dropped.begin(), c.dropped.end());
        const DropOutcome outcome = processor.CollectDroppedNames(items);
        EXPECT_EQ(clipboard.text.value_or("<untouched>"), c.text);
        EXPECT_EQ(outcome.invalidNames, c.invalidNames);
        std::vector<std::string> kept;
        // Every kept failure must be of kind InvalidName; their paths, in order, form the list
        // compared with kept.
        for (const Failure& failure : outcome.failures) {
            EXPECT_EQ(failure.kind, Failure::Kind::InvalidName);
            kept.push_back(failure.path);
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(outcome.rejected, c.rejected);
        // Exactly one message per extra dropped item, each equal to RejectedNameMessage for that
        // path.
        ASSERT_EQ(messages.messages.size(), c.dropped.size());
        for (std::size_t i = 0; i < c.dropped.size(); ++i)
            EXPECT_EQ(messages.messages[qsizetype(i)], RejectedNameMessage(c.dropped[i]));
    }
}

// However many names are left out, and in however many dropped folders, the drop keeps ten.
TEST(InvalidNameTest, ManyInvalidNamesKeepTenAndCountAll)
{
    // 3000 invalid names, odd numbers under /P and even ones under /Q, plus one valid file; /P is
    // dropped first.
    FakeFileSystem fs{"/P/", "/Q/"};
    for (int i = 0; i < 3000; ++i)
        fs.add((i % 2 ? "/P/" : "/Q/") + std::to_string(i) + "?");
    fs.add("/P/fine");
    const OptionSet options = test::OptionsFrom(FullUnsortedFiles);
    test::RecordingClipboard clipboard;
    test::RecordingMessages messages;
    test::CountingYield yield;
    DropProcessor processor(options, fs, clipboard, messages, yield, "de_DE.UTF-8");
    const DropOutcome outcome = processor.CollectDroppedNames({"/P", "/Q"});
    EXPECT_EQ(clipboard.text.value_or(""), "/P/fine\r\n");
    EXPECT_EQ(outcome.invalidNames, 3000u);
    // Only KeptInvalidNames failures are kept, while invalidNames still counts all 3000.
    ASSERT_EQ(outcome.failures.size(), KeptInvalidNames);
    // The ten odd numbers from 1 to 19 are the first ten names added under /P. Since the kept list
    // runs from /P/1? to /P/19?, nothing from /Q is kept.
    EXPECT_EQ(outcome.failures.front().path, "/P/1?");
    EXPECT_EQ(outcome.failures.back().path, "/P/19?") << "the first folder's first ten";
}

// maskTested counts the dropped files that were checked against the mask, and maskPassed the ones
// that matched. An empty mask tests nothing. The dropped folder /A is never tested, and with
// directory names only, even the dropped files are not tested.
TEST_F(DropProcessorTest, MaskCountsTheDroppedFilesItTested)
{
    struct Case
    {
        const char* name;
        const char* options;
        const char* mask;
        std::size_t tested, passed;
    };
    // Dropped: two files, and the folder /A, whose files are never tested.
    const Case cases[] = {
        {"NoMask", FullUnsortedFiles, "", 0, 0},
        {"OneOfTwo", FullUnsortedFiles, "RECHNUNG", 2, 1},
        {"BothPass", FullUnsortedFiles, ".doc", 2, 2},
        {"NoneTestedWithDirectoryNamesOnly", FullUnsortedDirs, ".doc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One drop per case through the shared fixture; m_outcome is overwritten each time, so
        // every check sees only its own case's counts.
        drop(c.options, QString::fromUtf8(c.mask), {"/Daten/Rechnung.DOC", "/A", "/Daten/x.doc.txt"});
        EXPECT_EQ(m_outcome.maskTested, c.tested);
        EXPECT_EQ(m_outcome.maskPassed, c.passed);
    }
}

TEST_F(DropProcessorTest, AllFilteredStillSetsTheEmptyText)
{
    // Even when every name is filtered out, the clipboard is written exactly once, with empty
    // text.
    EXPECT_EQ(drop(FullUnsortedFiles, "nothing-matches", {"/top.txt"}), "");
    EXPECT_EQ(m_clipboard.writes, 1);
}

TEST_F(DropProcessorTest, FailuresAreCollectedAndTheRestIsProcessed)
{
    // The listing of /A/B fails, so its contents are missing, yet /A/B itself still appears by
    // name in the expected text.
    m_fs.failListing("/A/B", FsError::Access, 13);
    m_fs.failAttributes("/gone", FsError::NotFound, 2);
    EXPECT_EQ(drop(FullUnsortedAll, "", {"/gone", "/A", "/top.txt"}), "/A\r\n/A/x.txt\r\n/A/B\r\n/top.txt\r\n");
    ASSERT_EQ(m_outcome.failures.size(), 2u);
    // Failures keep the order in which they happened: the attributes of the dropped /gone are read
    // before the walk of /A reaches /A/B.
    EXPECT_EQ(m_outcome.failures[0], (Failure{Failure::Kind::Attributes, "/gone", FsError::NotFound, 2}));
    EXPECT_EQ(m_outcome.failures[1], (Failure{Failure::Kind::Listing, "/A/B", FsError::Access, 13}));
    // Each reported line is the path, a colon and a German reason chosen by the failure's kind and
    // error.
    const QString report = FailureReport(m_outcome.failures, m_outcome.invalidNames);
    EXPECT_TRUE(report.startsWith(QStringLiteral("Die Liste ist unvollständig.")));
    EXPECT_TRUE(report.contains(QStringLiteral("/gone: nicht lesbar (nicht (mehr) vorhanden)")));
    EXPECT_TRUE(report.contains(QStringLiteral("/A/B: Inhalt nicht lesbar (Zugriff verweigert)")));
}

TEST_F(DropProcessorTest, RefusedClipboardIsReported)
{
    m_clipboard.refuse = true;
    m_clipboard.error = ENOSPC;
    drop(FullUnsortedFiles, "", {"/top.txt"});
    ASSERT_EQ(m_outcome.failures.size(), 1u);
    // A refused write becomes a Clipboard failure with an empty path, FsError::Other and the errno
    // the clipboard gave, here ENOSPC.
    EXPECT_EQ(m_outcome.failures[0], (Failure{Failure::Kind::Clipboard, {}, FsError::Other, ENOSPC}));
}

TEST_F(DropProcessorTest, AbandonedDropLeavesTheClipboardUntouched)
{
    m_yield.abandonAt = 1;
    // Because the yield abandons the drop before anything is written, drop() returns the
    // "<untouched>" marker and the write count stays zero.
    EXPECT_EQ(drop(FullUnsortedFiles, "", {"/top.txt", "/Daten/b.txt"}), "<untouched>");
    EXPECT_TRUE(m_outcome.abandoned);
    EXPECT_EQ(m_clipboard.writes, 0);
}

// A folder of many thousands of files is taken into the list in batches, with the window
// served between them; abandoning the drop there stops it.
TEST(DropProcessorServingTest, LargeFolderIsTakenOverInBatches)
{
    // A single folder with 50000 files, dropped on its own, with files only and walked.
    FakeFileSystem fs{"/viele/"};
    constexpr std::size_t Files = 50000;
    for (std::size_t i = 0; i < Files; ++i)
        fs.add("/viele/d" + std::to_string(i));

    // Notes how long the list is whenever the window is served; gives up once it is longer
    // than `abandonAbove`.
    class ProgressYield final : public EventYield
    {
    public:
        bool yield() override
        {
            // Records the list length at every turn. It keeps going while that length is at most
            // abandonAbove, so with 0 the first turn that sees any names stops the drop.
            sizes.push_back(processor->results().size());
            return sizes.back() <= abandonAbove;
        }
        DropProcessor* processor = nullptr;
        std::size_t abandonAbove = Files;
        // Starts at 0, so the first batch's growth is measured as a step too.
        std::vector<std::size_t> sizes{0};
    };

    for (const bool abandon : {false, true}) {
        SCOPED_TRACE(abandon ? "abandoned" : "to the end");
        WatchedDrop<ProgressYield> drop(FullUnsortedFiles, fs);
        if (abandon)
            drop.yield.abandonAbove = 0;
        const DropOutcome outcome = drop.processor.CollectDroppedNames({"/viele"});

        // No turn may see more than 20000 names added since the turn before. For 50000 files this
        // forces the list to grow over several turns instead of all at once.
        std::size_t largestStep = 0;
        for (std::size_t i = 1; i < drop.yield.sizes.size(); ++i)
            largestStep = std::max(largestStep, drop.yield.sizes[i] - drop.yield.sizes[i - 1]);
        EXPECT_LE(largestStep, 20000u);
        EXPECT_EQ(outcome.abandoned, abandon);
        if (abandon) {
            EXPECT_EQ(drop.clipboard.writes, 0);
            // Abandoned early: the last length the yield saw is below the full count.
            EXPECT_LT(drop.yield.sizes.back(), Files);
        } else {
            ASSERT_TRUE(drop.clipboard.text);
            // With files only, each of the 50000 files gives one CRLF-ended line and the folder
            // gives none.
            EXPECT_EQ(std::count(drop.clipboard.text->begin(), drop.clipboard.text->end(), '\n'),
                      std::ptrdiff_t(Files));
        }
    }
}

// A tree of 60 folders with 1,000 files each, long names: a sorted list of it is sorted aside
// and placed in several pieces, with the window served in between.
FakeFileSystem& largeTree()
{
    // Static and filled only once. If the attributes of /R/Ordner 0 can be read, the tree is
    // already built, so later calls add nothing and the tests share one tree.
    static FakeFileSystem tree{"/R/"};
    if (tree.attributes("/R/Ordner 0").error != FsError::None) {
        manyFiles(
            "/R/", 60, 1000, [](const std::string& entry) { tree.add(entry); }, "Ordner ",
            "Datei mit einem recht langen Namen ");
    }
    return tree;
}
constexpr std::size_t LargeTreeFiles = 60000;
constexpr char SortedFullFiles[] = "01100101000110";

// Notes the drop's progress whenever the window is served; says stop at the first turn in
// `stopIn`, if given.
class ProgressYield final : public EventYield
{
public:
    // Records progress() at every turn. It stops only when stopIn is set and the current phase
    // equals it.
    bool yield() override
    {
        seen.push_back(processor->progress());
        return !(stopIn && seen.back().phase == *stopIn);
    }
    DropProcessor* processor = nullptr;
    std::optional<DropProgress::Phase> stopIn;
    std::vector<DropProgress> seen;
};

TEST(DropProgressTest, CountsFolderAndPhaseAsTheDropGoes)
{
    using Phase = DropProgress::Phase;
    for (const bool reporting : {true, false}) {
        SCOPED_TRACE(reporting ? "reporting" : "not reporting");
        // Sorted full paths of files, walked, over the shared 60000-file tree.
        WatchedDrop<ProgressYield> drop(SortedFullFiles, largeTree());
        drop.processor.setReportsProgress(reporting);
        const DropOutcome outcome = drop.processor.CollectDroppedNames({"/R"});
        ASSERT_FALSE(outcome.abandoned);
        ASSERT_TRUE(drop.clipboard.text);

        // Collecting, then sorting, then placing, each at least once, in this order.
        std::vector<Phase> phases;
        // Collapses the recorded turns into runs of equal phase, so the expected sequence also
        // rules out any return to an earlier phase.
        for (const DropProgress& p : drop.yield.seen)
            if (phases.empty() || phases.back() != p.phase)
                phases.push_back(p.phase);
        EXPECT_EQ(phases, (std::vector<Phase>{Phase::Collecting, Phase::Sorting, Phase::Placing}));

        // While collecting, names also counts the dropped folder and its 60 folders, reaching 1 +
        // 60 + 60000 = 60061. In the later phases it is the 60000 listed files, and no folder is
        // named.
        std::size_t lastCount = 0;
        std::set<std::string> folders;
        int countsDuringWalk = 0;
        for (const DropProgress& p : drop.yield.seen) {
            if (p.phase != Phase::Collecting) {
                EXPECT_EQ(p.names, LargeTreeFiles) << "the names in the list";
                EXPECT_EQ(p.folder, "");
                continue;
            }
            EXPECT_GE(p.names, lastCount) << "the count only grows";
            lastCount = p.names;
            // Counts the turns that saw a partial count, above one and below the total, that is,
            // turns reported while the walk was still going.
            countsDuringWalk += p.names > 1 && p.names < LargeTreeFiles;
            if (!p.folder.empty())
                folders.insert(p.folder);
        }
        // The folder itself, its 60 folders and their files.
        EXPECT_EQ(lastCount, 1 + 60 + LargeTreeFiles);
        // Without reporting the phases still change as before, but no turn sees an intermediate
        // count or a folder name.
        if (reporting) {
            EXPECT_GT(countsDuringWalk, 30) << "counted while the walk goes on";
            EXPECT_GT(folders.size(), 30u);
            for (const std::string& folder : folders)
                EXPECT_TRUE(folder == "/R" || folder.starts_with("/R/Ordner ")) << folder;
        } else {
            EXPECT_EQ(countsDuringWalk, 0);
            EXPECT_TRUE(folders.empty());
        }
        // Once CollectDroppedNames returns, progress() reports zero names.
        EXPECT_EQ(drop.processor.progress().names, 0u) << "nothing held once the drop is done";
    }
}

// Abandoned while the list is sorted or placed, the drop stops there: nothing reaches the
// clipboard, nothing is reported, the list is emptied.
TEST(DropProgressTest, AbandonedWhileSortingOrPlacingLeavesTheClipboardUntouched)
{
    for (const auto phase : {DropProgress::Phase::Sorting, DropProgress::Phase::Placing}) {
        SCOPED_TRACE(phase == DropProgress::Phase::Sorting ? "sorting" : "placing");
        WatchedDrop<ProgressYield> drop(SortedFullFiles, largeTree());
        // Stops at the first turn of the given phase. The earlier phases run through, and no
        // failure is recorded.
        drop.yield.stopIn = phase;
        const DropOutcome outcome = drop.processor.CollectDroppedNames({"/R"});
        EXPECT_TRUE(outcome.abandoned);
        EXPECT_TRUE(outcome.failures.empty());
        EXPECT_EQ(drop.clipboard.writes, 0);
        // The last turn seen belongs to the phase that asked to stop, so the drop made no further
        // turn after it.
        EXPECT_EQ(drop.yield.seen.back().phase, phase);
        EXPECT_EQ(drop.processor.results().size(), 0u);

        // The next drop runs to its end.
        drop.yield.stopIn.reset();
        // The same processor runs a second, complete drop after the abandoned one and writes all
        // 60000 lines.
        EXPECT_FALSE(drop.processor.CollectDroppedNames({"/R"}).abandoned);
        ASSERT_TRUE(drop.clipboard.text);
        EXPECT_EQ(std::count(drop.clipboard.text->begin(), drop.clipboard.text->end(), '\n'),
                  std::ptrdiff_t(LargeTreeFiles));
    }
}

// The report opens with a headline, which mentions unreadable items only when there are failures
// other than InvalidName; those are listed first, whatever order they arrive in. After a blank
// line come the count of left-out names ("Name" for one, "Namen" for more) and the kept names one
// per line. For 2500 counted with 2 kept, the report ends in "… und 2498 weitere.". Lines are
// separated by CR alone.
TEST(FailureReportTest, InvalidNamesFollowWhatCouldNotBeRead)
{
    const Failure listing{Failure::Kind::Listing, "/a", FsError::Access, 13};
    // An InvalidName failure carries only a kind and a path; its other fields keep their defaults.
    const auto invalid = [](const char* path) { return Failure{Failure::Kind::InvalidName, path}; };
    struct Case
    {
        const char* name;
        std::vector<Failure> failures;
        std::size_t invalidNames;
        QString report;
    };
    const Case cases[] = {
        {"One",
         {invalid("/d/wh?t")},
         1,
         QStringLiteral("Die Liste ist unvollständig.\r\r1 Name mit ungültigen Zeichen ausgelassen:\r/d/wh?t")},
        // Not UTF-8, CR and LF each as "?": each name on one line.
        {"ShownAsFarAsTheyCanBe",
         {invalid("/d/caf\xe9"), invalid("/d/a\rb"), invalid("/d/c\nd")},
         3,
         QStringLiteral("Die Liste ist unvollständig.\r\r3 Namen mit ungültigen Zeichen ausgelassen:\r/d/caf?\r"
                        "/d/a?b\r/d/c?d")},
        {"MoreThanKept",
         {invalid("/d/1?"), invalid("/d/2?")},
         2500,
         QStringLiteral("Die Liste ist unvollständig.\r\r2500 Namen mit ungültigen Zeichen ausgelassen:\r/d/1?\r"
                        "/d/2?\r… und 2498 weitere.")},
        {"AfterWhatCouldNotBeRead",
         {invalid("/a/x?"), listing},
         1,
         QStringLiteral("Die Liste ist unvollständig. Folgendes konnte nicht gelesen werden:\r\r"
                        "/a: Inhalt nicht lesbar (Zugriff verweigert)\r\r"
                        "1 Name mit ungültigen Zeichen ausgelassen:\r/a/x?")},
        {"NoneLeftOut",
         {listing},
         0,
         QStringLiteral("Die Liste ist unvollständig. Folgendes konnte nicht gelesen werden:\r\r"
                        "/a: Inhalt nicht lesbar (Zugriff verweigert)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureReport(c.failures, c.invalidNames).toStdString(), c.report.toStdString());
    }
}

TEST(FailureReportTest, RejectedDroppedNameShowsLineBreaksAsQuestionMarks)
{
    // CR, LF and a real '?' all appear as '?' in the message, so the three look alike.
    EXPECT_EQ(RejectedNameMessage("/a\nb\rc?").toStdString(),
              "Der Verzeichnisname '/a?b?c?'\renthält ungültige Zeichen und wird daher nicht berücksichtigt.");
}

TEST(FailureReportTest, NamesTheFirstTenThenHowManyMore)
{
    std::vector<Failure> failures;
    // 13 listing failures: only /p0 to /p9 are named, and the three after them are counted as
    // more.
    for (int i = 0; i < 13; ++i)
        failures.push_back({Failure::Kind::Listing, "/p" + std::to_string(i), FsError::Access, 13});
    const QString report = FailureReport(failures, 0);
    EXPECT_TRUE(report.contains(QStringLiteral("/p9:")));
    EXPECT_FALSE(report.contains(QStringLiteral("/p10:")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("… und 3 weitere.")));
}

// Text in UTF-8, the largest length in UTF-16 units, and the expected result.
struct ElideCase
{
    const char* name;
    const char* text;
    int maxLength;
    const char* expected;
};

class ElideMiddleTest : public ::testing::TestWithParam<ElideCase>
{
};

TEST_P(ElideMiddleTest, ShortensInTheMiddle)
{
    const ElideCase& c = GetParam();
    const QString elided = ElideMiddle(QString::fromUtf8(c.text), c.maxLength);
    EXPECT_EQ(elided.toStdString(), c.expected);
    // The length bound is checked only from 3 upward; below that (2 and 0 in the cases) the text
    // comes back whole.
    if (c.maxLength >= 3) {
        EXPECT_LE(elided.size(), c.maxLength);
    }
}

// OneTooLong takes 10 units down to 9: four units of head, the one-unit ellipsis and four units of
// tail, 4 + 1 + 4 = 9. In SurrogatePairNotCut the head's fourth unit would be the first half of a
// pair, so the head stops at "/ab" and the result is 3 + 1 + 4 = 8 units.
INSTANTIATE_TEST_SUITE_P(Cases, ElideMiddleTest,
                         ::testing::Values(ElideCase{"Shorter", "/a/b.txt", 80, "/a/b.txt"},
                                           ElideCase{"ExactlyAsLong", "/abcdefgh", 9, "/abcdefgh"},
                                           ElideCase{"OneTooLong", "/abcdefghi", 9, "/abc…fghi"},
                                           ElideCase{"HeadAndTailKept", "/home/anna/Projekte/2024/Kunden/Rechnung.pdf",
                                                     21, "/home/anna…chnung.pdf"},
                                           // U+1F4C1 is two UTF-16 units: it is kept whole or left out, never cut.
                                           ElideCase{"SurrogatePairNotCut",
                                                     "/ab\xF0\x9F\x93\x81"
                                                     "cdefgh\xF0\x9F\x93\x81xy",
                                                     9, "/ab…\xF0\x9F\x93\x81xy"},
                                           ElideCase{"NoRoomForAnEllipsis", "/abcdef", 2, "/abcdef"},
                                           ElideCase{"ZeroKeepsWhole", "/abcdef", 0, "/abcdef"}),
                         [](const ::testing::TestParamInfo<ElideCase>& info) { return std::string(info.param.name); });

// Deep trees keep the report small: the paths give way in their middle, the details have them
// whole, every one of them.
TEST(FailureReportTest, LongPathsElidedInTheReportWholeInTheDetails)
{
    std::vector<Failure> failures;
    std::string deep;
    // Forty levels of long names make each path far longer than 80 units.
    for (int level = 0; level < 40; ++level)
        deep += "/Ordner mit einem langen Namen " + std::to_string(level);
    for (int i = 0; i < 12; ++i)
        failures.push_back({Failure::Kind::Listing, deep + "/Ende " + std::to_string(i), FsError::Access, 13});
    // With a limit of 80 every path is elided to exactly 80 units, so each reason begins at index
    // 80.
    const QString report = FailureReport(failures, 0, 80);
    for (const QString& line : report.split(QLatin1Char('\r'))) {
        if (line.contains(QStringLiteral("/Ende "))) { // the path, then its reason
            EXPECT_EQ(line.indexOf(QStringLiteral(": Inhalt nicht lesbar")), 80) << line.toStdString();
        }
    }
    EXPECT_TRUE(report.contains(QString::fromUtf8("/Ordner mit einem langen Namen 0/Ordner")));
    EXPECT_TRUE(report.contains(QStringLiteral("…")));
    EXPECT_TRUE(report.contains(QStringLiteral("/Ende 9: Inhalt nicht lesbar")));
    EXPECT_FALSE(report.contains(QStringLiteral("/Ende 10:")));

    // Unlike the report, FailureDetails lists all twelve failures in full, one per CR-separated
    // line, each equal to FailureLine for it, with no "more" line.
    const QString details = FailureDetails(failures, 0);
    const QStringList lines = details.split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(lines[i], FailureLine(failures[std::size_t(i)])) << i;
    EXPECT_TRUE(lines[11].startsWith(QString::fromStdString(deep + "/Ende 11: ")));
}

} // namespace

namespace {

// The rows of an HTML table as its cells' texts, the entities the table writes read back.
std::vector<std::vector<std::string>> tableRows(const std::string& html)
{
    const auto unescape = [](std::string cell) {
        // Replaces the four entities the table writes. &amp; goes last, so an escaped "&amp;lt;"
        // becomes "&lt;" and not "<". Moving on by the replacement's length keeps the new text
        // from being scanned again.
        for (const auto& [entity, c] :
             {std::pair<std::string, std::string>("&lt;", "<"), {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
            for (std::size_t at = 0; (at = cell.find(entity, at)) != std::string::npos; at += c.size())
                cell.replace(at, entity.size(), c);
        return cell;
    };
    std::vector<std::vector<std::string>> rows;
    // The search for "<t" starts one past each position, which skips the "<tr>" itself. A "</t"
    // never matches "<t", so only opening cell tags are found before rowEnd. Cells must be exactly
    // "<td>" or "<th>", since the text is taken from a fixed offset of 4.
    for (std::size_t row = 0; (row = html.find("<tr>", row)) != std::string::npos;) {
        const std::size_t rowEnd = html.find("</tr>", row);
        std::vector<std::string> cells;
        for (std::size_t cell = row; (cell = html.find("<t", cell + 1)) < rowEnd;) {
            const std::size_t start = cell + 4; // "<td>" or "<th>"
            const std::size_t end = html.find("</t", start);
            cells.push_back(unescape(html.substr(start, end - start)));
        }
        rows.push_back(cells);
        // The next search starts at this row's closing tag, so it finds the following row's
        // "<tr>".
        row = rowEnd;
    }
    return rows;
}

// The table beside the text holds the same lines: each line's name and the values after it,
// cell by cell, also for names with characters that mean something in HTML, a TAB or umlauts.
TEST(TableTest, CellsAreTheTextsColumns)
{
    // A real temporary tree, so sizes and times come from the system. The names hold &, < and >, a
    // TAB, umlauts and a double quote, and one file sits in a sub-folder.
    test::TempTree tree{"Ordner/a&b.txt",     "Ordner/x<y>.txt",     "Ordner/tab\there.txt",
                        "Ordner/Größe ä.txt", "Ordner/zitat\"s.txt", "Ordner/Ünter/c.txt"};
    struct Case
    {
        const char* name;
        std::vector<ListShape::Column> columns;
        bool quote;
        std::vector<std::string> header;
    };
    using Column = ListShape::Column;
    // The header is "Name" followed by one title per column, repeated columns included. Without
    // columns no table is written.
    const Case cases[] = {
        {"SizeAndModified", {Column::Size, Column::Modified}, false, {"Name", "Größe", "Geändert"}},
        {"ModifiedTwiceQuoted",
         {Column::Modified, Column::Size, Column::Modified},
         true,
         {"Name", "Geändert", "Größe", "Geändert"}},
        {"NoColumns", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OptionSet options = test::OptionsFrom("01100011000110"); // sorted, files and folders, walked
        test::RecordingClipboard clipboard;
        test::RecordingMessages messages;
        test::CountingYield yield;
        DropProcessor processor(options, systemFileSystem(), clipboard, messages, yield, "de_DE.UTF-8");
        ListShape shape;
        shape.columns = c.columns;
        shape.quote = c.quote;
        processor.setShape(shape);
        processor.CollectDroppedNames({tree.path("Ordner")});
        ASSERT_TRUE(clipboard.text);
        if (c.columns.empty()) {
            EXPECT_EQ(clipboard.table, "");
            continue;
        }
        const std::vector<std::vector<std::string>> rows = tableRows(clipboard.table);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], c.header);
        // Each plain line: the name, then a TAB and a value per column (the name may hold a TAB).
        std::vector<std::vector<std::string>> lines;
        const std::string& text = *clipboard.text;
        // Splits the text into CRLF lines, then splits each line from the right. As many TABs as
        // there are columns separate the values, and whatever remains, TABs included, is the name.
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
            std::string line = text.substr(at, end - at);
            std::vector<std::string> fields(c.columns.size() + 1);
            for (std::size_t column = c.columns.size(); column > 0; --column) {
                const std::size_t tab = line.rfind('\t');
                ASSERT_NE(tab, std::string::npos) << line;
                fields[column] = line.substr(tab + 1);
                line.resize(tab);
            }
            fields[0] = line;
            lines.push_back(fields);
        }
        ASSERT_EQ(lines.size(), 8u) << text; // the folder, its six files and its sub-folder
        // The table's body rows, once unescaped, must equal the parsed text lines cell for cell.
        EXPECT_EQ(std::vector(rows.begin() + 1, rows.end()), lines);
        // With quote set, the name is wrapped in double quotes in the table as well as in the
        // text.
        const std::string tabbed = (c.quote ? "\"" : "") + tree.path("Ordner/tab\there.txt") + (c.quote ? "\"" : "");
        EXPECT_NE(std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l[0] == tabbed; }), lines.end());
        EXPECT_NE(clipboard.table.find("x&lt;y&gt;.txt"), std::string::npos);
    }
}

// A name with bytes that are not UTF-8 (none that a walk gives) shows them as "?" in the table.
TEST(TableTest, BytesThatAreNotUtf8ShowAsQuestionMarks)
{
    const OptionSet options = test::OptionsFrom(FullUnsortedAll);
    // Uses ResultList directly, since a walk yields no such name. The text keeps the name byte for
    // byte, while the table shows the invalid byte as '?'.
    ResultList list(options, "C");
    ListShape shape;
    shape.columns = {ListShape::Column::Size};
    list.setShape(shape);
    // A valid EntryStat of size 12 supplies the value of the Size column.
    EntryStat stat;
    stat.valid = true;
    stat.size = 12;
    list.AddToList("/x/caf\xe9.txt", nullptr, EntryKind::File, FoundDetail{stat, 0});
    EXPECT_EQ(list.Gather(), "/x/caf\xe9.txt\t12\r\n");
    EXPECT_EQ(tableRows(list.GatherTable()),
              (std::vector<std::vector<std::string>>{{"Name", "Größe"}, {"/x/caf?.txt", "12"}}));
}

} // namespace
