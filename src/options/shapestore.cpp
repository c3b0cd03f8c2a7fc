/*
 * Reads and writes the list-shape options of the option table, each under its own key, and the
 * presets, which are kept together as one compact JSON object under ShapePresetsKey, mapping each
 * name to an object of key to text. Shape values travel as key/value pairs. addStored turns one
 * stored text into pairs, dropping defaults and splitting a repeated option by line. storedText
 * turns the pairs back into the text of one key. A preset holds only texts that differ from their
 * default, so reading it back through addStored gives the same pairs.
 */
#include "options/shapestore.h"

#include "collect/dropmessages.h"
#include "options/optionset.h"
#include "options/settingsstore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace namfex {
namespace {

// Choice and Text groups live in the option text and under the mask key, so every function here
// skips them.
bool isShapeOption(const OptionGroup& group)
{
    return group.kind == OptionGroup::Switch || group.kind == OptionGroup::Value || group.kind == OptionGroup::Repeated;
}

// Adds the values of `group` stored as `text` (a repeated option's one per line); a value at
// the option's default adds nothing.
void addStored(ShapeValues& values, const OptionGroup& group, const QString& text)
{
    if (group.kind == OptionGroup::Repeated) {
        // An empty stored text gives no values, and blank lines are dropped, e.g. "a\n\nb" gives
        // two pairs.
        for (const QString& value : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            values.emplace_back(group.settingsKey, value);
    } else if (text != OptionTableText(group.defaultText)) {
        values.emplace_back(group.settingsKey, text);
    }
}

// What is stored under the key of `group` for `values`: its values one per line, the last
// value of a single-valued option, or the option's default.
QString storedText(const OptionGroup& group, const ShapeValues& values)
{
    // A single-valued option given more than once keeps its last value, e.g. MaxDepth "2" then "5"
    // stores "5".
    QStringList given;
    for (const auto& [key, value] : values)
        if (key == group.settingsKey)
            given.push_back(value);
    if (group.kind == OptionGroup::Repeated)
        return given.join(QLatin1Char('\n'));
    return given.isEmpty() ? OptionTableText(group.defaultText) : given.back();
}

QJsonObject storedPresets(const SettingsStore& store)
{
    // A missing value, unparsable JSON or JSON that is not an object gives an empty object, so
    // every preset lookup then finds nothing.
    return QJsonDocument::fromJson(store.ReadValue(OptionTableText(ShapePresetsKey)).toUtf8()).object();
}

bool savePresets(SettingsStore& store, const QJsonObject& presets)
{
    return store.SaveValue(OptionTableText(ShapePresetsKey),
                           QString::fromUtf8(QJsonDocument(presets).toJson(QJsonDocument::Compact)));
}

} // namespace

ShapeValues ReadStoredShapeValues(const SettingsStore& store)
{
    ShapeValues values;
    for (const OptionGroup& group : OptionTable)
        if (isShapeOption(group))
            addStored(values, group,
                      store.ReadValue(OptionTableText(group.settingsKey), OptionTableText(group.defaultText)));
    return values;
}

bool SaveShapeValues(SettingsStore& store, const ShapeValues& values, const ShapeValues* stored)
{
    bool saved = true;
    for (const OptionGroup& group : OptionTable) {
        if (!isShapeOption(group))
            continue;
        const QString text = storedText(group, values);
        // With `stored` given, a key whose text is unchanged is not written; putting `saved` after
        // the call keeps writing the remaining keys after a failed one.
        if (!stored || text != storedText(group, *stored))
            saved = store.SaveValue(OptionTableText(group.settingsKey), text) && saved;
    }
    return saved;
}

QString PresetNameFault(const QString& name)
{
    if (name.trimmed().isEmpty())
        return PresetNameEmptyMessage();
    if (name.size() > 60)
        return PresetNameTooLongMessage();
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return PresetNameControlMessage();
    // Case is ignored here, so "standard" is refused too, while PresetValues matches only
    // "Standard" exactly.
    if (name.compare(StandardPresetName, Qt::CaseInsensitive) == 0)
        return PresetNameStandardMessage();
    return {};
}

QStringList PresetNames(const SettingsStore& store)
{
    return storedPresets(store).keys();
}

std::optional<ShapeValues> PresetValues(const SettingsStore& store, const QString& name)
{
    // Checked before the JSON is read, so "Standard" gives the default shape even if a stored
    // entry had that name.
    if (name == StandardPresetName)
        return ShapeValues();
    const QJsonObject presets = storedPresets(store);
    const auto preset = presets.constFind(name);
    // An entry that is not a JSON object counts as no preset.
    if (preset == presets.constEnd() || !preset->isObject())
        return std::nullopt;
    const QJsonObject stored = preset->toObject();
    ShapeValues values;
    for (const OptionGroup& group : OptionTable)
        if (isShapeOption(group))
            if (const QJsonValue text = stored.value(OptionTableText(group.settingsKey)); text.isString())
                addStored(values, group, text.toString());
    return values;
}

std::optional<ListShape> PresetShape(const SettingsStore& store, const QString& name, QString& error)
{
    const std::optional<ShapeValues> values = PresetValues(store, name);
    if (!values) {
        error = NoSuchPresetMessage(name);
        return std::nullopt;
    }
    return ReadListShape(*values, error);
}

bool SavePreset(SettingsStore& store, const QString& name, const ShapeValues& values)
{
    // The name is checked before anything is read or written.
    if (!PresetNameFault(name).isEmpty())
        return false;
    QJsonObject preset;
    for (const OptionGroup& group : OptionTable)
        if (isShapeOption(group))
            if (const QString text = storedText(group, values); text != OptionTableText(group.defaultText))
                preset.insert(OptionTableText(group.settingsKey), text);
    QJsonObject presets = storedPresets(store);
    presets.insert(name, preset);
    return savePresets(store, presets);
}

bool DeletePreset(SettingsStore& store, const QString& name)
{
    QJsonObject presets = storedPresets(store);
    // A name that is not stored returns false without writing anything.
    if (!presets.contains(name))
        return false;
    presets.remove(name);
    return savePresets(store, presets);
}

} // namespace namfex
