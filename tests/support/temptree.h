#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace namfex::test {

// A real tree in a fresh temporary folder, removed again at the end of the test.
// Described by relative paths: "a/" a folder, "a/b.txt" an empty file, "l -> a" a link.
class TempTree
{
public:
    TempTree(std::initializer_list<std::string> entries = {},
             const std::filesystem::path& base = std::filesystem::temp_directory_path())
    {
        std::string pattern = (base / "namfex-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        for (const std::string& e : entries)
            add(e);
    }
    ~TempTree()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    void add(const std::string& entry)
    {
        if (const auto arrow = entry.find(" -> "); arrow != std::string::npos) {
            std::filesystem::create_symlink(entry.substr(arrow + 4), m_root / entry.substr(0, arrow));
        } else if (entry.ends_with('/')) {
            std::filesystem::create_directories(m_root / entry);
        } else {
            std::filesystem::create_directories((m_root / entry).parent_path());
            std::ofstream(m_root / entry).put('x');
        }
    }

    // A folder in memory where the system has one: trees of many files build much faster there.
    static std::filesystem::path fastBase()
    {
        const std::filesystem::path shm = "/dev/shm";
        return ::access(shm.c_str(), W_OK) == 0 ? shm : std::filesystem::temp_directory_path();
    }

    std::string root() const { return m_root.string(); }
    std::string path(const std::string& relative) const { return (m_root / relative).string(); }

private:
    std::filesystem::path m_root;
};

} // namespace namfex::test
