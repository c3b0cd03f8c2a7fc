#pragma once

#include "options/optiontable.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string_view>

namespace namfex {

using OptionFlags = std::array<std::int16_t, OptionCount>;

// A text of the option table (UTF-8) as a string; the empty text gives the null string.
inline QString OptionTableText(std::string_view utf8)
{
    return utf8.empty() ? QString() : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Flag i is the numeric value of character i+1 of the text: a digit gives its value, any
// other character or a position past the end gives 0. Characters after the 14th are ignored.
OptionFlags ParseOptionText(const QString& text);

// Fourteen characters, "1" for a set (nonzero) flag and "0" for a clear one.
QString BuildOptionText(const OptionFlags& flags);

// Sets `flag` and clears the other flags of its group; the other groups stay as they are.
void SelectOption(OptionFlags& flags, OptionFlag flag);

// The whole configuration of a drop: the flags and the file-name mask.
struct OptionSet
{
    OptionFlags flags = ParseOptionText(QString::fromLatin1(DefaultOptionText));
    // Looked for, case ignored, in the name of a directly dropped file; empty lets every file pass.
    QString mask = OptionTableText(OptionTable[MaskOption].defaultText);

    bool isSet(OptionFlag flag) const { return flags[flag] != 0; }
};

} // namespace namfex
