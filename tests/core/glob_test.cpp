/*
 * Tests GlobPattern. parse turns a pattern into an optional matcher and, when given a place for
 * it, reports a Fault for empty patterns and unclosed brackets. matches compares the whole name
 * with case folded: ? stands for one character, * for any run, and brackets hold sets or ranges,
 * negated by ! or ^. anyMatches checks a name against a list of parsed patterns.
 */
#include "collect/glob.h"

#include <gtest/gtest.h>

using namespace namfex;

namespace {

struct GlobCase
{
    const char* pattern;
    const char* name;
    bool matches;
};

// Matching is anchored at both ends, so "*.txt" refuses "a.txt.bak". The "?" cases show that a
// two-byte UTF-8 letter counts as one character.
TEST(GlobTest, MatchesWholeNamesWithCaseIgnored)
{
    const GlobCase cases[] = {
        {"*.txt", "a.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", ".txt", true},
        {"*.TXT", "Brief.txt", true},
        {"brief", "Brief", true},
        {"brief", "Briefe", false},
        {"*", "", true},
        {"?", "", false},
        {"?", "ä", true}, // one character, two bytes
        {"??", "ä", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}, // backtracking stays bounded
        {"node_modules", "node_modules", true},
        {"[abc]x", "bx", true},
        {"[abc]x", "dx", false},
        {"[a-c]", "B", true},
        {"[!a-c]", "d", true},
        {"[!a-c]", "a", false},
        {"[^0-9]*", "x1", true},
        {"[^0-9]*", "1x", false},
        {"[]]", "]", true},
        {"[!]]", "a", true},
        {"[a-]", "-", true},
        {"ÄPFEL*", "äpfel.txt", true},
        {"straße", "STRASSE", false}, // simple folding, like the mask: ß is not "ss"
        {"ǅ*", "ǆx", true},           // a title-case letter folds like its small form
        {"Σ", "ς", true},             // final sigma folds to sigma
        {"*.[ch]", "main.C", true},
        {"\\*", "\\x", true}, // the backslash has no meaning of its own
    };
    for (const GlobCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " / " << c.name);
        const std::optional<GlobPattern> pattern = GlobPattern::parse(c.pattern);
        // ASSERT_TRUE ends the whole test, not just this iteration, because a refused pattern
        // would otherwise be dereferenced on the next line.
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->matches(c.name), c.matches);
    }
}

// A "]" right after "[" or "[!" is a member of the set, so "[]" and "[!]" have no closing bracket.
TEST(GlobTest, EmptyAndUnclosedPatternsAreRefused)
{
    const struct
    {
        const char* pattern;
        GlobPattern::Fault fault;
    } cases[] = {{"", GlobPattern::Fault::Empty},
                 {"[ab", GlobPattern::Fault::UnclosedBracket},
                 {"x[", GlobPattern::Fault::UnclosedBracket},
                 {"[]", GlobPattern::Fault::UnclosedBracket},
                 {"[!]", GlobPattern::Fault::UnclosedBracket},
                 {"[a]", GlobPattern::Fault::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // fault starts as Empty, so the "[a]" case proves that parse writes None on success
        // instead of leaving the value alone.
        GlobPattern::Fault fault = GlobPattern::Fault::Empty;
        EXPECT_EQ(GlobPattern::parse(c.pattern, &fault).has_value(), c.fault == GlobPattern::Fault::None);
        EXPECT_EQ(fault, c.fault);
    }
}

TEST(GlobTest, AnyOfSeveral)
{
    std::vector<GlobPattern> patterns;
    // An empty list matches nothing.
    EXPECT_FALSE(anyMatches(patterns, "a"));
    patterns.push_back(*GlobPattern::parse("*.o"));
    patterns.push_back(*GlobPattern::parse("build"));
    EXPECT_TRUE(anyMatches(patterns, "x.O"));
    EXPECT_TRUE(anyMatches(patterns, "Build"));
    EXPECT_FALSE(anyMatches(patterns, "builds"));
}

} // namespace
