#include "collect/dirwalker.h"

#include "collect/names.h"
#include "platform/services.h"

#include <algorithm>
#include <cstring>

namespace namfex {
namespace {

constexpr std::string_view Separator = "/";

bool isWalkedName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.find('?') == std::string_view::npos && isValidUtf8(name);
}

} // namespace

DirectoryWalker::Step DirectoryWalker::enumerate(std::string_view path, bool skipUnreadable,
                                                 const std::vector<Frame>& ancestors, FileId& id,
                                                 WalkOutcome& outcome)
{
    m_pathBuffer.assign(path);
    int code = 0;
    const FsError error = m_fs.listDirectory(m_pathBuffer, m_listing, code);
    if (error != FsError::None) {
        // What was listed before a failure is kept; the directory is reported either way.
        outcome.failures.push_back({Failure::Kind::Listing, std::string(path), error, code});
        if (m_listing.entries.empty())
            return Step::Skipped;
    }
    id = m_listing.id;
    if (id != FileId{} &&
        std::any_of(ancestors.begin(), ancestors.end(), [&](const Frame& f) { return f.id == id; }))
        return Step::Skipped;

    const std::string_view separator = path.ends_with(Separator) ? std::string_view() : Separator;
    for (const DirListing::Entry& entry : m_listing.entries) {
        const std::string_view name = m_listing.name(entry);
        if (!isWalkedName(name))
            continue;
        bool isDirectory = entry.type == EntryType::Directory;
        if (entry.type == EntryType::Unknown) {
            m_pathBuffer.assign(path).append(separator).append(name);
            const Attributes attributes = m_fs.attributes(m_pathBuffer);
            if (attributes.error == FsError::NotFound)
                continue; // gone since it was listed: nothing of it is left to list
            if (attributes.error == FsError::Access && skipUnreadable)
                continue;
            if (attributes.error != FsError::None) {
                outcome.failures.push_back(
                    {Failure::Kind::Attributes, m_pathBuffer, attributes.error, attributes.code, true});
                return Step::Stop;
            }
            isDirectory = attributes.isDirectory;
        }
        (isDirectory ? m_foundDirs : m_foundFiles).appendJoined(path, separator, name);
    }
    return Step::Listed;
}

WalkOutcome DirectoryWalker::WalkDirectory(std::string_view path, bool resetResults, bool skipUnreadable)
{
    WalkOutcome outcome;
    if (resetResults) {
        m_foundFiles.clear();
        m_foundDirs.clear();
    }
    // The walk keeps its own stack instead of recursing, so no depth of tree can overflow it.
    std::vector<Frame> stack;
    std::size_t begin = m_foundDirs.size();
    FileId id;
    Step step = enumerate(path, skipUnreadable, stack, id, outcome);
    for (;;) {
        if (step == Step::Stop)
            return outcome;
        if (!m_yield.yield()) {
            outcome.abandoned = true;
            return outcome;
        }
        if (step == Step::Listed)
            stack.push_back({begin, m_foundDirs.size(), id});
        while (!stack.empty() && stack.back().next == stack.back().begin)
            stack.pop_back();
        if (stack.empty())
            return outcome;
        const std::string_view directory = m_foundDirs[--stack.back().next];
        begin = m_foundDirs.size();
        step = enumerate(directory, skipUnreadable, stack, id, outcome);
    }
}

} // namespace namfex
