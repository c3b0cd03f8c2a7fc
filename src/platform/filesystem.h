#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace namfex {

// How a file-system call failed. An access error is a denied permission; every other
// failure (I/O error, name too long, ...) is Other. NotFound is an entry that is gone.
enum class FsError : std::uint8_t { None, Access, NotFound, Other };

// What a directory listing says about an entry's type. Unknown means the listing could not
// tell (or the entry is a link) and the caller has to read the entry's attributes.
enum class EntryType : std::uint8_t { File, Directory, Unknown };

// The identity of a directory on its device, used to recognise a link that leads back
// into the walk.
struct FileId
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

struct Attributes
{
    FsError error = FsError::None;
    int code = 0;             // the system's error number when error != None
    bool isDirectory = false; // links are followed; a dangling link is a file
    bool isLink = false;      // the entry itself is a symbolic link (to whatever isDirectory says)
};

// An entry's size in bytes and modification time (seconds since 1970), links followed (a link
// that leads nowhere: its own). `valid` is false when neither could be read.
struct EntryStat
{
    std::int64_t size = 0;
    std::int64_t modified = 0;
    bool valid = false;
};

// The entries of one directory, in the order the file system delivers them. Names are the
// raw bytes of the file system, kept in one buffer.
struct DirListing
{
    struct Entry
    {
        std::uint32_t offset;
        std::uint32_t length;
        EntryType type;
    };

    FileId id;
    std::string nameBytes;
    std::vector<Entry> entries;
    // Set by the caller before listing: also read each entry's EntryStat into `stats`, one per
    // entry, on the same handle (a file system that cannot leaves `stats` empty).
    bool withStats = false;
    std::vector<EntryStat> stats;

    std::string_view name(const Entry& e) const { return {nameBytes.data() + e.offset, e.length}; }
    void clear()
    {
        nameBytes.clear();
        entries.clear();
        stats.clear();
    }
};

// Asked by a listing once the identity of the directory is known and before its entries are
// read: false leaves them unread, and the listing then holds only the identity. Called on the
// listing's thread.
class ListingGate
{
public:
    virtual bool readEntries(const FileId& id) = 0;

protected:
    ~ListingGate() = default;
};

// A directory held open by the file system so that the entries inside it can be reached
// without resolving its whole path again. NoDirectory when none is held.
using DirHandle = std::intptr_t;
constexpr DirHandle NoDirectory = -1;

// The file-system operations the name collection needs. The real one works on the
// operating system; tests use a fake that fixes the enumeration order and injects failures.
// Paths have "/" between their parts on every system; on Windows the drive is the first part
// ("/C:/Users/anna"), and the Windows implementation turns them into native paths.
//
// Every operation may be called from several threads at once (the walker lists directories
// ahead on a pool of threads); implementations must allow that. The real one does.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // Attributes of a path, following links; isLink tells whether the path itself is a link.
    virtual Attributes attributes(const std::string& path) = 0;

    // Fills `out` (cleared first) with the entries of a directory, "." and ".." left out.
    // Returns the failure that prevented the listing; `code` gets the system's error number.
    virtual FsError listDirectory(const std::string& path, DirListing& out, int& code) = 0;

    // Like listDirectory for `path`, which is the entry `name` of the directory held by
    // `parent` (or a directory reached by its path alone when parent is NoDirectory). When
    // `held` is given, the listed directory may be kept open and its handle stored there, for
    // later calls with it as parent; whoever receives a handle closes it with release().
    // A gate, when given, decides after the directory is opened whether its entries are read.
    // The default works by path and holds nothing.
    virtual FsError listDirectoryAt(DirHandle parent, std::string_view name, const std::string& path, DirListing& out,
                                    int& code, DirHandle* held, ListingGate* gate = nullptr)
    {
        (void)parent;
        (void)name;
        if (held)
            *held = NoDirectory;
        const FsError error = listDirectory(path, out, code);
        if (gate && (error == FsError::None || out.id != FileId{}) && !gate->readEntries(out.id)) {
            out.clear();
            return FsError::None;
        }
        return error;
    }

    // Like attributes for `path`, which is the entry `name` of the directory held by `parent`.
    virtual Attributes attributesAt(DirHandle parent, std::string_view name, const std::string& path)
    {
        (void)parent;
        (void)name;
        return attributes(path);
    }

    // The EntryStat of a path; the default reads nothing.
    virtual EntryStat entryStat(const std::string& path)
    {
        (void)path;
        return {};
    }

    // Closes a handle that listDirectoryAt gave out.
    virtual void release(DirHandle handle) { (void)handle; }

    // How many directories the caller may hold open or be listing at once, leaving the rest of
    // the process a generous share of what the system allows it.
    virtual int handleBudget() { return 1024; }

    // Whether an error number says that the process has run out of handles, so that the same
    // call may work once some are given back (or by path, holding nothing).
    virtual bool isOutOfHandles(int code) { return (void)code, false; }

    // The path with every link, "." and ".." in it resolved as the system resolves them, or
    // nothing when that fails (a part is missing or cannot be read). The default resolves nothing.
    virtual std::optional<std::string> resolvedPath(const std::string& path)
    {
        (void)path;
        return std::nullopt;
    }
};

// What the calling thread has used so far: its CPU time, and the time it was ready to run
// but waited for a processor. The rest of the time that passes is time it waited in the
// system (for a disk, the network or a lock), which tells a thread that waits for its data
// from one that computes on a busy machine.
struct ThreadUsage
{
    std::int64_t cpuNanoseconds = 0;
    std::int64_t readyNanoseconds = 0;
};
ThreadUsage threadUsage();

// A monotonic clock in milliseconds that is cheap to read, for pacing: it may advance in
// steps of a few milliseconds.
std::int64_t coarseMilliseconds();

// The operating system's file system.
FileSystem& systemFileSystem();

// The process's working folder as the system gives it (its bytes, not decoded); empty when it
// cannot be read.
std::string workingFolder();

// The arguments the program was started with, without its own name: their bytes as the system
// gives them, on Windows in UTF-8 (taken from the command line in UTF-16, whatever the code page).
std::vector<std::string> commandArguments(int argc, char** argv);

// The user's language and region for the order of names when the environment names none (no
// LC_ALL, LC_COLLATE or LANG): on Windows the user's locale of the system ("de_DE"), elsewhere "C".
std::string systemLocaleName();

// Makes a stream write its bytes as they are: on Windows a stream of the C library would otherwise
// turn every LF into CR LF. Elsewhere it does nothing.
void setBinaryOutput(std::FILE* stream);

// Writes UTF-8 text to a stream and makes sure it arrived: the output may be a full disk or a
// closed pipe. Returns 0 or the error number. A Windows console gets the characters the text
// holds (it would read the bytes in its OEM code page, every umlaut garbled); files, pipes and
// the terminals of other systems get the bytes as they are.
int writeText(std::FILE* stream, std::string_view text);

} // namespace namfex
