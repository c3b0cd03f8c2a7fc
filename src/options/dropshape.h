#pragma once

#include "collect/listshape.h"

#include <QString>

namespace namfex {

class SettingsStore;

// The shape of one drop of the window program, and what its confirmation says of it.
struct DropShape
{
    ListShape shape;
    // One line for the confirmation, in German; empty when the drop has the default shape
    // ("Standard") as asked.
    QString note;
};

// The shape for a drop, read at its start, so that a change of the stored shape takes effect
// with the next drop. With `preset` empty the stored shape: its note names the preset it was
// set to while it still has that preset's values (ChosenPresetKey), else says it is the user's
// own. With a preset's name that preset's shape, the stored one left as it is. A stored shape
// or preset that makes no sense, or a preset that does not exist, gives the default shape, and
// the note says why.
DropShape ReadDropShape(const SettingsStore& store, const QString& preset = {});

} // namespace namfex
