/*
 * Tests the start hint shown by ShowStartInfo against fakes whose settings backend, beep and
 * dialog runner all append to one EventLog. Each test reads what happened from the log as "read:",
 * "save:", "dialog:" and "beep" entries. The scripted runner hands the live dialog to `inspect`,
 * where a test presses keys or buttons and reads the dialog's widgets before it closes. A hint
 * stays hidden when its "_SID" key holds exactly the bare version label. init empties the log, the
 * stored values and the hook before each test, so nothing carries over between tests.
 */
#include "common/identity.h"
#include "dialogs/start_info_dialog.h"
#include "gui/guitestmain.h"
#include "options/settingsstore.h"
#include "support/windowfakes.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace namfex;
using namespace namfex::test;

class StartInfoDialogTest : public QObject
{
    Q_OBJECT

    EventLog m_log;
    // Declared after m_log and before the store and services, because members are built in
    // declaration order and each of these takes a reference to one declared earlier.
    LoggingSettings m_backend{m_log};
    SettingsStore m_settings{m_backend};
    LoggingBeep m_beep{m_log};
    ScriptedDialogs m_dialogs{m_log};
    StartInfoServices m_services{m_settings, m_beep, m_dialogs, QIcon()};

    // The bare version label, the value a ticked OK is expected to store.
    QString current() const { return VersionLabel(VersionBare); }
    QStringList saves() const { return m_log.matching(QStringLiteral("save:")); }
    // Each display of a hint logs one "dialog:" entry, so this counts displays since the log was
    // last cleared.
    qsizetype shown() const { return m_log.matching(QStringLiteral("dialog:")).size(); }
    qsizetype beeps() const { return m_log.events.count(QStringLiteral("beep")); }

    // Shows hint `id` and answers it with `answer` (nothing: Enter on the focused control).
    void show(const QString& id, std::function<void(StartInfoDialog&)> answer = {})
    {
        // `answer` is captured by reference and used during the ShowStartInfo call below, which
        // runs inside this frame.
        m_dialogs.inspect = [&answer](QDialog& dialog) {
            // A reference dynamic_cast throws std::bad_cast if the runner passes any other kind of
            // dialog.
            auto& hint = dynamic_cast<StartInfoDialog&>(dialog);
            if (answer)
                answer(hint);
            else
                QTest::keyClick(hint.focusWidget(), Qt::Key_Return);
        };
        // 3000 and 2000 are the position in twips, that is 200 and 133 pixels at 15 twips per
        // pixel.
        ShowStartInfo(QStringLiteral("Ein Hinweis"), id, 3000, 2000, m_services);
    }

private slots:
    void init()
    {
        m_log.events.clear();
        m_backend.values.clear();
        m_dialogs.inspect = nullptr;
    }

    // Each row gives the value stored under the hint's key and whether the hint then stays hidden;
    // only the exact bare label counts, so a framed label, a trailing space, an older version and
    // an empty string all still show it.
    void suppression_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("suppressed");
        QTest::newRow("nothing stored") << std::optional<QString>() << false;
        QTest::newRow("this version") << std::optional<QString>(VersionLabel(VersionBare)) << true;
        QTest::newRow("an older version") << std::optional<QString>(QStringLiteral("4.0.12")) << false;
        QTest::newRow("framed label") << std::optional<QString>(VersionLabel(VersionFramed)) << false;
        QTest::newRow("trailing space") << std::optional<QString>(VersionLabel(VersionBare) + ' ') << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    }

    void suppression()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, suppressed);
        // Without a stored value the key is left absent, so the read finds nothing at all.
        if (stored)
            m_backend.values.insert(QStringLiteral("_SID100"), *stored);

        show(QStringLiteral("100"));

        // The key is read first, before any dialog or beep, so the stored value decides the
        // outcome before anything is shown.
        QCOMPARE(m_log.events.first(), QStringLiteral("read:_SID100"));
        QCOMPARE(shown(), suppressed ? 0 : 1);
        // Each display beeps once; a suppressed hint makes no sound.
        QCOMPARE(beeps(), suppressed ? 0 : 1);
        // Showing or suppressing never writes; only OK with the box ticked stores a value.
        QVERIFY(saves().isEmpty());
    }

    void tickedOkSuppressesThatHintOnly()
    {
        show(QStringLiteral("100"), [](StartInfoDialog& hint) {
            // An accelerator presses its control as a short animation.
            QTest::keyClick(hint.focusWidget(), Qt::Key_H, Qt::AltModifier);
            // QTRY_VERIFY re-checks until the tick lands or its timeout ends.
            QTRY_VERIFY(hint.NeverShowAgainChk()->isChecked());
            QTest::keyClick(hint.focusWidget(), Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(!hint.isVisible());
        });
        // Exactly one save, the hint's key paired with the current bare version.
        QCOMPARE(saves(), QStringList{QStringLiteral("save:_SID100=") + current()});

        // Only the log is cleared; the backend keeps the stored value, so the next show of hint
        // 100 reads it back.
        m_log.events.clear();
        show(QStringLiteral("100"));
        QCOMPARE(shown(), 0);
        // A different id has its own key, so hint 200 still shows.
        show(QStringLiteral("200"));
        QCOMPARE(shown(), 1);
    }

    void okWithoutTickStoresNothing()
    {
        show(QStringLiteral("200"), [](StartInfoDialog& hint) { QTest::mouseClick(hint.OKButton(), Qt::LeftButton); });
        QVERIFY(saves().isEmpty());
        show(QStringLiteral("200"));
        // The log was not cleared between the calls, so both displays are counted.
        QCOMPARE(shown(), 2);
    }

    void closeBoxStoresNothingEvenWhenTicked()
    {
        show(QStringLiteral("100"), [](StartInfoDialog& hint) {
            hint.NeverShowAgainChk()->setChecked(true);
            // close() is accepted, but the result is Rejected, so the ticked box is ignored.
            QVERIFY(hint.close());
            QCOMPARE(hint.result(), int(QDialog::Rejected));
        });
        QVERIFY(saves().isEmpty());
    }

    void escapeDoesNothingAndEnterPressesOnlyTheFocusedOk()
    {
        show(QStringLiteral("100"), [](StartInfoDialog& hint) {
            hint.NeverShowAgainChk()->setChecked(true);
            QCOMPARE(hint.focusWidget(), hint.OKButton());
            // OK starts with the focus but is not the default button, so Enter only acts on
            // whichever control holds the focus.
            QVERIFY(!hint.OKButton()->isDefault());

            QTest::keyClick(hint.focusWidget(), Qt::Key_Escape);
            QVERIFY(hint.isVisible());

            // Enter on the check box neither presses OK nor closes the hint.
            hint.NeverShowAgainChk()->setFocus();
            QTest::keyClick(hint.NeverShowAgainChk(), Qt::Key_Return);
            QVERIFY(hint.isVisible());
            QVERIFY(hint.NeverShowAgainChk()->isChecked());

            hint.OKButton()->setFocus();
            // Key_Enter is the keypad key; it presses OK the same way Return does.
            QTest::keyClick(hint.OKButton(), Qt::Key_Enter);
            QVERIFY(!hint.isVisible());
            QCOMPARE(hint.result(), int(QDialog::Accepted));
        });
        QCOMPARE(saves(), QStringList{QStringLiteral("save:_SID100=") + current()});
    }

    void textIsFormattedAgainAndShownWithLineBreaks()
    {
        QString label;
        m_dialogs.inspect = [&label](QDialog& dialog) {
            label = dynamic_cast<StartInfoDialog&>(dialog).InfoLbl()->text();
            dialog.accept();
        };
        // The text holds an escaped "\n" (backslash and n), a "%1" placeholder with no argument, a
        // CR LF pair and a lone CR; each break becomes one newline and the placeholder is dropped,
        // leaving the two spaces around it.
        ShowStartInfo(QStringLiteral("Erste\\nZweite %1 Ende\r\nDritte\rVierte"), QStringLiteral("100"), 1, 1,
                      m_services);
        QCOMPARE(label, QStringLiteral("Erste\nZweite  Ende\nDritte\nVierte"));
    }

    // Coordinates in twips at 15 per pixel: 2400, 1800 is 160, 120 pixels, while 30000, 20000 is
    // 2000, 1333 pixels and lies past most screens; a zero in either one leaves the dialog
    // unmoved.
    void positionInTwipsUnlessEitherIsZero_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<bool>("moved");
        QTest::newRow("both given") << 2400.0f << 1800.0f << true;
        QTest::newRow("off screen") << 30000.0f << 20000.0f << true;
        QTest::newRow("x zero") << 0.0f << 1800.0f << false;
        QTest::newRow("y zero") << 2400.0f << 0.0f << false;
    }

    void positionInTwipsUnlessEitherIsZero()
    {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(bool, moved);
        QPoint position;
        QSize outerSize;
        QRect area;
        bool wasMoved = false;
        m_dialogs.inspect = [&](QDialog& dialog) {
            position = dialog.pos();
            outerSize = dialog.frameGeometry().size();
            area = dialog.screen()->availableGeometry();
            // WA_Moved is set only when the dialog was placed explicitly, so it tells a requested
            // position apart from one the window system chose.
            wasMoved = dialog.testAttribute(Qt::WA_Moved);
            dialog.accept();
        };
        ShowStartInfo(QStringLiteral("Text"), QStringLiteral("100"), x, y, m_services);
        QCOMPARE(wasMoved, moved);
        // At the given place, or, where the hint would reach past the screen's free area, moved
        // just so far that it lies on it.
        if (moved)
            QCOMPARE(position, QPoint(qMin(qRound(x / 15), area.right() + 1 - outerSize.width()),
                                      qMin(qRound(y / 15), area.bottom() + 1 - outerSize.height())));
    }

    void layoutFitsItsTexts()
    {
        // A long text with escaped "\n\n" paragraph breaks, so the label must wrap and grow tall
        // enough for all of it.
        const QString longText = QStringLiteral("Schritt 1: Stellen Sie über die ''Optionen'' zunächst ein, welche Art "
                                                "von Datei- bzw. Verzeichnisliste Sie wünschen.\\n\\nSchritt 2: "
                                                "Ziehen Sie die Namen der zu protokollierenden Dateien und "
                                                "Verzeichnisse mit der Maus aus deren Ordner auf das ''Ordner mit "
                                                "Lupe''-Icon im Namfex!-Fenster");
        m_dialogs.inspect = [](QDialog& dialog) {
            auto& hint = dynamic_cast<StartInfoDialog&>(dialog);
            QCOMPARE(hint.windowTitle(), QStringLiteral("Namfex!"));
            QVERIFY(hint.InfoLbl()->font().bold());
            QVERIFY(hint.InfoLbl()->wordWrap());
            QCOMPARE(hint.NeverShowAgainChk()->text(),
                     QStringLiteral("Diesen &Hinweis in Zukunft nicht mehr anzeigen"));
            QVERIFY(!hint.NeverShowAgainChk()->isChecked());
            QCOMPARE(hint.OKButton()->text(), QStringLiteral("&OK"));
            // Tab moves from OK to the check box.
            QCOMPARE(hint.OKButton()->nextInFocusChain(), hint.NeverShowAgainChk());
            // At least the client area of the layout (6705 x 2445 twips), fixed.
            QVERIFY(hint.width() >= 447 && hint.height() >= 163);
            QCOMPARE(hint.minimumSize(), hint.maximumSize());
            // Whole text and caption visible, in the order text, check box, OK, centred.
            const QLabel* label = hint.InfoLbl();
            // heightForWidth gives the height the wrapped text needs at the label's actual width,
            // so a shorter label would cut lines off.
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
            QVERIFY(hint.NeverShowAgainChk()->width() >= hint.NeverShowAgainChk()->sizeHint().width());
            QVERIFY(label->geometry().bottom() < hint.NeverShowAgainChk()->geometry().top());
            QVERIFY(hint.NeverShowAgainChk()->geometry().bottom() < hint.OKButton()->geometry().top());
            QVERIFY(hint.OKButton()->geometry().bottom() < hint.height());
            // Both controls are centred to within 2 pixels, allowing for odd widths.
            QVERIFY(qAbs(hint.OKButton()->geometry().center().x() - hint.width() / 2) <= 2);
            QVERIFY(qAbs(hint.NeverShowAgainChk()->geometry().center().x() - hint.width() / 2) <= 2);
            dialog.accept();
        };
        // Both coordinates are 0, so the dialog is not moved and the layout is checked at whatever
        // place it is given.
        ShowStartInfo(longText, QStringLiteral("100"), 0, 0, m_services);
        QCOMPARE(shown(), 1);
    }
};

NAMFEX_GUI_TEST_MAIN(StartInfoDialogTest)
#include "start_info_dialog_test.moc"
