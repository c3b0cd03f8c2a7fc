/*
 * Checks how ReadDropShape picks a drop's list shape from stored settings and an optional preset
 * name, and the German note the drop's confirmation adds about it. Each case writes settings
 * through a SettingsStore into a settings file in its own QTemporaryDir, so no case sees another's
 * values. It then checks whether the shape is the default and compares the note text. In the cases
 * shown, a chosen preset is named only while its saved values match the stored shape, a preset
 * given for the drop wins over the stored shape, and unknown or invalid shapes fall back to
 * Standard with the reason.
 */
#include "options/dropshape.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/posix/filesettingsbackend.h"

#include "support/settingsfile.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace namfex;

namespace {

// What each drop of the window reads as its shape and what its confirmation says of it, from a
// settings file in a fresh temporary configuration folder.
TEST(DropShapeTest, TheDropsShapeAndTheLineItsConfirmationAdds)
{
    // Two shapes that differ, so a preset saved with one can be told apart from a stored shape set
    // to the other.
    const ShapeValues tree = {{ShapeKey::Tree, QStringLiteral("1")}, {ShapeKey::LineFeed, QStringLiteral("1")}};
    const ShapeValues quote = {{ShapeKey::Quote, QStringLiteral("1")}};
    const struct
    {
        const char* what;
        std::function<void(SettingsStore&)> setUp;
        QString preset; // given for the drop
        bool standard;  // the drop has the default shape
        // The line the confirmation adds; it is empty when the drop plainly uses Standard.
        QString note;
    } cases[] = {
        {"nothing stored", [](SettingsStore&) {}, {}, true, {}},
        {"own shape",
         [&](SettingsStore& s) { SaveShapeValues(s, tree); },
         {},
         false,
         QStringLiteral("Listenform: eigene Einstellung")},
        {"set to a preset",
         [&](SettingsStore& s) {
             // The preset name holds its own German quote marks, so the note's quoting around the
             // name is checked as well.
             SavePreset(s, QStringLiteral("Fotos „neu“"), tree);
             SaveShapeValues(s, tree);
             s.SaveValue(QString::fromLatin1(ChosenPresetKey), QStringLiteral("Fotos „neu“"));
         },
         {},
         false,
         QStringLiteral("Listenform: Vorlage „Fotos „neu““")},
        {"the preset saved again since",
         [&](SettingsStore& s) {
             // The preset now holds quote while the stored shape is tree, so the chosen name no
             // longer describes the stored shape and the note reports the drop's own setting.
             SavePreset(s, QStringLiteral("Fotos"), quote);
             SaveShapeValues(s, tree);
             s.SaveValue(QString::fromLatin1(ChosenPresetKey), QStringLiteral("Fotos"));
         },
         {},
         false,
         QStringLiteral("Listenform: eigene Einstellung")},
        {"the preset deleted since",
         [&](SettingsStore& s) {
             // The chosen name points at a preset that was never saved in this folder.
             SaveShapeValues(s, tree);
             s.SaveValue(QString::fromLatin1(ChosenPresetKey), QStringLiteral("Fotos"));
         },
         {},
         false,
         QStringLiteral("Listenform: eigene Einstellung")},
        {"set to a preset, then back to Standard",
         [&](SettingsStore& s) {
             // No shape values are stored, so the shape stays the default although a preset name
             // remains chosen; the drop is Standard with no note.
             SavePreset(s, QStringLiteral("Fotos"), tree);
             s.SaveValue(QString::fromLatin1(ChosenPresetKey), QStringLiteral("Fotos"));
         },
         {},
         true,
         {}},
        {"stored shape that makes no sense",
         [](SettingsStore& s) {
             // Raw keys bypass SaveShapeValues: the unknown column makes the whole stored shape
             // invalid, so the valid tree setting is not used either.
             s.SaveValue(QStringLiteral("ListColumns"), QStringLiteral("farbe"));
             s.SaveValue(QStringLiteral("ListTree"), QStringLiteral("1"));
         },
         {},
         true,
         QStringLiteral("Listenform: Standard – die eingestellte Listenform ist ungültig: Unbekannte Spalte „farbe“ "
                        "(möglich: size, modified).")},
        {"preset given", [&](SettingsStore& s) { SavePreset(s, QStringLiteral("Zitat"), quote); },
         QStringLiteral("Zitat"), false, QStringLiteral("Listenform: Vorlage „Zitat“")},
        {"preset given over a stored shape",
         [&](SettingsStore& s) {
             SaveShapeValues(s, tree);
             SavePreset(s, QStringLiteral("Zitat"), quote);
         },
         QStringLiteral("Zitat"), false, QStringLiteral("Listenform: Vorlage „Zitat“")},
        {"Standard given over a stored shape",
         [&](SettingsStore& s) { SaveShapeValues(s, tree); },
         StandardPresetName,
         true,
         {}},
        {"preset that does not exist", [&](SettingsStore& s) { SaveShapeValues(s, tree); }, QStringLiteral("Fehlt"),
         true, QStringLiteral("Listenform: Standard – die Vorlage „Fehlt“ gibt es nicht.")},
        {"preset that makes no sense",
         [](SettingsStore& s) {
             // A depth of "null" is rejected when the preset is read, and the note quotes that
             // parse error.
             SavePreset(s, QStringLiteral("Kaputt"), {{ShapeKey::MaxDepth, QStringLiteral("null")}});
         },
         QStringLiteral("Kaputt"), true,
         QStringLiteral("Listenform: Standard – die Vorlage „Kaputt“ ist ungültig: --max-depth verlangt eine ganze "
                        "Zahl ab 1, nicht „null“.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        FileSettingsBackend backend(namfex::test::settingsFileIn(home.path()));
        SettingsStore store(backend);
        c.setUp(store);
        // A preset given for the drop is looked up first; StandardPresetName asks for the default
        // even over a stored shape.
        const DropShape drop = ReadDropShape(store, c.preset);
        EXPECT_EQ(drop.shape.isDefault(), c.standard);
        EXPECT_EQ(drop.note, c.note);
    }
}

// The shape a drop gets is the one asked for, not only some shape that is not the default.
TEST(DropShapeTest, StoredAndPresetShapesAreTheirOwn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    FileSettingsBackend backend(namfex::test::settingsFileIn(home.path()));
    SettingsStore store(backend);
    // The stored shape and the preset differ in one flag each, so each read can be checked to
    // carry its own flag and not the other's.
    SaveShapeValues(store, {{ShapeKey::Tree, QStringLiteral("1")}});
    SavePreset(store, QStringLiteral("Zitat"), {{ShapeKey::Quote, QStringLiteral("1")}});

    const DropShape stored = ReadDropShape(store);
    EXPECT_TRUE(stored.shape.tree);
    EXPECT_FALSE(stored.shape.quote);
    const DropShape preset = ReadDropShape(store, QStringLiteral("Zitat"));
    EXPECT_FALSE(preset.shape.tree);
    EXPECT_TRUE(preset.shape.quote);
    // Reading with a preset must not overwrite the stored shape: a later plain read still gives
    // tree.
    EXPECT_TRUE(ReadDropShape(store).shape.tree) << "the stored shape stays as it is";
}

} // namespace
