#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace namfex {

// The fourteen option flags, indexed like the option buttons of the options dialog.
// Groups: sorting (0-1), list structure (2-3), name types (4-6), case (7-9),
// always on top (10-11), sub-directories (12-13).
enum OptionFlag : int {
    OptNoSort = 0,
    OptSortAlpha = 1,
    OptFullPath = 2,
    OptNoPath = 3,
    OptDirNames = 4,
    OptFileNames = 5,
    OptAllNames = 6,
    OptCaseKeep = 7,
    OptUpperCase = 8,
    OptLowerCase = 9,
    OptOnTopYes = 10,
    OptOnTopNo = 11,
    OptScanSubdirs = 12,
    OptIgnoreSubdirs = 13,
};

inline constexpr int OptionCount = 14;
using OptionFlags = std::array<std::int16_t, OptionCount>;

// Sorted, without path, file names only, case unchanged, not on top, sub-directories walked.
inline constexpr char DefaultOptionText[] = "01010101000110";

// Flag i is the numeric value of character i+1 of the text: a digit gives its value, any
// other character or a position past the end gives 0. Characters after the 14th are ignored.
OptionFlags ParseOptionText(const QString& text);

// Fourteen characters, "1" for a set (nonzero) flag and "0" for a clear one.
QString BuildOptionText(const OptionFlags& flags);

// The whole configuration of a drop: the flags and the file-name mask.
struct OptionSet
{
    OptionFlags flags = ParseOptionText(QString::fromLatin1(DefaultOptionText));
    // Looked for, case ignored, in the name of a directly dropped file; empty lets every file pass.
    QString mask;

    bool isSet(OptionFlag flag) const { return flags[flag] != 0; }
};

} // namespace namfex
