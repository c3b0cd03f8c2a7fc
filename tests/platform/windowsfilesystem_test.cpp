// The Windows file system on a real tree in the temp folder: long paths, attributes, identities.

#include "collect/dropdata.h"
#include "platform/filesystem.h"

#include <QMimeData>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace namfex;

namespace {

// Converts UTF-8 to UTF-16 in one pass. No text needs more UTF-16 units than UTF-8 bytes, so a
// buffer of utf8.size() always suffices; it is then cut to the count the call returns. A failed
// conversion returns 0 and leaves an empty string.
std::wstring wide(const std::string& utf8)
{
    std::wstring text(utf8.size(), L'\0');
    text.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                               text.data(), static_cast<int>(text.size()))));
    return text;
}

// A fresh folder below the temp folder, as the core writes paths ("/C:/.../namfex-..."), made and
// removed here with the long-path prefix so that deep trees work.
class TempFolder
{
public:
    TempFolder()
    {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        std::string base;
        // GetTempPathW returns the length without the terminator, and the path ends in a
        // backslash, which the bound i + 1 < length drops: "C:\Temp\" (length 8) copies 7
        // characters and becomes "C:/Temp".
        for (DWORD i = 0; i + 1 < length; ++i) // without the trailing "\"
            base.push_back(temp[i] == L'\\' ? '/' : static_cast<char>(temp[i]));
        // The root takes the core's form with a leading "/" before the drive, for example
        // "/C:/Temp/namfex-1234". The process id gives each test process its own folder.
        m_root = "/" + base + "/namfex-" + std::to_string(::GetCurrentProcessId());
        make(m_root);
    }
    // Removes the whole tree, including the read-only and hidden files the tests create, when the
    // test leaves its scope.
    ~TempFolder() { remove(native(m_root)); }

    const std::string& root() const { return m_root; }

    static std::wstring native(const std::string& path)
    {
        // Drops the leading "/", adds the long-path prefix and turns every "/" into "\", because
        // the system does not normalise prefixed paths: "/C:/Temp/a" becomes "\\?\C:\Temp\a".
        std::wstring text = LR"(\\?\)" + wide(path.substr(1));
        for (wchar_t& c : text)
            if (c == L'/')
                c = L'\\';
        return text;
    }
    // ASSERT macros only work in functions returning void, which is why these helpers return
    // nothing.
    static void make(const std::string& folder) { ASSERT_TRUE(::CreateDirectoryW(native(folder).c_str(), nullptr)); }
    // CREATE_NEW fails if the file already exists, so each name may be written once. The three
    // bytes written are the size the tests expect from the stats.
    static void write(const std::string& file, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
    {
        const HANDLE h =
            ::CreateFileW(native(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(h, "abc", 3, &written, nullptr);
        ::CloseHandle(h);
    }

private:
    // Deletes depth-first and removes the folder itself only once it is empty. Each entry is reset
    // to normal attributes first, since a read-only file cannot be deleted. "." and ".." are
    // skipped, or the recursion would never end.
    static void remove(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring path = folder + L"\\" + name;
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    remove(path);
                else
                    ::DeleteFileW(path.c_str());
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
        ::RemoveDirectoryW(folder.c_str());
    }

    std::string m_root;
};

// Sorts by bytes, so the result does not depend on enumeration order. Upper case comes before
// lower case: "Bücher.txt" and "Ordner" precede "fest.txt".
std::vector<std::string> names(const DirListing& listing)
{
    std::vector<std::string> all;
    for (const DirListing::Entry& e : listing.entries)
        all.emplace_back(listing.name(e));
    std::sort(all.begin(), all.end());
    return all;
}

TEST(WindowsFileSystemTest, ListsEveryEntryWithItsTypeAndStats)
{
    TempFolder tree;
    const std::string root = tree.root();
    TempFolder::make(root + "/Ordner");
    TempFolder::write(root + "/Bücher.txt");
    TempFolder::write(root + "/versteckt.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    TempFolder::write(root + "/fest.txt", FILE_ATTRIBUTE_READONLY);

    FileSystem& fs = systemFileSystem();
    DirListing listing;
    listing.withStats = true;
    int code = 0;
    // Streams the system's error code into the failure message.
    ASSERT_EQ(fs.listDirectory(root, listing, code), FsError::None) << code;
    EXPECT_EQ(names(listing), (std::vector<std::string>{"Bücher.txt", "Ordner", "fest.txt", "versteckt.txt"}));
    // With withStats set, stats run parallel to entries, index by index.
    ASSERT_EQ(listing.stats.size(), listing.entries.size());
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const std::string name(listing.name(listing.entries[i]));
        SCOPED_TRACE(name);
        const bool folder = name == "Ordner";
        EXPECT_EQ(listing.entries[i].type, folder ? EntryType::Directory : EntryType::File);
        EXPECT_TRUE(listing.stats[i].valid);
        if (!folder) {
            EXPECT_EQ(listing.stats[i].size, 3);
        }
        EXPECT_EQ(fs.attributes(root + "/" + name).isDirectory, folder);
    }

    // The same folder by another spelling has the same identity; another folder has another.
    DirListing again;
    // "Ordner/.." names the root itself, so its identity must match the first listing's.
    ASSERT_EQ(fs.listDirectory(root + "/Ordner/..", again, code), FsError::None);
    EXPECT_EQ(again.id, listing.id);
    ASSERT_EQ(fs.listDirectory(root + "/Ordner", again, code), FsError::None);
    EXPECT_NE(again.id, listing.id);
    // The listing is reused, so this expects listDirectory to replace whatever the previous call
    // left in it.
    EXPECT_TRUE(again.entries.empty());
}

// Windows refuses a path of 260 characters or more unless it carries the long-path prefix. Wine
// does not hold to that limit, so there this shows only that the prefixed form is right.
TEST(WindowsFileSystemTest, ReachesPathsLongerThanTheClassicLimit)
{
    TempFolder tree;
    std::string deep = tree.root();
    // Each step adds "/", 40 x's and the current length, which keeps the segments distinct. The
    // loop stops at 300 characters or more, beyond the 260 limit.
    while (deep.size() < 300) {
        deep += "/" + std::string(40, 'x') + std::to_string(deep.size());
        TempFolder::make(deep);
    }
    TempFolder::write(deep + "/tief.txt");

    FileSystem& fs = systemFileSystem();
    DirListing listing;
    int code = 0;
    ASSERT_EQ(fs.listDirectory(deep, listing, code), FsError::None) << code;
    EXPECT_EQ(names(listing), std::vector<std::string>{"tief.txt"});
    const Attributes attributes = fs.attributes(deep + "/tief.txt");
    EXPECT_EQ(attributes.error, FsError::None);
    EXPECT_FALSE(attributes.isDirectory);
    EXPECT_EQ(fs.entryStat(deep + "/tief.txt").size, 3);
}

TEST(WindowsFileSystemTest, TellsMissingEntriesAndFilesFromFolders)
{
    TempFolder tree;
    TempFolder::write(tree.root() + "/datei.txt");
    FileSystem& fs = systemFileSystem();
    DirListing listing;
    int code = 0;
    EXPECT_EQ(fs.listDirectory(tree.root() + "/fehlt", listing, code), FsError::NotFound);
    // A plain file listed as a folder reports NotFound, the same as a missing path.
    EXPECT_EQ(fs.listDirectory(tree.root() + "/datei.txt", listing, code), FsError::NotFound);
    EXPECT_EQ(fs.attributes(tree.root() + "/fehlt").error, FsError::NotFound);
}

TEST(WindowsFileSystemTest, WorkingFolderAndResolvedPathsAreInTheCoreForm)
{
    TempFolder tree;
    TempFolder::make(tree.root() + "/a");
    FileSystem& fs = systemFileSystem();
    const std::optional<std::string> resolved = fs.resolvedPath(tree.root() + "/a/../a");
    ASSERT_TRUE(resolved);
    // Compares the drive part, the first three characters.
    EXPECT_EQ(resolved->substr(0, 3), tree.root().substr(0, 3)) << *resolved; // "/C:"
    EXPECT_TRUE(resolved->ends_with("/a")) << *resolved;
    const std::string folder = workingFolder();
    ASSERT_GE(folder.size(), 3u);
    EXPECT_EQ(folder[0], '/');
    EXPECT_EQ(folder[2], ':');
    // The resolved forms use forward slashes only.
    EXPECT_EQ(folder.find('\\'), std::string::npos);
}

// Paths reach the program as Windows writes them (arguments, "Senden an") or as addresses (a
// drop from Explorer): drives, relative paths and shares of other machines all end in the core's
// form.
TEST(WindowsFileSystemTest, DroppedPathsAndAddressesTakeTheCoreForm)
{
    FileSystem& fs = systemFileSystem();
    const struct
    {
        const char* argument;
        const char* path;
    } arguments[] = {
        {"C:\\Daten\\.\\Brief.txt", "/C:/Daten/Brief.txt"},
        {"c:/Daten/", "/c:/Daten"},
        {"Unterordner\\Brief.txt", "/C:/Arbeit/Unterordner/Brief.txt"},
        {"\\\\server\\Ablage\\Brief.txt", "//server/Ablage/Brief.txt"},
        {"//server/Ablage/", "//server/Ablage"},
    };
    for (const auto& c : arguments) {
        SCOPED_TRACE(c.argument);
        // A relative argument is resolved against "/C:/Arbeit". "." segments and trailing slashes
        // drop out, and a leading pair of backslashes becomes "//" for a share.
        EXPECT_EQ(DroppedPath(c.argument, "/C:/Arbeit", fs), c.path);
    }

    QMimeData drop;
    // The entries are separated by CR LF. Percent escapes come back as the raw bytes they stand
    // for, and a file URL with a host name becomes a "//host/share" path.
    drop.setData(QStringLiteral("text/uri-list"),
                 "file:///C:/Daten/Brief%20%C3%84.txt\r\nfile://server/Ablage/Brief.txt\r\n");
    const std::optional<std::vector<std::string>> dropped = FileListFromMimeData(drop, fs);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(*dropped, (std::vector<std::string>{"/C:/Daten/Brief \xC3\x84.txt", "//server/Ablage/Brief.txt"}));
}

} // namespace
