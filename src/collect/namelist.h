#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace namfex {

// Append-only byte storage in large blocks. Bytes stored here never move, so string_views
// into the arena stay valid for its whole life; one allocation serves thousands of names.
class NameArena
{
public:
    NameArena() = default;
    ~NameArena();
    NameArena(const NameArena&) = delete;
    NameArena& operator=(const NameArena&) = delete;

    // Stores the concatenation of the pieces and returns a view of it.
    std::string_view store(std::string_view a, std::string_view b = {}, std::string_view c = {});

    // Keeps another arena alive as long as this one, for names that live there. Keeping the
    // arena kept last once more adds nothing.
    void keep(const std::shared_ptr<NameArena>& other)
    {
        if (m_kept.empty() || m_kept.back() != other)
            m_kept.push_back(other);
    }

private:
    // Blocks grow from small to large, so that a few names take little and millions take
    // few blocks; the large ones come from the system directly.
    static constexpr std::size_t FirstBlockSize = std::size_t(64) << 10;
    static constexpr std::size_t LargestBlockSize = std::size_t(8) << 20;
    struct Block
    {
        char* bytes;
        std::size_t size;
    };
    std::vector<Block> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
    std::vector<std::shared_ptr<NameArena>> m_kept;
};

// An ordered list of names that owns their bytes. The arena is shared so that another list
// can keep views into it (a bare name is a tail of its full path) without copying.
class NameList
{
public:
    NameList() : m_arena(std::make_shared<NameArena>()) {}

    // Appends a name whose bytes live in an arena that this list's arena keeps (see keep).
    void appendKept(std::string_view name) { m_names.push_back(name); }

    std::size_t size() const { return m_names.size(); }
    bool empty() const { return m_names.empty(); }
    std::string_view operator[](std::size_t i) const { return m_names[i]; }
    auto begin() const { return m_names.begin(); }
    auto end() const { return m_names.end(); }

    // Empties the list; storage others still hold stays alive with them.
    void clear()
    {
        m_names = {};
        m_arena = std::make_shared<NameArena>();
    }

    const std::shared_ptr<NameArena>& arena() const { return m_arena; }

private:
    std::shared_ptr<NameArena> m_arena;
    std::vector<std::string_view> m_names;
};

} // namespace namfex
