/*
 * Copies names, each joined from up to three pieces, end to end into blocks it owns and hands back
 * views into them. A full block is left behind and a new one is taken, so blocks never move and
 * each view stays valid while the arena lives.
 */
#include "collect/namelist.h"

#include "platform/memory.h"

#include <algorithm>
#include <cstring>

namespace namfex {

namespace {

// Blocks from this size on come from the system in whole pages.
constexpr std::size_t SystemBlockFrom = std::size_t(2) << 20;

} // namespace

NameArena::~NameArena()
{
    for (const Block& block : m_blocks) {
        // Each block is freed the same way it was allocated, chosen by its size.
        if (block.size >= SystemBlockFrom)
            freeBlock(block.bytes, block.size);
        else
            delete[] block.bytes;
    }
}

std::string_view NameArena::store(std::string_view a, std::string_view b, std::string_view c)
{
    const std::size_t size = a.size() + b.size() + c.size();
    if (size > m_left) {
        const std::size_t grown =
            m_blocks.empty() ? FirstBlockSize : std::min(m_blocks.back().size * 2, LargestBlockSize);
        // E.g. a 64-byte last block and a 200-byte name: grown is 128 (if LargestBlockSize
        // allows), so the block is 200.
        const std::size_t blockSize = std::max(grown, size);
        // Reserving first means push_back cannot throw after the bytes are allocated, which would
        // lose them.
        m_blocks.reserve(m_blocks.size() + 1);
        char* bytes = blockSize >= SystemBlockFrom ? allocateBlock(blockSize) : new char[blockSize];
        m_blocks.push_back({bytes, blockSize});
        m_next = bytes;
        m_left = blockSize;
    }
    char* start = m_next;
    char* out = start;
    // Empty pieces are skipped because their data may be null, which memcpy does not accept.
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
