/*
 * Parses name patterns into a flat list of elements and matches whole names against them, with
 * letter case folded on both sides. parse folds the pattern text and turns star runs, "?", bracket
 * sets and other characters into elements, keeping set ranges in a shared vector. matches folds
 * the name the same way and walks it with backtracking over the last star. Folded text comes from
 * one buffer per thread and stays valid only until that thread folds again.
 */
#include "collect/glob.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>

namespace namfex {
namespace {

// ASCII letters are lowered directly and all other code points go through simple default case
// folding, one character to one, so folding never changes a text's length in characters.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// The name's characters, folded; reuses the buffer of the calling thread.
const std::u32string& foldedCharacters(std::string_view utf8)
{
    thread_local std::u32string folded;
    folded.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for a malformed sequence, stored as U+FFFD, so invalid
        // bytes in pattern and name fold alike.
        folded.push_back(fold(c < 0 ? 0xFFFD : static_cast<char32_t>(c)));
    }
    return folded;
}

} // namespace

std::optional<GlobPattern> GlobPattern::parse(std::string_view utf8, Fault* fault)
{
    const auto fail = [&](Fault why) -> std::optional<GlobPattern> {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    if (fault)
        *fault = Fault::None;
    if (utf8.empty())
        return fail(Fault::Empty);
    const std::u32string text = foldedCharacters(utf8);
    GlobPattern pattern;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'*') {
            // Adjacent stars collapse into one Any, so "a**b" gives the same elements as "a*b" and
            // the two patterns compare equal.
            if (pattern.m_elements.empty() || pattern.m_elements.back().kind != Element::Any)
                pattern.m_elements.push_back({Element::Any});
        } else if (c == U'?') {
            pattern.m_elements.push_back({Element::One});
        } else if (c == U'[') {
            Element set{Element::Set};
            std::size_t at = i + 1;
            if (at < text.size() && (text[at] == U'!' || text[at] == U'^')) {
                set.negated = true;
                ++at;
            }
            set.rangeBegin = static_cast<std::uint32_t>(pattern.m_ranges.size());
            bool closed = false;
            for (bool first = true; at < text.size(); first = false) {
                // first makes a "]" right after "[" or its negation a member: "[]a]" holds "]" and
                // "a".
                if (text[at] == U']' && !first) {
                    closed = true;
                    break;
                }
                const char32_t low = text[at];
                // A "-" forms a range only before a character that is not "]": "[a-]" holds "a"
                // and "-".
                if (at + 2 < text.size() && text[at + 1] == U'-' && text[at + 2] != U']') {
                    pattern.m_ranges.push_back({low, text[at + 2]});
                    at += 3;
                } else {
                    pattern.m_ranges.push_back({low, low});
                    ++at;
                }
            }
            if (!closed)
                return fail(Fault::UnclosedBracket);
            set.rangeEnd = static_cast<std::uint32_t>(pattern.m_ranges.size());
            pattern.m_elements.push_back(set);
            // at rests on the closing "]", and the loop's ++i steps past it.
            i = at;
        } else {
            pattern.m_elements.push_back({Element::Literal, false, c});
        }
    }
    return pattern;
}

bool GlobPattern::elementMatches(const Element& element, char32_t c) const
{
    switch (element.kind) {
    case Element::Literal:
        return element.literal == c;
    case Element::One:
        return true;
    case Element::Any:
        return false;
    case Element::Set:
        break;
    }
    bool member = false;
    for (std::uint32_t r = element.rangeBegin; r < element.rangeEnd && !member; ++r)
        member = m_ranges[r].first <= c && c <= m_ranges[r].last;
    // Comparing with negated flips the answer for "[!…]" sets.
    return member != element.negated;
}

bool GlobPattern::matches(std::string_view name) const
{
    const std::u32string& text = foldedCharacters(name);
    // The usual backtracking over the last "*": each star only ever takes more characters,
    // so the work stays within the name's length times the pattern's.
    std::size_t p = 0, t = 0;
    // starP is the element index of the last star met and starT the name position it takes from
    // next; npos means no star yet, so a mismatch fails at once.
    std::size_t starP = std::u32string::npos, starT = 0;
    while (t < text.size()) {
        if (p < m_elements.size() && m_elements[p].kind == Element::Any) {
            starP = p++;
            starT = t;
        } else if (p < m_elements.size() && elementMatches(m_elements[p], text[t])) {
            ++p;
            ++t;
        } else if (starP != std::u32string::npos) {
            // Example "a*b" against "axb": the star first takes nothing, "b" fails on "x", so the
            // star takes "x" (starT 2) and "b" then matches the last character.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "*" matches an empty name.
    while (p < m_elements.size() && m_elements[p].kind == Element::Any)
        ++p;
    return p == m_elements.size();
}

bool anyMatches(const std::vector<GlobPattern>& patterns, std::string_view name)
{
    for (const GlobPattern& pattern : patterns)
        if (pattern.matches(name))
            return true;
    return false;
}

} // namespace namfex
