/*
 * Tests how list shapes and presets are stored through SettingsStore. SaveShapeValues writes a
 * list of key and value pairs. ReadStoredShapeValues returns them in the table's order and leaves
 * out values at their default. ReadListShape turns values into a ListShape, or reports why it
 * cannot. Presets are named sets of the same values that are saved, listed, applied and deleted by
 * name, and "Standard" stands for the default shape. The fixture builds a backend and a store over
 * a fresh temporary folder. Its members must stay in this order: the backend uses m_home's path,
 * and the store refers to the backend.
 */
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/posix/filesettingsbackend.h"

#include "support/settingsfile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace namfex;

namespace {

// A settings file in a fresh temporary configuration folder.
class ShapeStoreTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QTemporaryDir m_home;
    FileSettingsBackend m_backend{namfex::test::settingsFileIn(m_home.path())};
    SettingsStore m_store{m_backend};
};

// The stored shape; values that make no sense give the default shape, and `error` says why.
ListShape ReadStoredShape(const SettingsStore& store, QString& error)
{
    // If the values make no sense, ReadListShape gives nothing and fills error, and the default
    // shape is used instead.
    return ReadListShape(ReadStoredShapeValues(store), error).value_or(ListShape{});
}

// Turns the keys into std::string so that whole lists compare with EXPECT_EQ against literal
// expectations and print readably.
std::vector<std::pair<std::string, QString>> owned(const ShapeValues& values)
{
    std::vector<std::pair<std::string, QString>> copy;
    for (const auto& [key, value] : values)
        copy.emplace_back(std::string(key), value);
    return copy;
}

// Options set in an order other than the table's, a repeated one twice, a value at its default.
const ShapeValues Chosen = {
    {ShapeKey::Exclude, QStringLiteral("*.o")},
    {ShapeKey::Relative, QStringLiteral("1")},
    {ShapeKey::Exclude, QStringLiteral("build*")},
    {ShapeKey::MaxDepth, QStringLiteral("2")},
    {ShapeKey::Separator, QString()},
    {ShapeKey::Columns, QStringLiteral("size,modified")},
    {ShapeKey::Include, QStringLiteral("*.[ch]")},
};

TEST_F(ShapeStoreTest, NothingStoredIsTheStandardShape)
{
    EXPECT_TRUE(ReadStoredShapeValues(m_store).empty());
    QString error;
    EXPECT_TRUE(ReadStoredShape(m_store, error).isDefault());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(PresetNames(m_store).isEmpty());
}

TEST_F(ShapeStoreTest, StoredShapeComesBackInTableOrderAndWhatIsLeftOutReturnsToItsDefault)
{
    ASSERT_TRUE(SaveShapeValues(m_store, Chosen));
    // The values come back in table order. The empty Separator is left out because it is at its
    // default, and the two Exclude values keep their order.
    const std::vector<std::pair<std::string, QString>> expected = {
        {"ListRelative", QStringLiteral("1")},     {"ListExclude", QStringLiteral("*.o")},
        {"ListExclude", QStringLiteral("build*")}, {"ListInclude", QStringLiteral("*.[ch]")},
        {"ListMaxDepth", QStringLiteral("2")},     {"ListColumns", QStringLiteral("size,modified")},
    };
    EXPECT_EQ(owned(ReadStoredShapeValues(m_store)), expected);
    // A repeated key is stored as a single value, its parts joined by line feeds.
    EXPECT_EQ(m_store.ReadValue(QStringLiteral("ListExclude")), QStringLiteral("*.o\nbuild*"));

    QString error;
    const ListShape shape = ReadStoredShape(m_store, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(shape.nameForm, ListShape::NameForm::Relative);
    EXPECT_EQ(shape.walk.exclude.size(), 2u);
    EXPECT_EQ(shape.walk.maxDepth, 2u);
    EXPECT_EQ(shape.columns.size(), 2u);

    // Saving another shape writes every key: the options not in it are back at their defaults.
    ASSERT_TRUE(SaveShapeValues(m_store, {{ShapeKey::Tree, QStringLiteral("1")}}));
    EXPECT_EQ(owned(ReadStoredShapeValues(m_store)),
              (std::vector<std::pair<std::string, QString>>{{"ListTree", QStringLiteral("1")}}));
    // ListRelative is now stored as "0" rather than missing, so every key was rewritten.
    EXPECT_EQ(m_store.ReadValue(QStringLiteral("ListRelative"), QStringLiteral("missing")), QStringLiteral("0"));
    // Saving an empty list returns every option to its default.
    ASSERT_TRUE(SaveShapeValues(m_store, {}));
    EXPECT_TRUE(ReadStoredShape(m_store, error).isDefault());
}

TEST_F(ShapeStoreTest, StoredValuesThatMakeNoSenseGiveTheStandardShapeAndSayWhy)
{
    // A depth that is not a number makes the whole shape fall back to the default, and the valid
    // ListTree=1 is dropped with it. The error quotes the bad value.
    ASSERT_TRUE(namfex::test::writeSettingsFile(m_home.path(), "[General]\nListMaxDepth=zwei\nListTree=1\n"));
    QString error;
    EXPECT_TRUE(ReadStoredShape(m_store, error).isDefault());
    EXPECT_TRUE(error.contains(QStringLiteral("zwei"))) << error.toStdString();
}

TEST_F(ShapeStoreTest, PresetsAreSavedAppliedAndDeletedByName)
{
    const QString name = QStringLiteral("Quellen \"C\" & 'H' – groß");
    ASSERT_TRUE(SavePreset(m_store, name, Chosen));
    ASSERT_TRUE(SavePreset(m_store, QStringLiteral("Baum"), {{ShapeKey::Tree, QStringLiteral("1")}}));
    // Baum is listed first although it was saved second.
    EXPECT_EQ(PresetNames(m_store), QStringList({QStringLiteral("Baum"), name}));

    const std::optional<ShapeValues> values = PresetValues(m_store, name);
    ASSERT_TRUE(values);
    ASSERT_TRUE(SaveShapeValues(m_store, Chosen));
    // A preset saved from Chosen holds the same values that saving Chosen as the shape stores.
    EXPECT_EQ(owned(*values), owned(ReadStoredShapeValues(m_store))) << "a preset holds what the shape stores";

    QString error;
    const std::optional<ListShape> tree = PresetShape(m_store, QStringLiteral("Baum"), error);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->tree);

    // Saving under a taken name replaces that preset.
    ASSERT_TRUE(SavePreset(m_store, QStringLiteral("Baum"), {{ShapeKey::Quote, QStringLiteral("1")}}));
    EXPECT_TRUE(PresetShape(m_store, QStringLiteral("Baum"), error)->quote);
    EXPECT_FALSE(PresetShape(m_store, QStringLiteral("Baum"), error)->tree);

    // Deleting returns true once; a second delete of the same name returns false.
    ASSERT_TRUE(DeletePreset(m_store, QStringLiteral("Baum")));
    EXPECT_EQ(PresetNames(m_store), QStringList{name});
    EXPECT_FALSE(DeletePreset(m_store, QStringLiteral("Baum")));
    EXPECT_FALSE(PresetShape(m_store, QStringLiteral("Baum"), error));
    // Applying a missing preset gives no shape and an error that names the preset.
    EXPECT_EQ(error, QStringLiteral("Die Vorlage „Baum“ gibt es nicht."));
}

TEST_F(ShapeStoreTest, StandardIsTheDefaultShapeAndNoPresetOfItsOwn)
{
    QString error;
    const std::optional<ListShape> standard = PresetShape(m_store, StandardPresetName, error);
    ASSERT_TRUE(standard);
    EXPECT_TRUE(standard->isDefault());
    // The reserved name is matched without regard to case, so "standard" cannot be saved either.
    EXPECT_FALSE(SavePreset(m_store, QStringLiteral("standard"), Chosen));
    EXPECT_FALSE(DeletePreset(m_store, StandardPresetName));
    // The rejected save left no preset behind.
    EXPECT_TRUE(PresetNames(m_store).isEmpty());
}

TEST_F(ShapeStoreTest, PresetNamesThatCannotBeOne)
{
    const struct
    {
        const char* what;
        QString name;
        QString fault;
    } cases[] = {
        {"empty", QString(), QStringLiteral("Eine Vorlage braucht einen Namen.")},
        {"blanks", QStringLiteral("  \t"), QStringLiteral("Eine Vorlage braucht einen Namen.")},
        {"too long", QString(61, QLatin1Char('x')),
         QStringLiteral("Der Name einer Vorlage ist höchstens 60 Zeichen lang.")},
        {"line feed", QStringLiteral("a\nb"), QStringLiteral("Der Name einer Vorlage enthält keine Steuerzeichen.")},
        {"standard", QStringLiteral("STANDARD"),
         QStringLiteral("„Standard“ ist die Vorgabe und keine eigene Vorlage.")},
        {"sixty, umlauts, quotes", QString(58, QChar(0xFC)) + QStringLiteral("\"$"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PresetNameFault(c.name), c.fault);
        // SavePreset succeeds exactly when PresetNameFault finds nothing.
        EXPECT_EQ(SavePreset(m_store, c.name, Chosen), c.fault.isEmpty());
    }
}

TEST_F(ShapeStoreTest, PresetsValueEditedIntoNonsenseHoldsNoPresets)
{
    ASSERT_TRUE(namfex::test::writeSettingsFile(m_home.path(), "[General]\nListPresets=kein JSON\n"));
    // A presets value that cannot be parsed counts as no presets rather than as an error.
    EXPECT_TRUE(PresetNames(m_store).isEmpty());
    ASSERT_TRUE(SavePreset(m_store, QStringLiteral("Neu"), {{ShapeKey::Natural, QStringLiteral("1")}}));
    // Saving a new preset replaces the unreadable value.
    EXPECT_EQ(PresetNames(m_store), QStringList{QStringLiteral("Neu")});
}

} // namespace
