#pragma once

#include "collect/glob.h"
#include "collect/walkrules.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace namfex {

// How the names of a list are written beyond the option set: the name form, the order, the
// tree, what follows each name. Every default leaves the list exactly as the option set makes it.
struct ListShape
{
    enum class NameForm : std::uint8_t {
        Options,  // full path or bare name, as the option set says
        Relative, // relative to the folder that holds the dropped item
        Uri,      // a file:// address of the full path
    };
    enum class Column : std::uint8_t { Size, Modified };

    NameForm nameForm = NameForm::Options;
    bool noExtension = false; // a file's name loses the text from the last "." of its own name on
    bool natural = false;     // the sorted order compares runs of digits by their value
    bool dirsFirst = false;   // folders before files, each group in its order
    bool tree = false;        // an indented tree instead of one name per line
    bool quote = false;       // each name in double quotes, a quote inside doubled
    WalkRules walk;
    std::vector<GlobPattern> include; // files whose name matches none of them are left out
    std::vector<Column> columns;      // after each name a TAB and the value
    std::string lineEnd = "\r\n";     // after every name
    bool separated = false;           // lineEnd goes between names only, not after the last

    bool isDefault() const;
    // Whether a file at `path` passes the include patterns, by its name.
    bool includes(std::string_view path) const
    {
        return include.empty() || anyMatches(include, path.substr(path.rfind('/') + 1));
    }
};

// The values given for list-shape options, by their settings key (see ShapeKey in
// options/optiontable.h), in the order given: a switch's value is "1", a repeated option has
// one pair per value.
using ShapeValues = std::vector<std::pair<std::string_view, QString>>;

// The list shape those values ask for. A value that makes no sense (an unknown column, a depth
// that is no whole number from 1 on, an empty pattern, a pattern with an unclosed "[") or two
// options that exclude each other give no shape, and `error` says why in German.
std::optional<ListShape> ReadListShape(const ShapeValues& values, QString& error);

} // namespace namfex
