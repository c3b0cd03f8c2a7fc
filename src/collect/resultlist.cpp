/*
 * Gathers found entries into a list and writes it as text or as an HTML table in the chosen shape.
 * AddToList shapes each name (the path cut, the extension dropped, the case changed) and keeps a
 * view into the caller's arena when the name is unchanged, or else a copy in the list's own arena.
 * In a flat list, names go to a folder group or an entry group with their stats beside them; in a
 * tree, each entry keeps its shown name, kind bits and listing place. Sort orders the groups or
 * builds the tree lines. forEachLine then walks the result for GatheredSize, GatherInPieces,
 * Gather and GatherTable.
 */
#include "collect/resultlist.h"

#include "collect/collation.h"
#include "collect/names.h"
#include "options/optionset.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <unordered_map>

namespace namfex {
namespace {

constexpr char Separator = '/';
constexpr std::string_view UriStart = "file://";

// The paths of the core have "/" between their parts and, on Windows, the drive as their first
// part ("/C:/a/b"). The list shows them as the system writes them: on Windows "C:\a\b". A
// file:// address is made from the core's form, its "/" kept.
#ifdef _WIN32
constexpr bool BackslashNames = true;
#else
constexpr bool BackslashNames = false;
#endif

bool startsWithDrive(std::string_view path)
{
    // "/C:/a" and "/C:" have a drive; "/Ca" does not.
    return path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) && path[2] == ':';
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the byte at `at` of a path stands for itself in its file:// address; every other byte
// is written "%XX". On Windows the drive's colon stands for itself ("file:///C:/a").
bool keptInUri(std::string_view path, std::size_t at)
{
    const auto c = static_cast<unsigned char>(path[at]);
    // Letters, digits, "-._~" and "/" are kept; on Windows, the colon at index 2 of "/C:..." is
    // kept as well.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/' || (BackslashNames && at == 2 && startsWithDrive(path));
}

// What a path's file:// address begins with. On Windows a share's path ("//server/share/a")
// holds the server where an address has its host: "file://server/share/a".
std::string_view uriStart(std::string_view path)
{
    return BackslashNames && path.starts_with("//") ? std::string_view("file:") : UriStart;
}

// Where the last component of a path begins.
std::size_t leafStart(std::string_view path)
{
    const std::size_t slash = path.rfind(Separator);
    // "/a/b.txt" gives 3; a name without "/" gives 0.
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The folder a full path lies in, as it is written for the folder itself.
std::string_view folderOf(std::string_view path)
{
    const std::size_t slash = path.rfind(Separator);
    if (slash == std::string_view::npos)
        return {};
    // "/a/b" gives "/a", and "/a" gives "/", so a top-level entry finds a folder entry written as
    // "/".
    return path.substr(0, slash == 0 ? 1 : slash);
}

// "YYYY-MM-DD HH:MM:SS" in local time.
constexpr std::size_t TimeLength = 19;
void appendLocalTime(std::string& out, std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time); // the same, thread-safe, with its arguments the other way round
#else
    localtime_r(&time, &local);
#endif
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Exactly TimeLength bytes are appended, the length that columnsSize counts for the column.
    out.append(text, TimeLength);
}

// Applies a sort's order (for each place, the place before) to values kept beside the names.
template <typename T> void reorder(std::vector<T>& values, const std::vector<std::uint32_t>& order)
{
    // order[k] is the old index of the value that now belongs at k: values [x,y,z] with order
    // [2,0,1] become [z,x,y].
    std::vector<T> sorted;
    sorted.reserve(values.size());
    for (const std::uint32_t from : order)
        sorted.push_back(values[from]);
    values.swap(sorted);
}

void appendHtmlEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        // Only these four characters are replaced; every other byte, UTF-8 included, passes as it
        // is.
        const std::string_view entity = c == '&'   ? "&amp;"
                                        : c == '<' ? "&lt;"
                                        : c == '>' ? "&gt;"
                                        : c == '"' ? "&quot;"
                                                   : "";
        if (entity.empty())
            out.push_back(c);
        else
            out.append(entity);
    }
}

bool stopped(const std::atomic<bool>* stop)
{
    // A null flag never stops; relaxed loading suffices because only the flag itself is read.
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace

ResultList::ResultList(const OptionSet& options, std::string collationLocale)
    : m_options(options), m_collationLocale(std::move(collationLocale))
{
    // Empty also creates the first own arena and marks the empty list as in order.
    Empty();
}

ResultList::~ResultList() = default;

void ResultList::setShape(const ListShape& shape)
{
    m_shape = shape;
    // The collator is built from m_shape.natural, so Sort builds it again.
    m_collator.reset(); // the order may have changed
}

void ResultList::startItem(std::string_view path)
{
    m_item.assign(path);
    // Relative names begin at the item's own leaf: for item "/a/b", entry "/a/b/c" becomes "b/c".
    m_relativeStart = leafStart(path);
}

std::string_view ResultList::changeCase(std::string_view name)
{
    const bool upper = m_options.isSet(OptUpperCase);
    // ASCII names are changed byte by byte; anything else goes through QString.
    if (isAscii(name)) {
        m_caseBuffer.assign(name);
        for (char& c : m_caseBuffer) {
            if (upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    } else {
        // Full Unicode case rules: accented letters too, and ß becomes SS.
        const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        m_caseBuffer = (upper ? text.toUpper() : text.toLower()).toStdString();
    }
    // The view points into m_caseBuffer and lasts only until the next call, which is why add
    // copies a changed name at once.
    return m_caseBuffer;
}

std::string_view ResultList::shapeLeaf(std::string_view name, EntryKind kind, bool& changed)
{
    changed = false;
    if (m_shape.noExtension && kind == EntryKind::File) {
        // From the last dot of the file's own name on, unless the name begins with it.
        const std::size_t leaf = leafStart(name);
        const std::size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot > leaf)
            name = name.substr(0, dot);
    }
    // Dropping the extension only shortens the view, so the name can still point into the caller's
    // bytes; only a case change marks it as changed.
    if (!m_options.isSet(OptUpperCase) && !m_options.isSet(OptLowerCase))
        return name;
    changed = true;
    return changeCase(name);
}

std::string_view ResultList::shape(std::string_view entry, EntryKind kind, bool& changed)
{
    switch (m_shape.nameForm) {
    case ListShape::NameForm::Options:
        if (m_options.isSet(OptNoPath))
            entry.remove_prefix(leafStart(entry));
        break;
    case ListShape::NameForm::Relative:
        // min keeps an entry shorter than the item's path from being cut past its end.
        entry.remove_prefix(std::min(m_relativeStart, entry.size()));
        break;
    case ListShape::NameForm::Uri:
        break;
    }
    return shapeLeaf(entry, kind, changed);
}

void ResultList::add(std::string_view entry, const std::shared_ptr<NameArena>* storage, EntryKind kind,
                     const FoundDetail* detail)
{
    // Each add puts the list out of order until Sort runs again.
    m_inOrder = false;
    bool changed = false;
    // Changed names, and names without storage, are copied into the own arena; otherwise the
    // caller's arena is kept alive and the view is stored as it is.
    const auto keep = [&](std::string_view name) {
        if (changed || !storage)
            return m_ownStorage->store(name);
        m_ownStorage->keep(*storage);
        return name;
    };
    if (m_shape.tree) {
        // Only the item's own line is shaped as a full entry; the lines below it show their leaf
        // alone.
        const bool root = entry == m_item;
        const std::string_view shown =
            root ? shape(entry, kind, changed) : shapeLeaf(entry.substr(leafStart(entry)), kind, changed);
        m_shown.push_back(keep(shown));
        // changed is reset so that the full path is copied only when it has no storage, not
        // because its shown name was changed.
        changed = false;
        m_entries.push_back(keep(entry));
        m_kinds.push_back(
            static_cast<std::uint8_t>((kind == EntryKind::Folder ? FolderBit : 0) | (root ? RootBit : 0)));
        // Entries without detail get place 0 and keep their adding order in the stable sort.
        m_places.push_back(detail ? detail->place : 0);
        return;
    }
    const std::string_view shaped = keep(shape(entry, kind, changed));
    // Folders are held apart only when they are to come first; otherwise they mix with the files.
    const bool folderGroup = m_shape.dirsFirst && kind == EntryKind::Folder;
    (folderGroup ? m_folders : m_entries).push_back(shaped);
    if (!m_shape.columns.empty()) {
        EntryStat kept = detail ? detail->stat : EntryStat{};
        // Size -1 leaves the size column empty for folders: columnsSize and appendColumnValue
        // write no digits for a negative size.
        if (kind == EntryKind::Folder)
            kept.size = -1;
        (folderGroup ? m_folderStats : m_entryStats).push_back(kept);
    }
}

void ResultList::AddToList(std::string_view entry, const std::shared_ptr<NameArena>* storage, EntryKind kind,
                           const FoundDetail& detail)
{
    add(entry, storage, kind, &detail);
}

void ResultList::AddToList(std::string_view entry, EntryKind kind)
{
    add(entry, nullptr, kind);
}

void ResultList::AddToList(std::string_view entry, const std::shared_ptr<NameArena>& storage, EntryKind kind)
{
    add(entry, &storage, kind);
}

bool ResultList::Sort(const std::atomic<bool>* stop)
{
    if (m_inOrder)
        return true;
    // Index 1 selects the sorted order; any other index keeps the adding order.
    const bool sorted = m_activeListIndex == 1;
    // The collator is made only on the first sorted Sort after setShape or construction.
    if (sorted && !m_collator)
        m_collator = std::make_unique<NameCollator>(m_collationLocale, m_shape.natural);
    if (m_shape.tree) {
        if (!buildTree(stop))
            return false;
    } else if (sorted) {
        // Both groups are sorted before either is kept: a stop leaves the list as it was. The
        // columns follow their names.
        const bool columns = !m_shape.columns.empty();
        std::vector<std::uint32_t> folderOrder, entryOrder;
        std::vector<std::string_view> folders = m_folders;
        if (!m_collator->sort(folders, 0, stop, columns ? &folderOrder : nullptr) ||
            !m_collator->sort(m_entries, 0, stop, columns ? &entryOrder : nullptr))
            return false;
        m_folders.swap(folders);
        if (columns) {
            reorder(m_folderStats, folderOrder);
            reorder(m_entryStats, entryOrder);
        }
    }
    // An unsorted flat list needs no work: adding order is its order.
    m_inOrder = true;
    return true;
}

bool ResultList::buildTree(const std::atomic<bool>* stop)
{
    const auto count = static_cast<std::uint32_t>(m_entries.size());
    constexpr std::uint32_t None = UINT32_MAX;
    // Each entry's parent line: the folder of its path among the entries of its dropped item,
    // or the item itself.
    std::vector<std::uint32_t> parent(count, None);
    std::vector<std::uint32_t> roots;
    std::unordered_map<std::string_view, std::uint32_t> folders;
    // Each root line begins a group, so the folders of one item never adopt entries of another.
    for (std::uint32_t begin = 0; begin < count;) {
        // The entries of one dropped item: its root line and what was added up to the next one.
        std::uint32_t end = begin + 1;
        while (end < count && !(m_kinds[end] & RootBit))
            ++end;
        roots.push_back(begin);
        folders.clear();
        for (std::uint32_t i = begin; i < end; ++i)
            if (m_kinds[i] & FolderBit)
                folders.emplace(m_entries[i], i);
        for (std::uint32_t i = begin + 1; i < end; ++i) {
            // The stop flag is checked once every 4096 entries.
            if ((i & 0xFFF) == 0 && stopped(stop))
                return false;
            const auto found = folders.find(folderOf(m_entries[i]));
            // An entry's parent is the folder entry with its folder's path, never the entry itself
            // (as "/" would find itself), or else the item's root. For item "/a", "/a/x/y" goes
            // under the root when "/a/x" was not added.
            parent[i] = found != folders.end() && found->second != i ? found->second : begin;
        }
        begin = end;
    }
    // Assigning an empty map frees its memory before the next arrays are built.
    folders = {};

    // The children of each entry, in the order they were added, as ranges of one array.
    std::vector<std::uint32_t> childStart(count + 1, 0);
    // Each parent's child count goes into the slot after it; the running sum below turns the
    // counts into start offsets. Parents [None,0,0,1] give counts [0,0,2,1,0] and starts
    // [0,0,2,3,3]: children 1 and 2 lie at 0..2, child 3 at 2..3.
    for (std::uint32_t i = 0; i < count; ++i)
        if (parent[i] != None)
            ++childStart[parent[i] + 1];
    for (std::uint32_t i = 0; i < count; ++i)
        childStart[i + 1] += childStart[i];
    std::vector<std::uint32_t> children(childStart[count]);
    {
        // Filling each range in index order keeps the children in their adding order.
        std::vector<std::uint32_t> next(childStart.begin(), childStart.end() - 1);
        for (std::uint32_t i = 0; i < count; ++i)
            if (parent[i] != None)
                children[next[parent[i]]++] = i;
    }
    parent = {};

    // Siblings in the chosen order: by their shown names' keys when sorted, folders first when asked.
    const bool sorted = m_activeListIndex == 1;
    std::vector<std::string_view> keys;
    NameArena keyBytes;
    if (sorted) {
        keys.resize(count);
        std::u16string text;
        std::string key;
        for (std::uint32_t i = 0; i < count; ++i) {
            if ((i & 0xFFF) == 0 && stopped(stop))
                return false;
            // The keys live in a local arena so that their views stay valid while sorting; text
            // and key are scratch buffers reused for every name.
            keys[i] = keyBytes.store(m_collator->sortKey(m_shown[i], text, key));
        }
    }
    const auto isFolder = [&](std::uint32_t i) { return (m_kinds[i] & FolderBit) != 0; };
    const auto order = [&](std::uint32_t* begin, std::uint32_t* end) {
        if (sorted) {
            // A stable sort keeps siblings with equal keys in their adding order.
            std::stable_sort(begin, end, [&](std::uint32_t a, std::uint32_t b) {
                if (m_shape.dirsFirst && isFolder(a) != isFolder(b))
                    return isFolder(a);
                return keys[a] < keys[b];
            });
        } else {
            // As the folder's listing gave them (the walk gives its files and its folders apart).
            std::stable_sort(begin, end, [&](std::uint32_t a, std::uint32_t b) { return m_places[a] < m_places[b]; });
            if (m_shape.dirsFirst)
                std::stable_partition(begin, end, isFolder);
        }
    };
    order(roots.data(), roots.data() + roots.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        if ((i & 0xFFF) == 0 && stopped(stop))
            return false;
        order(children.data() + childStart[i], children.data() + childStart[i + 1]);
    }

    // Each line followed at once by the lines below it.
    std::vector<TreeLine> lines;
    lines.reserve(count);
    std::vector<TreeLine> stack;
    // Roots are pushed in reverse, so the first root is popped first; only the last root is marked
    // as last.
    for (std::size_t r = roots.size(); r-- > 0;)
        stack.push_back({roots[r], 0, r + 1 == roots.size()});
    while (!stack.empty()) {
        const TreeLine line = stack.back();
        stack.pop_back();
        lines.push_back(line);
        const std::uint32_t first = childStart[line.entry], end = childStart[line.entry + 1];
        // Children are pushed in reverse too, which yields depth-first preorder, each line
        // directly followed by its subtree.
        for (std::uint32_t c = end; c-- > first;)
            stack.push_back({children[c], line.depth + 1, c + 1 == end});
    }
    // The lines are swapped in only after a full build, so a stop leaves the previous lines in
    // place.
    m_treeLines.swap(lines);
    return true;
}

std::size_t ResultList::writtenSize(std::string_view name) const
{
    std::size_t size = name.size();
    if (m_shape.nameForm == ListShape::NameForm::Uri) {
        size += uriStart(name).size();
        for (std::size_t i = 0; i < name.size(); ++i)
            size += keptInUri(name, i) ? 0 : 2;
    }
    if (m_shape.quote)
        size += 2 + static_cast<std::size_t>(std::count(name.begin(), name.end(), '"'));
    if (BackslashNames && m_shape.nameForm != ListShape::NameForm::Uri && startsWithDrive(name))
        --size;
    return size;
}

void ResultList::appendName(std::string& out, std::string_view name) const
{
    const bool backslashes = BackslashNames && m_shape.nameForm != ListShape::NameForm::Uri;
    // "/C:/a" is written "C:\a": the leading slash goes and the slashes turn into backslashes
    // below.
    if (backslashes && startsWithDrive(name))
        name.remove_prefix(1);
    // Without any change to make, the name is copied in one piece.
    if (m_shape.nameForm != ListShape::NameForm::Uri && !m_shape.quote && !backslashes) {
        out.append(name);
        return;
    }
    static constexpr char Hex[] = "0123456789ABCDEF";
    if (m_shape.quote)
        out.push_back('"');
    if (m_shape.nameForm == ListShape::NameForm::Uri)
        out.append(uriStart(name));
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const auto byte = static_cast<unsigned char>(c);
        if (m_shape.nameForm == ListShape::NameForm::Uri && !keptInUri(name, i)) {
            out.push_back('%');
            out.push_back(Hex[byte >> 4]);
            out.push_back(Hex[byte & 0xF]);
        } else {
            // Inside quotes, a '"' is doubled.
            if (c == '"' && m_shape.quote)
                out.push_back('"');
            out.push_back(backslashes && c == Separator ? '\\' : c);
        }
    }
    if (m_shape.quote)
        out.push_back('"');
}

// Calls line(prefix, name) for every line in list order, until it returns false.
template <typename Line> bool ResultList::forEachLine(const Line& line) const
{
    if (m_shape.tree) {
        // "│   " where the level above still has siblings to come, four spaces where not.
        static constexpr std::string_view Open = "\u2502   ", Closed = "    ", Branch = "\u251c\u2500\u2500 ",
                                          LastBranch = "\u2514\u2500\u2500 ";
        std::string prefix;
        std::vector<std::size_t> prefixAt; // the prefix's length at each depth
        for (const TreeLine& tree : m_treeLines) {
            // prefixAt[d] holds the prefix length for the children of a line at depth d; a root
            // restarts both at nothing.
            if (tree.depth == 0) {
                prefix.clear();
                prefixAt.assign(1, 0);
            } else {
                prefix.resize(prefixAt[tree.depth - 1]);
                prefixAt.resize(tree.depth);
            }
            const std::size_t own = prefix.size();
            if (tree.depth > 0)
                prefix.append(tree.last ? LastBranch : Branch);
            // Tree lines carry no stats, so they get no columns.
            if (!line(std::string_view(prefix), m_shown[tree.entry], nullptr))
                return false;
            if (tree.depth > 0) {
                prefix.resize(own);
                // The branch drawn for this line is replaced by a bar or by spaces for the lines
                // below it, according to whether more siblings follow.
                prefix.append(tree.last ? Closed : Open);
            }
            prefixAt.push_back(prefix.size());
        }
        return true;
    }
    const bool columns = !m_shape.columns.empty();
    // The folder group is written before the entry group.
    for (const auto& [names, stats] : {std::pair(&m_folders, &m_folderStats), std::pair(&m_entries, &m_entryStats)})
        for (std::size_t i = 0; i < names->size(); ++i)
            if (!line(std::string_view(), (*names)[i], columns ? &(*stats)[i] : nullptr))
                return false;
    return true;
}

bool ResultList::GatherInPieces(const std::function<bool(std::string_view)>& write)
{
    // Sort runs without a stop flag here, so the list is in order before it is written.
    Sort();
    constexpr std::size_t PieceSize = std::size_t(1) << 20;
    const bool plain = m_shape.isDefault() && !BackslashNames;
    std::string piece;
    piece.reserve(std::min(PieceSize, GatheredSize()));
    bool first = true;
    const bool written = forEachLine([&](std::string_view prefix, std::string_view name, const EntryStat* stat) {
        // The piece is handed on before it would pass 1 MiB, never while empty, so a single longer
        // line still goes out whole.
        if (piece.size() + prefix.size() + name.size() + 2 > PieceSize && !piece.empty()) {
            if (!write(piece))
                return false;
            piece.clear();
        }
        if (plain) {
            piece.append(name);
            piece.append("\r\n", 2);
            return true;
        }
        // A separated list writes lineEnd between lines, not after the last one.
        if (m_shape.separated && !std::exchange(first, false))
            piece.append(m_shape.lineEnd);
        piece.append(prefix);
        appendName(piece, name);
        if (stat)
            appendColumns(piece, *stat);
        if (!m_shape.separated)
            piece.append(m_shape.lineEnd);
        return true;
    });
    // The last partial piece is written only when every earlier write succeeded.
    return written && (piece.empty() || write(piece));
}

std::size_t ResultList::columnsSize(const EntryStat& stat) const
{
    std::size_t size = 0;
    for (const ListShape::Column column : m_shape.columns) {
        // One tab per column, even for an entry without valid stats.
        size += 1;
        if (!stat.valid)
            continue;
        if (column == ListShape::Column::Modified) {
            size += TimeLength;
        } else if (stat.size >= 0) {
            char digits[24];
            size += static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, stat.size).ptr - digits);
        }
    }
    return size;
}

void ResultList::appendColumns(std::string& out, const EntryStat& stat) const
{
    for (const ListShape::Column column : m_shape.columns) {
        out.push_back('\t');
        appendColumnValue(out, column, stat);
    }
}

void ResultList::appendColumnValue(std::string& out, ListShape::Column column, const EntryStat& stat)
{
    if (!stat.valid)
        return;
    if (column == ListShape::Column::Modified) {
        appendLocalTime(out, stat.modified);
    } else if (stat.size >= 0) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, stat.size).ptr);
    }
}

std::size_t ResultList::GatheredSize() const
{
    std::size_t total = 0, lines = 0;
    forEachLine([&](std::string_view prefix, std::string_view name, const EntryStat* stat) {
        // The text is measured through the same walk that writes it.
        total += prefix.size() + writtenSize(name) + (stat ? columnsSize(*stat) : 0);
        ++lines;
        return true;
    });
    if (m_shape.separated)
        return total + (lines > 0 ? (lines - 1) * m_shape.lineEnd.size() : 0);
    return total + lines * m_shape.lineEnd.size();
}

std::string ResultList::GatherTable() const
{
    // A table exists only when columns were chosen.
    if (m_shape.columns.empty())
        return {};
    // A whole document with its character set named: office programs read a bare fragment in
    // the system's legacy encoding.
    std::string table = "<html><head><meta charset=\"utf-8\"></head><body><table>\n<tr><th>Name</th>";
    for (const ListShape::Column column : m_shape.columns)
        table.append(column == ListShape::Column::Size ? "<th>Gr\u00f6\u00dfe</th>" : "<th>Ge\u00e4ndert</th>");
    table.append("</tr>\n");
    std::string written;
    forEachLine([&](std::string_view, std::string_view name, const EntryStat* stat) {
        written.clear();
        appendName(written, name);
        // Names that are not UTF-8 are repaired so that the document stays well-formed in its
        // declared character set.
        if (!isValidUtf8(written))
            written = replaceInvalidUtf8(written);
        table.append("<tr><td>");
        appendHtmlEscaped(table, written);
        for (const ListShape::Column column : m_shape.columns) {
            table.append("</td><td>");
            // Tree lines have no stats, so their cells stay empty.
            appendColumnValue(table, column, stat ? *stat : EntryStat{});
        }
        table.append("</td></tr>\n");
        return true;
    });
    table.append("</table></body></html>\n");
    return table;
}

std::string ResultList::Gather()
{
    std::string text;
    // The exact size is reserved first, so appending the pieces needs no further reallocation.
    text.reserve(GatheredSize());
    GatherInPieces([&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

void ResultList::Empty()
{
    // What the list held goes before anything new is made: after memory ran out this is
    // what makes room again.
    m_entries = {};
    m_folders = {};
    m_entryStats = {};
    m_folderStats = {};
    m_shown = {};
    m_kinds = {};
    m_places = {};
    m_treeLines = {};
    m_item.clear();
    m_relativeStart = 0;
    // An empty list is already in order.
    m_inOrder = true;
    m_ownStorage.reset();
    m_ownStorage = std::make_unique<NameArena>();
    m_caseBuffer = {};
}

} // namespace namfex
