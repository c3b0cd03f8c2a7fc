#include "collect/walk/listingpool.h"

#include "collect/walk/poolsize.h"

#include <condition_variable>

namespace namfex {
namespace {

// The threads of abandoned walks that are still inside a request of the file system. Never
// destroyed: such a thread may end while the process itself is ending.
struct Stragglers
{
    std::mutex mutex;
    std::condition_variable none;
    std::size_t count = 0; // guarded by mutex
};

Stragglers& allStragglers()
{
    static auto* const all = new Stragglers;
    return *all;
}

void stragglerEnded()
{
    Stragglers& all = allStragglers();
    std::lock_guard lock(all.mutex);
    if (--all.count == 0)
        all.none.notify_all();
}

} // namespace

bool ListingPool::start(std::shared_ptr<void> owner, std::function<void()> work)
{
    if (m_threads.size() + stragglers() >= std::size_t(MaxWorkers))
        return false;
    {
        std::lock_guard lock(m_mutex);
        ++m_running;
    }
    try {
        m_threads.emplace_back([this, owner = std::move(owner), work = std::move(work)]() mutable {
            work();
            const bool straggler = threadEnded();
            owner.reset(); // may free this pool
            if (straggler)
                stragglerEnded();
        });
    } catch (...) {
        std::lock_guard lock(m_mutex);
        --m_running;
        return false; // no thread or no memory for one
    }
    return true;
}

void ListingPool::end(bool abandoned)
{
    if (abandoned) {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        Stragglers& all = allStragglers();
        std::lock_guard count(all.mutex);
        all.count += m_running;
    }
    for (std::thread& thread : m_threads) {
        if (abandoned)
            thread.detach();
        else
            thread.join();
    }
}

bool ListingPool::threadEnded()
{
    std::lock_guard lock(m_mutex);
    --m_running;
    return m_abandoned;
}

std::size_t ListingPool::stragglers()
{
    Stragglers& all = allStragglers();
    std::lock_guard lock(all.mutex);
    return all.count;
}

void ListingPool::waitForStragglers()
{
    Stragglers& all = allStragglers();
    std::unique_lock lock(all.mutex);
    all.none.wait(lock, [&] { return all.count == 0; });
}

} // namespace namfex
