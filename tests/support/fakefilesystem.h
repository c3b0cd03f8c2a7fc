#pragma once

#include "platform/filesystem.h"

#include <atomic>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace namfex::test {

// A file system held in memory, so that tests fix the enumeration order and inject failures.
// Once built it is only read, so the walker's helper threads may use it side by side.
// Built from full paths in enumeration order; a path ending in "/" is a directory:
//   FakeFileSystem fs{"/R/", "/R/A/", "/R/f1"};
class FakeFileSystem final : public FileSystem
{
public:
    FakeFileSystem(std::initializer_list<std::string> paths)
    {
        for (const std::string& p : paths)
            add(p);
    }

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

    // The entry is listed without its type, so the walker has to read its attributes.
    void setTypeUnknown(const std::string& path) { m_nodes.at(path).typeUnknown = true; }
    // Makes a directory the same directory as another one, like a link to it.
    void makeSame(const std::string& path, const std::string& target) { m_nodes.at(path).id = m_nodes.at(target).id; }
    void failAttributes(const std::string& path, FsError error, int code) { m_attributeFailures[path] = {error, code}; }
    void failListing(const std::string& path, FsError error, int code) { m_listingFailures[path] = {error, code}; }

    // Counted atomically: the walker may read attributes from more than one thread.
    std::atomic<int> attributeReads = 0;

    Attributes attributes(const std::string& path) override
    {
        ++attributeReads;
        if (auto f = m_attributeFailures.find(path); f != m_attributeFailures.end())
            return {f->second.first, f->second.second, false};
        const auto node = m_nodes.find(path);
        if (node == m_nodes.end())
            return {FsError::NotFound, 2, false};
        return {FsError::None, 0, node->second.isDirectory};
    }

    FsError listDirectory(const std::string& path, DirListing& out, int& code) override
    {
        out.clear();
        if (auto f = m_listingFailures.find(path); f != m_listingFailures.end()) {
            code = f->second.second;
            return f->second.first;
        }
        const auto node = m_nodes.find(path);
        if (node == m_nodes.end() || !node->second.isDirectory) {
            code = 2;
            return FsError::NotFound;
        }
        out.id = node->second.id;
        for (const std::string& name : node->second.children) {
            const Node& child = m_nodes.at(path == "/" ? "/" + name : path + "/" + name);
            const EntryType type = child.typeUnknown   ? EntryType::Unknown
                                   : child.isDirectory ? EntryType::Directory
                                                       : EntryType::File;
            out.entries.push_back({static_cast<std::uint32_t>(out.nameBytes.size()),
                                   static_cast<std::uint32_t>(name.size()), type});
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
        std::vector<std::string> children;
    };
    std::map<std::string, Node> m_nodes;
    std::map<std::string, std::pair<FsError, int>> m_attributeFailures;
    std::map<std::string, std::pair<FsError, int>> m_listingFailures;
    std::uint64_t m_lastInode = 0;
};

} // namespace namfex::test
