#pragma once

#include "collect/dirwalker.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace namfex::test {

// A file system held in memory, so that tests fix the enumeration order and inject failures
// and delays. Once built it is only read, so the walker's threads may use it side by side.
// Built from full paths in enumeration order; a path ending in "/" is a directory:
//   FakeFileSystem fs{"/R/", "/R/A/", "/R/f1"};
// Links to directories (addLink) are followed in every path, like the system does; a link's
// real path (resolvedPath) is its target's.
class FakeFileSystem final : public FileSystem
{
public:
    FakeFileSystem(std::initializer_list<std::string> paths)
    {
        for (const std::string& p : paths)
            add(p);
    }
    // Threads of an abandoned walk may still be inside a request: they return into this.
    ~FakeFileSystem() override { DirectoryWalker::waitForStragglers(); }
    FakeFileSystem(const FakeFileSystem&) = delete;
    FakeFileSystem& operator=(const FakeFileSystem&) = delete;

    void add(std::string path)
    {
        const bool isDir = path.size() > 1 && path.back() == '/';
        if (isDir)
            path.pop_back();
        Node& node = m_nodes[path];
        node.isDirectory = isDir || path == "/";
        node.id = {1, ++m_lastInode};
        if (path == "/")
            return;
        const std::size_t slash = path.rfind('/');
        const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
        m_nodes[parent].isDirectory = true;
        if (m_nodes[parent].id == FileId{})
            m_nodes[parent].id = {1, ++m_lastInode};
        m_nodes[parent].children.push_back(path.substr(slash + 1));
    }

    // A link to the directory `target` (a full path without links), listed without its type.
    void addLink(const std::string& path, const std::string& target)
    {
        add(path);
        Node& node = m_nodes.at(path);
        node.linkTarget = target;
        node.typeUnknown = true;
    }

    // Every request (opening a directory, reading its entries, reading attributes) takes a
    // time between least and most, drawn at random.
    void setDelay(std::chrono::microseconds least, std::chrono::microseconds most)
    {
        m_leastDelay = least;
        m_mostDelay = most;
    }

    // Requests for paths below `folder` take a time between least and most besides, like a
    // network share mounted there.
    void setSlowBelow(const std::string& folder, std::chrono::microseconds least, std::chrono::microseconds most)
    {
        m_slowFolder = folder + "/";
        m_slowLeast = least;
        m_slowMost = most;
    }

    // From now on requests for `folder` and the paths below it, made on any thread but
    // `exempt` (the walk's own), stop inside the file system until releaseHeld(): a worker
    // provably inside a request.
    void holdRequests(const std::string& folder, std::thread::id exempt)
    {
        std::lock_guard lock(m_holdMutex);
        m_holdFolder = folder;
        m_holdExempt = exempt;
    }
    // New requests pass again; those held stay held.
    void stopHolding()
    {
        std::lock_guard lock(m_holdMutex);
        m_holdFolder.clear();
    }
    // Stops holding and lets every held request go on.
    void releaseHeld()
    {
        std::lock_guard lock(m_holdMutex);
        m_holdFolder.clear();
        ++m_releases;
        m_holdChanged.notify_all();
    }
    // Returns once at least `count` requests are held.
    void waitUntilHeld(int count)
    {
        std::unique_lock lock(m_holdMutex);
        m_holdChanged.wait(lock, [&] { return m_held >= count; });
    }
    int held()
    {
        std::lock_guard lock(m_holdMutex);
        return m_held;
    }
    // Requests under way at this moment, held ones included.
    int underWay() const { return m_underWay.load(); }

    // From now on requests made on any thread but `walkThread` (the walk's workers) wait
    // inside the file system until the next pace(), which the walk's event yield calls: a
    // worker's request ends only after the walk's own thread served the event loop. Requests
    // on `walkThread` are counted in walkThreadRequests. A request left waiting for many
    // seconds (a walk that stopped serving while it waits) ends pacing and is counted in
    // unpacedRequests, so that such a walk fails its test instead of hanging it.
    void paceWorkers(std::thread::id walkThread)
    {
        std::lock_guard lock(m_holdMutex);
        m_pacing = true;
        m_paceExempt = walkThread;
    }
    // Lets every request waiting for a pace go on.
    void pace()
    {
        std::lock_guard lock(m_holdMutex);
        ++m_paces;
        m_holdChanged.notify_all();
    }
    // Stops pacing and lets the waiting requests go on.
    void stopPacing()
    {
        std::lock_guard lock(m_holdMutex);
        m_pacing = false;
        ++m_paces;
        m_holdChanged.notify_all();
    }
    // Returns once at least `count` requests wait for a pace.
    void waitUntilPaced(int count)
    {
        std::unique_lock lock(m_holdMutex);
        m_holdChanged.wait(lock, [&] { return m_waitingForPace >= count || !m_pacing; });
    }
    int waitingForPace()
    {
        std::lock_guard lock(m_holdMutex);
        return m_waitingForPace;
    }
    std::atomic<int> walkThreadRequests = 0;
    std::atomic<int> pacedRequests = 0;   // worker requests that waited for a pace and got it
    std::atomic<int> unpacedRequests = 0; // worker requests that waited in vain

    // The entry is listed without its type, so the walker has to read its attributes.
    void setTypeUnknown(const std::string& path) { m_nodes.at(path).typeUnknown = true; }
    // Makes a directory the same directory as another one, like a link to it.
    void makeSame(const std::string& path, const std::string& target) { m_nodes.at(path).id = m_nodes.at(target).id; }
    void failAttributes(const std::string& path, FsError error, int code) { m_attributeFailures[path] = {error, code}; }
    void failListing(const std::string& path, FsError error, int code) { m_listingFailures[path] = {error, code}; }

    // Listings hold their directory open when asked, as the system's do; whoever receives a
    // handle closes it with release(). Off by default.
    void giveHandles() { m_givesHandles = true; }
    void release(DirHandle handle) override
    {
        std::lock_guard lock(m_handleMutex);
        if (m_openHandles.erase(handle) == 0)
            ++badHandleUses;
    }
    std::size_t openHandles()
    {
        std::lock_guard lock(m_handleMutex);
        return m_openHandles.size();
    }
    std::atomic<int> badHandleUses = 0;       // handles closed twice, or used after they were closed
    std::size_t mostOpenHandles = 0;          // the most handles that were open at once; guarded
    std::atomic<int> openedThroughParent = 0; // listings that opened their directory through a held parent
    // How many directories the walker may hold open or be listing at once.
    void setHandleBudget(int budget) { m_handleBudget = budget; }
    int handleBudget() override { return m_handleBudget; }

    // Counted atomically: the walker calls from more than one thread.
    std::atomic<int> attributeReads = 0;
    std::atomic<int> entryReads = 0;   // directories whose entries were read
    std::atomic<int> mostUnderWay = 0; // the most requests that were under way at once

    Attributes attributes(const std::string& path) override
    {
        const Request request(*this, path);
        ++attributeReads;
        if (auto f = m_attributeFailures.find(path); f != m_attributeFailures.end())
            return {f->second.first, f->second.second, false};
        const Node* node = resolve(path);
        if (!node)
            return {FsError::NotFound, 2, false};
        return {FsError::None, 0, node->isDirectory, isLink(path)};
    }

    std::optional<std::string> resolvedPath(const std::string& path) override
    {
        std::string real;
        if (!resolve(path, &real))
            return std::nullopt;
        return real;
    }

    FsError listDirectory(const std::string& path, DirListing& out, int& code) override
    {
        return listDirectoryAt(NoDirectory, {}, path, out, code, nullptr, nullptr);
    }

    // Two requests, like the system's: opening the directory (which tells its identity) and
    // reading its entries, which the gate may leave out.
    FsError listDirectoryAt(DirHandle parent, std::string_view, const std::string& path, DirListing& out, int& code,
                            DirHandle* held, ListingGate* gate) override
    {
        if (held)
            *held = NoDirectory;
        if (parent != NoDirectory) {
            std::lock_guard lock(m_handleMutex);
            if (!m_openHandles.contains(parent))
                ++badHandleUses;
            ++openedThroughParent;
        }
        out.clear();
        out.id = {};
        std::string real;
        {
            const Request request(*this, path);
            if (auto f = m_listingFailures.find(path); f != m_listingFailures.end()) {
                code = f->second.second;
                return f->second.first;
            }
            const Node* node = resolve(path, &real);
            if (!node || !node->isDirectory) {
                code = 2;
                return FsError::NotFound;
            }
            out.id = node->id;
        }
        if (held && m_givesHandles) {
            std::lock_guard lock(m_handleMutex);
            *held = ++m_lastHandle;
            m_openHandles.insert(*held);
            mostOpenHandles = std::max(mostOpenHandles, m_openHandles.size());
        }
        if (gate && !gate->readEntries(out.id))
            return FsError::None;
        const Request request(*this, path);
        ++entryReads;
        for (const std::string& name : m_nodes.at(real).children) {
            const Node& child = m_nodes.at(real == "/" ? "/" + name : real + "/" + name);
            const EntryType type = child.typeUnknown   ? EntryType::Unknown
                                   : child.isDirectory ? EntryType::Directory
                                                       : EntryType::File;
            out.entries.push_back(
                {static_cast<std::uint32_t>(out.nameBytes.size()), static_cast<std::uint32_t>(name.size()), type});
            out.nameBytes += name;
        }
        return FsError::None;
    }

private:
    struct Node
    {
        bool isDirectory = false;
        bool typeUnknown = false;
        FileId id;
        std::string linkTarget;
        std::vector<std::string> children;
    };

    // One request: takes its delay and counts how many are under way at once.
    class Request
    {
    public:
        Request(FakeFileSystem& fs, const std::string& path) : m_fs(fs)
        {
            const int now = ++m_fs.m_underWay;
            int most = m_fs.mostUnderWay.load();
            while (now > most && !m_fs.mostUnderWay.compare_exchange_weak(most, now)) {
            }
            wait(m_fs.m_leastDelay, m_fs.m_mostDelay);
            if (!m_fs.m_slowFolder.empty() && (path + "/").starts_with(m_fs.m_slowFolder))
                wait(m_fs.m_slowLeast, m_fs.m_slowMost);
            m_fs.holdIfAsked(path);
            m_fs.paceIfAsked();
        }
        ~Request() { --m_fs.m_underWay; }
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

    private:
        static void wait(std::chrono::microseconds least, std::chrono::microseconds most)
        {
            if (most.count() <= 0)
                return;
            thread_local std::mt19937 random(std::hash<std::thread::id>()(std::this_thread::get_id()));
            const auto span = most - least;
            std::this_thread::sleep_for(least + std::chrono::microseconds(random() % (span.count() + 1)));
        }

        FakeFileSystem& m_fs;
    };

    void holdIfAsked(const std::string& path)
    {
        std::unique_lock lock(m_holdMutex);
        if (m_holdFolder.empty() || std::this_thread::get_id() == m_holdExempt ||
            !(path == m_holdFolder || path.starts_with(m_holdFolder + "/")))
            return;
        const int release = m_releases;
        ++m_held;
        m_holdChanged.notify_all();
        m_holdChanged.wait(lock, [&] { return m_releases != release; });
        --m_held;
    }

    void paceIfAsked()
    {
        std::unique_lock lock(m_holdMutex);
        if (!m_pacing)
            return;
        if (std::this_thread::get_id() == m_paceExempt) {
            ++walkThreadRequests;
            return;
        }
        const int paces = m_paces;
        ++m_waitingForPace;
        m_holdChanged.notify_all();
        // Only a walk that broke off serving keeps a request waiting this long.
        if (m_holdChanged.wait_for(lock, std::chrono::seconds(20), [&] { return m_paces != paces; })) {
            ++pacedRequests;
        } else {
            ++unpacedRequests;
            m_pacing = false;
        }
        --m_waitingForPace;
    }

    // The node a path leads to, following links in every component; its path without links
    // goes to `real`.
    const Node* resolve(const std::string& path, std::string* real = nullptr) const
    {
        std::string at;
        std::size_t begin = 1;
        while (begin <= path.size()) {
            const std::size_t end = std::min(path.find('/', begin), path.size());
            if (end > begin) {
                at = (at == "/" ? std::string() : at) + "/" + path.substr(begin, end - begin);
                for (int hops = 0;; ++hops) {
                    const auto node = m_nodes.find(at);
                    if (node == m_nodes.end() || hops > 40)
                        return nullptr;
                    if (node->second.linkTarget.empty())
                        break;
                    at = node->second.linkTarget;
                }
            }
            begin = end + 1;
        }
        if (at.empty())
            at = "/";
        const auto node = m_nodes.find(at);
        if (node == m_nodes.end())
            return nullptr;
        if (real)
            *real = at;
        return &node->second;
    }

    // Whether the last component of a path is itself a link (the ones before it followed).
    bool isLink(const std::string& path) const
    {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash + 1 == path.size())
            return false;
        std::string parent;
        if (!resolve(path.substr(0, slash), &parent))
            return false;
        const auto node = m_nodes.find((parent == "/" ? std::string() : parent) + path.substr(slash));
        return node != m_nodes.end() && !node->second.linkTarget.empty();
    }

    std::atomic<int> m_underWay = 0;
    std::chrono::microseconds m_leastDelay{0};
    std::chrono::microseconds m_mostDelay{0};
    std::string m_slowFolder; // with a "/" at its end; empty: no folder is slower
    std::chrono::microseconds m_slowLeast{0};
    std::chrono::microseconds m_slowMost{0};
    std::map<std::string, Node> m_nodes;
    std::map<std::string, std::pair<FsError, int>> m_attributeFailures;
    std::map<std::string, std::pair<FsError, int>> m_listingFailures;
    std::uint64_t m_lastInode = 0;

    bool m_givesHandles = false;
    int m_handleBudget = 1024;
    std::mutex m_handleMutex;
    std::set<DirHandle> m_openHandles; // guarded by m_handleMutex
    DirHandle m_lastHandle = 0;        // guarded

    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    std::string m_holdFolder; // empty: nothing is held; guarded by m_holdMutex
    std::thread::id m_holdExempt;
    int m_held = 0;        // requests held now; guarded
    int m_releases = 0;    // how often the held requests were let go; guarded
    bool m_pacing = false; // guarded by m_holdMutex, like the rest of pacing
    std::thread::id m_paceExempt;
    int m_paces = 0;
    int m_waitingForPace = 0;
};

} // namespace namfex::test
