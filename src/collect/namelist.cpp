#include "collect/namelist.h"

#include <algorithm>
#include <cstring>

namespace namfex {

std::string_view NameArena::store(std::string_view a, std::string_view b, std::string_view c)
{
    const std::size_t size = a.size() + b.size() + c.size();
    if (size > m_left) {
        const std::size_t blockSize = std::max(BlockSize, size);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
        m_next = m_blocks.back().get();
        m_left = blockSize;
        m_reserved += blockSize;
    }
    char* start = m_next;
    char* out = start;
    for (const std::string_view piece : {a, b, c}) {
        if (!piece.empty())
            std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    }
    m_next = out;
    m_left -= size;
    return {start, size};
}

} // namespace namfex
