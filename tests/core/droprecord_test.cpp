/*
 * Checks that the record a drop keeps can be reshaped later by PreviewShape into the same first
 * lines a real drop with that shape would put on the clipboard, and that the preview raises a flag
 * when it cannot. Each drop builds a processor over a temporary tree and runs CollectDroppedNames
 * on the folder d and two top-level files. The clipboard text, cut by FirstLines, is then compared
 * with the preview text. Abandoned and oversized drops must leave an empty record. FirstLines
 * itself is checked for CRLF, separator and NUL line ends.
 */
#include "collect/dropprocessor.h"
#include "collect/droprecord.h"
#include "options/optionset.h"
#include "options/optiontable.h"
#include "platform/filesystem.h"

#include "support/optiontext.h"
#include "support/recorders.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

using namespace namfex;
using namfex::test::TempTree;

namespace {

// Option texts: sort | path | name types | case | on top | sub-directories.
constexpr char Standard[] = "01010101000110";        // sorted, bare names, files, walked
constexpr char FullSortedAll[] = "01100011000110";   // sorted, full paths, files and folders
constexpr char FullUnsortedAll[] = "10100011000110"; // unsorted, full paths, files and folders
constexpr char BareDirsUpper[] = "01011000100110";   // sorted, bare folder names in capitals
constexpr char FullAllFlat[] = "01100011000101";     // sorted, full paths, files and folders, not walked

// Turns shape values into a ListShape and fails the current test with ReadListShape's error text
// when it rejects them; a rejected set still yields a default ListShape, so the caller can go on.
ListShape shapeOf(const ShapeValues& values)
{
    QString error;
    std::optional<ListShape> shape = ReadListShape(values, error);
    EXPECT_TRUE(shape) << error.toStdString();
    return shape.value_or(ListShape{});
}

// A processor on the system's file system that keeps its record, with the fakes it talks to.
struct RecordingDrop
{
    // Members are initialised in declaration order, so options, clipboard, messages and yield are
    // built before the processor that receives them; declaring processor above them would hand it
    // unbuilt objects.
    explicit RecordingDrop(const char* optionText)
        : options(test::OptionsFrom(optionText)),
          processor(options, systemFileSystem(), clipboard, messages, yield, "de_DE.UTF-8")
    {
        // Called before any drop, so that lastDrop has a record to return after each
        // CollectDroppedNames.
        processor.keepRecords();
    }

    OptionSet options;
    test::RecordingClipboard clipboard;
    test::RecordingMessages messages;
    test::CountingYield yield;
    DropProcessor processor;
};

class DropRecordTest : public testing::Test
{
protected:
    // The drop's list as a drop with these options and that shape puts it on the clipboard;
    // its record is copied to `record` when given.
    std::string drop(const char* optionText, const ListShape& shape, DropRecord* record = nullptr)
    {
        RecordingDrop made(optionText);
        made.processor.setShape(shape);
        const DropOutcome outcome = made.processor.CollectDroppedNames(m_items);
        // Any failure while reading the tree fails the test, because the clipboard text would then
        // not cover the whole tree.
        EXPECT_TRUE(outcome.failures.empty());
        if (record)
            *record = *made.processor.lastDrop();
        // "<untouched>" marks that nothing reached the clipboard, so a comparison against a real
        // list then fails visibly.
        return made.clipboard.text.value_or("<untouched>");
    }

    // The tree mixes what the shapes tell apart: numbers for natural order (2 against 10, 9
    // against 10), the extensions .txt, .log and .md, names starting with '.', a non-ASCII name,
    // quotes and a percent sign, a Zebra folder with nothing below it, and files two folders below
    // d.
    TempTree m_tree{
        "d/",       "d/Datei 2.txt", "d/Datei 10.txt",     "d/Bericht.log",      "d/.profil",  "d/.versteckt/x.txt",
        "d/Unter/", "d/Unter/a.txt", "d/Unter/Tief/b.txt", "d/Unter/Tief/c.log", "d/Ärger.md", "d/50% \"fertig\".txt",
        "d/Zebra/", "top 10.txt",    "top 9.txt"};
    // The drop is the folder d plus two loose files, so the record holds both a walked folder and
    // items given directly.
    std::vector<std::string> m_items{m_tree.path("d"), m_tree.path("top 10.txt"), m_tree.path("top 9.txt")};
};

TEST_F(DropRecordTest, ReshapedRecordGivesTheFirstLinesOfARealDropInThatShape)
{
    // The recorded drop keeps names with "." and notes listing places (a tree): every shape
    // below asks for the same names or fewer.
    DropRecord record;
    drop(Standard, shapeOf({{ShapeKey::Hidden, "1"}, {ShapeKey::Tree, "1"}}), &record);
    // Stops here if the recording drop left no record, since every comparison below reads from it.
    ASSERT_TRUE(record.holdsDrop());

    const struct
    {
        const char* name;
        ShapeValues values;
    } shapes[] = {
        {"standard", {}},
        {"relative", {{ShapeKey::Relative, "1"}}},
        {"uri", {{ShapeKey::Uri, "1"}}},
        {"no extension", {{ShapeKey::NoExtension, "1"}}},
        {"natural", {{ShapeKey::Natural, "1"}}},
        {"folders first", {{ShapeKey::DirsFirst, "1"}}},
        {"exclude a file pattern", {{ShapeKey::Exclude, "*.log"}}},
        {"exclude a folder", {{ShapeKey::Exclude, "unter"}}},
        {"include", {{ShapeKey::Include, "*.txt"}, {ShapeKey::Include, "*.md"}}},
        {"depth 1", {{ShapeKey::MaxDepth, "1"}}},
        {"depth 2", {{ShapeKey::MaxDepth, "2"}}},
        {"hidden", {{ShapeKey::Hidden, "1"}}},
        {"size", {{ShapeKey::Columns, "size"}}},
        {"size and modified", {{ShapeKey::Columns, "modified,size"}, {ShapeKey::DirsFirst, "1"}}},
        {"tree", {{ShapeKey::Tree, "1"}}},
        {"tree, folders first, hidden", {{ShapeKey::Tree, "1"}, {ShapeKey::DirsFirst, "1"}, {ShapeKey::Hidden, "1"}}},
        {"line feed", {{ShapeKey::LineFeed, "1"}}},
        {"null", {{ShapeKey::Null, "1"}}},
        {"separator", {{ShapeKey::Separator, ", "}}},
        {"quote", {{ShapeKey::Quote, "1"}}},
        {"relative, quoted, LF, no extension",
         {{ShapeKey::Relative, "1"}, {ShapeKey::Quote, "1"}, {ShapeKey::LineFeed, "1"}, {ShapeKey::NoExtension, "1"}}},
        {"uri, natural, separator TAB", {{ShapeKey::Uri, "1"}, {ShapeKey::Natural, "1"}, {ShapeKey::Separator, "\t"}}},
    };
    // Every option text is crossed with every shape, and all of them reuse the one record made
    // under Standard options and a hidden tree shape: sorted, unsorted, full-path, capitals-only
    // and not-walked option sets.
    for (const char* optionText : {Standard, FullSortedAll, FullUnsortedAll, BareDirsUpper, FullAllFlat}) {
        for (const auto& [name, values] : shapes) {
            const ListShape shape = shapeOf(values);
            // A real drop is run afresh with this option text and shape, and its clipboard text is
            // the reference.
            const std::string real = drop(optionText, shape);
            const OptionSet options = test::OptionsFrom(optionText);
            // Four lines checks a cut partway through the list; 1000 is more than the tree has, so
            // there the whole list must match.
            for (const std::size_t lines : {std::size_t(4), std::size_t(1000)}) {
                SCOPED_TRACE(std::string(optionText) + ", " + name + ", " + std::to_string(lines) + " lines");
                const ShapePreview preview =
                    PreviewShape(record, options, shape, "de_DE.UTF-8", lines, systemFileSystem());
                EXPECT_EQ(preview.text, FirstLines(real, shape, lines));
                // None of the three flags may be raised, since every shape asks only for names the
                // record holds and the record has listing places.
                EXPECT_FALSE(preview.namesMissing);
                EXPECT_FALSE(preview.noColumnValues);
                EXPECT_FALSE(preview.treeOrderGuessed);
            }
        }
    }
}

TEST_F(DropRecordTest, AShapeThatWouldShowMoreThanTheDropCollectedSaysSo)
{
    // narrow left out .log files and anything deeper than 2, and flat never walked into folders; a
    // shape that needs those names must set namesMissing.
    DropRecord narrow;
    drop(Standard, shapeOf({{ShapeKey::Exclude, "*.log"}, {ShapeKey::MaxDepth, "2"}}), &narrow);
    DropRecord flat;
    drop(FullAllFlat, {}, &flat);
    // The preview options stay Standard for every case, the flat record included.
    const OptionSet options = test::OptionsFrom(Standard);
    const struct
    {
        const char* name;
        const DropRecord& record;
        ShapeValues values;
        // Whether the preview must report that the record lacks names this shape would show.
        bool missing;
    } cases[] = {
        {"the same rules", narrow, {{ShapeKey::MaxDepth, "2"}, {ShapeKey::Exclude, "*.log"}}, false},
        {"narrower rules",
         narrow,
         {{ShapeKey::MaxDepth, "1"}, {ShapeKey::Exclude, "*.log"}, {ShapeKey::Exclude, "x*"}},
         false},
        {"an exclude pattern less", narrow, {{ShapeKey::MaxDepth, "2"}}, true},
        {"deeper", narrow, {{ShapeKey::MaxDepth, "3"}, {ShapeKey::Exclude, "*.log"}}, true},
        {"no depth limit", narrow, {{ShapeKey::Exclude, "*.log"}}, true},
        {"names with a dot",
         narrow,
         {{ShapeKey::MaxDepth, "2"}, {ShapeKey::Exclude, "*.log"}, {ShapeKey::Hidden, "1"}},
         true},
        {"a walk the drop did not make", flat, {}, true},
    };
    // In "the same rules" the depth and exclude values are given in the reverse order from the
    // recording drop's and still count as equal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ListShape shape = shapeOf(c.values);
        const ShapePreview preview = PreviewShape(c.record, options, shape, "de_DE.UTF-8", 20, systemFileSystem());
        EXPECT_EQ(preview.namesMissing, c.missing);
        // Only when nothing is missing must the preview equal a fresh real drop under Standard
        // with the same shape, cut to 20 lines.
        if (!c.missing) {
            EXPECT_EQ(preview.text, FirstLines(drop(Standard, shape), shape, 20));
        }
    }
}

TEST_F(DropRecordTest, AnUnsortedTreeOfADropWithoutListingPlacesIsMarkedAsGuessed)
{
    DropRecord record;
    // The record comes from a drop with the default shape, which is no tree, so it has no listing
    // places.
    drop(Standard, {}, &record);
    const ListShape tree = shapeOf({{ShapeKey::Tree, "1"}});
    // Under unsorted options the tree order cannot be rebuilt from such a record and is marked as
    // guessed; under sorted Standard options it is not.
    EXPECT_TRUE(
        PreviewShape(record, test::OptionsFrom(FullUnsortedAll), tree, "C", 20, systemFileSystem()).treeOrderGuessed);
    EXPECT_FALSE(PreviewShape(record, test::OptionsFrom(Standard), tree, "C", 20, systemFileSystem()).treeOrderGuessed);
}

TEST_F(DropRecordTest, AnAbandonedDropOrOneTooLargeLeavesNoRecord)
{
    RecordingDrop made(Standard);
    made.processor.CollectDroppedNames(m_items);
    ASSERT_TRUE(made.processor.lastDrop()->holdsDrop());
    // Resetting the count and abandoning at the first yield stops the second drop early; the first
    // drop's record must not outlive it.
    made.yield.count = 0;
    made.yield.abandonAt = 1;
    EXPECT_TRUE(made.processor.CollectDroppedNames(m_items).abandoned);
    EXPECT_FALSE(made.processor.lastDrop()->holdsDrop());
    // A preview of a record that holds no drop gives no text.
    EXPECT_TRUE(PreviewShape(*made.processor.lastDrop(), made.options, {}, "C", 20, systemFileSystem()).text.empty());

    DropRecord record;
    // A record is built by hand here, without a processor, starting from no shape values.
    record.start({});
    NameList many;
    for (std::size_t i = 0; i < DropRecord::MaxNames; ++i)
        many.appendKept(many.arena()->store("/x/", std::to_string(i)));
    record.addItem("/x", EntryKind::Folder);
    // With MaxNames walked names under the item /x the record becomes too large: it then holds no
    // drop and keeps no entries, rather than part of one.
    record.addWalk(many, {}, NameList(), {});
    EXPECT_FALSE(record.holdsDrop());
    EXPECT_TRUE(record.tooLarge());
    EXPECT_TRUE(record.entries().empty());
}

TEST(FirstLinesTest, CutsAfterTheLineEndOrBeforeTheSeparator)
{
    ListShape lines;
    // With the default shape each line keeps its CRLF end; asking for 2 of 3 lines gives
    // "a\r\nb\r\n".
    EXPECT_EQ(FirstLines("a\r\nb\r\nc\r\n", lines, 2), "a\r\nb\r\n");
    // Asking for more lines than the text has returns the text unchanged.
    EXPECT_EQ(FirstLines("a\r\nb\r\n", lines, 5), "a\r\nb\r\n");
    ListShape separated;
    separated.lineEnd = ", ";
    separated.separated = true;
    // With a separator the cut falls before the separator after the second name, so no trailing ",
    // " remains.
    EXPECT_EQ(FirstLines("a, b, c", separated, 2), "a, b");
    EXPECT_EQ(FirstLines("a, b, c", separated, 3), "a, b, c");
    ListShape null;
    null.lineEnd.assign(1, '\0');
    // A NUL line end is kept after the line, like CRLF; string_view with explicit lengths is
    // needed because a plain string literal would end at its first NUL.
    EXPECT_EQ(FirstLines(std::string_view("a\0b\0", 4), null, 1), std::string_view("a\0", 2));
}

} // namespace
