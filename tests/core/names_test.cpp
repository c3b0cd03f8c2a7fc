#include "collect/names.h"

#include <gtest/gtest.h>

using namespace namfex;

namespace {

// Names are checked eight plain bytes at a time and byte by byte from the first that is not
// plain: faults are placed before, on and after such eight-byte steps.
TEST(NamesTest, WellFormedUtf8)
{
    const struct
    {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"Rechnung 2021.pdf", true},
        {"abcdefg\xC3\xBC", true},             // ü across the first step's end
        {"abcdefgh\xC3\xBC.txt", true},        // ü right after it
        {"\xE2\x82\xAC uro und mehr Text", true}, // €, then plain text
        {"\xF0\x9F\x93\x81 Ordner", true},     // a character outside the BMP
        {"abcdefgh\xFF", false},               // a byte that is never UTF-8
        {"abcdefg\xFF", false},
        {"abcdefghijklmno\xC3", false},        // cut off at the end
        {"abcdefghijklmnop\x80", false},       // a continuation byte alone
        {"abcdefgh\xC0\xAF", false},           // overlong "/"
        {"abcdefgh\xE0\x80\xAF", false},       // overlong, three bytes
        {"abcdefgh\xED\xA0\x80", false},       // a surrogate
        {"abcdefgh\xF4\x90\x80\x80", false},   // past U+10FFFF
        {"\xC3\xBC\xC3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

} // namespace
