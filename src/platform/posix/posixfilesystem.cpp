#include "platform/filesystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace namfex {
namespace {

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

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void addEntry(DirListing& out, const char* name, unsigned char dtype)
{
    const std::size_t length = std::strlen(name);
    out.entries.push_back(
        {static_cast<std::uint32_t>(out.nameBytes.size()), static_cast<std::uint32_t>(length), typeOf(dtype)});
    out.nameBytes.append(name, length);
}

// Reads all entries of an open directory into `out`. Returns 0 or the error number.
int readEntries(int fd, DirListing& out)
{
#ifdef __linux__
    // Straight from the kernel in large batches: no second copy through a DIR buffer.
    alignas(8) char buffer[32768];
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0)
            return errno;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += e->d_reclen;
            if (!isDotOrDotDot(e->d_name))
                addEntry(out, e->d_name, e->d_type);
        }
    }
#else
    const int own = ::dup(fd);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        const int err = errno;
        if (own >= 0)
            ::close(own);
        return err;
    }
    int result = 0;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            result = errno;
            break;
        }
        if (!isDotOrDotDot(e->d_name))
            addEntry(out, e->d_name, e->d_type);
    }
    ::closedir(dir);
    return result;
#endif
}

// The size and modification time of `name` in the directory `dirFd`, through a link to what it
// leads to; a link that leads nowhere gives its own.
EntryStat statAt(int dirFd, const char* name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, 0) != 0 && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return {static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime), true};
}

class PosixFileSystem final : public FileSystem
{
    // A path the system would refuse as a whole is refused the same way when it is reached
    // from a held parent, so that the outcome never depends on which way it was opened.
    static bool tooLong(const std::string& path) { return path.size() >= PATH_MAX; }

public:
    Attributes attributes(const std::string& path) override { return attributesAt(NoDirectory, {}, path); }

    Attributes attributesAt(DirHandle parent, std::string_view name, const std::string& path) override
    {
        // Relative to the held parent only one name is resolved instead of the whole path.
        const bool relative = parent != NoDirectory && !name.empty();
        if (relative && tooLong(path))
            return {FsError::Other, ENAMETOOLONG, false};
        const int dirFd = relative ? static_cast<int>(parent) : AT_FDCWD;
        std::string nameBuffer;
        const char* target = path.c_str();
        if (relative) {
            nameBuffer.assign(name);
            target = nameBuffer.c_str();
        }
        // The entry itself first: only a link needs a second look, at what it leads to.
        struct stat st;
        if (::fstatat(dirFd, target, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int err = errno;
            return {classify(err), err, false};
        }
        if (!S_ISLNK(st.st_mode))
            return {FsError::None, 0, S_ISDIR(st.st_mode)};
        if (::fstatat(dirFd, target, &st, 0) == 0)
            return {FsError::None, 0, S_ISDIR(st.st_mode), true};
        const int err = errno;
        // A link whose target is missing (or that leads round in a circle) is still an entry
        // of its directory: a file.
        if (err == ENOENT || err == ENOTDIR || err == ELOOP)
            return {FsError::None, 0, false, true};
        return {classify(err), err, false, true};
    }

    FsError listDirectory(const std::string& path, DirListing& out, int& code) override
    {
        return listDirectoryAt(NoDirectory, {}, path, out, code, nullptr, nullptr);
    }

    FsError listDirectoryAt(DirHandle parent, std::string_view name, const std::string& path, DirListing& out,
                            int& code, DirHandle* held, ListingGate* gate) override
    {
        out.clear();
        out.id = {};
        if (held)
            *held = NoDirectory;
        constexpr int Flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        int fd;
        if (parent != NoDirectory && !name.empty()) {
            if (tooLong(path)) {
                code = ENAMETOOLONG;
                return FsError::Other;
            }
            const std::string nameBuffer(name);
            fd = ::openat(static_cast<int>(parent), nameBuffer.c_str(), Flags);
        } else {
            fd = ::open(path.c_str(), Flags);
        }
        if (fd < 0) {
            code = errno;
            return classify(code);
        }
        struct stat st;
        if (::fstat(fd, &st) == 0)
            out.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        if (gate && !gate->readEntries(out.id)) {
            ::close(fd);
            return FsError::None;
        }
        FsError result = FsError::None;
        if (const int err = readEntries(fd, out); err != 0) {
            code = err;
            result = classify(err);
        }
        if (out.withStats) {
            // On the open directory, by name: one lookup each, on the thread that lists it.
            out.stats.reserve(out.entries.size());
            std::string nameBuffer;
            for (const DirListing::Entry& entry : out.entries) {
                nameBuffer.assign(out.name(entry));
                out.stats.push_back(statAt(fd, nameBuffer.c_str()));
            }
        }
        if (held)
            *held = fd;
        else
            ::close(fd);
        return result;
    }

    EntryStat entryStat(const std::string& path) override { return statAt(AT_FDCWD, path.c_str()); }

    void release(DirHandle handle) override
    {
        if (handle != NoDirectory)
            ::close(static_cast<int>(handle));
    }

    int handleBudget() override
    {
        // Half of what the process may open, at most 128 handles, stays for the rest of the
        // program (standard streams, the window system, libraries, the settings file).
        constexpr rlim_t Largest = 1 << 16;
        struct rlimit limit;
        rlim_t soft = 1024;
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0)
            soft = limit.rlim_cur == RLIM_INFINITY ? Largest : std::min(limit.rlim_cur, Largest);
        const rlim_t margin = std::min<rlim_t>(soft / 2, 128);
        return static_cast<int>(std::max<rlim_t>(soft - margin, 1));
    }

    bool isOutOfHandles(int code) override { return code == EMFILE || code == ENFILE; }

    std::optional<std::string> resolvedPath(const std::string& path) override
    {
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
        if (!resolved)
            return std::nullopt;
        return std::string(resolved.get());
    }
};

} // namespace

FileSystem& systemFileSystem()
{
    // Never destroyed: threads of an abandoned walk may still return from a request while
    // the process ends.
    static auto* const fs = new PosixFileSystem;
    return *fs;
}

std::string workingFolder()
{
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

ThreadUsage threadUsage()
{
    ThreadUsage usage;
    struct timespec cpu;
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
        usage.cpuNanoseconds = std::int64_t(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
#ifdef __linux__
    // The scheduler's account of the time this thread waited for a processor (its second
    // number, in nanoseconds; the first, its time on one, lags while it runs). Kept open per
    // thread, as it is read often.
    struct SchedulerStatistics
    {
        int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        ~SchedulerStatistics()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    thread_local SchedulerStatistics statistics;
    char text[96];
    const ssize_t got = statistics.fd < 0 ? -1 : ::pread(statistics.fd, text, sizeof text - 1, 0);
    if (got > 0) {
        text[got] = '\0';
        unsigned long long running = 0;
        unsigned long long ready = 0;
        if (std::sscanf(text, "%llu %llu", &running, &ready) == 2)
            usage.readyNanoseconds = static_cast<std::int64_t>(ready);
    }
#endif
    return usage;
}

std::int64_t coarseMilliseconds()
{
    struct timespec now;
#ifdef CLOCK_MONOTONIC_COARSE
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
        return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::vector<std::string> commandArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void setBinaryOutput(std::FILE* stream)
{
    (void)stream; // the streams of POSIX systems never change the bytes
}

int writeText(std::FILE* stream, std::string_view text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0 ||
        std::ferror(stream))
        return errno != 0 ? errno : EIO;
    return 0;
}

std::string systemLocaleName()
{
    return "C";
}

} // namespace namfex
