#pragma once

#include <QString>

namespace namfex {

// The program's name: captions, settings section, message titles.
QString ProductName();

struct ProgramVersion
{
    int major;
    int minor;
    int revision;
};

// The version this program was built as.
ProgramVersion CurrentVersion();

// Version label styles: the low 8 bits choose the frame (0 " (V…)", 1 bare); bit 256 writes
// the revision as a letter (from 100 on) instead of ".revision".
enum VersionStyle : int { VersionFramed = 0, VersionBare = 1, VersionRevisionLetter = 256 };

// Style 1 gives "4.0.13" (the mark of a hint switched off); 256 gives " (V4.0)".
QString VersionLabel(int style, ProgramVersion version = CurrentVersion());

// The folder of the running executable, ending in exactly one separator.
QString ProgramFolder();

// The path with the native separator appended unless it already ends in one.
QString WithTrailingBackslash(const QString& path);

inline QString ChooseText(const QString& first, bool flag, const QString& second)
{
    return flag ? first : second;
}

// Word n (from 1) of the text, split at every delimiter; an empty delimiter means one
// space. The last piece keeps the rest of the text. Fewer than n pieces give the empty text.
QString NthWord(const QString& text, int n, const QString& delimiter);

} // namespace namfex
