#pragma once

#include "collect/listshape.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace namfex {

class SettingsStore;

// The list shape as the user last set it, stored beside the options: one key per list-shape
// option of the option table (see ShapeKey), a repeated option's values one per line. A key
// that is not stored has its option's default, so that a settings file without any of them
// gives the default shape ("Standard").

// The stored values of every list-shape option, in the order of the option table; a repeated
// option gives one pair per value, an option at its default gives none.
ShapeValues ReadStoredShapeValues(const SettingsStore& store);

// Stores `values` as the shape: every list-shape key is written, those not among `values` with
// their default; given what the store holds now (`stored`), only the keys whose text changes.
// Returns false when a value could not be written.
bool SaveShapeValues(SettingsStore& store, const ShapeValues& values, const ShapeValues* stored = nullptr);

// Presets ("Vorlagen"): named shapes the user saved, all in one stored value (ShapePresetsKey).
// "Standard" is the default shape; it is no stored preset and cannot be saved or deleted.
inline constexpr std::string_view ShapePresetsKey = "ListPresets";
inline const QString StandardPresetName = QStringLiteral("Standard");
// The name of the preset the stored shape was last set to; empty once the user changes an
// option of the shape by hand (or before any preset was chosen).
inline constexpr std::string_view ChosenPresetKey = "ListPreset";

// What is wrong with `name` as a preset's name, in German; empty when it can be one (some
// text, at most 60 characters, no control characters, not "Standard").
QString PresetNameFault(const QString& name);

// The names of the saved presets, in the order of their names (as compared by their UTF-16 code units).
QStringList PresetNames(const SettingsStore& store);

// The values of the preset `name` (as ReadStoredShapeValues gives them); "Standard" gives
// none. Nothing when there is no such preset.
std::optional<ShapeValues> PresetValues(const SettingsStore& store, const QString& name);

// The shape of the preset `name`. Nothing when there is none, and `error` says so in German;
// a preset whose values make no sense gives nothing, and `error` says why.
std::optional<ListShape> PresetShape(const SettingsStore& store, const QString& name, QString& error);

// Saves `values` as the preset `name`, replacing one of the same name. Returns false when the
// name cannot be one (see PresetNameFault) or the value could not be written.
bool SavePreset(SettingsStore& store, const QString& name, const ShapeValues& values);

// Deletes the preset `name`. Returns false when there is none or it could not be written.
bool DeletePreset(SettingsStore& store, const QString& name);

} // namespace namfex
