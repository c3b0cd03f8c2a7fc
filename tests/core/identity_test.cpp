/*
 * Tests the identity helpers. VersionLabel formats the current or a given version in styles chosen
 * by bit flags: bare numbers, a framed label, or one with a revision letter. WithTrailingBackslash
 * appends the native separator unless it is already there. ChooseText picks its first text when
 * the flag is true and its second otherwise. NthWord picks one field of a delimited text.
 */
#include "common/identity.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace namfex;

namespace {

TEST(VersionLabelTest, CurrentVersion)
{
    EXPECT_EQ(VersionLabel(VersionBare), QStringLiteral("4.0.13"));
    EXPECT_EQ(VersionLabel(VersionRevisionLetter), QStringLiteral(" (V4.0)"));
    EXPECT_EQ(VersionLabel(VersionFramed), QStringLiteral(" (V4.0.13)"));
    // The current revision, 13, is below 100, so no letter follows and only the major and minor
    // numbers remain.
    EXPECT_EQ(VersionLabel(VersionBare | VersionRevisionLetter), QStringLiteral("4.0"));
}

// The revision counts in hundreds and rounds half to even: 150 and 250 both give b because each
// rounds to two, 350 gives d, and anything below 100 gets no letter.
TEST(VersionLabelTest, RevisionLetterRoundsHalfToEven)
{
    const std::pair<int, const char*> cases[] = {{99, " (V4.0)"},   {100, " (V4.0a)"}, {113, " (V4.0a)"},
                                                 {149, " (V4.0a)"}, {150, " (V4.0b)"}, {250, " (V4.0b)"},
                                                 {251, " (V4.0c)"}, {349, " (V4.0c)"}, {350, " (V4.0d)"}};
    for (const auto& [revision, expected] : cases) {
        SCOPED_TRACE(revision);
        EXPECT_EQ(VersionLabel(VersionRevisionLetter, {4, 0, revision}), QString::fromLatin1(expected));
    }
}

// QDir::separator() differs by platform, so every expectation is built from it.
TEST(PathHelpersTest, WithTrailingBackslashUsesTheNativeSeparator)
{
    const QString sep = QDir::separator();
    EXPECT_EQ(WithTrailingBackslash(QString()), sep);
    EXPECT_EQ(WithTrailingBackslash(QStringLiteral("a")), QStringLiteral("a") + sep);
    EXPECT_EQ(WithTrailingBackslash(QStringLiteral("a") + sep), QStringLiteral("a") + sep);
    EXPECT_EQ(WithTrailingBackslash(sep), sep);
}

TEST(PathHelpersTest, ChooseText)
{
    EXPECT_EQ(ChooseText(QString(), true, QStringLiteral("b")), QString());
    EXPECT_EQ(ChooseText(QStringLiteral("a"), false, QStringLiteral("b")), QStringLiteral("b"));
}

// An empty or null delimiter splits on spaces. Empty fields still count, so "a,,b" has "" as its
// second word, and asking past the last word yields an empty string.
TEST(PathHelpersTest, NthWord)
{
    struct Case
    {
        QString text;
        int n;
        QString delimiter;
        QString expected;
    };
    const Case cases[] = {
        {"Namfex!", 1, "", "Namfex!"},     {"", 1, "", ""},          {"", 3, ",", ""},
        {"one", 2, "", ""},                {"a b c", 2, "", "b"},    {"a b c", 3, " ", "c"},
        {"a,,b", 2, ",", ""},              {"a,,b", 3, ",", "b"},    {"a::b::c", 2, "::", "b"},
        {"a b c d", 1, QString(), "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " n=" + std::to_string(c.n));
        EXPECT_EQ(NthWord(c.text, c.n, c.delimiter), c.expected);
    }
}

TEST(IdentityTest, ProductName)
{
    EXPECT_EQ(ProductName(), QStringLiteral("Namfex!"));
}

} // namespace
