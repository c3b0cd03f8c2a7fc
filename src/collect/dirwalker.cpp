#include "collect/dirwalker.h"

#include "collect/names.h"
#include "collect/walk/fileidset.h"
#include "collect/walk/listingpool.h"
#include "collect/walk/node.h"
#include "collect/walk/poolsize.h"
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace namfex {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view Separator = "/";
// Directories held open at once so that their sub-directories are opened by name alone;
// past this the one used longest ago is closed and the rest of its sub-directories are opened
// by their full path, which gives the same result, only slower.
constexpr int MaxHeldDirectories = 128;
// What listings waiting for the walk may take besides their paths (which the found lists
// keep anyway), in bytes, before the workers pause: the window of folders listed ahead.
constexpr std::size_t AheadBudget = std::size_t(64) << 20;
// How often the walk's own thread serves the event loop while it waits for the file system.
constexpr auto ServeInterval = std::chrono::milliseconds(50);
// How many workers the walk's thread starts at most between two directories.
constexpr int WorkersStartedAtOnce = 4;
// Each thread times its first listings, then at most one listing in this interval.
constexpr unsigned FirstListingsTimed = 8;
constexpr auto TimingInterval = std::chrono::milliseconds(4);
// How long a listing that finds no handle left keeps trying again while others give theirs back.
constexpr int OutOfHandlesRetries = 100;
constexpr auto OutOfHandlesPause = std::chrono::milliseconds(5);

// Whether `path` is `folder` or lies below it; both are real paths (no links, "." or "..").
bool isWithin(std::string_view path, std::string_view folder)
{
    if (!path.starts_with(folder))
        return false;
    return path.size() == folder.size() || folder.ends_with(Separator) ||
           path.substr(folder.size()).starts_with(Separator);
}

std::string_view separatorAfter(std::string_view path)
{
    return path.ends_with(Separator) ? std::string_view() : Separator;
}

// What one thread creates during a walk. Only its own thread adds to it. The full paths it
// forms are the ones the found lists hand out: those lists keep the arena.
struct Lister
{
    NodeStore nodes;
    std::shared_ptr<NameArena> paths = std::make_shared<NameArena>();
    DirListing listing;
    std::string pathBuffer;
    unsigned timedListings = 0;
    std::int64_t lastTimed = 0; // when the last timed listing started, in coarse milliseconds
};

// Serves the event loop from the walk's own thread while it waits for the file system.
class Server
{
public:
    explicit Server(EventYield& yield) : m_yield(yield) {}

    // False once the event yield asked to stop.
    bool serve()
    {
        if (m_abandoned)
            return false;
        const std::int64_t now = coarseMilliseconds();
        if (m_last < 0) {
            m_last = now; // the first wait since the walk yielded on its own
        } else if (now - m_last >= ServeInterval.count()) {
            m_last = now;
            m_abandoned = !m_yield.yield();
        }
        return !m_abandoned;
    }
    // The walk yields once per directory on its own: the next wait is measured from the
    // first time it waits after that (the clock is not read for every directory).
    bool yieldNow()
    {
        m_last = -1;
        m_abandoned = m_abandoned || !m_yield.yield();
        return !m_abandoned;
    }
    bool abandoned() const { return m_abandoned; }

private:
    EventYield& m_yield;
    std::int64_t m_last = coarseMilliseconds();
    bool m_abandoned = false;
};

// The directories of one walk, listed by the walk's own thread and by a pool of workers.
//
// The walk's own thread lists the directory it needs next itself when no one has started it.
// While listings compute more than they wait (a local tree), one worker goes through the
// tree by itself from the part the walk reaches last, so that it rarely wants what the walk's
// thread wants; no queue is kept then. Once they wait on the file system (a share), the
// directories known and not yet listed wait in walk order, the pool grows, up to one listing
// per handle the system allows, and all workers list the next directories in walk order,
// within a window of memory ahead of the walk.
//
// Whatever the timing, the walk's own thread takes the entries over in walk order, and it
// alone decides which directories it enters; a worker only leaves unread a directory whose
// identity it has met already, which the walk's thread then lists itself if it needs it.
//
// The run is owned jointly by the walk's own thread and its workers (started by its listing
// pool). A walk that ends joins its workers; an abandoned one lets them go without waiting for
// the request they are in (a share that takes seconds to answer), and the last of them frees
// the run and closes the directories its handle cache still holds.
class WalkRun : public std::enable_shared_from_this<WalkRun>
{
public:
    // Half of the handles the walk may use go to listings under way, the rest to held directories.
    WalkRun(FileSystem& fs, std::string_view path, bool skipUnreadable, const WalkRules& rules, int workers,
            Server& server)
        : m_fs(fs), m_skipUnreadable(skipUnreadable), m_rules(rules), m_fixedWorkers(workers >= 0), m_server(server),
          m_handleBudget(std::max(fs.handleBudget(), 2)),
          m_maxListings(std::clamp(m_handleBudget / 2, 1, MaxWorkers + 1)),
          m_handles(std::clamp(m_handleBudget - m_maxListings, 0, MaxHeldDirectories))
    {
        m_cores = std::max(1U, std::thread::hardware_concurrency());
        m_target = m_fixedWorkers ? workers : (m_cores > 1 ? 1 : 0);
        m_target = std::min(m_target, m_maxListings - 1);
        m_poolShort.store(m_target > 0);
        m_ordered = m_fixedWorkers;

        m_listers.push_back(std::make_unique<Lister>());
        Node& root = m_listers[0]->nodes.add();
        root.path = m_listers[0]->paths->store(path);
        m_root = &root;
    }

    // Runs on whichever thread lets the run go last, once no worker is left.
    ~WalkRun()
    {
        for (DirHandle handle = m_handles.takeAny(); handle != NoDirectory; handle = m_handles.takeAny())
            m_fs.release(handle);
    }

    // Called on the walk's own thread when the walk returns: stops the workers, and joins
    // them unless the walk was abandoned. Abandoned, it waits for none of them: those inside
    // a request finish it on their own, hold no directory open after it, and are counted as
    // stragglers until they are gone.
    void end(bool abandoned)
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_stop.store(true);
            if (abandoned)
                m_handles.stopHolding();
        }
        m_work.notify_all();
        m_resized.notify_all();
        m_changed.notify_all();
        m_pool.end(abandoned);
    }

    WalkRun(const WalkRun&) = delete;
    WalkRun& operator=(const WalkRun&) = delete;

    Node& root() { return *m_root; }

    // Directories the walk has entered so far: each one at most once, the first time the walk
    // reaches it. Used on the walk's own thread only.
    FileIdSet entered;

    // Makes the list keep the storage of every path this walk formed. Called once the
    // workers are done.
    void keepPathsIn(NameList& list)
    {
        for (const auto& lister : m_listers)
            list.arena()->keep(lister->paths);
    }

    // Returns when the node is listed, by this thread if no one has started it yet; false
    // when the event yield asked to stop meanwhile. With readAnyway a node left unread is
    // listed again, entries and all.
    bool obtain(Node& node, bool readAnyway)
    {
        std::unique_lock lock(m_mutex);
        if (readAnyway && node.state == NodeState::Done && node.step == NodeStep::Unread) {
            m_ahead -= std::exchange(node.bytes, 0);
            node.state = NodeState::Open;
            node.readAnyway = true;
            if (node.parent)
                ++node.parent->unlistedChildren;
        }
        for (;;) {
            if (node.state == NodeState::Done)
                return true;
            if (node.state == NodeState::Open) {
                claim(node); // left in the queue: the workers pass over what is claimed
                lock.unlock();
                listClaimed(node, *m_listers[0], true);
                return !m_server.abandoned();
            }
            // Another thread lists it: serve the window meanwhile.
            lock.unlock();
            const bool served = m_server.serve(); // starts the clock, or yields when it is time
            lock.lock();
            if (!served)
                return false;
            ++m_doneWaiters;
            m_changed.wait_for(lock, ServeInterval, [&] { return node.state == NodeState::Done; });
            --m_doneWaiters;
        }
    }

    // The walk has taken over the node's entries (or left them): its list of files is let go.
    // A node it does not enter takes everything listed below it along.
    //
    // Called for every directory of the walk: it takes the run's mutex only when there is
    // more to do than counting, so that the workers are rarely kept waiting for it.
    void consumed(Node& node, bool entered)
    {
        node.files = {};
        const std::size_t bytes = std::exchange(node.bytes, 0);
        const std::size_t before = m_ahead.fetch_sub(bytes);
        const bool backUnderBudget = before > AheadBudget && before - bytes <= AheadBudget;
        if (entered && !backUnderBudget && !m_poolShort.load(std::memory_order_relaxed))
            return;
        std::unique_lock lock(m_mutex);
        if (!entered)
            drop(node);
        if (backUnderBudget)
            m_work.notify_all(); // under the mutex: a worker that saw the window full is waiting already
        growPool(lock);
    }

private:
    // A directory the file system holds open for this walk; closed when it goes out of
    // scope unless it was kept for the sub-directories.
    class HeldDirectory
    {
    public:
        explicit HeldDirectory(WalkRun& run) : m_run(run) {}
        ~HeldDirectory() { release(); }
        HeldDirectory(const HeldDirectory&) = delete;
        HeldDirectory& operator=(const HeldDirectory&) = delete;

        DirHandle handle = NoDirectory;

        void release()
        {
            if (handle != NoDirectory)
                m_run.m_fs.release(std::exchange(handle, NoDirectory));
        }
        DirHandle keep() { return std::exchange(handle, NoDirectory); }

    private:
        WalkRun& m_run;
    };

    // Reads a directory's entries unless its identity was met before in this walk (a link to
    // a directory listed already), which saves listing a link farm over and over. Stops the
    // listing as soon as the walk stops.
    class Gate final : public ListingGate
    {
    public:
        Gate(WalkRun& run, const Node& node, bool onWalkThread) : m_run(run), m_node(node), m_onWalkThread(onWalkThread)
        {
        }
        bool readEntries(const FileId& id) override
        {
            if (m_run.m_stop.load(std::memory_order_relaxed) || (m_onWalkThread && !m_run.m_server.serve())) {
                unread = true;
                return false;
            }
            if (id == FileId{})
                return true;
            if (m_onWalkThread) {
                // The walk's own thread lists what it needs next and enters it unless it
                // entered it before: then there is nothing to read.
                unread = m_run.entered.contains(id);
                return !unread;
            }
            // Set under the run's mutex before the node was claimed, and not changed since.
            const bool readAnyway = m_node.readAnyway;
            std::lock_guard lock(m_run.m_seenMutex);
            const bool first = m_run.m_seen.insert(id);
            unread = !first && !readAnyway;
            return !unread;
        }
        bool unread = false;

    private:
        WalkRun& m_run;
        const Node& m_node;
        bool m_onWalkThread;
    };

    // Whether a link (by its full path) leads to the walked directory or below it. The walked
    // directory's real path is resolved once, by whichever thread needs it first; the answer
    // depends on the file system alone, not on the thread that asks.
    bool leadsInside(const std::string& path)
    {
        std::call_once(m_rootResolved, [this] { m_rootReal = m_fs.resolvedPath(std::string(m_root->path)); });
        if (!m_rootReal)
            return false;
        const std::optional<std::string> real = m_fs.resolvedPath(path);
        return real && isWithin(*real, *m_rootReal);
    }

    // Called with the mutex held.
    void claim(Node& node)
    {
        node.state = NodeState::Claimed;
        Node* parent = node.parent;
        if (parent)
            node.parentHandle = m_handles.pin(parent->held);
    }

    // Lists a claimed node and marks it Done. When the listing throws (out of memory, most
    // likely) the node is open again for the walk's own thread, and the exception goes on.
    void listClaimed(Node& node, Lister& lister, bool onWalkThread)
    {
        DirHandle kept = NoDirectory;
        try {
            kept = list(node, lister, onWalkThread);
        } catch (...) {
            std::lock_guard lock(m_mutex);
            node.files.clear();
            node.children.clear();
            node.listingFailure.reset();
            node.stopFailure.reset();
            node.invalidNames.reset();
            if (node.parentHandle != NoDirectory) {
                m_handles.unpin(node.parent->held);
                node.parentHandle = NoDirectory;
            }
            node.state = NodeState::Open;
            if (!onWalkThread && !node.dropped && m_ordered)
                m_queue.insert(&node);
            throw;
        }
        std::unique_lock lock(m_mutex);
        const std::array<DirHandle, 2> spare = finish(node, kept, lock);
        lock.unlock();
        for (const DirHandle handle : spare)
            close(handle);
    }

    FsError listDirectory(Node& node, Lister& lister, HeldDirectory& held, Gate& gate, int& code)
    {
        FsError error = m_fs.listDirectoryAt(node.parentHandle, node.name, lister.pathBuffer, lister.listing, code,
                                             m_handles.holding() ? &held.handle : nullptr, &gate);
        // Out of handles: give back what the walk holds and may spare, and open by path.
        for (int retry = 0; error != FsError::None && m_fs.isOutOfHandles(code) && retry < OutOfHandlesRetries;
             ++retry) {
            if (m_stop.load())
                break;
            if (retry > 0)
                std::this_thread::sleep_for(OutOfHandlesPause); // others give theirs back meanwhile
            releaseSpareHandles();
            error = m_fs.listDirectoryAt(NoDirectory, {}, lister.pathBuffer, lister.listing, code, nullptr, &gate);
        }
        return error;
    }

    // Lists a claimed node. Returns the directory's handle when it is to be held for the
    // sub-directories, else NoDirectory.
    DirHandle list(Node& node, Lister& lister, bool onWalkThread)
    {
        // The first listings of each thread are timed, and then one every few milliseconds
        // (reading the two clocks costs as much as listing a small directory on a warm tree),
        // to tell waiting from computing at little cost.
        bool timed = false;
        if (!m_fixedWorkers) {
            const std::int64_t now = coarseMilliseconds();
            timed = lister.timedListings < FirstListingsTimed || now - lister.lastTimed >= TimingInterval.count();
            if (timed) {
                ++lister.timedListings;
                lister.lastTimed = now;
            }
        }
        const Clock::time_point startTime = timed ? Clock::now() : Clock::time_point();
        const ThreadUsage startUsage = timed ? threadUsage() : ThreadUsage();

        DirListing& listing = lister.listing;
        lister.pathBuffer.assign(node.path);
        HeldDirectory held(*this);
        Gate gate(*this, node, onWalkThread);
        listing.withStats = m_rules.entryStats;
        int code = 0;
        const FsError error = listDirectory(node, lister, held, gate, code);

        node.id = listing.id;
        if (gate.unread) {
            node.step = NodeStep::Unread;
            return NoDirectory;
        }
        if (error != FsError::None) {
            // What was listed before a failure is kept; the directory is reported either way.
            node.listingFailure =
                std::make_unique<Failure>(Failure{Failure::Kind::Listing, std::string(node.path), error, code});
            if (listing.entries.empty()) {
                node.step = NodeStep::Skipped;
                return NoDirectory;
            }
        }

        node.step = NodeStep::Listed;
        const std::string_view separator = separatorAfter(node.path);
        NameArena& paths = *lister.paths;
        node.files.reserve(listing.entries.size());
        for (const DirListing::Entry& entry : listing.entries) {
            const std::string_view name = listing.name(entry);
            if (m_rules.leavesOut(name))
                continue;
            if (!isListableName(name)) {
                if (!node.invalidNames)
                    node.invalidNames = std::make_unique<InvalidNames>();
                if (node.invalidNames->count++ < KeptInvalidNames)
                    node.invalidNames->kept.push_back(std::string(node.path).append(separator).append(name));
                continue;
            }
            bool isDirectory = entry.type == EntryType::Directory;
            bool linkInside = false;
            if (entry.type == EntryType::Unknown) {
                // Each of these is a request of its own: a stop is not kept waiting for the rest.
                if (m_stop.load(std::memory_order_relaxed) || (onWalkThread && !m_server.serve())) {
                    node.step = NodeStep::Skipped;
                    node.children.clear();
                    return NoDirectory;
                }
                lister.pathBuffer.assign(node.path).append(separator).append(name);
                const Attributes attributes = m_fs.attributesAt(held.handle, name, lister.pathBuffer);
                if (attributes.error == FsError::NotFound)
                    continue; // gone since it was listed: nothing of it is left to list
                if (attributes.error == FsError::Access && m_skipUnreadable)
                    continue;
                if (attributes.error != FsError::None) {
                    node.stopFailure = std::make_unique<Failure>(
                        Failure{Failure::Kind::Attributes, lister.pathBuffer, attributes.error, attributes.code, true});
                    node.step = NodeStep::Stop;
                    break;
                }
                isDirectory = attributes.isDirectory;
                // Only a link to a directory costs one more request: where it leads.
                linkInside = isDirectory && attributes.isLink && leadsInside(lister.pathBuffer);
            }
            const std::string_view path = paths.store(node.path, separator, name);
            const auto at = static_cast<std::uint32_t>(&entry - listing.entries.data());
            const FoundDetail detail{at < listing.stats.size() ? listing.stats[at] : EntryStat{}, at};
            if (isDirectory) {
                Node& child = lister.nodes.add();
                child.parent = &node;
                child.path = path;
                child.name = path.substr(path.size() - name.size());
                child.depth = node.depth + 1;
                if (linkInside || (m_rules.maxDepth != 0 && child.depth >= m_rules.maxDepth)) {
                    child.notEntered = true;
                    child.state = NodeState::Done;
                    child.dropped = true;
                }
                child.detail = detail;
                node.children.push_back(&child);
            } else {
                node.files.push_back(path);
                if (m_rules.notesDetails())
                    node.details.push_back(detail);
            }
        }
        const auto count = static_cast<std::uint32_t>(node.children.size());
        for (std::uint32_t i = 0; i < count; ++i)
            node.children[i]->rank = count - 1 - i;
        node.bytes = sizeof(Node) + node.files.capacity() * sizeof(std::string_view) +
                     node.details.capacity() * sizeof(FoundDetail);

        if (timed) {
            const ThreadUsage endUsage = threadUsage();
            const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startTime).count();
            const std::int64_t cpu = endUsage.cpuNanoseconds - startUsage.cpuNanoseconds;
            // Time spent waiting for a processor is computing on a busy machine, not waiting
            // for the file system: more threads would not help there.
            const std::int64_t ready = endUsage.readyNanoseconds - startUsage.readyNanoseconds;
            const std::int64_t waited = std::max<std::int64_t>(wall - cpu - ready, 0);
            observe(double(cpu + waited), double(cpu));
        }
        // On a stop the sub-directories found so far are in the lists but never walked.
        return node.step == NodeStep::Listed && !node.children.empty() ? held.keep() : NoDirectory;
    }

    // Takes a listing's wall and CPU time into the pool's view of the file system, and sets
    // the pool's size from the last listings timed.
    void observe(double wall, double cpu)
    {
        std::lock_guard lock(m_mutex);
        m_times[m_nextTime++ % m_times.size()] = {wall, cpu};
        const std::optional<PoolSize> size =
            poolSize(std::span(m_times).first(std::min(m_nextTime, m_times.size())), m_cores, m_maxListings);
        if (!size)
            return;
        m_waiting.store(size->waiting, std::memory_order_relaxed);
        if (size->waiting && !m_ordered)
            startOrdered();
        if (size->workers != m_target) {
            m_target = size->workers;
            m_poolShort.store(static_cast<int>(m_pool.size()) < m_target);
            m_resized.notify_all();
        }
    }

    // Called with the mutex held, once the node is listed, with the handle its listing kept
    // for it. Returns the handles that no listing needs any more, for the caller to close once
    // it has let the mutex go.
    std::array<DirHandle, 2> finish(Node& node, DirHandle kept, std::unique_lock<std::mutex>& lock)
    {
        std::array<DirHandle, 2> spare{NoDirectory, NoDirectory};
        node.state = NodeState::Done;
        if (Node* parent = node.parent) {
            if (node.parentHandle != NoDirectory) {
                m_handles.unpin(parent->held);
                node.parentHandle = NoDirectory;
            }
            --parent->unlistedChildren;
            spare[0] = takeIfSpare(*parent);
        }
        if (node.dropped) {
            node.files = {};
        } else {
            m_ahead += node.bytes;
            if (node.step == NodeStep::Listed) {
                node.unlistedChildren = static_cast<std::uint32_t>(std::count_if(
                    node.children.begin(), node.children.end(), [](const Node* child) { return !child->notEntered; }));
            }
            if (node.step == NodeStep::Listed && m_ordered) {
                // The children follow one another in walk order: one search places them all.
                auto at = m_queue.end();
                for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
                    if (!(*child)->notEntered)
                        at = at == m_queue.end() ? m_queue.insert(*child).first : m_queue.insert(std::next(at), *child);
                }
                if (node.unlistedChildren > 0)
                    m_work.notify_all();
            }
        }
        if (kept != NoDirectory)
            spare[1] = needsHandle(node) ? m_handles.hold(node.held, kept) : kept;
        if (m_doneWaiters > 0) {
            lock.unlock();
            m_changed.notify_all();
            lock.lock();
        }
        return spare;
    }

    // Called with the mutex held, the first time listings wait on the file system: from now on
    // the directories known and not yet listed wait in walk order, for the whole pool to take
    // the next ones. Until then the one worker finds its own way from the far end.
    void startOrdered()
    {
        m_ordered = true;
        std::vector<Node*> pending{m_root};
        while (!pending.empty()) {
            Node* n = pending.back();
            pending.pop_back();
            if (n->dropped)
                continue;
            if (n->state == NodeState::Open)
                m_queue.insert(n);
            else if (n->state == NodeState::Done && n->step == NodeStep::Listed)
                pending.insert(pending.end(), n->children.begin(), n->children.end());
            // A node under way adds its sub-directories when it is done.
        }
        m_work.notify_all();
        m_resized.notify_all();
    }

    // Called with the mutex held: takes a held directory that no listing needs any more off
    // the node, for the caller to close.
    DirHandle takeIfSpare(Node& node) { return needsHandle(node) ? NoDirectory : m_handles.take(node.held); }
    // Called with the mutex held: whether sub-directories of the node are still to be listed
    // through its handle.
    bool needsHandle(const Node& node) const
    {
        return node.unlistedChildren > 0 && !node.dropped && m_handles.holding();
    }
    void close(DirHandle handle)
    {
        if (handle != NoDirectory)
            m_fs.release(handle);
    }
    // Called with the mutex held: closes a held directory that no listing needs any more.
    void releaseIfSpare(Node& node) { close(takeIfSpare(node)); }

    // The process has run out of handles: the walk holds no more directories open than the
    // listings under way need, and opens the rest by path.
    void releaseSpareHandles()
    {
        std::lock_guard lock(m_mutex);
        m_handles.stopHolding();
        for (DirHandle handle = m_handles.takeUnpinned(); handle != NoDirectory; handle = m_handles.takeUnpinned())
            close(handle);
    }

    // Called with the mutex held: the walk does not enter the node, so nothing listed below
    // it is needed, and nothing more below it is listed.
    void drop(Node& node)
    {
        std::vector<Node*> pending{&node};
        while (!pending.empty()) {
            Node* n = pending.back();
            pending.pop_back();
            n->dropped = true;
            if (n->state == NodeState::Open)
                continue; // left in the queue: the workers pass over what is dropped
            if (n->state == NodeState::Claimed)
                continue; // its listing ends in finish(), which lets it go
            m_ahead -= std::exchange(n->bytes, 0);
            n->files = {};
            releaseIfSpare(*n);
            if (n->step == NodeStep::Listed)
                pending.insert(pending.end(), n->children.begin(), n->children.end());
        }
    }

    // Called on the walk's own thread with the mutex held: starts workers towards the pool's
    // size, a few per directory, so that the walk's thread is not kept from serving the event
    // loop while it starts dozens of them.
    void growPool(std::unique_lock<std::mutex>& lock)
    {
        (void)lock;
        for (int started = 0; started < WorkersStartedAtOnce && static_cast<int>(m_pool.size()) < m_target; ++started) {
            const int index = static_cast<int>(m_pool.size());
            bool running = false;
            try {
                m_listers.push_back(std::make_unique<Lister>());
                Lister& lister = *m_listers.back();
                running = m_pool.start(shared_from_this(), [this, &lister, index] { work(lister, index); });
            } catch (...) {
            }
            if (!running) {
                // At the limit of threads, or no thread or no memory for one: those running and
                // the walk's own thread do it all.
                m_target = index;
                break;
            }
        }
        m_poolShort.store(static_cast<int>(m_pool.size()) < m_target);
    }

    // A worker: lists what the walk will need while the pool's size includes it and the
    // window ahead of the walk has room.
    void work(Lister& lister, int index)
    {
        FarEnd farEnd;
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_stopping)
                return;
            if (index >= m_target) {
                m_resized.wait(lock); // not woken by every listing while the pool is small
                continue;
            }
            if (m_ahead > AheadBudget) {
                m_work.wait(lock);
                continue;
            }
            Node* next = nullptr;
            if (!m_ordered) {
                next = farEnd.next(*m_root);
                if (!next) {
                    // Nothing open: wait for a listing under way, or for the pool to change.
                    if (farEnd.exhausted()) {
                        m_work.wait(lock);
                    } else {
                        ++m_doneWaiters;
                        m_changed.wait(lock);
                        --m_doneWaiters;
                    }
                    continue;
                }
            } else {
                if (m_queue.empty()) {
                    m_work.wait(lock);
                    continue;
                }
                // While listings compute, the first worker lists from the far end of the walk.
                const bool fromFarEnd = index == 0 && !m_waiting.load(std::memory_order_relaxed);
                const auto at = fromFarEnd ? std::prev(m_queue.end()) : m_queue.begin();
                next = *at;
                m_queue.erase(at);
                if (next->state != NodeState::Open || next->dropped)
                    continue; // claimed by the walk's own thread, or not needed any more
            }
            Node& node = *next;
            claim(node);
            lock.unlock();
            try {
                listClaimed(node, lister, false);
            } catch (...) {
                return; // the walk's own thread lists what is left
            }
            lock.lock();
            if (!m_ordered)
                farEnd.enter(&node); // goes on below it
        }
    }

    // The way of the one worker through the tree while listings compute: from the part the
    // walk reaches last, so that it rarely wants what the walk's own thread wants, passing
    // over what that thread lists and coming back below it once it is done. Used with the
    // run's mutex held.
    class FarEnd
    {
    public:
        // The next open directory, or none for now.
        Node* next(Node& root)
        {
            if (!m_started) {
                if (root.state != NodeState::Done)
                    return nullptr;
                m_started = true;
                enter(&root);
            }
            for (;;) {
                while (!m_stack.empty()) {
                    Frame& frame = m_stack.back();
                    if (frame.next == frame.node->children.size()) {
                        m_stack.pop_back();
                        continue;
                    }
                    Node* child = frame.node->children[frame.next++];
                    if (child->dropped)
                        continue;
                    if (child->state == NodeState::Open)
                        return child;
                    if (child->state == NodeState::Done)
                        enter(child);
                    else
                        m_deferred.push_back(child);
                }
                // A listing that failed for want of memory leaves its directory open again.
                const auto ready = std::find_if(m_deferred.begin(), m_deferred.end(),
                                                [](const Node* n) { return n->state != NodeState::Claimed; });
                if (ready == m_deferred.end())
                    return nullptr;
                Node* node = *ready;
                m_deferred.erase(ready);
                if (node->dropped)
                    continue;
                if (node->state == NodeState::Open)
                    return node;
                enter(node);
            }
        }
        // Nothing is left to list and nothing is under way.
        bool exhausted() const { return m_started && m_stack.empty() && m_deferred.empty(); }
        // Goes on below a listed directory first.
        void enter(Node* node)
        {
            if (node->step == NodeStep::Listed && !node->dropped && !node->children.empty())
                m_stack.push_back({node, 0});
        }

    private:
        struct Frame
        {
            Node* node;
            std::size_t next; // its sub-directories still to go are children[next, size)
        };
        std::vector<Frame> m_stack;
        std::vector<Node*> m_deferred; // claimed by the walk's own thread, entered once done
        bool m_started = false;
    };

    FileSystem& m_fs;
    const bool m_skipUnreadable;
    const WalkRules m_rules;
    const bool m_fixedWorkers;
    Server& m_server; // used on the walk's own thread only: gone once the walk has returned
    unsigned m_cores = 1;
    const int m_handleBudget; // directories the walk may hold open or be listing at once
    const int m_maxListings;  // listings under way at once, the walk's own thread's included
    HandleCache m_handles;    // directories held open for their sub-directories; guarded by m_mutex

    std::mutex m_mutex;
    std::condition_variable m_changed; // a node is Done
    std::condition_variable m_work;    // work for the pool
    std::condition_variable m_resized; // the pool's size changed
    bool m_stopping = false;           // guarded by m_mutex
    int m_doneWaiters = 0;             // threads waiting for a node to be Done; guarded
    std::atomic<bool> m_stop{false};
    std::set<Node*, WalkOrder> m_queue; // known and not yet claimed (and some claimed since), in walk order; guarded
    // Bytes listed and not yet taken over: raised under the mutex, lowered by consumed() without it.
    std::atomic<std::size_t> m_ahead{0};
    std::mutex m_seenMutex;
    FileIdSet m_seen;                               // identities of directories opened so far; guarded by m_seenMutex
    int m_target = 0;                               // workers the pool wants; guarded
    std::atomic<bool> m_poolShort{false};           // fewer workers run than the pool wants
    std::array<ListingTime, PoolSamples> m_times{}; // the last listings timed; guarded
    std::size_t m_nextTime = 0;                     // guarded
    std::atomic<bool> m_waiting{false};             // the listings wait more than they compute
    bool m_ordered = false;                         // m_queue is kept; guarded

    Node* m_root = nullptr;
    std::once_flag m_rootResolved;
    std::optional<std::string> m_rootReal;          // the walked directory's real path, once resolved
    std::vector<std::unique_ptr<Lister>> m_listers; // [0] belongs to the walk's own thread
    ListingPool m_pool;                             // the workers
};

} // namespace

DirectoryWalker::DirectoryWalker(FileSystem& fs, EventYield& yield) : m_fs(fs), m_yield(yield) {}

std::size_t DirectoryWalker::stragglers()
{
    return ListingPool::stragglers();
}

void DirectoryWalker::waitForStragglers()
{
    ListingPool::waitForStragglers();
}

void DirectoryWalker::setHelperThreads(int count)
{
    m_helpers = count < 0 ? -1 : std::min(count, MaxWorkers);
}

WalkOutcome DirectoryWalker::WalkDirectory(std::string_view path, bool resetResults, bool skipUnreadable)
{
    WalkOutcome outcome;
    if (resetResults) {
        m_foundFiles.clear();
        m_foundDirs.clear();
        m_foundFileDetails.clear();
        m_foundDirDetails.clear();
    }
    if (m_progress)
        *m_progress = {0, std::string(path), 0};
    Server server(m_yield);
    const auto shared = std::make_shared<WalkRun>(m_fs, path, skipUnreadable, m_rules, m_helpers, server);
    WalkRun& run = *shared;
    // However the walk ends, the found lists keep the storage of the paths they were given.
    struct KeepPaths
    {
        WalkRun& run;
        DirectoryWalker& walker;
        ~KeepPaths()
        {
            run.keepPathsIn(walker.m_foundFiles);
            run.keepPathsIn(walker.m_foundDirs);
        }
    } keepPaths{run, *this};
    // Then the workers stop; the walk waits for them only when it was not abandoned.
    struct EndRun
    {
        WalkRun& run;
        const Server& server;
        ~EndRun() { run.end(server.abandoned()); }
    } endRun{run, server};

    // The walk keeps its own stack instead of recursing, so no depth of tree can overflow it.
    struct Frame
    {
        Node* node;
        std::size_t next; // its sub-directories still to be walked are children[0, next)
    };
    std::vector<Frame> stack;
    std::size_t keptInvalid = 0; // invalid names kept in the outcome's failures
    Node* node = &run.root();
    for (;;) {
        if (!run.obtain(*node, false)) {
            outcome.abandoned = true;
            return outcome;
        }
        const bool known = node->id != FileId{};
        const bool enter = !known || !run.entered.contains(node->id);
        if (enter && node->step == NodeStep::Unread && !run.obtain(*node, true)) {
            outcome.abandoned = true;
            return outcome;
        }
        if (enter) {
            if (known)
                run.entered.insert(node->id);
            if (node->listingFailure)
                outcome.failures.push_back(*node->listingFailure);
            if (node->invalidNames) {
                outcome.invalidNames += node->invalidNames->count;
                for (std::string& path : node->invalidNames->kept) {
                    if (keptInvalid++ < KeptInvalidNames)
                        outcome.failures.push_back({Failure::Kind::InvalidName, std::move(path)});
                }
                node->invalidNames.reset(); // a tree of many such folders keeps only the first
            }
            for (const std::string_view file : node->files)
                m_foundFiles.appendKept(file);
            for (const Node* child : node->children)
                m_foundDirs.appendKept(child->path);
            if (m_rules.notesDetails()) {
                m_foundFileDetails.insert(m_foundFileDetails.end(), node->details.begin(), node->details.end());
                for (const Node* child : node->children)
                    m_foundDirDetails.push_back(child->detail);
            }
            if (node->step == NodeStep::Stop) {
                outcome.failures.push_back(*node->stopFailure);
                return outcome;
            }
        }
        run.consumed(*node, enter);
        if (m_progress) {
            m_progress->names = m_foundFiles.size() + m_foundDirs.size();
            m_progress->folder.assign(node->path);
            ++m_progress->folders;
        }
        if (!server.yieldNow()) {
            outcome.abandoned = true;
            return outcome;
        }
        if (enter && node->step == NodeStep::Listed)
            stack.push_back({node, node->children.size()});
        // A link within the walked directory is in FoundDirs already and is not entered.
        do {
            while (!stack.empty() && stack.back().next == 0)
                stack.pop_back();
            if (stack.empty())
                return outcome;
            node = stack.back().node->children[--stack.back().next];
        } while (node->notEntered);
    }
}

} // namespace namfex
