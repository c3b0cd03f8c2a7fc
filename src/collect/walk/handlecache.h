#pragma once

#include "platform/filesystem.h"

#include <atomic>
#include <cstdint>

namespace namfex {

// The place of one directory in a HandleCache: the handle held for it, the listings that open
// its sub-directories through that handle (its pins) and its neighbours in the order of use.
// Part of the directory it stands for; a new one holds nothing.
struct CachedHandle
{
    DirHandle handle = NoDirectory;
    std::uint32_t pins = 0;
    CachedHandle* older = nullptr; // neighbours in the order of use, while a handle is held
    CachedHandle* newer = nullptr;
};

// The directories a walk holds open, so that their sub-directories are opened by name alone,
// at most `budget` of them. A listing that opens a sub-directory through a held directory pins
// it, and a pinned handle is never taken away; when a handle comes in with the budget reached,
// the least recently used unpinned one is let go (or the new one, when every held one is
// pinned). The cache never closes anything itself: every call that lets a handle go returns it,
// for the caller to close (after letting its own locks go). Not thread-safe: one lock guards
// it, except holding(), which may be asked without it.
class HandleCache
{
public:
    explicit HandleCache(int budget) : m_budget(budget) {}

    // The handle held for the directory, pinned for one more listing and marked as used last;
    // NoDirectory (and nothing pinned) when none is held.
    DirHandle pin(CachedHandle& entry);
    // A listing that opened through the directory's handle is done with it.
    void unpin(CachedHandle& entry) { --entry.pins; }

    // Holds `handle` for the directory, which holds none yet. Returns the handle to close: none,
    // the one let go to stay within the budget, or `handle` itself when the cache holds nothing
    // any more or every held handle is pinned.
    DirHandle hold(CachedHandle& entry, DirHandle handle);
    // Takes the directory's handle out of the cache, for the caller to close; NoDirectory when
    // none is held or it is pinned (the caller asks again when it is unpinned).
    DirHandle take(CachedHandle& entry);

    // From now on nothing more is held: the process ran out of handles, or the walk ends.
    void stopHolding() { m_holding.store(false, std::memory_order_relaxed); }
    bool holding() const { return m_holding.load(std::memory_order_relaxed); }
    // Takes the least recently used unpinned handle out of the cache, for the caller to close;
    // NoDirectory when there is none.
    DirHandle takeUnpinned();
    // Takes any handle out of the cache, pinned or not, for the caller to close; NoDirectory
    // when it holds none. Only when no listing is left.
    DirHandle takeAny() { return m_oldest ? take(*m_oldest, true) : NoDirectory; }

    int size() const { return m_count; }

private:
    DirHandle take(CachedHandle& entry, bool evenPinned);
    CachedHandle* oldestUnpinned() const;
    void unlink(CachedHandle& entry);
    void linkNewest(CachedHandle& entry);

    int m_budget;
    int m_count = 0;
    CachedHandle* m_oldest = nullptr;
    CachedHandle* m_newest = nullptr;
    std::atomic<bool> m_holding{true};
};

} // namespace namfex
