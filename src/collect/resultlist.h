#pragma once

#include "collect/listshape.h"
#include "collect/namelist.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namfex {

class NameCollator;
struct OptionSet;

enum class EntryKind : std::uint8_t { File, Folder };

// The names one drop collects, shaped as they will appear in the list. Two lists exist:
// 0 keeps the order of adding, 1 is sorted (language order, case ignored). The active
// list index names the list in use; the other one is always empty.
class ResultList
{
public:
    // collationLocale: the POSIX locale whose order the sorted list follows.
    ResultList(const OptionSet& options, std::string collationLocale);
    ~ResultList();

    void setActiveListIndex(int index) { m_activeListIndex = index; }

    // How the names are written beyond the options; the default shape by default. Set it
    // while the list is empty.
    void setShape(const ListShape& shape);
    const ListShape& shape() const { return m_shape; }

    // The entries added from now on belong to the dropped item at `path` (a full path): the
    // relative name form names them from the folder that holds it, and in a tree the item
    // itself, added first, is their root line.
    void startItem(std::string_view path);

    // Shapes a full path by the options (without path: the text after the last separator;
    // upper or lower case) and the list shape, and adds it to the active list. Empty names and
    // duplicates are added like any other.
    void AddToList(std::string_view entry, EntryKind kind = EntryKind::File);

    // Like AddToList, with what the walk noted of the entry: its size and modification time for
    // the columns, its place in its folder's listing for an unsorted tree.
    void AddToList(std::string_view entry, const std::shared_ptr<NameArena>* storage, EntryKind kind,
                   const FoundDetail& detail);

    // Like AddToList, for an entry whose bytes live in `storage`: the list keeps the storage
    // alive and refers to the bytes instead of copying them where shaping leaves them as they are.
    void AddToList(std::string_view entry, const std::shared_ptr<NameArena>& storage, EntryKind kind = EntryKind::File);

    std::size_t size() const { return m_entries.size() + m_folders.size(); }
    // Makes room for `more` entries beyond those held, ahead of adding many at once.
    void reserveMore(std::size_t more) { m_entries.reserve(m_entries.size() + more); }

    // The list's text: every entry, in list order, followed by CR LF. The sorted list is put
    // in order here, once.
    std::string Gather();

    // Puts the sorted list in order now (Gather does it too, when it has not been done); the
    // unsorted list stays as it is. Touches nothing but this list, so it may run on another thread.
    // Once `stop` (if given) turns true the sort gives up within a few milliseconds, leaves the
    // list as it was and returns false.
    bool Sort(const std::atomic<bool>* stop = nullptr);

    // The same text, handed to `write` in pieces of about a megabyte, so that it never has
    // to be held whole. Stops and returns false as soon as `write` does.
    bool GatherInPieces(const std::function<bool(std::string_view)>& write);

    // The length of the gathered text in bytes.
    std::size_t GatheredSize() const;

    // The list as an HTML table for programs that take one (office programs, mail): a header
    // row with the columns' German names, then a row per line of the text, in its order, with
    // the name as the text writes it (HTML-escaped) and each column's value as the text has it.
    // UTF-8. Empty when the shape has no columns. Call it after Gather or Sort.
    std::string GatherTable() const;

    // Removes all entries and lets go of their storage.
    void Empty();

private:
    // One line of a tree, in the order written.
    struct TreeLine
    {
        std::uint32_t entry;
        std::uint32_t depth; // 0 for a root line
        bool last;           // the last of its siblings
    };
    static constexpr std::uint8_t FolderBit = 1, RootBit = 2;

    std::string_view shape(std::string_view entry, EntryKind kind, bool& changed);
    std::string_view shapeLeaf(std::string_view entry, EntryKind kind, bool& changed);
    std::string_view changeCase(std::string_view name);
    void add(std::string_view entry, const std::shared_ptr<NameArena>* storage, EntryKind kind,
             const FoundDetail* detail = nullptr);
    // The columns written after a name: a TAB and the value of each. A folder's stat has size -1.
    std::size_t columnsSize(const EntryStat& stat) const;
    void appendColumns(std::string& out, const EntryStat& stat) const;
    // One column's value: nothing for an entry whose stat could not be read or a folder's size.
    static void appendColumnValue(std::string& out, ListShape::Column column, const EntryStat& stat);
    bool buildTree(const std::atomic<bool>* stop);
    // The bytes a name takes in the text with its encoding and quotes, and them appended.
    std::size_t writtenSize(std::string_view name) const;
    void appendName(std::string& out, std::string_view name) const;
    // Calls line(prefix, name, stat) for every line in list order, until it returns false.
    template <typename Line> bool forEachLine(const Line& line) const;

    const OptionSet& m_options;
    ListShape m_shape;
    std::string m_collationLocale;
    std::unique_ptr<NameCollator> m_collator; // made on the first sorted gathering
    int m_activeListIndex = 0;
    bool m_inOrder = true; // nothing was added since the sorted list was last put in order
    // The names as written (a tree: the full paths, its lines' names in m_shown).
    std::vector<std::string_view> m_entries;
    std::vector<std::string_view> m_folders; // folders, when they come first (not in a tree)
    // With columns: the stats of m_entries and m_folders, place by place (a folder's size -1).
    std::vector<EntryStat> m_entryStats, m_folderStats;
    std::vector<std::string_view> m_shown;   // a tree: each entry's name as its line shows it
    std::vector<std::uint8_t> m_kinds;       // a tree: FolderBit, RootBit
    std::vector<std::uint32_t> m_places;     // a tree: each entry's place in its folder's listing
    std::vector<TreeLine> m_treeLines;       // a tree: made when the list is put in order
    std::string m_item;                      // the dropped item the entries belong to
    std::size_t m_relativeStart = 0;         // where the relative form of its names begins
    std::unique_ptr<NameArena> m_ownStorage; // also keeps the storage of entries that were not copied
    std::string m_caseBuffer;
};

} // namespace namfex
