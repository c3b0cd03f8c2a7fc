/*
 * Drives the options dialog through Qt Test and checks its captions and geometry, its focus order,
 * how stored option text maps onto the radio buttons, and when the mask and the fourteen flags get
 * saved. It also covers where the dialog opens and how the "always visible" choice affects both
 * windows. Each test starts from a fresh, activated main window, an emptied in-memory settings
 * object and a cleared link opener. openDialog seeds the stored values, reads them into m_options,
 * then builds, fills, shows and activates the form, so the form and the test look at the same
 * OptionSet. Saves are judged by m_settings.saves, which holds each written key and value in the
 * order they were written. Two tests use the file backend under XDG_CONFIG_HOME instead, and init
 * deletes that file first.
 */
#include "common/help.h"
#include "dialogs/clickablepicture.h"
#include "gui/guitestmain.h"
#include "options/option_form.h"
#include "options/optionpersistence.h"
#include "options/settingsstore.h"
#include "platform/posix/filesettingsbackend.h"
#include "platform/qt/windowsystem.h"
#include "support/guirecorders.h"
#include "support/settingsfile.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

using namespace namfex;
using namfex::test::MemorySettings;
using namfex::test::RecordingOpener;

namespace {

using Saves = QVector<QPair<QString, QString>>;

// Renders the dialog's state as one character per option button in index order, '1' for checked
// and '0' otherwise, so it can be compared directly with stored option text; the default state
// reads "01010101000110".
QString shownSelection(const OptionForm& form)
{
    QString text;
    for (int i = 0; i < OptionCount; ++i)
        text += QLatin1Char(form.Opt(i)->isChecked() ? '1' : '0');
    return text;
}

// A click on the radio button's indicator, as the user makes it.
void clickOption(OptionForm& form, int index)
{
    // Clicks six pixels from the left edge at half height, so the press lands on the round
    // indicator rather than on the caption text.
    QRadioButton* button = form.Opt(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QString settingsFile()
{
    // Reads the path from the environment on each call, so the file-backed tests and the deletion
    // in init always name the same file.
    return test::settingsFileIn(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
}

} // namespace

// Each private slot runs between init and cleanup, so no test sees another test's settings,
// options, opened links or settings file.
class OptionFormTest : public QObject
{
    Q_OBJECT

    // The main window stand-in, the settings, the option set as the program holds them.
    std::unique_ptr<QWidget> m_main;
    // Records both the current values and the ordered list of saves; tests compare that list with
    // Saves vectors.
    MemorySettings m_settings;
    // Constructed from m_settings, which is declared first and therefore already built; init later
    // assigns a new MemorySettings into the same object, so the store keeps working with it.
    SettingsStore m_store{m_settings};
    // Handed to every form the tests build; the form's changes to flags and mask show up here,
    // which is how the tests see what the form took over.
    OptionSet m_options;
    // Collects the addresses the banner asks to open.
    RecordingOpener m_opener;

    // The dialog as "&Optionen" opens it, with the stored option text (if any) and mask,
    // shown and active with nothing saved yet.
    std::unique_ptr<OptionForm> openDialog(const QString* storedText, const QString& storedMask = QString())
    {
        // With a null pointer the options key stays absent, so reading falls back to the defaults,
        // as the tests that pass nullptr expect ("01010101000110").
        if (storedText)
            m_settings.values.insert(SettingsKey::Options, *storedText);
        // The mask is always written, so an omitted argument stores an empty mask rather than
        // leaving the key out.
        m_settings.values.insert(SettingsKey::Mask, storedMask);
        // Re-read after seeding, so m_options holds exactly what a start would read before the
        // form touches it.
        m_options = ReadStoredOptions(m_store);
        auto form = std::make_unique<OptionForm>(m_options, m_store, m_main.get(), m_opener);
        form->FillOptionsDialog();
        form->show();
        // A window that cannot be activated yields null, which every caller rejects with
        // QVERIFY(form).
        if (!test::activate(form.get()))
            return nullptr;
        return form;
    }

private slots:
    // Gives each test a visible, active main window at a fixed place and size, so placement and
    // focus checks start from the same state.
    void init()
    {
        m_main = std::make_unique<QWidget>();
        m_main->resize(200, 150);
        m_main->move(120, 90);
        m_main->show();
        QVERIFY(test::activate(m_main.get()));
        m_settings = MemorySettings();
        m_options = OptionSet();
        m_opener.opened.clear();
        // Deleting the file lets the first-run test prove through QFile::exists that neither
        // reading nor showing creates it.
        QFile::remove(settingsFile());
    }

    // Forms made inside a test are destroyed when the test returns, before the main window they
    // were parented to.
    void cleanup() { m_main.reset(); }

    // Uses the file backend, so a missing file must yield the defaults and showing the dialog must
    // not create the file.
    void firstRunOpensWithTheDefaultsAndWritesNothing()
    {
        // The real per-user store, empty: what a first start reads.
        FileSettingsBackend backend(settingsFile());
        SettingsStore store(backend);
        OptionSet options = ReadStoredOptions(store);
        OptionForm form(options, store, m_main.get(), m_opener);
        form.FillOptionsDialog();
        form.show();
        QVERIFY(test::activate(&form));

        QCOMPARE(shownSelection(form), QStringLiteral("01010101000110"));
        QVERIFY(form.MaskeTB()->text().isEmpty());
        // The mask box has the focus on open, which is why a later option click counts as the
        // focus leaving it.
        QCOMPARE(QApplication::focusWidget(), form.MaskeTB());
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!m_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!form.FillingDialog());
        QVERIFY2(!QFile::exists(settingsFile()), "opening the dialog must not write the store");
        // Building text from the read flags gives back the default text, so the defaults survive a
        // read and a build unchanged.
        QCOMPARE(BuildOptionText(options.flags), QStringLiteral("01010101000110"));
    }

    // Checks fixed pixel layout, so a change to fonts or sizes in the form shows up here first.
    void controlsCarryTheirCaptionsAndPlaces()
    {
        const QString defaults = QString::fromLatin1(DefaultOptionText);
        auto form = openDialog(&defaults);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Namfex! Optionen"));
        QCOMPARE(form->size(), QSize(677, 393));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(form->minimumSize(), form->maximumSize());

        const char* frames[] = {
            "Sortierung der Verzeichnis- und Dateinamen",     "Aufbau der Verzeichnis- und Dateiliste",
            "Welche Namenstypen sollen übernommen werden?",   "Schreibweise der Verzeichnis- und Dateinamen",
            "Namfex-Fenster immer sichtbar halten",           "Wie sollen Unterverzeichnisse verarbeitet werden?",
            "Welche Dateinamen sollen berücksichtigt werden?"};
        for (int k = 0; k < 7; ++k) {
            QCOMPARE(form->Frame1(k)->title(), QString::fromUtf8(frames[k]));
            QVERIFY2(form->Frame1(k)->font().bold(), frames[k]);
            const int titleWidth = QFontMetrics(form->Frame1(k)->font()).horizontalAdvance(form->Frame1(k)->title());
            // Each bold frame title must fit with 20 pixels to spare inside its frame.
            QVERIFY2(titleWidth + 20 <= form->Frame1(k)->width(), frames[k]);
        }

        const char* captions[] = {"&Keine Sortierung",
                                  "&Alphabethisch ordnen",
                                  "Mit komplettem &Pfad",
                                  "&Ohne Pfadangaben",
                                  "&Verzeichnisnamen",
                                  "&Dateinamen",
                                  "Datei- &und Verzeichnisnamen",
                                  "&Nicht ändern",
                                  "&Alle Namen in Großbuchstaben wandeln",
                                  "&Alle Namen in Kleinbuchstaben wandeln",
                                  "&Ja",
                                  "&Nein",
                                  "Den Inhalt von Unterver&zeichnisse ermitteln",
                                  "&Ignorieren"};
        // Frame index for each option index: six exclusive groups, with Ja and Nein in frame 4;
        // frame 6 holds no options, only the mask label, the mask box and "Alle".
        const int frameOf[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5};
        for (int i = 0; i < OptionCount; ++i) {
            QRadioButton* button = form->Opt(i);
            QCOMPARE(button->text(), QString::fromUtf8(captions[i]));
            QCOMPARE(button->parentWidget(), form->Frame1(frameOf[i]));
            QVERIFY2(!button->font().bold(), captions[i]);
            // The whole caption is visible: the control is as wide as it needs, inside its frame.
            QVERIFY2(button->width() >= button->sizeHint().width(), captions[i]);
            QVERIFY2(button->geometry().right() < form->Frame1(frameOf[i])->width(), captions[i]);
        }

        QCOMPARE(form->Label1(0)->text(), QStringLiteral("Aktuelle Auswahlmaske: "));
        QCOMPARE(form->Label1(0)->parentWidget(), form->Frame1(6));
        QCOMPARE(form->MaskeTB()->parentWidget(), form->Frame1(6));
        QCOMPARE(form->Command1(1)->text(), QStringLiteral("Alle"));
        QCOMPARE(form->Command1(1)->parentWidget(), form->Frame1(6));
        QCOMPARE(form->Command1(0)->text(), QString::fromUtf8("Schließen"));
        QCOMPARE(form->Command1(0)->parentWidget(), form.get());

        // The tip, formatted: two CRs between its sentences, shown as line breaks; the
        // apostrophe pairs stay.
        QCOMPARE(form->Label1(1)->text(),
                 QString::fromUtf8("Um zum Beispiel nur Word-Dokumente zu berücksichtigen geben Sie folgende Maske "
                                   "ein: .doc\n\nUm dagegen alle Dateinamen, die das Wort ''Rechnung'' enthalten, zu "
                                   "berücksichtigen, geben Sie einfach folgendes an: Rechnung"));
        QVERIFY(form->Label1(1)->wordWrap());

        ClickablePicture* banner = form->Image1();
        QCOMPARE(banner->geometry(), QRect(6, 352, 177, 33));
        QVERIFY(!banner->pixmap().isNull());
        QCOMPARE(banner->toolTip(),
                 QStringLiteral("Klicken Sie hier, um noch mehr interessante TAVISKO-Programme kennenzulernen ..."));
        // A custom bitmap cursor whose hot spot sits 11 pixels right and 1 down from its top-left
        // corner.
        QCOMPARE(banner->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(banner->cursor().hotSpot(), QPoint(11, 1));
        QCOMPARE(form->Command1(0)->geometry(), QRect(488, 352, 179, 35));
        QCOMPARE(form->Frame1(4)->geometry(), QRect(342, 274, 325, 69));
    }

    // Tab order runs from the mask box through the options in an order of their own and ends at
    // the list-form button.
    void focusGoesThroughTheControlsInTheirOrder()
    {
        auto form = openDialog(nullptr);
        QVERIFY(form);
        const QList<QWidget*> expected = {form->MaskeTB(), form->Command1(1), form->Opt(5),          form->Opt(4),
                                          form->Opt(6),    form->Opt(13),     form->Opt(12),         form->Opt(3),
                                          form->Opt(2),    form->Opt(7),      form->Opt(8),          form->Opt(9),
                                          form->Opt(0),    form->Opt(1),      form->Opt(10),         form->Opt(11),
                                          form->Image1(),  form->Command1(0), form->ListFormButton()};
        QList<QWidget*> chain;
        QWidget* widget = form->MaskeTB();
        // Walks the focus chain from the mask box back round to it, keeping only widgets that
        // accept Tab focus, which drops labels and frames from the list.
        do {
            if (widget->focusPolicy() & Qt::TabFocus)
                chain.append(widget);
            widget = widget->nextInFocusChain();
        } while (widget != form->MaskeTB());
        QCOMPARE(chain, expected);
        // Tab focus without click focus lets the banner be clicked while the mask box keeps the
        // focus, so a banner click saves nothing.
        QCOMPARE(form->Image1()->focusPolicy(), Qt::TabFocus); // a click does not take the focus from the mask box
    }

    void fillShowsTheStoredFlagsAndWritesNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Stored text and the selection it should show; within a group the last set flag wins, for
        // example all ones give 01, 01, 001, 001, 01, 01 over the six groups.
        QTest::newRow("defaults") << "01010101000110"
                                  << "01010101000110";
        QTest::newRow("every flag set: the higher of each group") << "11111111111111"
                                                                  << "01010010010101";
        // Case group is positions 7 to 9 holding "011"; only position 9 ends up checked.
        QTest::newRow("two in the case group") << "01010100110110"
                                               << "01010100010110";
        QTest::newRow("no flag set: no selection anywhere") << "00000000000000"
                                                            << "00000000000000";
        // Positions missing from short text count as clear; characters beyond fourteen are
        // ignored.
        QTest::newRow("only four characters") << "0101"
                                              << "01010000000000";
        QTest::newRow("twenty characters") << "01010101000110111111"
                                           << "01010101000110";
        // Nonzero digits count as set: '2', '9', '2', '3' and '4' at positions 0, 2, 4, 8 and 12
        // select those buttons.
        QTest::newRow("digits 2 to 9 count as set") << "20902000300040"
                                                    << "10101000100010";
        QTest::newRow("letters, spaces, signs count as clear") << "x1 1-1a1b0011c"
                                                               << "01010101000110";
        QTest::newRow("empty value") << ""
                                     << "00000000000000";
    }

    void fillShowsTheStoredFlagsAndWritesNothing()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The mask carries spaces at both ends, which the box must keep exactly.
        auto form = openDialog(&stored, QStringLiteral(" .doc "));
        QVERIFY(form);
        QCOMPARE(shownSelection(*form), shown);
        QCOMPARE(form->MaskeTB()->text(), QStringLiteral(" .doc "));
        QVERIFY2(m_settings.saves.isEmpty(), "the fill raised a save");
        // The option set keeps what was read until the first click.
        QVERIFY(m_options.flags == ParseOptionText(stored));
    }

    void aLongMaskIsKeptWhole()
    {
        // 40004 characters is more than QLineEdit's default limit of 32767, so an equal text shows
        // the form lifts that limit; Tab then takes the whole mask over.
        const QString mask = QString(40000, QLatin1Char('x')) + QStringLiteral(".doc");
        auto form = openDialog(nullptr, mask);
        QVERIFY(form);
        QCOMPARE(form->MaskeTB()->text(), mask);
        QTest::keyClick(form->MaskeTB(), Qt::Key_Tab);
        QCOMPARE(m_options.mask, mask);
    }

    // The form is neither shown nor activated; only the fill's programmatic clicks reach the
    // handlers.
    void fillingIsMarkedWhileItRuns()
    {
        // The fill selects a button by clicking it; those clicks arrive while it runs and are
        // refused then.
        OptionForm form(m_options, m_store, m_main.get(), m_opener);
        QList<bool> fillingAtClick;
        for (int i = 0; i < OptionCount; ++i)
            connect(form.Opt(i), &QAbstractButton::clicked, &form,
                    [&fillingAtClick, &form] { fillingAtClick.append(form.FillingDialog()); });
        form.FillOptionsDialog();
        // Six clicks, one per option group, each seen while the filling state is on; the handlers
        // therefore make no save during the fill.
        QCOMPARE(fillingAtClick, QList<bool>(6, true));
        QVERIFY(!form.FillingDialog());
        QVERIFY(m_settings.saves.isEmpty());
    }

    // A second fill reads m_options again instead of the store; a group without a set flag ends
    // with no button checked.
    void refillingAnOpenDialogShowsTheOptionSetAnew()
    {
        auto form = openDialog(nullptr);
        QVERIFY(form);
        // Groups 2 to 4 without a set flag: their selected buttons are deselected.
        m_options.flags = ParseOptionText(QStringLiteral("10100000000001"));
        m_options.mask = QStringLiteral("neu");
        form->FillOptionsDialog();
        QCOMPARE(shownSelection(*form), QStringLiteral("10100000000001"));
        QCOMPARE(form->MaskeTB()->text(), QStringLiteral("neu"));
        QVERIFY(m_settings.saves.isEmpty());
        // The frames still exclude: a click selects one button of a frame.
        clickOption(*form, OptUpperCase);
        clickOption(*form, OptCaseKeep);
        QCOMPARE(shownSelection(*form), QStringLiteral("10100001000001"));
    }

    // Clicking checks that button and clears its group mates; the saved text is the whole
    // on-screen state, for example all ones shown as 01010010010101 with index 4 clicked gives
    // 01011000010101.
    void clickSavesAllFourteenFlags_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no sorting") << "01010101000110" << 0 << "10010101000110";
        QTest::newRow("full path") << "01010101000110" << 2 << "01100101000110";
        QTest::newRow("directory names") << "01010101000110" << 4 << "01011001000110";
        QTest::newRow("lower case") << "01010101000110" << 9 << "01010100010110";
        QTest::newRow("ignore sub-directories") << "01010101000110" << 13 << "01010101000101";
        QTest::newRow("the selected one again") << "01010101000110" << 1 << "01010101000110";
        QTest::newRow("two set in groups: the state shown") << "11111111111111" << 4 << "01011000010101";
        QTest::newRow("none set: zeros stay") << "00000000000000" << 12 << "00000000000010";
        QTest::newRow("short text") << "0101" << 7 << "01010001000000";
        QTest::newRow("twenty characters") << "01010101000110111111" << 0 << "10010101000110";
        // Digit flags are shown as 10101000100010; clicking index 11 switches group 10-11 to "01",
        // giving 10101000100110 with plain ones.
        QTest::newRow("digits become ones") << "20902000300040" << 11 << "10101000100110";
    }

    void clickSavesAllFourteenFlags()
    {
        QFETCH(QString, stored);
        QFETCH(int, clicked);
        QFETCH(QString, saved);
        auto form = openDialog(&stored);
        QVERIFY(form);
        clickOption(*form, clicked);
        // The mask box had the focus: the click validated it first.
        QCOMPARE(m_settings.saves, (Saves{{SettingsKey::Mask, QString()}, {SettingsKey::Options, saved}}));
        QCOMPARE(shownSelection(*form), saved);
        QCOMPARE(BuildOptionText(m_options.flags), saved);
        // After a click every flag is exactly 0 or 1, even when the stored text held other digits.
        for (int i = 0; i < OptionCount; ++i)
            QVERIFY(m_options.flags[i] == 0 || m_options.flags[i] == 1);
    }

    // Writes through the file backend and reads the result back with a new read, so mask and flags
    // are checked as they persist.
    void optionsReachTheRealStore()
    {
        FileSettingsBackend backend(settingsFile());
        SettingsStore store(backend);
        OptionSet options = ReadStoredOptions(store);
        OptionForm form(options, store, m_main.get(), m_opener);
        form.FillOptionsDialog();
        form.show();
        QVERIFY(test::activate(&form));
        QTest::keyClicks(form.MaskeTB(), QStringLiteral(".doc"));
        clickOption(form, OptFullPath);
        QCOMPARE(ReadStoredOptions(store).mask, QStringLiteral(".doc"));
        QCOMPARE(BuildOptionText(ReadStoredOptions(store).flags), QStringLiteral("01100101000110"));
    }

    // Each row is one way the focus may leave the mask box, with the saves it must cause.
    void maskIsTakenOverWhenTheFocusLeavesIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<Saves>("saves");
        QTest::newRow("option clicked") << "option"
                                        << Saves{{SettingsKey::Mask, QStringLiteral("rech")},
                                                 {SettingsKey::Options, QStringLiteral("10010101000110")}};
        // Tab moves the focus without changing any option, so only the mask is saved.
        QTest::newRow("Tab") << "tab" << Saves{{SettingsKey::Mask, QStringLiteral("rech")}};
        // Alt+V is the accelerator of "&Verzeichnisnamen" (index 4), which checks that button and
        // saves the mask and then the options.
        QTest::newRow("accelerator") << "accelerator"
                                     << Saves{{SettingsKey::Mask, QStringLiteral("rech")},
                                              {SettingsKey::Options, QStringLiteral("01011001000110")}};
        QTest::newRow("banner clicked: no focus change") << "banner" << Saves{};
        // Neither activating another window nor using the close box counts as leaving the mask
        // box, so nothing is saved.
        QTest::newRow("another window activated") << "deactivate" << Saves{};
        QTest::newRow("close box") << "closebox" << Saves{};
    }

    void maskIsTakenOverWhenTheFocusLeavesIt()
    {
        QFETCH(QString, how);
        QFETCH(Saves, saves);
        auto form = openDialog(nullptr, QStringLiteral("alt"));
        QVERIFY(form);
        // Selecting everything first makes the typed text replace "alt" instead of being added to
        // it.
        form->MaskeTB()->selectAll();
        QTest::keyClicks(form->MaskeTB(), QStringLiteral("rech"));
        if (how == QLatin1String("option")) {
            clickOption(*form, OptNoSort);
        } else if (how == QLatin1String("tab")) {
            QTest::keyClick(form->MaskeTB(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), form->Command1(1));
        } else if (how == QLatin1String("accelerator")) {
            QTest::keyClick(form.get(), Qt::Key_V, Qt::AltModifier);
            // Polled, because the accelerator's click may arrive after keyClick returns.
            QTRY_VERIFY(form->Opt(OptDirNames)->isChecked());
        } else if (how == QLatin1String("banner")) {
            QTest::mouseClick(form->Image1(), Qt::LeftButton);
        } else if (how == QLatin1String("deactivate")) {
            QVERIFY(test::activate(m_main.get()));
        } else if (how == QLatin1String("closebox")) {
            form->windowHandle()->close();
            QVERIFY(!form->isVisible());
        }
        QCOMPARE(m_settings.saves, saves);
        // The in-memory mask changes only in the rows that saved, and then holds the typed text.
        QCOMPARE(m_options.mask, saves.isEmpty() ? QStringLiteral("alt") : QStringLiteral("rech"));
    }

    // "Alle" takes over the current text, empties the box and refocuses it; only "Schließen" then
    // makes the empty text take effect, while the close box leaves the taken-over text.
    void alleEmptiesTheBoxInThreeSteps_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<QString>("mask");
        QTest::newRow("Alle, Schließen") << QString() << false << QString();
        QTest::newRow("Alle, close box") << QString() << true << QStringLiteral("alt");
        QTest::newRow("typed, Alle, close box") << QStringLiteral("neu") << true << QStringLiteral("neu");
        QTest::newRow("typed, Alle, Schließen") << QStringLiteral("neu") << false << QString();
    }

    void alleEmptiesTheBoxInThreeSteps()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closeBox);
        QFETCH(QString, mask);
        auto form = openDialog(nullptr, QStringLiteral("alt"));
        QVERIFY(form);
        if (!typed.isEmpty()) {
            form->MaskeTB()->selectAll();
            QTest::keyClicks(form->MaskeTB(), typed);
        }
        const QString before = form->MaskeTB()->text();

        QTest::mouseClick(form->Command1(1), Qt::LeftButton);
        // Pressing "Alle" took over the text as it stood, then emptied the box and gave it the
        // focus again; the empty text is not in force yet.
        QVERIFY(form->MaskeTB()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), form->MaskeTB());
        // The value in force is the text the box held before "Alle", both in memory and in the
        // settings.
        QCOMPARE(m_options.mask, before);
        QCOMPARE(m_settings.values.value(SettingsKey::Mask), before);

        if (closeBox)
            form->windowHandle()->close();
        else
            QTest::mouseClick(form->Command1(0), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(m_options.mask, mask);
        QCOMPARE(m_settings.values.value(SettingsKey::Mask), mask);
    }

    // Four focus targets times three keys make twelve rows, named like "Esc on Alle".
    void enterAndEscDoNothing_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        for (const char* focus : {"mask", "Schließen", "Alle", "option"}) {
            for (const auto& [name, key] : {std::pair{"Return", Qt::Key_Return}, std::pair{"Enter", Qt::Key_Enter},
                                            std::pair{"Esc", Qt::Key_Escape}})
                QTest::newRow(qPrintable(QString::fromUtf8(name) + QStringLiteral(" on ") + QString::fromUtf8(focus)))
                    << QString::fromUtf8(focus) << int(key);
        }
    }

    void enterAndEscDoNothing()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        auto form = openDialog(nullptr, QStringLiteral("abc"));
        QVERIFY(form);
        // Default target is the directory-names button; the three named targets replace it.
        QWidget* target = form->Opt(OptDirNames);
        if (focus == QLatin1String("mask"))
            target = form->MaskeTB();
        else if (focus == QString::fromUtf8("Schließen"))
            target = form->Command1(0);
        else if (focus == QLatin1String("Alle"))
            target = form->Command1(1);
        target->setFocus(Qt::OtherFocusReason);
        // Moving the focus out of the mask box may already save it, so the list is cleared before
        // the key is pressed.
        m_settings.saves.clear();
        int closes = 0;
        connect(form.get(), &QDialog::finished, form.get(), [&closes] { ++closes; });

        QTest::keyClick(target, Qt::Key(key));
        // Lets queued events run, so a close that is posted instead of done at once would still be
        // counted.
        QTest::qWait(0);
        QVERIFY(form->isVisible());
        QCOMPARE(closes, 0);
        QCOMPARE(form->MaskeTB()->text(), QStringLiteral("abc"));
        QCOMPARE(shownSelection(*form), QStringLiteral("01010101000110"));
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY(m_settings.saves.isEmpty());
    }

    void opensBelowAndRightOfTheMainWindow_data()
    {
        QTest::addColumn<QPoint>("mainAt");
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("middle") << QPoint(311, 207);
        QTest::newRow("near the bottom right") << QPoint(700, 550);
    }

    void opensBelowAndRightOfTheMainWindow()
    {
        QFETCH(QPoint, mainAt);
        m_main->move(mainAt);
        // Never shown: the position must already be set by construction.
        OptionForm form(m_options, m_store, m_main.get(), m_opener);
        // 700 twips right of and below the main window, within rounding to whole pixels; where
        // the dialog would reach past the screen's free area, moved just so far that it lies on
        // it (the frame is not known before the dialog is shown).
        const QRect area = form.screen()->availableGeometry();
        // At 96 dots per inch a pixel is 15 twips, so 700 twips is about 47 pixels; the min keeps
        // the right edge inside the available area.
        const double left =
            std::min(Twips::left(m_main.get()) + 700, (area.right() + 1 - form.width()) * Twips::perPixelX());
        const double top =
            std::min(Twips::top(m_main.get()) + 700, (area.bottom() + 1 - form.height()) * Twips::perPixelY());
        // Half a pixel of tolerance allows for rounding twips to whole pixels.
        QVERIFY(qAbs(Twips::left(&form) - left) <= Twips::perPixelX() / 2);
        QVERIFY(qAbs(Twips::top(&form) - top) <= Twips::perPixelY() / 2);
        QVERIFY(area.contains(form.geometry()));
    }

    void alwaysOnTop()
    {
        // Flag 10 stored: the dialog itself is topmost; the load leaves the main window alone.
        const QString onTop = QStringLiteral("01010101001010");
        auto form = openDialog(&onTop);
        QVERIFY(form);
        QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!m_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The first dialog is destroyed before the second one is opened.
        form.reset();
        const QString defaults = QString::fromLatin1(DefaultOptionText);
        auto normal = openDialog(&defaults);
        QVERIFY(normal);
        QVERIFY(!normal->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // "Ja" and "Nein" act on the main window's flag, while the dialog's own flag, off when opened,
    // stays off.
    void yesAndNoMoveTheMainWindowInAndOutOfTheTopBand()
    {
        auto form = openDialog(nullptr);
        QVERIFY(form);
        const QPoint mainAt = m_main->pos();
        QWindow* mainWindow = m_main->windowHandle();
        clickOption(*form, OptOnTopYes);
        QVERIFY(m_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(mainWindow->flags().testFlag(Qt::WindowStaysOnTopHint));
        // Same QWindow pointer means the native window was changed in place rather than destroyed
        // and built again, so it keeps its place and visibility.
        QCOMPARE(m_main->windowHandle(), mainWindow); // the same native window, not re-created
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->pos(), mainAt);
        QVERIFY(!form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        clickOption(*form, OptOnTopNo);
        QVERIFY(!m_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!mainWindow->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(m_main->pos(), mainAt);
        // Three saves: the empty mask, taken over on the first click because the mask box had the
        // focus, then each option change.
        QCOMPARE(m_settings.saves, (Saves{{SettingsKey::Mask, QString()},
                                          {SettingsKey::Options, QStringLiteral("01010101001010")},
                                          {SettingsKey::Options, QStringLiteral("01010101000110")}}));
    }

    void bannerOpensTheHomePage()
    {
        auto form = openDialog(nullptr);
        QVERIFY(form);
        QTest::mouseClick(form->Image1(), Qt::LeftButton);
        // Clicking the banner opens exactly one address and writes no settings.
        QCOMPARE(m_opener.opened, QStringList{SiteAddress()});
        QVERIFY(m_settings.saves.isEmpty());
    }

    // ShowOptionsDialog blocks in a modal loop, so the zero-delay timer fires inside that loop,
    // inspects the dialog and clicks "Schließen" to end it.
    void showOptionsDialogFillsAndWaitsModal()
    {
        // Groups read 10, 10, 101, 010, 10, 01; the last set flag wins in 4-6, so the dialog shows
        // 10100010101001.
        m_settings.values.insert(SettingsKey::Options, QStringLiteral("10101010101001"));
        m_options = ReadStoredOptions(m_store);
        // Set only in memory, so the mask shown comes from the OptionSet passed in rather than
        // from the store.
        m_options.mask = QStringLiteral("Rechnung");
        QString seenSelection;
        QString seenMask;
        bool wasModal = false;
        QTimer::singleShot(0, this, [&] {
            auto* form = qobject_cast<OptionForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            wasModal = form->isModal();
            seenSelection = shownSelection(*form);
            seenMask = form->MaskeTB()->text();
            form->Command1(0)->click();
        });
        ShowOptionsDialog(m_options, m_store, m_main.get(), m_opener);
        QVERIFY(wasModal);
        QCOMPARE(seenSelection, QStringLiteral("10100010101001"));
        QCOMPARE(seenMask, QStringLiteral("Rechnung"));
        // No modal widget remains once ShowOptionsDialog has returned.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

NAMFEX_GUI_TEST_MAIN(OptionFormTest)
#include "optionform_test.moc"
