/*
 * Keeps a record of what one drop collected, so that another list shape or other options can be
 * previewed without walking again. DropRecord::start opens a record and its first arena, which
 * holds the dropped items' paths. addItem appends an item, and addWalk gives the last item the
 * contiguous range of walked entries. Those entries are views into the walker's shared arenas,
 * kept alive through the storage indices that share assigns. PreviewShape filters this record by
 * the new settings, rebuilds a ResultList from what is left and writes only its first lines, cut
 * by FirstLines.
 */
#include "collect/droprecord.h"

#include "options/optionset.h"
#include "platform/filesystem.h"

#include <algorithm>

namespace namfex {
namespace {

// Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the leaf.
std::string_view leafOf(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

// Whether a walk with `rules` from the dropped folder `item` lists the entry at `path` below it:
// no step of the way is a name beginning with "." (unless kept) or one the patterns exclude, and
// it lies no deeper than the limit.
bool walkLists(const WalkRules& rules, std::string_view item, std::string_view path)
{
    // A walk that keeps hidden names, excludes nothing and has no depth limit lists everything, so
    // the path is not split.
    if (rules.exclude.empty() && rules.maxDepth == 0 && rules.hidden)
        return true;
    // The entry's path starts with the item's path, so what follows it are the steps below the
    // item. For item "/a" and path "/a/b/c", the steps are "b/c" and the depth is 2.
    std::string_view rest = path.substr(std::min(item.size(), path.size()));
    if (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    std::uint32_t depth = 0;
    for (bool more = !rest.empty(); more;) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        ++depth;
        if (rules.leavesOut(name))
            return false;
        more = slash != std::string_view::npos;
        if (more)
            rest.remove_prefix(slash + 1);
    }
    // A maxDepth of 0 means no limit.
    return rules.maxDepth == 0 || depth <= rules.maxDepth;
}

// Whether a walk with `wanted` lists names that one with `made` left out.
bool listsMore(const WalkRules& wanted, const WalkRules& made)
{
    if (wanted.hidden && !made.hidden)
        return true;
    // The new walk goes deeper when the old one had a limit and the new one has none or a higher
    // one.
    if (made.maxDepth != 0 && (wanted.maxDepth == 0 || wanted.maxDepth > made.maxDepth))
        return true;
    // Any exclude pattern that the old walk used and the new one drops may have hidden names that
    // the new walk would list.
    return std::any_of(made.exclude.begin(), made.exclude.end(), [&](const GlobPattern& pattern) {
        return std::find(wanted.exclude.begin(), wanted.exclude.end(), pattern) == wanted.exclude.end();
    });
}

} // namespace

// An empty mask passes everything. Otherwise the leaf name must contain the mask, ignoring case.
bool MaskAccepts(const QString& mask, std::string_view path)
{
    if (mask.isEmpty())
        return true;
    const std::string_view name = leafOf(path);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).contains(mask, Qt::CaseInsensitive);
}

void DropRecord::start(const WalkRules& rules)
{
    clear();
    m_rules = rules;
    m_started = true;
    // clear() empties m_storage, so this arena becomes index 0, which addItem stores item paths
    // in.
    m_storage.push_back(std::make_shared<NameArena>());
}

void DropRecord::clear()
{
    m_rules = {};
    m_started = false;
    m_tooLarge = false;
    m_items = {};
    m_entries = {};
    m_details = {};
    m_storage = {};
}

// Walks that hand over the same arena share one index, found by a linear search of the arenas held
// so far.
std::uint32_t DropRecord::share(const std::shared_ptr<NameArena>& arena)
{
    const auto known = std::find(m_storage.begin(), m_storage.end(), arena);
    if (known != m_storage.end())
        return static_cast<std::uint32_t>(known - m_storage.begin());
    m_storage.push_back(arena);
    return static_cast<std::uint32_t>(m_storage.size() - 1);
}

void DropRecord::addItem(std::string_view path, EntryKind kind, const EntryStat& stat)
{
    if (!holdsDrop())
        return;
    // Past MaxNames the record gives up entirely, rather than keep part of a drop that a preview
    // would misread. m_tooLarge is set only after clear(), because clear() resets it.
    if (m_items.size() + m_entries.size() >= MaxNames) {
        clear();
        m_tooLarge = true;
        return;
    }
    // begin equals end, an empty range of entries, until addWalk extends it.
    const auto at = static_cast<std::uint32_t>(m_entries.size());
    m_items.push_back({m_storage.front()->store(path), kind, false, stat, at, at});
}

void DropRecord::addNames(const NameList& names, const std::vector<FoundDetail>& details, EntryKind kind)
{
    const std::uint32_t storage = share(names.arena());
    for (std::size_t i = 0; i < names.size(); ++i) {
        m_entries.push_back({names[i], storage, kind});
        // When the walk's details do not match its names, an empty FoundDetail is stored instead.
        // This keeps m_details indexed like m_entries.
        if (m_rules.notesDetails())
            m_details.push_back(details.size() == names.size() ? details[i] : FoundDetail{});
    }
}

void DropRecord::addWalk(const NameList& files, const std::vector<FoundDetail>& fileDetails, const NameList& dirs,
                         const std::vector<FoundDetail>& dirDetails)
{
    if (!holdsDrop() || m_items.empty())
        return;
    if (m_items.size() + m_entries.size() + files.size() + dirs.size() > MaxNames) {
        clear();
        m_tooLarge = true;
        return;
    }
    addNames(files, fileDetails, EntryKind::File);
    addNames(dirs, dirDetails, EntryKind::Folder);
    // A walk always belongs to the item added just before it.
    Item& item = m_items.back();
    item.walked = true;
    item.end = static_cast<std::uint32_t>(m_entries.size());
}

ShapePreview PreviewShape(const DropRecord& record, const OptionSet& options, const ListShape& shape,
                          const std::string& collationLocale, std::size_t lines, FileSystem& fs)
{
    ShapePreview preview;
    if (!record.holdsDrop())
        return preview;
    const bool walk = options.isSet(OptScanSubdirs);
    const bool tree = shape.tree;
    const bool files = !options.isSet(OptDirNames);
    const bool folders = tree || !options.isSet(OptFileNames);
    const bool noted = record.rules().entryStats;
    const bool columns = !shape.columns.empty();

    // What the drop would list, item by item, before it is handed to the list.
    struct Taken
    {
        std::string_view path;
        const std::shared_ptr<NameArena>* storage;
        EntryKind kind;
        FoundDetail detail;
        std::uint32_t item;
    };
    std::vector<Taken> taken;
    taken.reserve(record.entries().size() + record.items().size());
    // Items are filtered like a real drop: files by name type, mask and include patterns, folders
    // by name type.
    for (std::uint32_t i = 0; i < record.items().size(); ++i) {
        const DropRecord::Item& item = record.items()[i];
        const FoundDetail itemDetail{item.stat, 0};
        if (item.kind == EntryKind::File) {
            if (files && MaskAccepts(options.mask, item.path) && shape.includes(item.path))
                taken.push_back({item.path, nullptr, item.kind, itemDetail, i});
            continue;
        }
        if (folders)
            taken.push_back({item.path, nullptr, item.kind, itemDetail, i});
        if (!walk)
            continue;
        // With walking now on, a folder that was dropped without a walk has no entries to show.
        if (!item.walked) {
            preview.namesMissing = true;
            continue;
        }
        for (std::uint32_t e = item.begin; e < item.end; ++e) {
            const DropRecord::Entry& entry = record.entries()[e];
            const bool wanted = entry.kind == EntryKind::File ? files && shape.includes(entry.path) : folders;
            // The recorded walk can only be narrowed here. Names it never saw are flagged by
            // listsMore below.
            if (wanted && walkLists(shape.walk, item.path, entry.path))
                taken.push_back({entry.path, &record.storage(entry.storage), entry.kind,
                                 record.details().empty() ? FoundDetail{} : record.details()[e], i});
        }
    }
    if (walk && std::any_of(record.items().begin(), record.items().end(), [](const auto& i) { return i.walked; }))
        preview.namesMissing = preview.namesMissing || listsMore(shape.walk, record.rules());
    // An unsorted tree needs each folder's listing order, which the walk did not note.
    preview.treeOrderGuessed = tree && !options.isSet(OptSortAlpha) && !record.rules().listingPlaces;
    // The dropped items' own stats are read for columns unless known; those of walked names
    // unless the walk noted them.
    const bool readStats = columns && taken.size() <= StatReadLimit;
    preview.noColumnValues = columns && !noted && !readStats;

    ResultList list(options, collationLocale);
    list.setActiveListIndex(options.isSet(OptSortAlpha) ? 1 : 0);
    list.setShape(shape);
    list.reserveMore(taken.size());
    // Set to UINT32_MAX so that the first taken entry always starts an item. An item with no taken
    // entries gets no startItem.
    std::uint32_t item = UINT32_MAX;
    for (Taken& entry : taken) {
        if (entry.item != item) {
            item = entry.item;
            list.startItem(record.items()[item].path);
        }
        // Dropped items (no storage) never carry noted stats, so theirs are always read. A walked
        // name's stats are read only when the walk did not note them.
        if (readStats && !entry.detail.stat.valid && (!noted || !entry.storage))
            entry.detail.stat = fs.entryStat(std::string(entry.path));
        list.AddToList(entry.path, entry.storage, entry.kind, entry.detail);
    }
    // Freed before gathering, which is the step that needs the text.
    taken = {};

    // Only the beginning is written: the pieces stop once they hold enough lines.
    list.GatherInPieces([&](std::string_view piece) {
        preview.text.append(piece);
        // Gathering goes on while the text holds fewer than `lines` complete lines, that is, while
        // FirstLines still covers all of it.
        return FirstLines(preview.text, shape, lines).size() == preview.text.size();
    });
    preview.text.resize(FirstLines(preview.text, shape, lines).size());
    return preview;
}

std::string_view FirstLines(std::string_view text, const ListShape& shape, std::size_t lines)
{
    const std::string_view end = shape.lineEnd;
    if (lines == 0 || end.empty())
        return text.substr(0, 0);
    std::size_t at = 0;
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t found = text.find(end, at);
        if (found == std::string_view::npos)
            return text;
        // A separated list ends a name where the next separator begins.
        if (shape.separated && line + 1 == lines)
            return text.substr(0, found);
        at = found + end.size();
    }
    return text.substr(0, at);
}

} // namespace namfex
