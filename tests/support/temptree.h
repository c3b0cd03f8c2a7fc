#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace namfex::test {

// The entries of a tree of many files, handed to `add` one by one: `folders` folders
// "<base><folder><number>/", each followed by its `files` files "<file><number>.txt".
template <typename Add>
void manyFiles(const std::string& base, int folders, int files, const Add& add, const std::string& folder = "Ordner ",
               const std::string& file = "Datei ")
{
    for (int d = 0; d < folders; ++d) {
        const std::string at = base + folder + std::to_string(d) + "/";
        add(at);
        for (int f = 0; f < files; ++f)
            add(at + file + std::to_string(f) + ".txt");
    }
}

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

    // Adds the tree of many files of manyFiles() below `under` ("": the root), the files empty:
    // quicker than add() for each.
    void addMany(const std::string& under, int folders, int files, const std::string& folder = "Ordner ",
                 const std::string& file = "Datei ")
    {
        const std::filesystem::path base = m_root / under;
        std::filesystem::create_directories(base);
        manyFiles(
            base.string() + "/", folders, files,
            [](const std::string& entry) {
                if (entry.ends_with('/'))
                    std::filesystem::create_directory(entry);
                else
                    std::ofstream{entry};
            },
            folder, file);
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
