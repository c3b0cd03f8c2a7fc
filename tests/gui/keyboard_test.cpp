// The keyboard's ways into the program: Ctrl+V in the main window pastes copied files as a drop
// of them, and every control a screen reader or Tab reaches is named.

#include "collect/main_window.h"
#include "common/identity.h"
#include "dialogs/clickablepicture.h"
#include "gui/guitestmain.h"
#include "options/option_form.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "platform/filesystem.h"
#include "support/guirecorders.h"
#include "support/temptree.h"
#include "support/windowfakes.h"

#include <QAccessible>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

using namespace namfex;
using namespace namfex::test;

namespace {

const QString NoFileList = QStringLiteral("information:Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen.");

// The clipboard's formats and their bytes: what "left alone" compares.
QList<QPair<QString, QByteArray>> clipboardContent()
{
    QList<QPair<QString, QByteArray>> content;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        for (const QString& format : data->formats())
            content.append({format, data->data(format)});
    return content;
}

// Sends a key to the widget with the focus, as the keyboard does.
void press(QKeySequence keys)
{
    QTest::keySequence(QApplication::focusWidget(), keys);
}

// Every accessible object below `root`, depth first.
void collect(QAccessibleInterface* root, QList<QAccessibleInterface*>& all)
{
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* child = root->child(i)) {
            all.append(child);
            collect(child, all);
        }
    }
}

} // namespace

class KeyboardTest : public QObject, protected WindowFixture
{
    Q_OBJECT

    LoggingSettings m_backend{m_log};
    SettingsStore m_settings{m_backend};
    std::unique_ptr<MainWindow> m_window;

    MainWindow& openWindow()
    {
        m_backend.values.insert(QStringLiteral("_SID100"), VersionLabel(VersionBare)); // no start hint
        m_window = std::make_unique<MainWindow>(windowServices(m_settings, systemFileSystem()));
        m_window->load();
        return *m_window;
    }

    // What the window did after `act`, once it is done: its feedback and messages.
    QStringList runAndLog(const std::function<void()>& act)
    {
        m_log.events.clear();
        act();
        if (!QTest::qWaitFor([this] { return !m_window->isProcessingDrop(); }))
            return {QStringLiteral("still busy")};
        QStringList events = m_log.events;
        events.removeIf([](const QString& e) { return e.startsWith(QStringLiteral("read:")); });
        return events;
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void cleanup() { m_window.reset(); }

    void pasteIsADropOfTheCopiedFiles_data()
    {
        // "@" stands for the temp tree's address; `asDropped` is the text/uri-list a drop of the
        // same items carries, empty where the clipboard holds no copied files.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("asDropped");
        const QByteArray list = "@/a\r\n@/b.txt\r\n";
        QTest::newRow("uri-list") << "text/uri-list" << list << list;
        QTest::newRow("copied in a file manager")
            << "x-special/gnome-copied-files" << QByteArray("copy\n@/a\n@/b.txt") << list;
        QTest::newRow("cut in a file manager")
            << "x-special/gnome-copied-files" << QByteArray("cut\n@/b.txt\n@/a\n") << QByteArray("@/b.txt\r\n@/a\r\n");
        QTest::newRow("a file and the trash") << "text/uri-list" << QByteArray("@/b.txt\r\ntrash:///x.txt\r\n")
                                              << QByteArray("@/b.txt\r\ntrash:///x.txt\r\n");
        QTest::newRow("plain text") << "text/plain" << QByteArray("/tmp/a.txt") << QByteArray();
        QTest::newRow("a picture") << "image/png" << QByteArray("\x89PNG\r\n") << QByteArray();
        QTest::newRow("copied files of unknown action")
            << "x-special/gnome-copied-files" << QByteArray("link\n@/a") << QByteArray();
        QTest::newRow("empty") << "" << QByteArray() << QByteArray();
    }

    // Ctrl+V gives the clipboard and the feedback a drop of the same items gives; what holds no
    // copied files gets the message, and the clipboard keeps it, byte for byte.
    void pasteIsADropOfTheCopiedFiles()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, asDropped);
        TempTree tree{"a/Zeta.txt", "a/beta.txt", "b.txt"};
        const QByteArray root = QUrl::fromLocalFile(QString::fromStdString(tree.path(""))).toEncoded();
        content.replace('@', root);
        asDropped.replace('@', root);
        MainWindow& window = openWindow();
        QVERIFY(test::activate(&window));

        const auto offer = [&] {
            auto* offered = new QMimeData;
            if (!format.isEmpty())
                offered->setData(format, content);
            QGuiApplication::clipboard()->setMimeData(offered);
            return clipboardContent();
        };
        const auto offeredContent = offer();
        const QStringList pasted = runAndLog([] { press(QKeySequence(Qt::CTRL | Qt::Key_V)); });
        const auto afterPaste = clipboardContent();

        if (asDropped.isEmpty()) {
            QCOMPARE(pasted, QStringList{NoFileList});
            QCOMPARE(afterPaste, offeredContent);
            return;
        }
        // The drop of the same items, from the same clipboard.
        offer();
        QMimeData dropped;
        dropped.setData(QStringLiteral("text/uri-list"), asDropped);
        const QStringList droppedLog = runAndLog([&] {
            QDragEnterEvent enter(QPoint(24, 24), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.Image1(), &enter);
            QDropEvent drop(QPointF(24, 24), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.Image1(), &drop);
        });
        QCOMPARE(pasted, droppedLog);
        QCOMPARE(afterPaste, clipboardContent());
        QVERIFY(!pasted.isEmpty());
    }

    void pasteKeysWhereverTheFocusIs_data()
    {
        QTest::addColumn<bool>("onPicture");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Ctrl+V on the picture") << true << QKeySequence(Qt::CTRL | Qt::Key_V);
        QTest::newRow("Ctrl+V on a button") << false << QKeySequence(Qt::CTRL | Qt::Key_V);
        QTest::newRow("Shift+Insert on the picture") << true << QKeySequence(Qt::SHIFT | Qt::Key_Insert);
    }

    void pasteKeysWhereverTheFocusIs()
    {
        QFETCH(bool, onPicture);
        QFETCH(QKeySequence, keys);
        TempTree tree{"eins.txt"};
        MainWindow& window = openWindow();
        QVERIFY(test::activate(&window));
        if (onPicture) {
            // Reached by Tab, as the user reaches it.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), window.Image1());
        }
        auto* offered = new QMimeData;
        offered->setUrls({QUrl::fromLocalFile(QString::fromStdString(tree.path("eins.txt")))});
        QGuiApplication::clipboard()->setMimeData(offered);
        runAndLog([&] { press(keys); });
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eins.txt\r\n"));
    }

    // The focus shows on the picture: it looks different with the focus than without.
    void focusedPictureShowsIt()
    {
        MainWindow& window = openWindow();
        QVERIFY(test::activate(&window));
        const QImage without = window.Image1()->grab().toImage();
        // By the keyboard: the style shows the focus once Tab has moved it.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(window.Image1()->hasFocus());
        QVERIFY(window.Image1()->grab().toImage() != without);
    }

    void controlsAreNamedForScreenReaders_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("description");
        const auto row = [](const char* control, const QString& name, QAccessible::Role role,
                            const QString& description = QString()) {
            QTest::newRow(control) << QString::fromUtf8(control) << name << int(role) << description;
        };
        row("main: Optionen", QStringLiteral("Optionen"), QAccessible::Button);
        row("main: Hilfe", QStringLiteral("Hilfe"), QAccessible::Button);
        row("main: Info", QStringLiteral("Info"), QAccessible::Button);
        row("main: Ende", QStringLiteral("Ende"), QAccessible::Button);
        row("main: frame", QStringLiteral("Namen"), QAccessible::Grouping);
        row("main: picture", QStringLiteral("Ordner mit Lupe"), QAccessible::Graphic,
            QStringLiteral("Dateien und Ordner hierher ziehen oder mit Strg+V einfügen"));
        row("options: mask", QStringLiteral("Aktuelle Auswahlmaske"), QAccessible::EditableText);
        row("options: Alle", QStringLiteral("Alle"), QAccessible::Button);
        row("options: an option", QStringLiteral("Verzeichnisnamen"), QAccessible::RadioButton);
        row("options: Schließen", QString::fromUtf8("Schließen"), QAccessible::Button);
        row("options: picture", QStringLiteral("Weitere TAVISKO-Programme"), QAccessible::Graphic,
            QStringLiteral("Klicken Sie hier, um noch mehr interessante TAVISKO-Programme kennenzulernen ..."));
    }

    void controlsAreNamedForScreenReaders()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, description);
        MainWindow& window = openWindow();
        RecordingOpener opener;
        OptionForm form(m_options, m_settings, &window, opener);
        form.FillOptionsDialog();
        const std::map<QString, QWidget*> controls = {
            {QStringLiteral("main: Optionen"), window.Btn(MainWindow::OptionsButton)},
            {QStringLiteral("main: Hilfe"), window.Btn(MainWindow::HelpButton)},
            {QStringLiteral("main: Info"), window.Btn(MainWindow::InfoButton)},
            {QStringLiteral("main: Ende"), window.Btn(MainWindow::EndButton)},
            {QStringLiteral("main: frame"), window.DropFrame()},
            {QStringLiteral("main: picture"), window.Image1()},
            {QStringLiteral("options: mask"), form.MaskeTB()},
            {QStringLiteral("options: Alle"), form.Command1(1)},
            {QStringLiteral("options: an option"), form.Opt(OptDirNames)},
            {QString::fromUtf8("options: Schließen"), form.Command1(0)},
            {QStringLiteral("options: picture"), form.Image1()},
        };
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(controls.at(control));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(int(accessible->role()), role);
        if (!description.isNull())
            QCOMPARE(accessible->text(QAccessible::Description), description);
    }

    // A screen reader finds every control Tab reaches under a name, and not the hidden "test"
    // button; what it finds is what Tab reaches (and the frame around the picture).
    void everythingFocusableIsNamed()
    {
        MainWindow& window = openWindow();
        RecordingOpener opener;
        OptionForm form(m_options, m_settings, &window, opener);
        form.FillOptionsDialog();
        for (QWidget* top : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&form)}) {
            QList<QAccessibleInterface*> all;
            collect(QAccessible::queryAccessibleInterface(top), all);
            QVERIFY(!all.isEmpty());
            int focusable = 0;
            for (QAccessibleInterface* accessible : all) {
                const QString what = accessible->object()->objectName() + QLatin1Char('/') +
                                     QString::fromLatin1(accessible->object()->metaObject()->className());
                QVERIFY2(accessible->object() != window.Btn(MainWindow::TestButton), qPrintable(what));
                if (!accessible->state().focusable)
                    continue;
                ++focusable;
                QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what));
            }
            // The main window's four buttons and picture; the dialog's mask, three buttons, 14
            // options and picture.
            QCOMPARE(focusable, top == &window ? 5 : 19);
        }
    }

    // The options dialog's picture is reached by Tab and opened by Space or Enter, like a button.
    void bannerOpensBySpaceOrEnter()
    {
        MainWindow& window = openWindow();
        RecordingOpener opener;
        OptionForm form(m_options, m_settings, &window, opener);
        form.FillOptionsDialog();
        form.show();
        QVERIFY(test::activate(&form));
        form.Command1(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.Command1(0), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form.Image1());
        QVERIFY(opener.opened.isEmpty());
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(form.Image1(), key);
        QCOMPARE(opener.opened.size(), 3);
        QVERIFY(form.isVisible()); // Enter on the picture does not close the dialog
    }
};

NAMFEX_GUI_TEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
