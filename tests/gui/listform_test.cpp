/*
 * Tests the list-form dialog, which edits the stored shape of the generated name list, previews
 * it, and keeps named presets. openDialog builds each dialog over shared in-memory settings, with
 * a fixed collation locale. Its fault display, confirmation and name prompt are replaced by
 * lambdas that record or answer, so no message box blocks a test. init resets all of that state
 * between tests. The Choices table drives one data row per control: the action on the control, the
 * key/value pairs the store must then hold, and a mark the preview text must contain. Other tests
 * cover exclusive controls, bad patterns, the life of a preset, and Standard restoring a real
 * drop's list. They also cover the background preview of a large drop, the tab order and access
 * keys, and opening the dialog from the options form.
 */
#include "collect/dropprocessor.h"
#include "dialogs/clickablepicture.h"
#include "gui/guitestmain.h"
#include "options/listform_dialog.h"
#include "options/option_form.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/filesystem.h"
#include "support/guirecorders.h"
#include "support/recorders.h"
#include "support/temptree.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <memory>

using namespace namfex;
using namfex::test::MemorySettings;

namespace {

using Values = std::vector<std::pair<std::string, QString>>;

// Copies each key into a std::string so results compare directly with the Values tables; order and
// repeated keys stay as given, which the two ListExclude pairs of the "exclude" row rely on.
Values owned(const ShapeValues& values)
{
    Values copy;
    for (const auto& [key, value] : values)
        copy.emplace_back(std::string(key), value);
    return copy;
}

// Sorted bare names of files and folders, sub-directories walked.
OptionSet allNames()
{
    OptionSet options;
    options.flags = ParseOptionText(QStringLiteral("01010011000110"));
    return options;
}

template <typename T> T* child(QDialog& dialog, const char* name)
{
    // qFatal ends the whole run when no child has that object name, so a renamed control fails at
    // once with its name instead of crashing on a null pointer later.
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Types the text into a field and leaves it with Enter.
void typeInto(QLineEdit* field, const QString& text)
{
    field->clear();
    QTest::keyClicks(field, text);
    // Return ends the edit as a user would, before the store or the preview is checked.
    QTest::keyClick(field, Qt::Key_Return);
}

// One choice of the dialog: what the user does, and the stored values it gives.
struct Choice
{
    // Row name for the data table.
    const char* name;
    // Performs the user's action on the open dialog.
    std::function<void(QDialog&)> make;
    // The complete stored shape after this action alone; any extra key written by the control
    // fails the row.
    Values stored;
    const char* shown = nullptr; // a sign the preview shows for it, if any
};

// The "exclude" row types two patterns joined by " ; " and expects two separate ListExclude
// values, trimmed of the blanks around the semicolon.
const Choice Choices[] = {
    {"relative", [](QDialog& d) { child<QRadioButton>(d, "ListRelative")->click(); }, {{"ListRelative", "1"}}},
    {"file address", [](QDialog& d) { child<QRadioButton>(d, "ListUri")->click(); }, {{"ListUri", "1"}}, "file://"},
    {"no extension", [](QDialog& d) { child<QCheckBox>(d, "ListNoExtension")->click(); }, {{"ListNoExtension", "1"}}},
    {"natural", [](QDialog& d) { child<QCheckBox>(d, "ListNatural")->click(); }, {{"ListNatural", "1"}}},
    {"folders first", [](QDialog& d) { child<QCheckBox>(d, "ListDirsFirst")->click(); }, {{"ListDirsFirst", "1"}}},
    {"exclude",
     [](QDialog& d) { typeInto(child<QLineEdit>(d, "ListExclude"), QStringLiteral("*.pdf ; Fotos")); },
     {{"ListExclude", "*.pdf"}, {"ListExclude", "Fotos"}}},
    {"include",
     [](QDialog& d) { typeInto(child<QLineEdit>(d, "ListInclude"), QStringLiteral("*.png")); },
     {{"ListInclude", "*.png"}}},
    {"depth", [](QDialog& d) { child<QSpinBox>(d, "ListMaxDepth")->setValue(1); }, {{"ListMaxDepth", "1"}}},
    {"hidden", [](QDialog& d) { child<QCheckBox>(d, "ListHidden")->click(); }, {{"ListHidden", "1"}}, ".notizen"},
    {"size", [](QDialog& d) { child<QCheckBox>(d, "ColumnSize")->click(); }, {{"ListColumns", "size"}}, "→"},
    {"size and date",
     [](QDialog& d) {
         // Both columns go into one ListColumns value, listed as "modified,size".
         child<QCheckBox>(d, "ColumnModified")->click();
         child<QCheckBox>(d, "ColumnSize")->click();
     },
     {{"ListColumns", "modified,size"}},
     "2024-"},
    {"tree", [](QDialog& d) { child<QCheckBox>(d, "ListTree")->click(); }, {{"ListTree", "1"}}, "└── "},
    {"line feed", [](QDialog& d) { child<QRadioButton>(d, "ListLineFeed")->click(); }, {{"ListLineFeed", "1"}}, "↓"},
    {"null", [](QDialog& d) { child<QRadioButton>(d, "ListNull")->click(); }, {{"ListNull", "1"}}, "∅"},
    {"separator",
     [](QDialog& d) { child<QRadioButton>(d, "ListSeparator")->click(); },
     {{"ListSeparator", ", "}},
     ", "},
    {"separator TAB",
     [](QDialog& d) {
         child<QRadioButton>(d, "ListSeparator")->click();
         typeInto(child<QLineEdit>(d, "SeparatorText"), QStringLiteral("\\t"));
     },
     {{"ListSeparator", "\t"}},
     "→\t"},
    {"quote", [](QDialog& d) { child<QCheckBox>(d, "ListQuote")->click(); }, {{"ListQuote", "1"}}, "\""},
};

} // namespace

class ListFormTest : public QObject
{
    Q_OBJECT

    MemorySettings m_settings;
    // Declared after m_settings because members are built in declaration order, and the store is
    // constructed over the settings.
    SettingsStore m_store{m_settings};
    // Options the dialog previews with and that DropProcessor collects with; init restores them
    // after a test changes flags.
    OptionSet m_options = allNames();
    // Counts calls of the presetsChanged callback, that is, preset saves and deletes that went
    // through.
    int m_presetsChanged = 0;
    // Texts the dialog would have shown as faults, in order.
    QStringList m_faults;

    std::unique_ptr<ListFormDialog> openDialog(const DropRecord* lastDrop = nullptr)
    {
        ListFormContext context;
        context.lastDrop = lastDrop;
        // A fixed German collation makes sorting, and so every compared preview, the same on each
        // machine.
        context.collationLocale = "de_DE.UTF-8";
        context.presetsChanged = [this] { ++m_presetsChanged; };
        auto dialog = std::make_unique<ListFormDialog>(m_options, m_store, std::move(context));
        dialog->showFault = [this](const QString& text) { m_faults << text; };
        // Faults are recorded and every confirmation says yes until a test replaces the lambda.
        dialog->confirm = [](const QString&) { return true; };
        dialog->show();
        // A dialog that cannot be made active gives null, which the callers' QVERIFY turns into a
        // failure.
        if (!test::activate(dialog.get()))
            return nullptr;
        return dialog;
    }

    // Asks `names` in turn as the preset's name, then cancels.
    static void answerNames(ListFormDialog& dialog, QStringList names)
    {
        // The list is captured by copy and drained through mutable, so each prompt takes the next
        // name; once it is empty, nullopt acts as Cancel.
        dialog.askName = [names](const QString&) mutable -> std::optional<QString> {
            if (names.isEmpty())
                return std::nullopt;
            return names.takeFirst();
        };
    }

    // The dialog's preset choice as shown, and the stored name of the chosen preset.
    QString shownPreset(const ListFormDialog& dialog) const { return dialog.presetChoice()->currentText(); }
    // An empty result means no preset is chosen, as after any change by hand.
    QString storedPreset() const { return m_store.ReadValue(QString::fromLatin1(ChosenPresetKey.data())); }

private slots:
    // Resets everything the tests share, so presets, stored shapes, counts and faults from one
    // test cannot reach the next.
    void init()
    {
        m_settings = MemorySettings();
        m_options = allNames();
        m_presetsChanged = 0;
        m_faults.clear();
    }

    void eachChoiceChangesThePreviewAndTheStoredShape_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(std::size(Choices)); ++row)
            QTest::newRow(Choices[row].name) << row;
    }

    void eachChoiceChangesThePreviewAndTheStoredShape()
    {
        QFETCH(int, row);
        const Choice& choice = Choices[row];
        // Storing Standard first means the dialog opens on Standard, so the switch to "(geändert)"
        // below comes from the choice alone.
        m_store.SaveValue(QString::fromLatin1(ChosenPresetKey.data()), StandardPresetName);
        auto dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(shownPreset(*dialog), StandardPresetName);
        // The Standard preview is kept to prove that every choice changes the bytes.
        const std::string standard = dialog->previewBytes();
        QVERIFY(!standard.empty());

        choice.make(*dialog);
        // The store already holds the new shape right after the action, before the dialog is
        // closed.
        QCOMPARE(owned(ReadStoredShapeValues(m_store)), choice.stored);
        QCOMPARE(owned(dialog->values()), choice.stored);
        QVERIFY(dialog->previewBytes() != standard);
        if (choice.shown)
            QVERIFY2(dialog->preview()->toPlainText().contains(QString::fromUtf8(choice.shown)),
                     qPrintable(dialog->preview()->toPlainText()));
        // A change by hand belongs to no preset.
        QCOMPARE(storedPreset(), QString());
        QCOMPARE(shownPreset(*dialog), QStringLiteral("(geändert)"));

        // Opened again, the dialog shows what was stored.
        auto again = openDialog();
        QVERIFY(again);
        QCOMPARE(owned(again->values()), choice.stored);
        QCOMPARE(again->previewBytes(), dialog->previewBytes());
    }

    void optionsThatExcludeEachOtherCannotBothBeChosen()
    {
        auto dialog = openDialog();
        QVERIFY(dialog);
        auto* tree = child<QCheckBox>(*dialog, "ListTree");
        auto* size = child<QCheckBox>(*dialog, "ColumnSize");
        auto* modified = child<QCheckBox>(*dialog, "ColumnModified");
        auto* separator = child<QRadioButton>(*dialog, "ListSeparator");
        // Tree rules out the size and modified columns and the separator line end, and each of
        // those rules out Tree; choosing line feed frees them again.
        tree->click();
        QVERIFY(!size->isEnabled() && !modified->isEnabled() && !separator->isEnabled());
        tree->click();
        size->click();
        QVERIFY(!tree->isEnabled());
        size->click();
        separator->click();
        QVERIFY(!tree->isEnabled());
        child<QRadioButton>(*dialog, "ListLineFeed")->click();
        QVERIFY(tree->isEnabled() && size->isEnabled());
        // One name form and one line end at a time.
        child<QRadioButton>(*dialog, "ListRelative")->click();
        child<QRadioButton>(*dialog, "ListUri")->click();
        child<QRadioButton>(*dialog, "ListNull")->click();
        // Radio groups keep one choice each, so only the last name form and the last line end
        // remain: ListUri replaced ListRelative and ListNull replaced ListLineFeed. The boxes
        // clicked twice left nothing behind.
        QCOMPARE(owned(ReadStoredShapeValues(m_store)), (Values{{"ListUri", "1"}, {"ListNull", "1"}}));
    }

    void aBadPatternIsNotStoredAndSaysWhy()
    {
        auto dialog = openDialog();
        QVERIFY(dialog);
        // An unclosed bracket is an invalid pattern: nothing is stored and the preview note quotes
        // the pattern.
        typeInto(child<QLineEdit>(*dialog, "ListExclude"), QStringLiteral("[abc"));
        QVERIFY(ReadStoredShapeValues(m_store).empty());
        QVERIFY2(dialog->previewNote()->text().contains(QStringLiteral("[abc")),
                 qPrintable(dialog->previewNote()->text()));
    }

    void presetsAreSavedAppliedAndDeleted()
    {
        auto dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->deleteButton()->isEnabled()); // Standard cannot be deleted
        child<QCheckBox>(*dialog, "ListNatural")->click();
        child<QRadioButton>(*dialog, "ListLineFeed")->click();
        const Values fotos = {{"ListNatural", "1"}, {"ListLineFeed", "1"}};
        const std::string fotosPreview = dialog->previewBytes();

        // "Standard" and an empty name are refused, then "Fotos" is taken.
        answerNames(*dialog, {StandardPresetName, QStringLiteral("  "), QStringLiteral("Fotos")});
        dialog->saveButton()->click();
        QCOMPARE(m_faults.size(), 2);
        QCOMPARE(PresetNames(m_store), QStringList{QStringLiteral("Fotos")});
        QCOMPARE(owned(PresetValues(m_store, QStringLiteral("Fotos")).value()), fotos);
        // One successful save gives one presetsChanged call.
        QCOMPARE(m_presetsChanged, 1);
        QCOMPARE(shownPreset(*dialog), QStringLiteral("Fotos"));
        QCOMPARE(storedPreset(), QStringLiteral("Fotos"));
        QVERIFY(dialog->deleteButton()->isEnabled());

        // Replacing asks first; refused, the name is asked again (and cancelled).
        child<QCheckBox>(*dialog, "ListQuote")->click();
        QCOMPARE(shownPreset(*dialog), QStringLiteral("(geändert)"));
        QStringList questions;
        // Confirmation now refuses, so the overwrite of Fotos is asked once and dropped;
        // answerNames then has no name left, and the save ends as cancelled.
        dialog->confirm = [&questions](const QString& question) {
            questions << question;
            return false;
        };
        answerNames(*dialog, {QStringLiteral("Fotos")});
        dialog->saveButton()->click();
        QCOMPARE(questions.size(), 1);
        // Fotos keeps its old values, and no change is reported.
        QCOMPARE(owned(PresetValues(m_store, QStringLiteral("Fotos")).value()), fotos);
        QCOMPARE(m_presetsChanged, 1);

        // Choosing the preset puts its values into the controls and the store.
        QTest::keyClick(dialog->presetChoice(), Qt::Key_Down); // from "(geändert)" to "Standard"
        QCOMPARE(shownPreset(*dialog), StandardPresetName);
        QTest::keyClick(dialog->presetChoice(), Qt::Key_Down);
        QCOMPARE(shownPreset(*dialog), QStringLiteral("Fotos"));
        QCOMPARE(owned(ReadStoredShapeValues(m_store)), fotos);
        QCOMPARE(owned(dialog->values()), fotos);
        // The quote box set by hand is cleared: applying a preset replaces the whole shape instead
        // of adding to it.
        QVERIFY(!child<QCheckBox>(*dialog, "ListQuote")->isChecked());
        QCOMPARE(storedPreset(), QStringLiteral("Fotos"));
        QCOMPARE(dialog->previewBytes(), fotosPreview);

        // Reopened, the dialog shows the chosen preset.
        QCOMPARE(shownPreset(*openDialog()), QStringLiteral("Fotos"));

        // Deleting asks; the shape stays, now one set by hand.
        dialog->confirm = [](const QString&) { return true; };
        // Deleting the chosen preset keeps its values as the current shape, now unnamed, and the
        // delete button goes off again.
        dialog->deleteButton()->click();
        QVERIFY(PresetNames(m_store).isEmpty());
        QCOMPARE(m_presetsChanged, 2);
        QCOMPARE(owned(ReadStoredShapeValues(m_store)), fotos);
        QCOMPARE(storedPreset(), QString());
        QCOMPARE(shownPreset(*dialog), QStringLiteral("(geändert)"));
        QVERIFY(!dialog->deleteButton()->isEnabled());
    }

    void standardRestoresTheDefaultShapeAndItsListByteForByte()
    {
        // A real drop of a temp tree, recorded as the window keeps it.
        test::TempTree tree{"Akten/", "Akten/Rechnung 10.pdf", "Akten/Rechnung 9.pdf", "Akten/Unter/Ärger.txt",
                            "Akten/.profil"};
        test::RecordingClipboard clipboard;
        test::RecordingMessages messages;
        test::CountingYield yield;
        DropProcessor processor(m_options, systemFileSystem(), clipboard, messages, yield, "de_DE.UTF-8");
        // keepRecords makes lastDrop available, so the dialog previews the very names the
        // clipboard list was built from.
        processor.keepRecords();
        processor.CollectDroppedNames({tree.path("Akten")});
        // The list the default shape gives, to be matched byte for byte after Standard is chosen.
        const std::string standardList = clipboard.text.value();

        // A stored shape by hand, tree plus quotes, makes the dialog open on "(geändert)" with a
        // preview unlike the list.
        SaveShapeValues(m_store, {{ShapeKey::Tree, QStringLiteral("1")}, {ShapeKey::Quote, QStringLiteral("1")}});
        auto dialog = openDialog(processor.lastDrop());
        QVERIFY(dialog);
        QCOMPARE(shownPreset(*dialog), QStringLiteral("(geändert)"));
        QVERIFY(dialog->previewBytes() != standardList);
        QVERIFY2(
            dialog->previewNote()->text().startsWith(QStringLiteral("Vorschau aus den Namen der letzten Übergabe")),
            qPrintable(dialog->previewNote()->text()));

        // One Down from "(geändert)" picks Standard, which empties the stored shape rather than
        // writing default values into it.
        QTest::keyClick(dialog->presetChoice(), Qt::Key_Down);
        QCOMPARE(shownPreset(*dialog), StandardPresetName);
        QVERIFY(ReadStoredShapeValues(m_store).empty());
        QCOMPARE(storedPreset(), StandardPresetName);
        QVERIFY(!child<QCheckBox>(*dialog, "ListTree")->isChecked());
        QCOMPARE(dialog->previewBytes(), standardList);
        // The shown text marks each line end with ↵ before its newline, while previewBytes keeps
        // the raw bytes; this tree's standard list has five such ends.
        QCOMPARE(dialog->preview()->toPlainText().count(QStringLiteral("↵\n")), 5);
    }

    void aLargeDropIsPreviewedAsideAndShowsTheLastChange()
    {
        // A drop of more names than are previewed at once: one folder with many files.
        NameList files;
        // PreviewAsideFrom + 1000 names exceed what the dialog previews at once, so it builds the
        // preview in the background, reported by makingPreview().
        for (std::size_t i = 0; i < ListFormDialog::PreviewAsideFrom + 1000; ++i)
            files.appendKept(files.arena()->store("/Archiv/Rechnung ", std::to_string(i), ".pdf"));
        DropRecord record;
        record.start({});
        record.addItem("/Archiv", EntryKind::Folder);
        // The record is built by hand: one dropped folder and the walk of its files.
        record.addWalk(files, {}, NameList(), {});

        auto dialog = openDialog(&record);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->makingPreview());
        // The expected text comes from PreviewShape itself, over the same record, options and
        // locale and limited to PreviewLines. The test therefore checks that the dialog shows the
        // last requested shape, not a fixed text.
        const auto expected = [&](const ShapeValues& values) {
            QString error;
            return PreviewShape(record, m_options, ReadListShape(values, error).value(), "de_DE.UTF-8",
                                ListFormDialog::PreviewLines, systemFileSystem())
                .text;
        };
        QCOMPARE(dialog->previewBytes(), expected({}));

        // Two changes in a row: the preview ends in the shape of both.
        child<QCheckBox>(*dialog, "ListNatural")->click();
        child<QRadioButton>(*dialog, "ListLineFeed")->click();
        // Right after the second click a preview is still being made; the wait must end with both
        // changes applied, not only the first.
        QVERIFY(dialog->makingPreview());
        QTRY_VERIFY(!dialog->makingPreview());
        QCOMPARE(dialog->previewBytes(),
                 expected({{ShapeKey::Natural, QStringLiteral("1")}, {ShapeKey::LineFeed, QStringLiteral("1")}}));
        // With line feeds the bytes hold bare \n; the dropped folder comes first, then its files
        // from Rechnung 0.
        QVERIFY(dialog->previewBytes().starts_with("Archiv\nRechnung 0.pdf\nRechnung 1.pdf\n"));

        // Closed while a preview is made: the dialog waits for it.
        child<QCheckBox>(*dialog, "ListNatural")->click();
        // Destroying the dialog here, with a preview just started, is the whole check: it must
        // return without a crash or a hang.
        dialog.reset();
    }

    void everyControlIsNamedAndReachedByTabInOrder()
    {
        auto dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget(), dialog->presetChoice());
        QList<QWidget*> reached;
        // Tab walks the focus chain until it reaches a widget already seen, so the list holds one
        // full cycle, and each stop must have an accessible name.
        for (QWidget* at = QApplication::focusWidget(); at && !reached.contains(at); at = QApplication::focusWidget()) {
            reached << at;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(at);
            QVERIFY(accessible);
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(at->objectName() + QLatin1Char('/') + at->metaObject()->className()));
            QTest::keyClick(at, Qt::Key_Tab);
        }
        // Top to bottom as shown; of a group of radio buttons the chosen one (arrow keys move
        // within the group); the preview; "Schließen" last. "Löschen" is off for Standard.
        QStringList names;
        for (QWidget* widget : reached)
            names << widget->objectName();
        const QStringList expected = {
            QStringLiteral("Preset"),          QStringLiteral("SavePreset"),  QStringLiteral("NameAsOptions"),
            QStringLiteral("ListNoExtension"), QStringLiteral("ListQuote"),   QStringLiteral("ListNatural"),
            QStringLiteral("ListDirsFirst"),   QStringLiteral("ListTree"),    QStringLiteral("ColumnSize"),
            QStringLiteral("ColumnModified"),  QStringLiteral("ListExclude"), QStringLiteral("ListInclude"),
            QStringLiteral("ListMaxDepth"),    QStringLiteral("ListHidden"),  QStringLiteral("LineEndCrLf"),
            QStringLiteral("Preview"),         QStringLiteral("Close")};
        QCOMPARE(names, expected);

        // Each access key once in the dialog.
        QList<QChar> keys;
        // An access key is the character after the first '&' in a button or label text,
        // lower-cased; the set is as large as the list only if no key repeats.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (const qsizetype at = button->text().indexOf(QLatin1Char('&')); at >= 0)
                keys << button->text().at(at + 1).toLower();
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (const qsizetype at = label->text().indexOf(QLatin1Char('&')); at >= 0)
                keys << label->text().at(at + 1).toLower();
        QCOMPARE(QSet<QChar>(keys.begin(), keys.end()).size(), keys.size());
    }

    void itIsKeptAboveOtherWindowsLikeTheOptionsDialog()
    {
        // Stays-on-top follows the options' OptOnTopYes and OptOnTopNo flags as they are when the
        // dialog is built.
        QVERIFY(!openDialog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        m_options.flags[OptOnTopYes] = 1;
        m_options.flags[OptOnTopNo] = 0;
        QVERIFY(openDialog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void theOptionsDialogOpensIt()
    {
        QWidget main;
        main.show();
        QVERIFY(test::activate(&main));
        test::RecordingOpener opener;
        OptionSet options;
        // A separate OptionSet keeps this form from touching m_options, while sharing m_store.
        OptionForm form(options, m_store, &main, opener);
        form.FillOptionsDialog();
        form.show();
        QVERIFY(test::activate(&form));
        QCOMPARE(form.ListFormButton()->text(), QStringLiteral("&Listenform…"));
        // Its place lies between the banner and "Schließen", on their line.
        QVERIFY(form.ListFormButton()->geometry().left() > form.Image1()->geometry().right());
        QVERIFY(form.ListFormButton()->geometry().right() < form.Command1(0)->geometry().left());
        QCOMPARE(form.ListFormButton()->geometry().top(), form.Command1(0)->geometry().top());

        // The access key clicks the button a moment later; the dialog is closed once it is up.
        QString opened;
        // The list-form dialog is modal and runs its own loop, so a polling timer, started before
        // Alt+L, finds it as the active modal widget, records its title and closes it.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, &form, [&] {
            if (auto* dialog = qobject_cast<ListFormDialog*>(QApplication::activeModalWidget())) {
                watch.stop();
                opened = dialog->windowTitle();
                dialog->closeButton()->click();
            }
        });
        watch.start();
        QTest::keyClick(&form, Qt::Key_L, Qt::AltModifier);
        QTRY_COMPARE(opened, QStringLiteral("Listenform"));
        // Closing the list-form dialog returns to the options form, which stays open.
        QVERIFY(form.isVisible());
    }
};

NAMFEX_GUI_TEST_MAIN(ListFormTest)
#include "listform_test.moc"
