#include "collect/dirwalker.h"

#include "collect/names.h"
#include "platform/services.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace namfex {
namespace {

constexpr std::string_view Separator = "/";
constexpr int MaxHelpers = 2;
// Directories held open at once so that their sub-directories are opened by name alone;
// past this they are opened by their full path, which gives the same result, only slower.
constexpr int MaxHeldDirectories = 128;
// What listings waiting for the walk may take besides their paths (which the found lists
// keep anyway), in bytes, before the helpers pause.
constexpr std::size_t AheadBudget = std::size_t(64) << 20;

bool isWalkedName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.find('?') == std::string_view::npos && isValidUtf8(name);
}

std::string_view separatorAfter(std::string_view path)
{
    return path.ends_with(Separator) ? std::string_view() : Separator;
}

enum class Step : std::uint8_t { Listed, Skipped, Stop };
enum class State : std::uint8_t { Open, Claimed, Done };

// One directory of the walk. Whoever claims it lists it; the walk's own thread takes the
// result over once it is Done.
struct Node
{
    Node* parent = nullptr;
    std::string_view path; // full path
    std::string_view name; // last component; empty for the walked directory itself

    State state = State::Open; // guarded by the run's mutex
    // Written by the thread that lists the node, read by the others once it is Done.
    Step step = Step::Skipped;
    FileId id;
    DirHandle handle = NoDirectory;      // held while sub-directories remain to be listed
    std::size_t unlistedChildren = 0;    // guarded by the run's mutex
    std::size_t bytes = 0;               // what the node occupies until it is taken over, for the budget
    std::vector<std::string_view> files; // full paths of its files, in listing order
    std::vector<Node*> children;         // its sub-directories, in listing order
    std::unique_ptr<Failure> listingFailure;
    std::unique_ptr<Failure> stopFailure;
};

// What one thread creates during a walk. Only its own thread adds to it. The full paths it
// forms are the ones the found lists hand out: those lists keep the arena.
struct Lister
{
    std::deque<Node> nodes;
    std::shared_ptr<NameArena> paths = std::make_shared<NameArena>();
    DirListing listing;
    std::string pathBuffer;
};

// The directories of one walk, listed by the walk's own thread and by up to two helpers.
// The walk's own thread lists what it needs next when no one has started it. The first
// helper goes through the tree from the part the walk reaches last, so that the two rarely
// want the same directory; a second one goes in the walk's order, ahead of it. Each skips
// what another has claimed and comes back below it once that is listed. Whatever the
// timing, each directory is listed once and its entries are taken over in the walk's order.
class WalkRun
{
public:
    WalkRun(FileSystem& fs, std::string_view path, bool skipUnreadable, int helpers)
        : m_fs(fs), m_skipUnreadable(skipUnreadable)
    {
        m_listers.push_back(std::make_unique<Lister>());
        Node& root = m_listers[0]->nodes.emplace_back();
        root.path = m_listers[0]->paths->store(path);
        m_root = &root;
        for (int i = 0; i < std::min(helpers, MaxHelpers); ++i)
            m_listers.push_back(std::make_unique<Lister>());
        try {
            for (int i = 0; i < std::min(helpers, MaxHelpers); ++i)
                m_helpers.emplace_back([this, i] {
                    try {
                        help(*m_listers[i + 1], i == 1);
                    } catch (...) {
                        // Out of memory: the walk's own thread lists what is left.
                    }
                });
        } catch (...) {
            // No thread or no memory for one: the walk's own thread and the helpers running do
            // it all. (Thrown out of here, a helper already running would end the program.)
        }
    }

    ~WalkRun()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        for (std::thread& helper : m_helpers)
            helper.join();
        for (const auto& lister : m_listers) {
            for (Node& node : lister->nodes) {
                if (node.handle != NoDirectory)
                    m_fs.release(node.handle);
            }
        }
    }

    WalkRun(const WalkRun&) = delete;
    WalkRun& operator=(const WalkRun&) = delete;

    Node& root() { return *m_root; }

    // Makes the list keep the storage of every path this walk forms.
    void keepPathsIn(NameList& list)
    {
        for (const auto& lister : m_listers)
            list.arena()->keep(lister->paths);
    }

    // Returns when the node is listed: by this thread if no one has started it yet.
    void obtain(Node& node)
    {
        std::unique_lock lock(m_mutex);
        // A helper that runs out of memory gives its directory back unlisted: it is listed here then.
        m_changed.wait(lock, [&] { return node.state != State::Claimed; });
        if (node.state == State::Open) {
            node.state = State::Claimed;
            lock.unlock();
            try {
                list(node, *m_listers[0]);
            } catch (...) {
                lock.lock();
                node.files.clear();
                node.children.clear();
                node.state = State::Open;
                throw;
            }
            lock.lock();
            finish(node);
            lock.unlock();
            m_changed.notify_all();
        }
    }

    // The walk has taken over the node's entries: its list of files is let go.
    void consumed(Node& node)
    {
        node.files = {};
        std::lock_guard lock(m_mutex);
        const bool wasOver = m_ahead > AheadBudget;
        m_ahead -= node.bytes;
        if (wasOver && m_ahead <= AheadBudget)
            m_changed.notify_all();
    }

private:
    // A directory that is one of its own ancestors (through a link) is not entered.
    static bool isLoop(const Node& node)
    {
        if (node.id == FileId{})
            return false;
        for (const Node* p = node.parent; p; p = p->parent) {
            if (p->id == node.id)
                return true;
        }
        return false;
    }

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
            if (handle != NoDirectory) {
                m_run.m_fs.release(handle);
                m_run.m_held.fetch_sub(1);
                handle = NoDirectory;
            }
        }
        DirHandle keep() { return std::exchange(handle, NoDirectory); }

    private:
        WalkRun& m_run;
    };

    void list(Node& node, Lister& lister)
    {
        DirListing& listing = lister.listing;
        lister.pathBuffer.assign(node.path);
        // The parent stays open until all its sub-directories are listed, this one included.
        const DirHandle parent = node.parent ? node.parent->handle : NoDirectory;
        const bool mayHold = m_held.fetch_add(1) < MaxHeldDirectories;
        if (!mayHold)
            m_held.fetch_sub(1);
        HeldDirectory held(*this);
        int code = 0;
        const FsError error =
            m_fs.listDirectoryAt(parent, node.name, lister.pathBuffer, listing, code, mayHold ? &held.handle : nullptr);
        if (mayHold && held.handle == NoDirectory)
            m_held.fetch_sub(1);

        if (error != FsError::None) {
            // What was listed before a failure is kept; the directory is reported either way.
            node.listingFailure =
                std::make_unique<Failure>(Failure{Failure::Kind::Listing, std::string(node.path), error, code});
            if (listing.entries.empty()) {
                node.step = Step::Skipped;
                return;
            }
        }
        node.id = listing.id;
        if (isLoop(node)) {
            node.step = Step::Skipped;
            return;
        }

        node.step = Step::Listed;
        const std::string_view separator = separatorAfter(node.path);
        NameArena& paths = *lister.paths;
        node.files.reserve(listing.entries.size());
        for (const DirListing::Entry& entry : listing.entries) {
            const std::string_view name = listing.name(entry);
            if (!isWalkedName(name))
                continue;
            bool isDirectory = entry.type == EntryType::Directory;
            if (entry.type == EntryType::Unknown) {
                lister.pathBuffer.assign(node.path).append(separator).append(name);
                const Attributes attributes = m_fs.attributesAt(held.handle, name, lister.pathBuffer);
                if (attributes.error == FsError::NotFound)
                    continue; // gone since it was listed: nothing of it is left to list
                if (attributes.error == FsError::Access && m_skipUnreadable)
                    continue;
                if (attributes.error != FsError::None) {
                    node.stopFailure = std::make_unique<Failure>(
                        Failure{Failure::Kind::Attributes, lister.pathBuffer, attributes.error, attributes.code, true});
                    node.step = Step::Stop;
                    break;
                }
                isDirectory = attributes.isDirectory;
            }
            const std::string_view path = paths.store(node.path, separator, name);
            if (isDirectory) {
                Node& child = lister.nodes.emplace_back();
                child.parent = &node;
                child.path = path;
                child.name = path.substr(path.size() - name.size());
                node.children.push_back(&child);
            } else {
                node.files.push_back(path);
            }
        }
        // On a stop the sub-directories found so far are in the lists but never walked.
        node.unlistedChildren = node.step == Step::Stop ? 0 : node.children.size();
        if (node.unlistedChildren > 0)
            node.handle = held.keep();
        node.bytes = sizeof(Node) + node.files.capacity() * sizeof(std::string_view);
    }

    // Called with the mutex held, once the node is listed.
    void finish(Node& node)
    {
        node.state = State::Done;
        m_ahead += node.bytes;
        Node* parent = node.parent;
        if (parent && --parent->unlistedChildren == 0 && parent->handle != NoDirectory) {
            m_fs.release(parent->handle);
            parent->handle = NoDirectory;
            m_held.fetch_sub(1);
        }
    }

    // A helper: lists in the walk's order (forward) or from the other end, skipping what
    // others claimed and coming back below it once it is listed.
    void help(Lister& lister, bool forward)
    {
        struct Frame
        {
            Node* node;
            std::size_t next; // forward: children still to go are [0, next); else [next, size)
        };
        std::vector<Frame> stack;
        std::vector<Node*> deferred;
        const auto enter = [&](Node* node) {
            if (node->step == Step::Listed && !node->children.empty())
                stack.push_back({node, forward ? node->children.size() : 0});
        };

        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopping || m_root->state == State::Done; });
        if (m_stopping)
            return;
        enter(m_root);
        for (;;) {
            if (m_stopping)
                return;
            if (m_ahead > AheadBudget) {
                m_changed.wait(lock);
                continue;
            }
            Node* next = nullptr;
            while (!next && !stack.empty()) {
                Frame& frame = stack.back();
                if (frame.next == (forward ? 0 : frame.node->children.size())) {
                    stack.pop_back();
                    continue;
                }
                Node* child = frame.node->children[forward ? --frame.next : frame.next++];
                if (child->state == State::Open)
                    next = child;
                else if (child->state == State::Done)
                    enter(child);
                else
                    deferred.push_back(child);
            }
            if (!next) {
                if (deferred.empty())
                    return;
                const auto ready =
                    std::find_if(deferred.begin(), deferred.end(), [](Node* n) { return n->state == State::Done; });
                if (ready == deferred.end()) {
                    m_changed.wait(lock);
                    continue;
                }
                Node* node = *ready;
                deferred.erase(ready);
                enter(node);
                continue;
            }
            next->state = State::Claimed;
            lock.unlock();
            try {
                list(*next, lister);
            } catch (...) {
                // Out of memory, most likely: leave the directory to the walk's own thread.
                lock.lock();
                next->files.clear();
                next->children.clear();
                next->listingFailure.reset();
                next->stopFailure.reset();
                next->state = State::Open;
                lock.unlock();
                m_changed.notify_all();
                return;
            }
            lock.lock();
            finish(*next);
            m_changed.notify_all();
            enter(next);
        }
    }

    FileSystem& m_fs;
    const bool m_skipUnreadable;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false; // guarded by m_mutex
    std::size_t m_ahead = 0; // bytes listed and not yet taken over; guarded by m_mutex
    std::atomic<int> m_held{0};
    Node* m_root = nullptr;
    std::vector<std::unique_ptr<Lister>> m_listers; // [0] belongs to the walk's own thread
    std::vector<std::thread> m_helpers;
};

} // namespace

DirectoryWalker::DirectoryWalker(FileSystem& fs, EventYield& yield) : m_fs(fs), m_yield(yield)
{
    setHelperThreads(std::thread::hardware_concurrency() > 1 ? 1 : 0);
}

void DirectoryWalker::setHelperThreads(int count)
{
    m_helpers = std::clamp(count, 0, MaxHelpers);
}

WalkOutcome DirectoryWalker::WalkDirectory(std::string_view path, bool resetResults, bool skipUnreadable)
{
    WalkOutcome outcome;
    if (resetResults) {
        m_foundFiles.clear();
        m_foundDirs.clear();
    }
    if (m_progress)
        *m_progress = {0, std::string(path)};
    WalkRun run(m_fs, path, skipUnreadable, m_helpers);
    run.keepPathsIn(m_foundFiles);
    run.keepPathsIn(m_foundDirs);

    // The walk keeps its own stack instead of recursing, so no depth of tree can overflow it.
    struct Frame
    {
        Node* node;
        std::size_t next; // its sub-directories still to be walked are children[0, next)
    };
    std::vector<Frame> stack;
    Node* node = &run.root();
    for (;;) {
        run.obtain(*node);
        if (node->listingFailure)
            outcome.failures.push_back(*node->listingFailure);
        for (const std::string_view file : node->files)
            m_foundFiles.appendKept(file);
        for (const Node* child : node->children)
            m_foundDirs.appendKept(child->path);
        if (node->step == Step::Stop) {
            outcome.failures.push_back(*node->stopFailure);
            return outcome;
        }
        run.consumed(*node);
        if (m_progress) {
            m_progress->names = m_foundFiles.size() + m_foundDirs.size();
            m_progress->folder.assign(node->path);
        }
        if (!m_yield.yield()) {
            outcome.abandoned = true;
            return outcome;
        }
        if (node->step == Step::Listed)
            stack.push_back({node, node->children.size()});
        while (!stack.empty() && stack.back().next == 0)
            stack.pop_back();
        if (stack.empty())
            return outcome;
        node = stack.back().node->children[--stack.back().next];
    }
}

} // namespace namfex
