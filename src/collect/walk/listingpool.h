#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace namfex {

// The threads that list directories for one walk besides the walk's own thread. It starts
// them, and when the walk ends it joins them; when the walk was abandoned it lets them go
// without waiting for the request of the file system they may be inside (a share that takes
// seconds to answer). Until such a thread's work returns it is a straggler. Stragglers are
// counted over every walk of the process, and they count against the limit of MaxWorkers
// threads, so that a share that hangs does not gather threads walk after walk.
//
// What the threads do is the walk's: the pool only keeps their number and their lifetime.
// start() and end() are called on the walk's own thread (start() under the lock that guards
// its caller's reading of size()).
class ListingPool
{
public:
    ListingPool() = default;
    ListingPool(const ListingPool&) = delete;
    ListingPool& operator=(const ListingPool&) = delete;

    // Starts a thread that runs `work` and then lets `owner` go: what holds the pool and
    // whatever `work` uses, so that the last thread of an abandoned walk frees them. False,
    // starting nothing, when the pool's threads and the stragglers make up the limit already or
    // the system gives no thread.
    bool start(std::shared_ptr<void> owner, std::function<void()> work);
    // Threads started so far.
    std::size_t size() const { return m_threads.size(); }

    // Once the threads' work is told to return: joins them, or lets them go when the walk was
    // abandoned (those still running are stragglers from now on).
    void end(bool abandoned);

    // Threads of abandoned walks, of every pool, whose work has not returned yet.
    static std::size_t stragglers();
    // Returns once there are no stragglers left. Waits as long as their requests take.
    static void waitForStragglers();

private:
    // A thread's work has returned. Returns whether it was a straggler by then.
    bool threadEnded();

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::size_t m_running = 0; // threads whose work has not returned yet; guarded by m_mutex
    bool m_abandoned = false;  // guarded by m_mutex
};

} // namespace namfex
