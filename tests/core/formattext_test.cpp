/*
 * Checks FormatText against a table of texts and arguments. Backslash escapes become control
 * characters, and %1 to %10 are replaced by their arguments at every occurrence; a placeholder
 * without an argument vanishes, and %0, %% and %a stay as written. Each case is one parameter of a
 * value-parameterized suite and is named by its name field, so a failure shows which case broke. A
 * separate test checks that formatting an already formatted text a second time leaves it
 * unchanged.
 */
#include "common/formattext.h"

#include <gtest/gtest.h>

using namespace namfex;

namespace {

struct FormatCase
{
    const char* name;
    QString text;
    QStringList arguments;
    QString expected;
};

// gtest calls PrintTo to show a parameter in failure output; printing only the name keeps the
// QString fields out of it.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatTextTest : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTextTest, Formats)
{
    EXPECT_EQ(FormatText(GetParam().text, GetParam().arguments), GetParam().expected);
}

// Ten arguments are needed to reach the two-digit placeholder, so "%11" can show that it reads as
// %1 followed by the digit 1.
const QStringList Ten = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"};

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTextTest,
    testing::Values(
        FormatCase{"Empty", "", {}, ""},
        FormatCase{"StartHintEndsInTwoLoneCRs",
                   QStringLiteral("Schritt 1: Stellen Sie über die ''Optionen'' zunächst ein, welche Art von Datei- "
                                  "bzw. Verzeichnisliste Sie wünschen.\\n\\n"),
                   {},
                   QStringLiteral("Schritt 1: Stellen Sie über die ''Optionen'' zunächst ein, welche Art von Datei- "
                                  "bzw. Verzeichnisliste Sie wünschen.\r\r")},
        FormatCase{"MissingArgumentDisappears", "x%2y", {"one"}, "xy"},
        FormatCase{"TenthArgument", "<%10>", Ten, "<a10>"},
        FormatCase{"ElevenIsFirstThenDigit", "<%11>", Ten, "<a11>"},
        FormatCase{"PercentZeroStays", "100%0 %% %a", Ten, "100%0 %% %a"},
        FormatCase{"EveryOccurrence", "%1-%1-%3", {"x", "y", "z"}, "x-x-z"},
        FormatCase{"ArgumentTextIsFilledAgainLater", "%10", {"1", "", "", "", "", "", "", "", "", "%2"}, ""},
        FormatCase{"Escapes", "a\\tb\\Nc\\ld\\He\\\\f", {}, "a\tb\rc\nd\"e\\f"},
        FormatCase{"UnknownEscapeDropsBackslash", "\\x\\Q", {}, "xQ"},
        FormatCase{"TrailingBackslashVanishes", "end\\", {}, "end"},
        FormatCase{"EscapeInsideArgument", "[%1]", {"a\\Tb"}, "[a\tb]"},
        FormatCase{"HelpQuestion", "zu ''%1'' ist\\n\\nKlicken", {"Namfex!"}, "zu ''Namfex!'' ist\r\rKlicken"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// The first pass turns each "\\n" into "\r". The result then has no backslash and no percent sign,
// so a second pass finds nothing to replace.
TEST(FormatTextTest, FormattingAgainChangesNothingWithoutBackslashOrPlaceholder)
{
    const QString once = FormatText(QStringLiteral("Die Liste steht jetzt in der Zwischenablage (z.B. Strg-V).\\n\\nOK"));
    EXPECT_EQ(FormatText(once), once);
}

} // namespace
