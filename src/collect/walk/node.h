#pragma once

#include "collect/failure.h"
#include "collect/walk/handlecache.h"
#include "collect/walkrules.h"
#include "platform/filesystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namfex {

// What the listing of a directory came to.
enum class NodeStep : std::uint8_t {
    Listed,  // its entries are read (perhaps only some, with a listing failure)
    Unread,  // its identity was met before in the walk: its entries were left unread
    Skipped, // nothing could be listed, or the walk stopped while it was listed
    Stop,    // an entry's attributes could not be read: the walk ends there
};

// The names of one directory that a line list cannot show: how many, and the first few paths.
struct InvalidNames
{
    std::size_t count = 0;
    std::vector<std::string> kept;
};

// Where a directory's listing stands: nobody lists it yet, a thread lists it, or it is listed.
enum class NodeState : std::uint8_t { Open, Claimed, Done };

// One directory of the walk, in the tree of the directories the walk knows. Whoever claims it
// lists it; the walk's own thread takes the result over once it is Done. The node owns the
// failures of its listing; its paths are views into the arena of the thread that listed its
// parent, and its children are nodes of the store of the thread that listed it.
struct Node
{
    Node* parent = nullptr;
    std::string_view path; // full path
    std::string_view name; // last component; empty for the walked directory itself
    std::uint32_t depth = 0;
    std::uint32_t rank = 0; // among its parent's sub-directories: 0 is walked first
    // A link to a directory within the walked one, which the walk reaches by its own path, or
    // a directory at the deepest level the walk rules allow: listed, never entered. Done and
    // dropped from the start.
    bool notEntered = false;

    // Guarded by the run's mutex.
    NodeState state = NodeState::Open;
    bool readAnyway = false; // read the entries even when the identity was met before
    bool dropped = false;    // the walk will not enter it: nothing below it is needed
    std::uint32_t unlistedChildren = 0;
    DirHandle parentHandle = NoDirectory; // the parent's handle the listing opens it through
    CachedHandle held;                    // held open while sub-directories remain to be listed

    // Written by the thread that lists the node, read by the others once it is Done.
    NodeStep step = NodeStep::Skipped;
    FileId id;
    std::size_t bytes = 0;               // what the node occupies until it is taken over, for the budget
    std::vector<std::string_view> files; // full paths of its files, in listing order
    std::vector<FoundDetail> details;    // one per file when the walk rules ask for details
    FoundDetail detail;                  // its own, from its parent's listing
    std::vector<Node*> children;         // its sub-directories, in listing order
    std::unique_ptr<Failure> listingFailure;
    std::unique_ptr<Failure> stopFailure;
    std::unique_ptr<InvalidNames> invalidNames; // none when every name can be shown
};

// Whether a comes before b in the walk: depth first, sub-directories from the last listed to
// the first (the lowest rank first), a directory before everything below it. Both are nodes of
// one tree; a node does not come before itself.
inline bool walksBefore(const Node* a, const Node* b)
{
    const Node* x = a;
    const Node* y = b;
    while (x->depth > y->depth)
        x = x->parent;
    while (y->depth > x->depth)
        y = y->parent;
    if (x == y)
        return a->depth < b->depth;
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    return x->rank < y->rank;
}

// Orders a set of nodes as the walk reaches them.
struct WalkOrder
{
    bool operator()(const Node* a, const Node* b) const { return walksBefore(a, b); }
};

// The nodes one thread creates during a walk, in blocks of many, which never move; it owns
// them and frees them all at once, when it goes. Adding throws when memory runs out.
class NodeStore
{
public:
    Node& add()
    {
        if (m_used == BlockSize) {
            m_blocks.push_back(std::make_unique<Node[]>(BlockSize));
            m_used = 0;
        }
        return m_blocks.back()[m_used++];
    }

private:
    static constexpr std::size_t BlockSize = 256;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::size_t m_used = BlockSize; // in the last block
};

} // namespace namfex
