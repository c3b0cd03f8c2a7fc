#pragma once

#include <QString>
#include <QStringList>

namespace namfex {

// Context-menu entries of the file managers for the user's presets: "Namen mit Namfex! (Vorlage
// „NAME“) kopieren", which runs `namfex --preset NAME` with the chosen files and folders. They
// lie below the user's data folder, where the file managers look for entries of the user's own:
//   kio/servicemenus/namfex-presets.desktop         Dolphin: one file, one action per preset;
//   nemo/actions/namfex-preset-<digest>.nemo_action  Nemo: one file per preset, named by a
//                                                     digest of the preset's name.
// Every file whose name begins with "namfex-preset" in those two folders is this program's.
// On Windows: Explorer's "Senden an" entries, a shortcut "Namfex! (Vorlage NAME).lnk" per preset
// in the user's Send To folder (the data folder there), which runs this program with
// "--preset NAME" and the items sent; every shortcut there whose name begins with
// "Namfex! (Vorlage " is this program's. Characters no file name may hold show as "_" in it.

// The folder the file managers read the user's entries from: $XDG_DATA_HOME, else ~/.local/share;
// on Windows the user's Send To folder.
QString DefaultDataHome();

// What UpdatePresetMenus did.
struct PresetMenuUpdate
{
    bool written = true;       // every file that had to change could be written or removed
    bool changed = false;      // a file was written or removed
    QStringList leftOut;       // names no entry can carry (control characters): in neither menu
    QStringList leftOutOfNemo; // names Nemo's command line cannot carry as they are ("%"): in Dolphin's only
};

// Makes the entries below `dataHome` match `presetNames`: writes the files of the presets that
// have none or an outdated one, removes those of presets that are gone (only the program's own
// files: see above; other files in those folders stay untouched), and writes nothing when all
// match already. A name reaches the command only as one quoted argument: Exec follows the
// quoting of the Desktop Entry format (double quotes, a backslash before " ` $ and \, then the
// escapes of a string value, "%" doubled for Dolphin); a name Nemo would expand ("%") or that
// no file can hold (control characters) gets no entry there, and the result names it. The
// Dolphin file is made executable, as Dolphin runs only entries of the user's own that are.
PresetMenuUpdate UpdatePresetMenus(const QStringList& presetNames, const QString& dataHome = DefaultDataHome());

} // namespace namfex
