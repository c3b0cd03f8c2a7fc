/*
 * Checks and repairs UTF-8 in names. One decoder of a single sequence serves three callers: a fast
 * validity test, a test of whether a name can stand on a list line, and a copy that turns each
 * unreadable byte into "?".
 */
#include "collect/names.h"

#include <cstdint>
#include <cstring>

namespace namfex {
namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none.
std::size_t sequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    // The second byte's range is narrowed for four lead bytes. For example, E0 80 80 would spell
    // U+0000 the long way, so low becomes A0 and that 80 is refused.
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        // Leads C0, C1 and F5 to FF, and stray continuation bytes 80 to BF, never start a
        // sequence.
        return 0;
    }
    // A sequence cut off by the end of the bytes counts as malformed, so the continuation bytes
    // are only read once they are known to be in range.
    if (i + length > s.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    // Most names are plain ASCII: eight bytes at a time until the first that is not.
    std::size_t i = 0;
    // memcpy reads eight bytes without alignment demands. The loop stops at the first word with
    // any high bit set, and the byte loop below restarts at that word's first byte.
    for (std::uint64_t word; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080u)
            break;
    }
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool isListableName(std::string_view name)
{
    // "?" is excluded so that a name repaired by replaceInvalidUtf8 is never listable.
    return name.find_first_of("?\r\n") == std::string_view::npos && isValidUtf8(name);
}

std::string replaceInvalidUtf8(std::string_view bytes)
{
    std::string result;
    result.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, i);
        if (length == 0) {
            result.push_back('?');
            ++i;
        } else {
            result.append(bytes.substr(i, length));
            i += length;
        }
    }
    return result;
}

} // namespace namfex
