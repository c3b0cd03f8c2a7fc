// Files copied in a real file manager (PCManFM) on an X server of its own go into Namfex! by
// Ctrl+V: the list on the clipboard is byte for byte what namfex-list gives for the same items
// with the same shape, in the order the file manager put them on the clipboard.

#include "common/identity.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/posix/filesettingsbackend.h"
#include "support/temptree.h"
#include "support/xdesktop.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace namfex;
using test::XDesktop;

namespace {

constexpr int WaitMs = XDesktop::WaitMs;

// Unsorted, so that the order of the items counts: full paths, files and folders, sub-folders
// walked.
const QString TestOptions = QStringLiteral("10100011000110");

// The list shape the window has stored, saved as a preset for namfex-list too: relative names,
// LF, a size column (so that a table goes beside the text).
const QString TestPreset = QStringLiteral("Dateimanager");
const ShapeValues TestShape = {{ShapeKey::Relative, QStringLiteral("1")},
                               {ShapeKey::LineFeed, QStringLiteral("1")},
                               {ShapeKey::Columns, QStringLiteral("size")}};

} // namespace

class FileManagerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<XDesktop> m_desktop;

    QByteArray clipboard(const QString& target)
    {
        return m_desktop->run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", target});
    }

    // The local paths of a text/uri-list, in its order. File managers end the list with a NUL,
    // or end its last line without a line break.
    static QStringList pathsOf(QByteArray uriList)
    {
        while (uriList.endsWith('\0'))
            uriList.chop(1);
        QStringList paths;
        for (const QByteArray& line : uriList.split('\n')) {
            if (!line.trimmed().isEmpty())
                paths.append(QUrl::fromEncoded(line.trimmed()).toLocalFile());
        }
        return paths;
    }

private slots:
    void initTestCase()
    {
        for (const QString& tool : {XDesktop::missingTool(), QStringLiteral("pcmanfm")}) {
            if (!tool.isEmpty() && QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps.sh --with-tests)").arg(tool)));
        }
        m_desktop = std::make_unique<XDesktop>();
        QVERIFY(m_desktop->start());

        // Both hints switched off, so that nothing waits for a click; the test options, read by
        // the window and by namfex-list alike.
        FileSettingsBackend backend(UserSettingsPath());
        SettingsStore settings(backend);
        QVERIFY(settings.SaveValue(QStringLiteral("_SID100"), VersionLabel(VersionBare)));
        QVERIFY(settings.SaveValue(QStringLiteral("_SID200"), VersionLabel(VersionBare)));
        QVERIFY(settings.SaveValue(QStringLiteral("Options"), TestOptions));
        QVERIFY(SaveShapeValues(settings, TestShape));
        QVERIFY(SavePreset(settings, TestPreset, TestShape));
    }

    void cleanup() { m_desktop->stopAll(); }

    // Ctrl+A and Ctrl+C in the file manager's folder, Ctrl+V in the Namfex! window.
    void filesCopiedInTheFileManagerPasteAsTheirList()
    {
        test::TempTree tree{"Ordner/b.txt", "Ordner/Unter/a.txt", "Datei.txt", "Zeta ä.txt", "a&b c.txt"};
        const QString root = QString::fromStdString(tree.root());
        // Its own settings are written in the test's home; nothing from a desktop reaches it. What
        // it says about the desktop it misses stays out of the log.
        m_desktop->setErrorsForwarded(false);
        m_desktop->start(QStringLiteral("pcmanfm"), {root});
        m_desktop->setErrorsForwarded(true);
        const QString fileManager = m_desktop->waitForWindow(QFileInfo(root).fileName());
        QVERIFY(!fileManager.isEmpty());
        QVERIFY(m_desktop->waitUntilViewable(fileManager));

        // The folder is read a moment after the window shows: selected again until all is copied.
        QStringList copied;
        QTRY_VERIFY_WITH_TIMEOUT((m_desktop->pressKeys(fileManager, QStringLiteral("ctrl+a")),
                                  m_desktop->pressKeys(fileManager, QStringLiteral("ctrl+c")),
                                  copied = pathsOf(clipboard(QStringLiteral("text/uri-list"))))
                                         .size() == 4,
                                 WaitMs);
        QStringList items;
        for (const char* item : {"Ordner", "Datei.txt", "Zeta ä.txt", "a&b c.txt"})
            items.append(QString::fromStdString(tree.path(item)));
        QCOMPARE(QSet<QString>(copied.begin(), copied.end()), QSet<QString>(items.begin(), items.end()));
        // Namfex! takes the address list; the file manager's own list names the same items in the
        // same order, after the word for copied or cut.
        const QByteArray ownList = clipboard(QStringLiteral("x-special/gnome-copied-files"));
        QVERIFY(ownList.startsWith("copy\n"));
        QCOMPARE(pathsOf(ownList.mid(5)), copied);

        int status = -1;
        const QByteArray expected = m_desktop->run(
            QStringLiteral(NAMFEX_LIST), QStringList{QStringLiteral("--preset"), TestPreset} + copied, &status);
        QCOMPARE(status, 0);
        QVERIFY(expected.contains("\nOrdner/Unter/a.txt\t"));
        QVERIFY(!expected.contains('\r'));

        m_desktop->start(QStringLiteral(NAMFEX_PROGRAM), {});
        const QString window = m_desktop->waitForWindow(QStringLiteral("Namfex!"));
        QVERIFY(!window.isEmpty());
        m_desktop->pressKeys(window, QStringLiteral("ctrl+v"));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(QStringLiteral("UTF8_STRING")), expected, WaitMs);
        QCOMPARE(clipboard(QStringLiteral("text/plain")), expected);
        QVERIFY(clipboard(QStringLiteral("text/html")).contains("<td>Ordner/Unter/a.txt</td>"));
    }
};

int main(int argc, char** argv)
{
    return namfex::test::RunWithPrivateHome<FileManagerTest>(argc, argv);
}

#include "filemanager_test.moc"
