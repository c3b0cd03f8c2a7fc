#include "collect/droppath.h"

#include "platform/filesystem.h"

#include <vector>

namespace namfex {

std::string ResolveParentSteps(std::string_view absolutePath, FileSystem& fs)
{
    std::vector<std::string_view> parts;
    std::size_t lastParent = std::string_view::npos; // index in parts of the last ".."
    for (std::string_view rest = absolutePath; !rest.empty();) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            lastParent = parts.size();
        parts.push_back(part);
    }
#ifdef _WIN32
    // A path on a share of another machine ("//server/share/a") keeps its two leading slashes.
    const std::string root = absolutePath.starts_with("//") && !absolutePath.starts_with("///") ? "//" : "";
#else
    const std::string root;
#endif
    const auto join = [&](std::string path, std::size_t from) {
        for (std::size_t i = from; i < parts.size(); ++i) {
            if (path.empty() || path.back() != '/')
                path += '/';
            path.append(parts[i]);
        }
        return path.empty() ? std::string("/") : path;
    };
    if (lastParent == std::string_view::npos)
        return join(root, 0);

    // "lnk/.." is the parent of where the link leads, not the folder that holds the link:
    // only the system can tell, and only a ".." needs it.
    std::string upTo = root.empty() ? std::string() : std::string("/");
    for (std::size_t i = 0; i <= lastParent; ++i)
        upTo.append("/").append(parts[i]);
    const std::optional<std::string> resolved = fs.resolvedPath(upTo);
    if (!resolved)
        return join(root, 0);
    return join(*resolved, lastParent + 1);
}

} // namespace namfex
