#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace namfex {

// A name pattern: "*" any run of characters, "?" one character, "[…]" one character of a set
// with ranges ("[a-z]") and negation by "!" or "^" after the "[" ("]" right after them is a
// member). Every other character stands for itself. Letter case is ignored the way the mask
// ignores it (simple Unicode case folding, character by character). A pattern is matched
// against a whole name, never against a path.
class GlobPattern
{
public:
    enum class Fault { None, Empty, UnclosedBracket };

    // The pattern of a UTF-8 text, or nothing when the text is empty or holds a "[" that is
    // not closed; `fault` (when given) says which.
    static std::optional<GlobPattern> parse(std::string_view utf8, Fault* fault = nullptr);

    // Whether the UTF-8 name matches the whole pattern. Bytes that are not UTF-8 stand for
    // U+FFFD.
    bool matches(std::string_view name) const;

    // Two patterns are equal when they were parsed from texts of the same meaning.
    bool operator==(const GlobPattern&) const = default;

private:
    struct Range
    {
        char32_t first, last;
        bool operator==(const Range&) const = default;
    };
    struct Element
    {
        enum Kind : std::uint8_t { Literal, One, Any, Set } kind;
        bool negated = false;
        char32_t literal = 0;
        std::uint32_t rangeBegin = 0, rangeEnd = 0; // Set: its ranges in m_ranges
        bool operator==(const Element&) const = default;
    };

    bool elementMatches(const Element& element, char32_t c) const;

    std::vector<Element> m_elements;
    std::vector<Range> m_ranges;
};

// Whether any of the patterns matches the name.
bool anyMatches(const std::vector<GlobPattern>& patterns, std::string_view name);

} // namespace namfex
