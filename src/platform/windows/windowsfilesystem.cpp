// The file system of Windows, over the Win32 calls.
//
// Paths reach this file in the form the core uses on every system: "/" between the parts and,
// on Windows, the drive as the first part ("/C:/Users/anna"); a native path ("C:\Users\anna")
// is taken as well. Both are turned into a native UTF-16 path here, and what the system gives
// back (the working folder, a resolved path) is turned into the core's form. Names are UTF-8.

#include "platform/filesystem.h"
#include "widetext.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

namespace namfex {

std::wstring widened(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

void appendNarrowed(std::string& out, const wchar_t* text, std::size_t length)
{
    if (length == 0)
        return;
    const int wideLength = static_cast<int>(length);
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, text, wideLength, out.data() + at, size, nullptr, nullptr);
}

namespace {

bool isDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The native path for a path of the core: "/C:/a/b" and "C:/a/b" become "C:\a\b", a drive alone
// its root "C:\", a share's "//server/share/a" becomes "\\server\share\a". A path as long as the
// system's classic limit (260 characters) or longer gets the "\\?\" prefix that lifts it
// ("\\?\UNC\" for a share's); such a path must be absolute and free of "." and "..", which the
// core's paths are.
std::wstring nativePath(std::string_view path)
{
    std::wstring wide = widened(path);
    if (wide.size() >= 3 && wide[0] == L'/' && isDriveLetter(wide[1]) && wide[2] == L':')
        wide.erase(0, 1);
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    if (wide.size() == 2 && isDriveLetter(wide[0]) && wide[1] == L':')
        wide += L'\\';
    if (wide.size() >= MAX_PATH && isDriveLetter(wide[0]) && wide[1] == L':')
        return std::wstring(LR"(\\?\)").append(wide);
    if (wide.size() >= MAX_PATH && wide.starts_with(LR"(\\)") && !wide.starts_with(LR"(\\?\)"))
        return std::wstring(LR"(\\?\UNC\)").append(wide, 2);
    return wide;
}

// The core's form of a native path ("C:\a" becomes "/C:/a", "\\server\share" "//server/share");
// the "\\?\" prefix is dropped.
std::string corePath(std::wstring_view native)
{
    std::string path;
    if (native.starts_with(LR"(\\?\UNC\)")) {
        native.remove_prefix(8);
        path = "//";
    } else if (native.starts_with(LR"(\\?\)")) {
        native.remove_prefix(4);
    }
    if (native.size() >= 2 && isDriveLetter(native[0]) && native[1] == L':')
        path.push_back('/');
    appendNarrowed(path, native.data(), native.size());
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The core explains failures by their C error numbers (for the messages and the decisions of
// the walker), so the system's error codes are given as those.
int errorNumber(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_NOT_READY:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    default:
        return EIO;
    }
}

// What the walker makes of an error number given by errorNumber.
FsError classify(int err)
{
    if (err == EACCES)
        return FsError::Access;
    return err == ENOENT || err == ENOTDIR ? FsError::NotFound : FsError::Other;
}

std::int64_t unixSeconds(const FILETIME& time)
{
    // FILETIME counts 100-nanosecond steps since 1601-01-01.
    constexpr std::int64_t StepsPerSecond = 10000000;
    constexpr std::int64_t SecondsFrom1601To1970 = 11644473600;
    const std::int64_t steps = (std::int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return steps / StepsPerSecond - SecondsFrom1601To1970;
}

std::int64_t sizeOf(DWORD high, DWORD low)
{
    return static_cast<std::int64_t>((std::uint64_t(high) << 32) | low);
}

// An open handle of a file or folder, for its identity and what it leads to (links followed);
// INVALID_HANDLE_VALUE on failure, with the system's error code left as the last error.
class OpenFile
{
public:
    explicit OpenFile(const std::wstring& path)
        : m_handle(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr))
    {
    }
    ~OpenFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_handle; }
    bool information(BY_HANDLE_FILE_INFORMATION& info) const
    {
        return isOpen() && ::GetFileInformationByHandle(m_handle, &info);
    }

private:
    HANDLE m_handle;
};

// The size and modification time of a path, links followed; a link that leads nowhere gives
// its own.
EntryStat statOf(const std::wstring& path)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (OpenFile(path).information(info))
        return {sizeOf(info.nFileSizeHigh, info.nFileSizeLow), unixSeconds(info.ftLastWriteTime), true};
    WIN32_FILE_ATTRIBUTE_DATA own;
    if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &own))
        return {sizeOf(own.nFileSizeHigh, own.nFileSizeLow), unixSeconds(own.ftLastWriteTime), true};
    return {};
}

bool isDotOrDotDot(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

class WindowsFileSystem final : public FileSystem
{
public:
    Attributes attributes(const std::string& path) override
    {
        const std::wstring native = nativePath(path);
        const DWORD attributes = ::GetFileAttributesW(native.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const int err = errorNumber(::GetLastError());
            return {classify(err), err, false};
        }
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return {FsError::None, 0, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
        // A symbolic link or junction: what it leads to decides.
        BY_HANDLE_FILE_INFORMATION info;
        if (OpenFile(native).information(info))
            return {FsError::None, 0, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, true};
        const int err = errorNumber(::GetLastError());
        // A link whose target is missing is still an entry of its folder: a file.
        if (err == ENOENT || err == ENOTDIR || err == ELOOP)
            return {FsError::None, 0, false, true};
        return {classify(err), err, false, true};
    }

    // Always by path: Windows lists a folder by a search pattern, not through a handle of it,
    // so nothing is held for the entries (listDirectoryAt's default passes here).
    FsError listDirectory(const std::string& path, DirListing& out, int& code) override
    {
        return list(path, out, code, nullptr);
    }

    FsError listDirectoryAt(DirHandle parent, std::string_view name, const std::string& path, DirListing& out,
                            int& code, DirHandle* held, ListingGate* gate) override
    {
        (void)parent;
        (void)name;
        if (held)
            *held = NoDirectory;
        return list(path, out, code, gate);
    }

    EntryStat entryStat(const std::string& path) override { return statOf(nativePath(path)); }

    bool isOutOfHandles(int code) override { return code == EMFILE; }

    std::optional<std::string> resolvedPath(const std::string& path) override
    {
        const OpenFile file(nativePath(path));
        if (!file.isOpen())
            return std::nullopt;
        std::wstring resolved(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = ::GetFinalPathNameByHandleW(file.handle(), resolved.data(),
                                                             static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
            if (length == 0)
                return std::nullopt;
            if (length < resolved.size()) {
                resolved.resize(length);
                break;
            }
            resolved.resize(length); // too small: the length asked for, its terminator included
        }
        return corePath(resolved);
    }

private:
    FsError list(const std::string& path, DirListing& out, int& code, ListingGate* gate)
    {
        out.clear();
        out.id = {};
        const std::wstring native = nativePath(path);
        {
            // The folder's identity: its volume and its file number there.
            const OpenFile folder(native);
            BY_HANDLE_FILE_INFORMATION info;
            if (!folder.information(info)) {
                code = errorNumber(::GetLastError());
                return classify(code);
            }
            if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                code = ENOTDIR;
                return FsError::NotFound;
            }
            out.id = {info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
        }
        if (gate && !gate->readEntries(out.id))
            return FsError::None;

        std::wstring pattern = native;
        if (!pattern.ends_with(L'\\'))
            pattern += L'\\';
        const std::size_t folderLength = pattern.size();
        pattern += L'*';
        // Basic information leaves out the short 8.3 names; the large fetch asks for many entries
        // per call. Hidden and system entries are listed like every other.
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) // nothing at all, not even "." (a drive's root)
                return FsError::None;
            code = errorNumber(error);
            return classify(code);
        }
        FsError result = FsError::None;
        do {
            if (isDotOrDotDot(found.cFileName))
                continue;
            const std::size_t at = out.nameBytes.size();
            appendNarrowed(out.nameBytes, found.cFileName, std::wcslen(found.cFileName));
            const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            const EntryType type = link                                                  ? EntryType::Unknown
                                   : (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryType::Directory
                                                                                         : EntryType::File;
            out.entries.push_back(
                {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(out.nameBytes.size() - at), type});
            if (out.withStats) {
                // The listing gives them for everything but a link, which is followed.
                if (link) {
                    pattern.resize(folderLength);
                    pattern += found.cFileName;
                    out.stats.push_back(statOf(pattern));
                } else {
                    out.stats.push_back(
                        {sizeOf(found.nFileSizeHigh, found.nFileSizeLow), unixSeconds(found.ftLastWriteTime), true});
                }
            }
        } while (::FindNextFileW(search, &found));
        if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
            code = errorNumber(error);
            result = classify(code);
        }
        ::FindClose(search);
        return result;
    }
};

} // namespace

FileSystem& systemFileSystem()
{
    // Never destroyed: threads of an abandoned walk may still return from a request while
    // the process ends.
    static auto* const fs = new WindowsFileSystem;
    return *fs;
}

std::string workingFolder()
{
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0)
        return {};
    std::wstring folder(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size)
        return {};
    folder.resize(length);
    return corePath(folder);
}

ThreadUsage threadUsage()
{
    // Windows does not tell how long a thread waited for a processor: the ready time stays 0,
    // and all the time the thread did not run counts as waiting in the system.
    ThreadUsage usage;
    FILETIME created, exited, kernel, user;
    if (::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) {
        const auto steps = [](const FILETIME& t) { return (std::int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        usage.cpuNanoseconds = (steps(kernel) + steps(user)) * 100;
    }
    return usage;
}

std::int64_t coarseMilliseconds()
{
    return static_cast<std::int64_t>(::GetTickCount64()); // advances with the system's tick, 10-16 ms
}

std::vector<std::string> commandArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) // the code page's bytes are better than nothing
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        std::string argument;
        appendNarrowed(argument, wide[i], std::wcslen(wide[i]));
        arguments.push_back(std::move(argument));
    }
    ::LocalFree(wide);
    return arguments;
}

void setBinaryOutput(std::FILE* stream)
{
    ::_setmode(::_fileno(stream), _O_BINARY);
}

int writeText(std::FILE* stream, std::string_view text)
{
    errno = 0;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
        if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::fflush(stream) != 0 ||
            std::ferror(stream))
            return errno != 0 ? errno : EIO;
        return 0;
    }
    if (std::fflush(stream) != 0) // what the stream still holds comes first
        return errno != 0 ? errno : EIO;
    // In parts, a surrogate pair never split between two.
    const std::wstring wide = widened(text);
    constexpr std::size_t Part = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(wide.size() - at, Part);
        if (count == Part && IS_HIGH_SURROGATE(wide[at + count - 1]))
            --count;
        DWORD written = 0;
        if (!::WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(count), &written, nullptr) || written == 0)
            return EIO;
        at += written;
    }
    return 0;
}

std::string systemLocaleName()
{
    // "de-DE" as ICU writes it: "de_DE".
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    const int length = ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (length <= 1)
        return "C";
    std::string locale;
    appendNarrowed(locale, name, static_cast<std::size_t>(length - 1));
    std::replace(locale.begin(), locale.end(), '-', '_');
    return locale;
}

} // namespace namfex
