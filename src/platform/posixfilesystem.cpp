/*
 * Provides the program's file system interface through POSIX calls: stat and lstat for a path's
 * attributes, opendir and readdir for a directory's entries. systemFileSystem hands out one static
 * instance. Each failure keeps its raw errno code beside a coarse kind from classify, and
 * errorText turns such a code into the C library's message.
 */
#include "platform/filesystem.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace namfex {
namespace {

// EACCES and EPERM count as access denied, ENOENT and ENOTDIR as a missing path; any other code is
// Other.
FsError classify(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return FsError::Access;
    case ENOENT:
    case ENOTDIR:
        return FsError::NotFound;
    default:
        return FsError::Other;
    }
}

// DT_UNKNOWN and DT_LNK both give Unknown, as the directory entry alone does not tell what the
// entry leads to.
EntryType typeOf(unsigned char dtype)
{
    switch (dtype) {
    case DT_DIR:
        return EntryType::Directory;
    case DT_UNKNOWN:
    case DT_LNK:
        return EntryType::Unknown;
    default:
        return EntryType::File; // regular files, FIFOs, sockets, devices: listed, never opened
    }
}

class PosixFileSystem final : public FileSystem
{
public:
    Attributes attributes(const std::string& path) override
    {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0)
            return {FsError::None, 0, S_ISDIR(st.st_mode)};
        // Saved now, because lstat below may overwrite errno.
        const int err = errno;
        // A link whose target is missing is still an entry of its directory: a file.
        if ((err == ENOENT || err == ENOTDIR || err == ELOOP) && ::lstat(path.c_str(), &st) == 0)
            return {FsError::None, 0, false};
        return {classify(err), err, false};
    }

    FsError listDirectory(const std::string& path, DirListing& out, int& code) override
    {
        // Cleared first, so a failed open returns no entries left over from an earlier listing.
        out.clear();
        DIR* dir = ::opendir(path.c_str());
        if (!dir) {
            code = errno;
            return classify(code);
        }
        struct stat st;
        // The id is the folder's device and inode; when fstat fails it stays as clear() left it.
        if (::fstat(::dirfd(dir), &st) == 0)
            out.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        FsError result = FsError::None;
        for (;;) {
            // readdir returns null both at the end and on failure; only errno, reset before each
            // call, tells the two apart.
            errno = 0;
            const dirent* e = ::readdir(dir);
            if (!e) {
                if (errno != 0) {
                    code = errno;
                    result = classify(code);
                }
                break;
            }
            const char* name = e->d_name;
            // Skips "." and "..".
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const std::size_t length = std::strlen(name);
            // Names are packed into nameBytes without terminators, each entry holding its offset
            // and length: "a" then "bc" give (0,1) and (1,2).
            out.entries.push_back({static_cast<std::uint32_t>(out.nameBytes.size()),
                                   static_cast<std::uint32_t>(length), typeOf(e->d_type)});
            out.nameBytes.append(name, length);
        }
        ::closedir(dir);
        return result;
    }
};

} // namespace

FileSystem& systemFileSystem()
{
    // A function-local static, built on the first call.
    static PosixFileSystem fs;
    return fs;
}

std::string errorText(int code)
{
    return std::strerror(code);
}

} // namespace namfex
