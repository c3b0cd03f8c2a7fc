#pragma once

#include "platform/filesystem.h"

#include <algorithm>
#include <string>

namespace namfex::test {

// A tree without end below /endless: every folder holds a thousand files with long names and
// one sub-folder "d", each folder a directory of its own. Walking it fills memory until none
// is left. Every other path is the real file system's.
class EndlessFileSystem final : public FileSystem
{
public:
    static constexpr const char* Root = "/endless";

    Attributes attributes(const std::string& path) override
    {
        if (!isInside(path))
            return systemFileSystem().attributes(path);
        return {FsError::None, 0, path.substr(path.rfind('/') + 1).front() != 'f'};
    }

    FsError listDirectory(const std::string& path, DirListing& out, int& code) override
    {
        if (!isInside(path))
            return systemFileSystem().listDirectory(path, out, code);
        out.clear();
        out.id = {7, static_cast<std::uint64_t>(std::count(path.begin(), path.end(), '/'))};
        const std::string padding(200, 'x');
        for (int i = 0; i < 1000; ++i)
            add(out, "f" + std::to_string(i) + padding, EntryType::File);
        add(out, "d", EntryType::Directory);
        return FsError::None;
    }

private:
    static bool isInside(const std::string& path) { return path.starts_with(Root); }

    static void add(DirListing& out, const std::string& name, EntryType type)
    {
        out.entries.push_back(
            {static_cast<std::uint32_t>(out.nameBytes.size()), static_cast<std::uint32_t>(name.size()), type});
        out.nameBytes += name;
    }
};

} // namespace namfex::test
