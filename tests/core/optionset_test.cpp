/*
 * Checks that ParseOptionText reads an option text into one value per flag and that
 * BuildOptionText writes those flags back as text, over named parameterized cases. A last test
 * checks that a default-constructed OptionSet gives the default text and an empty mask.
 */
#include "options/optionset.h"

#include <gtest/gtest.h>

using namespace namfex;

namespace {

// One case: the text to parse, the flags it must parse to, and the text those flags must rebuild
// to.
struct ParseCase
{
    const char* name;
    QString text;
    OptionFlags flags;
    const char* rebuilt;
};

// Lets gtest show a failing case by its name rather than by its field values.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseOptionTextTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseOptionTextTest, ParsesAndRebuilds)
{
    const ParseCase& c = GetParam();
    // Rebuilding goes through parsing, so the cases fix both rules. Digits 2 to 9 are kept as
    // parsed but rebuilt as 1, and characters that are not ASCII digits read as 0. Text past
    // fourteen characters is dropped, and short text is padded with 0, so "0101" rebuilds as
    // "01010000000000".
    EXPECT_EQ(ParseOptionText(c.text), c.flags);
    EXPECT_EQ(BuildOptionText(ParseOptionText(c.text)), QString::fromLatin1(c.rebuilt));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseOptionTextTest,
    testing::Values(
        ParseCase{"Default", "01010101000110", {0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0}, "01010101000110"},
        ParseCase{"FirstFourOnly", "0101", {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "01010000000000"},
        ParseCase{"Empty", "", {}, "00000000000000"},
        ParseCase{"FourteenZeros", "00000000000000", {}, "00000000000000"},
        ParseCase{"TwentyCharacters", "11111111111111000000", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                  "11111111111111"},
        ParseCase{"DigitsTwoToNine", "23456789000000", {2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0}, "11111111000000"},
        ParseCase{"LettersSpacesSigns", "a1 1-1x1+1\xe4" "1Z1", {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
                  "01010101010101"},
        ParseCase{"NonAsciiDigitIsNoDigit", QString::fromUtf8("\xd9\xa1" "1"), {0, 1}, "01000000000000"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// A fresh OptionSet holds the default text's flags: two are read back by name as set and one as
// clear.
TEST(OptionSetTest, DefaultsAreTheDefaultTextAndAnEmptyMask)
{
    const OptionSet options;
    EXPECT_EQ(BuildOptionText(options.flags), QStringLiteral("01010101000110"));
    EXPECT_TRUE(options.mask.isEmpty());
    EXPECT_TRUE(options.isSet(OptSortAlpha));
    EXPECT_TRUE(options.isSet(OptScanSubdirs));
    EXPECT_FALSE(options.isSet(OptOnTopYes));
}

} // namespace
