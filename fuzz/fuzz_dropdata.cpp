// Any bytes as a text/uri-list: either no file list, or absolute UTF-8 paths without a
// trailing separator (the root excepted).
#include "collect/dropdata.h"
#include "collect/names.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto paths =
        namfex::ParseUriList(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!paths)
        return 0;
    if (paths->empty())
        std::abort();
    for (const std::string& path : *paths) {
        if (path.empty() || path.front() != '/' || !namfex::isValidUtf8(path) ||
            (path.size() > 1 && path.back() == '/'))
            std::abort();
    }
    return 0;
}
