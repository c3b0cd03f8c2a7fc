#pragma once

#include "platform/filesystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace namfex {

// A set of directory identities: open addressing in one array, as a walk puts one identity
// per directory into it and asks it once per directory. It owns its array, which grows to
// keep it at most three quarters full; growing it is the only thing that can fail (out of
// memory, thrown). The identity {0, 0} marks an empty slot, so it is neither put in nor
// asked for: no listed directory has it.
class FileIdSet
{
public:
    // Adds the identity; false when it was there already.
    bool insert(const FileId& id)
    {
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            grow();
        FileId& slot = m_slots[find(m_slots, id)];
        if (slot == id)
            return false;
        slot = id;
        ++m_count;
        return true;
    }
    bool contains(const FileId& id) const { return !m_slots.empty() && m_slots[find(m_slots, id)] == id; }
    std::size_t size() const { return m_count; }

private:
    // Where the identity is, or the empty slot where it would go.
    static std::size_t find(const std::vector<FileId>& table, const FileId& id)
    {
        const std::size_t mask = table.size() - 1;
        const std::uint64_t mixed = (id.inode ^ (id.device << 32) ^ (id.device >> 32)) * 0x9e3779b97f4a7c15ULL;
        std::size_t at = static_cast<std::size_t>(mixed >> 20) & mask;
        while (!(table[at] == FileId()) && !(table[at] == id))
            at = (at + 1) & mask;
        return at;
    }
    void grow()
    {
        std::vector<FileId> table(std::max<std::size_t>(m_slots.size() * 2, 1024));
        for (const FileId& id : m_slots) {
            if (!(id == FileId()))
                table[find(table, id)] = id;
        }
        m_slots = std::move(table);
    }

    std::vector<FileId> m_slots; // a power of two of them, or none before the first insert
    std::size_t m_count = 0;
};

} // namespace namfex
