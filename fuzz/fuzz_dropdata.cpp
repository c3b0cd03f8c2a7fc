// Any bytes as a text/uri-list: either no file list, or absolute UTF-8 paths without a
// trailing separator (the root excepted) and without a NUL.
#include "collect/dropdata.h"
#include "collect/names.h"
#include "platform/filesystem.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Nothing exists: a path with ".." stays as it was given.
class EmptyFileSystem final : public namfex::FileSystem
{
public:
    namfex::Attributes attributes(const std::string&) override { return {namfex::FsError::NotFound, 2, false}; }
    namfex::FsError listDirectory(const std::string&, namfex::DirListing& out, int& code) override
    {
        out.clear();
        code = 2;
        return namfex::FsError::NotFound;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EmptyFileSystem fs;
    const auto paths =
        namfex::ParseUriList(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), fs);
    if (!paths)
        return 0;
    if (paths->empty())
        std::abort();
    for (const std::string& path : *paths) {
        if (path.empty() || path.front() != '/' || !namfex::isValidUtf8(path) || path.find('\0') != std::string::npos ||
            (path.size() > 1 && path.back() == '/'))
            std::abort();
    }
    return 0;
}
