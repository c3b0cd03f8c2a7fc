#pragma once

#include "collect/namelist.h"
#include "collect/resultlist.h"
#include "collect/walkrules.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namfex {

class FileSystem;
struct OptionSet;

// Whether the mask lets the dropped file at `path` pass: found, case ignored, in its name. An
// empty mask lets every file pass.
bool MaskAccepts(const QString& mask, std::string_view path);

// What one drop collected before the options and the list shape chose from it: each dropped item
// that could be read and everything the walks below them found, in the order found, with what
// the walks noted. It lets the drop be shown again in another shape without walking again.
//
// Memory: the walked names are not copied; the record shares the walker's storage of them (which
// the drop held anyway) and adds a view and a few bytes per name, plus the noted details when
// the walk noted any. A drop of more than MaxNames names is not kept: the record then lets go of
// everything and says it was too large.
class DropRecord
{
public:
    static constexpr std::size_t MaxNames = 250000;

    struct Item
    {
        std::string_view path;
        EntryKind kind = EntryKind::File;
        bool walked = false;
        EntryStat stat;                   // when known; else read for a preview that shows columns
        std::uint32_t begin = 0, end = 0; // its walked entries, files before folders
    };
    struct Entry
    {
        std::string_view path;
        std::uint32_t storage = 0; // which of the shared storages holds the bytes
        EntryKind kind = EntryKind::File;
    };

    // Empties the record for a new drop walked with `rules` (what the walks left out and noted).
    void start(const WalkRules& rules);
    // A dropped item that could be read, with its stat when known.
    void addItem(std::string_view path, EntryKind kind, const EntryStat& stat = {});
    // The walk below the folder added last: its files, then its folders, each with its details
    // (one per name, or none).
    void addWalk(const NameList& files, const std::vector<FoundDetail>& fileDetails, const NameList& dirs,
                 const std::vector<FoundDetail>& dirDetails);
    // The drop did not finish: nothing of it is kept.
    void clear();

    // Whether a drop was recorded whole.
    bool holdsDrop() const { return m_started && !m_tooLarge; }
    bool tooLarge() const { return m_tooLarge; }
    const WalkRules& rules() const { return m_rules; }
    const std::vector<Item>& items() const { return m_items; }
    const std::vector<Entry>& entries() const { return m_entries; }
    // Beside each entry when the walks noted details; else empty.
    const std::vector<FoundDetail>& details() const { return m_details; }
    const std::shared_ptr<NameArena>& storage(std::uint32_t index) const { return m_storage[index]; }

private:
    std::uint32_t share(const std::shared_ptr<NameArena>& arena);
    void addNames(const NameList& names, const std::vector<FoundDetail>& details, EntryKind kind);

    WalkRules m_rules;
    bool m_started = false;
    bool m_tooLarge = false;
    std::vector<Item> m_items;
    std::vector<Entry> m_entries;
    std::vector<FoundDetail> m_details;
    std::vector<std::shared_ptr<NameArena>> m_storage; // 0 holds the dropped items' paths
};

// The first lines of a list shown in another shape.
struct ShapePreview
{
    std::string text;              // the first lines, byte for byte as the list on the clipboard has them
    bool namesMissing = false;     // the shape shows names the drop did not collect (a walk not made, names left out)
    bool noColumnValues = false;   // columns asked for, the drop read no stats and there were too many to read now
    bool treeOrderGuessed = false; // an unsorted tree whose listing order the drop did not note
};

// The first `lines` lines (of a separated list: names) of `record`'s drop as a drop with
// `options` and `shape` gives them: the record is replayed through a fresh ResultList, its walked
// names passing the shape's walk rules (exclude, depth, names with ".") as a walk with them would
// have left them, then the options, the mask and the include patterns as in a drop. Stats for
// columns the drop did not note are read through `fs`, unless there are more than StatReadLimit
// names to read them for. A record that holds no drop gives an empty preview.
inline constexpr std::size_t StatReadLimit = 20000;
ShapePreview PreviewShape(const DropRecord& record, const OptionSet& options, const ListShape& shape,
                          const std::string& collationLocale, std::size_t lines, FileSystem& fs);

// The first `lines` lines of a list text written in `shape`, each with its line end; of a
// separated list, the first `lines` names and the separators between them.
std::string_view FirstLines(std::string_view text, const ListShape& shape, std::size_t lines);

} // namespace namfex
