/*
 * Keeps the held directory handles in a doubly linked list from least to most recently used,
 * counted against the budget. pin moves an entry to the newest end, and hold links a new entry
 * there, first evicting the oldest unpinned one at the budget. Every path that removes a handle
 * returns it for the caller to close.
 */
#include "collect/walk/handlecache.h"

#include <utility>

namespace namfex {

DirHandle HandleCache::pin(CachedHandle& entry)
{
    if (entry.handle == NoDirectory)
        return NoDirectory;
    ++entry.pins;
    if (m_newest != &entry) {
        unlink(entry);
        linkNewest(entry);
    }
    return entry.handle;
}

DirHandle HandleCache::hold(CachedHandle& entry, DirHandle handle)
{
    if (!holding())
        return handle;
    DirHandle spare = NoDirectory;
    if (m_count >= m_budget) {
        CachedHandle* const oldest = oldestUnpinned();
        // If every held handle is pinned, the entry stays unlinked and the count unchanged, so the
        // caller closes the new handle.
        if (!oldest)
            return handle;
        spare = take(*oldest, false);
    }
    entry.handle = handle;
    linkNewest(entry);
    ++m_count;
    return spare;
}

DirHandle HandleCache::take(CachedHandle& entry)
{
    return entry.pins > 0 ? NoDirectory : take(entry, false);
}

DirHandle HandleCache::takeUnpinned()
{
    CachedHandle* const oldest = oldestUnpinned();
    return oldest ? take(*oldest, false) : NoDirectory;
}

DirHandle HandleCache::take(CachedHandle& entry, bool evenPinned)
{
    if (entry.handle == NoDirectory)
        return NoDirectory;
    if (evenPinned)
        entry.pins = 0;
    unlink(entry);
    --m_count;
    return std::exchange(entry.handle, NoDirectory);
}

CachedHandle* HandleCache::oldestUnpinned() const
{
    CachedHandle* entry = m_oldest;
    // Pinned entries are skipped from the oldest end, so the search grows with the number pinned.
    while (entry && entry->pins > 0)
        entry = entry->newer;
    return entry;
}

void HandleCache::unlink(CachedHandle& entry)
{
    (entry.older ? entry.older->newer : m_oldest) = entry.newer;
    (entry.newer ? entry.newer->older : m_newest) = entry.older;
    entry.older = entry.newer = nullptr;
}

void HandleCache::linkNewest(CachedHandle& entry)
{
    entry.older = m_newest;
    entry.newer = nullptr;
    (m_newest ? m_newest->newer : m_oldest) = &entry;
    m_newest = &entry;
}

} // namespace namfex
