#include "options/dropshape.h"

#include "collect/dropmessages.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"

namespace namfex {

DropShape ReadDropShape(const SettingsStore& store, const QString& preset)
{
    DropShape drop;
    QString why;
    if (!preset.isEmpty()) {
        const std::optional<ShapeValues> values = PresetValues(store, preset);
        std::optional<ListShape> shape = values ? ReadListShape(*values, why) : std::nullopt;
        if (!values)
            drop.note = ShapeMissingPresetLine(preset);
        else if (!shape)
            drop.note = ShapeFaultyPresetLine(preset, why);
        else if (!shape->isDefault())
            drop.note = ShapePresetLine(preset);
        if (shape)
            drop.shape = std::move(*shape);
        return drop;
    }

    const ShapeValues stored = ReadStoredShapeValues(store);
    std::optional<ListShape> shape = ReadListShape(stored, why);
    if (!shape) {
        drop.note = ShapeFaultyStoredLine(why);
    } else if (!shape->isDefault()) {
        drop.shape = std::move(*shape);
        // The name of the chosen preset holds only while the stored values are still its own:
        // the preset may have been saved again or deleted since.
        const QString chosen = store.ReadValue(QString::fromLatin1(ChosenPresetKey));
        const std::optional<ShapeValues> values = chosen.isEmpty() ? std::nullopt : PresetValues(store, chosen);
        drop.note = values && *values == stored ? ShapePresetLine(chosen) : ShapeOwnLine();
    }
    return drop;
}

} // namespace namfex
