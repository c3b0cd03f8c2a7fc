#include "collect/walk/node.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace namfex {
namespace {

// A tree of nodes from relative paths, each folder listed before what lies below it and its
// sub-directories in the order given (the walk takes the one listed last first). "" is the
// walked directory itself.
class Tree
{
public:
    explicit Tree(const std::vector<std::string>& paths)
    {
        m_nodes[""] = &m_store.add();
        for (const std::string& path : paths) {
            const std::size_t slash = path.rfind('/');
            Node& parent = *m_nodes.at(slash == std::string::npos ? "" : path.substr(0, slash));
            Node& node = m_store.add();
            node.parent = &parent;
            node.depth = parent.depth + 1;
            parent.children.push_back(&node);
            m_nodes[path] = &node;
        }
        for (auto& [path, node] : m_nodes) {
            const auto count = static_cast<std::uint32_t>(node->children.size());
            for (std::uint32_t i = 0; i < count; ++i)
                node->children[i]->rank = count - 1 - i;
        }
    }
    const Node* operator[](const std::string& path) const { return m_nodes.at(path); }

private:
    NodeStore m_store;
    std::map<std::string, Node*> m_nodes;
};

// The walk order of two directories of one tree, both ways round.
TEST(NodeTest, WalksBefore)
{
    const Tree tree({"x", "y", "z", "x/1", "y/1", "y/2", "z/1", "z/1/a", "z/1/a/deep", "y/2/b"});
    struct Case
    {
        const char* name;
        std::string a;
        std::string b;
        bool before; // a walks before b; b before a unless they are the same
    };
    const Case cases[] = {
        {"ItselfNot", "y", "y", false},
        {"RootBeforeAChild", "", "x", true},
        {"RootBeforeADeepOne", "", "z/1/a/deep", true},
        {"ListedLastWalkedFirst", "z", "x", true},
        {"NeighboursListedLastWalkedFirst", "y/2", "y/1", true},
        {"FolderBeforeItsChild", "x", "x/1", true},
        {"FolderBeforeItsGrandchild", "z", "z/1/a", true},
        {"BelowAnEarlierFolderBeforeALaterOne", "z/1/a/deep", "y", true},
        {"CousinsAtOneDepth", "z/1", "y/1", true},
        {"CousinsAtOtherDepths", "y/2/b", "x/1", true},
        {"ShallowLaterAfterDeepEarlier", "z/1/a", "x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walksBefore(tree[c.a], tree[c.b]), c.before);
        EXPECT_EQ(walksBefore(tree[c.b], tree[c.a]), c.before ? false : c.a != c.b);
    }
}

// A set in walk order gives the whole walk: a folder, then its sub-directories from the last
// listed, each completely, whatever order the nodes are put in.
TEST(NodeTest, WalkOrderSortsAWholeTree)
{
    const std::vector<std::string> paths = {"a", "b", "a/1", "a/2", "b/1", "a/2/x", "b/1/y", "b/1/z"};
    const Tree tree(paths);
    std::set<const Node*, WalkOrder> walk;
    for (auto path = paths.rbegin(); path != paths.rend(); ++path)
        walk.insert(tree[*path]);
    walk.insert(tree[""]);
    std::vector<const Node*> expected;
    for (const char* path : {"", "b", "b/1", "b/1/z", "b/1/y", "a", "a/2", "a/2/x", "a/1"})
        expected.push_back(tree[path]);
    EXPECT_EQ(std::vector<const Node*>(walk.begin(), walk.end()), expected);
}

} // namespace
} // namespace namfex
