/*
 * Tests ResultList, which takes names one at a time through AddToList and returns them from
 * Gather, each followed by "\r\n". The option flags shape each name: they keep or drop the path
 * and change the case. setShape chooses quoting or the file URI form. The active list index 0
 * keeps the order in which names arrived, while index 1 sorts them with the locale given at
 * construction. Empty clears the list. NameCollator compares names without regard to case,
 * including for locale names such as C, POSIX or unknown ones.
 */
#include "collect/collation.h"
#include "collect/resultlist.h"
#include "options/optionset.h"

#include "support/optiontext.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace namfex;

namespace {

struct ShapeCase
{
    const char* name;
    // Fourteen option digits, read by test::OptionsFrom.
    const char* options;
    std::string entry;
    std::string expected;
};

// GoogleTest prints each parameter by its case name instead of dumping its bytes.
void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddToListTest : public testing::TestWithParam<ShapeCase>
{
};

// A path of the table as the list shows it: Windows writes "\" between the parts.
std::string shown(std::string path)
{
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

// For one name, the options and the shape, Gather yields exactly that name and a line end. Upper
// case wins when both case flags are set, upper-casing ß gives SS, and a digit other than 0 counts
// as a set flag.
TEST_P(AddToListTest, ShapesTheName)
{
    const OptionSet options = test::OptionsFrom(GetParam().options);
    ResultList list(options, "C");
    std::string entry = GetParam().entry;
    list.AddToList(entry);
    // AddToList must shape its own copy of the name and leave the caller's string unchanged.
    EXPECT_EQ(entry, GetParam().entry) << "the caller's text stays as it was";
    EXPECT_EQ(list.Gather(), shown(GetParam().expected) + "\r\n");
}

// Flag 3: without path; flag 8: upper case; flag 9: lower case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddToListTest,
    testing::Values(ShapeCase{"FullPathKept", "00100001000000", "/Daten/Brief.txt", "/Daten/Brief.txt"},
                    ShapeCase{"BareName", "00010001000000", "/Daten/Brief.txt", "Brief.txt"},
                    ShapeCase{"NoSeparatorUnchanged", "00010001000000", "Brief.txt", "Brief.txt"},
                    ShapeCase{"RootBecomesEmpty", "00010001000000", "/", ""},
                    ShapeCase{"BareUpperWithUmlaut", "00010000100000", "/Daten/Bücher.txt", "BÜCHER.TXT"},
                    ShapeCase{"BareLowerWithUmlaut", "00010000010000", "/Daten/BÜCHER.TXT", "bücher.txt"},
                    ShapeCase{"LowerKeepsPath", "00100000010000", "/Daten/Bücher.txt", "/daten/bücher.txt"},
                    ShapeCase{"BothCaseFlagsGiveUpper", "00010000110000", "/x/Straße.txt", "STRASSE.TXT"},
                    ShapeCase{"DigitFlagCountsAsSet", "00090000900000", "/x/a.b", "A.B"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

#ifdef _WIN32
// The core's paths carry the drive as their first part, or "//" and the server for a share of
// another machine; the list shows them as Windows writes them, and their addresses as Windows
// reads them (the drive's colon as it is, the server as the host).
TEST(ResultListTest, ShowsPathsWithADriveOrOnAShareAsWindowsWritesThem)
{
    // Paths start with "/C:" for a drive or "//server" for a share. The URI form keeps the drive's
    // colon but escapes a later colon as %3A, escapes a space as %20, and writes Ä as its UTF-8
    // bytes %C3%84.
    const struct
    {
        const char* path;
        const char* shape;
        const char* expected;
    } cases[] = {
        {"/C:/Daten/Brief.txt", "", "C:\\Daten\\Brief.txt\r\n"},
        {"/C:/Daten/Brief.txt", "quote", "\"C:\\Daten\\Brief.txt\"\r\n"},
        {"/C:/Daten/Brief Ä.txt", "uri", "file:///C:/Daten/Brief%20%C3%84.txt\r\n"},
        {"//server/Ablage/Brief.txt", "", "\\\\server\\Ablage\\Brief.txt\r\n"},
        {"//server/Ablage/Brief.txt", "uri", "file://server/Ablage/Brief.txt\r\n"},
        {"/C:/a:b", "uri", "file:///C:/a%3Ab\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.shape);
        ListShape shape;
        shape.quote = std::string_view(c.shape) == "quote";
        if (std::string_view(c.shape) == "uri")
            shape.nameForm = ListShape::NameForm::Uri;
        // These option digits keep the full path, so only the shape changes the text.
        ResultList list(test::OptionsFrom("00100001000000"), "C");
        list.setShape(shape);
        list.AddToList(c.path);
        EXPECT_EQ(list.Gather(), c.expected);
    }
}
#endif

// Index 0 keeps names in arrival order, including two equal ones. A name differing only in case
// keeps its own case.
TEST(ResultListTest, UnsortedKeepsOrderAndDuplicates)
{
    OptionSet options;
    options.flags = ParseOptionText(QStringLiteral("10010001000000"));
    ResultList list(options, "C");
    list.setActiveListIndex(0);
    for (const char* name : {"/a/b.txt", "/c/b.txt", "/z", "/a/B.txt"})
        list.AddToList(name);
    EXPECT_EQ(list.Gather(), "b.txt\r\nb.txt\r\nz\r\nB.txt\r\n");
    list.Empty();
    EXPECT_EQ(list.Gather(), "");
}

// With default options and index 1, the names sort as if case did not matter: A.txt comes before
// a2.txt and b.txt.
TEST(ResultListTest, SortedIgnoresCase)
{
    OptionSet options;
    ResultList list(options, "de_DE.UTF-8");
    list.setActiveListIndex(1);
    for (const char* name : {"b.txt", "A.txt", "a2.txt"})
        list.AddToList(name);
    EXPECT_EQ(list.Gather(), "A.txt\r\na2.txt\r\nb.txt\r\n");
}

// German sorting puts Ä with A. Names equal apart from case keep their arrival order, so the sort
// is stable.
TEST(ResultListTest, SortedFollowsTheLanguageAndKeepsEqualNamesInOrder)
{
    OptionSet options;
    options.flags = ParseOptionText(QStringLiteral("01100001000000"));
    ResultList list(options, "de_DE.UTF-8");
    list.setActiveListIndex(1);
    for (const char* name : {"Zebra", "Äpfel", "apfel", "Apfel", "zebra", "Bär", "bar"})
        list.AddToList(name);
    // German order puts Ä with A; names equal but for case keep the order they came in.
    EXPECT_EQ(list.Gather(), "apfel\r\nApfel\r\nÄpfel\r\nbar\r\nBär\r\nZebra\r\nzebra\r\n");
}

TEST(NameCollatorTest, LocaleNamesAndTheRootOrder)
{
    for (const char* locale : {"C", "POSIX", "", "de_DE.UTF-8@euro", "xx_YY"}) {
        SCOPED_TRACE(locale);
        // Each of these locale names, whether unusable, empty or unknown, still gives a working
        // collator.
        NameCollator collator(locale);
        // compare returns a negative, zero or positive value, like strcmp.
        EXPECT_LT(collator.compare("a", "B"), 0);
        EXPECT_EQ(collator.compare("abc", "ABC"), 0);
    }
    NameCollator swedish("sv_SE.UTF-8");
    // A language with its own order of letters changes the result: in Swedish, ä comes after z.
    EXPECT_GT(swedish.compare("ä", "z"), 0) << "Swedish puts ä after z";
}

} // namespace
