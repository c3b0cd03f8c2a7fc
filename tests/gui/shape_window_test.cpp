// The main window gives every drop the list shape stored in the options (or a preset's), read
// at the drop's start, and writes the list as namfex-list writes it with the same switches.

#include "collect/collation.h"
#include "collect/main_window.h"
#include "common/identity.h"
#include "dialogs/start_info_dialog.h"
#include "gui/guitestmain.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/filesystem.h"
#include "support/temptree.h"
#include "support/windowfakes.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

using namespace namfex;
using namespace namfex::test;

namespace {

using Stored = QMap<QString, QString>;

const QString Before = QStringLiteral("vorher");

// What namfex-list prints for `paths` with the default options and `switches`.
QByteArray listOutput(const QStringList& switches, const QStringList& paths)
{
    QProcess list;
    list.start(QStringLiteral(NAMFEX_LIST_PATH),
               QStringList{QStringLiteral("--options"), QString::fromLatin1(DefaultOptionText),
                           QStringLiteral("--mask"), QString()} +
                   switches + QStringList{QStringLiteral("--")} + paths);
    if (!list.waitForFinished(30000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return "namfex-list failed: " + list.readAllStandardError();
    return list.readAllStandardOutput();
}

} // namespace

class ShapeWindowTest : public QObject, protected WindowFixture
{
    Q_OBJECT

    LoggingSettings m_backend{m_log};
    SettingsStore m_settings{m_backend};
    std::unique_ptr<MainWindow> m_window;
    QStringList m_hints; // the confirmations' texts
    // Walked by every drop: names whose order is the same in every locale, a digit run for
    // --natural, a folder to leave out with --exclude.
    TempTree m_tree{"fotos/bild10.txt", "fotos/bild2.txt", "fotos/roh/bild1.raw", "fotos/b/x.txt", "notiz.txt"};

    QStringList dropped() const
    {
        return {QString::fromStdString(m_tree.path("fotos")), QString::fromStdString(m_tree.path("notiz.txt"))};
    }

    MainWindow& openWindow()
    {
        // The hints' "do not show again" flag: the start hint never comes.
        m_backend.values.insert(QStringLiteral("_SID100"), VersionLabel(VersionBare));
        m_window = std::make_unique<MainWindow>(
            windowServices(m_settings, systemFileSystem(), NameCollator::environmentLocale()));
        m_window->load();
        return *m_window;
    }

    bool dropAndWait()
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : dropped())
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        return dropOn(m_window->Image1(), data) && QTest::qWaitFor([this] { return !m_window->isProcessingDrop(); });
    }

    // The confirmation's lines after the name count: the mask's and the shape's.
    QString hintTail(qsizetype index) const
    {
        return m_hints.value(index).section(QStringLiteral(" in der Zwischenablage."), 1);
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_window.reset();
        m_backend.values.clear();
        m_log.events.clear();
        m_hints.clear();
        m_options = OptionSet();
        QGuiApplication::clipboard()->setText(Before);
        m_dialogs.inspect = [this](QDialog& dialog) {
            m_hints.append(dynamic_cast<StartInfoDialog&>(dialog).InfoLbl()->text());
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        };
    }

    void cleanup() { m_window.reset(); }

    void storedShapeWritesTheListAsTheListProgramDoes_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QStringList>("switches"); // namfex-list's for the same shape
        QTest::addColumn<QString>("note");         // the confirmation's last line
        QTest::newRow("Standard") << Stored{} << QStringList{} << QString();
        QTest::newRow("stored at the defaults")
            << Stored{{"ListTree", "0"}, {"ListColumns", ""}, {"ListExclude", ""}} << QStringList{} << QString();
        QTest::newRow("relative, LF, tree")
            << Stored{{"ListRelative", "1"}, {"ListLineFeed", "1"}, {"ListTree", "1"}}
            << QStringList{"--relative", "--lf", "--tree"} << QStringLiteral("Listenform: eigene Einstellung");
        QTest::newRow("columns, natural, quotes, two exclusions")
            << Stored{{"ListColumns", "size"}, {"ListNatural", "1"}, {"ListQuote", "1"}, {"ListExclude", "b\n*.raw"}}
            << QStringList{"--columns", "size", "--natural", "--quote", "--exclude", "b", "--exclude", "*.raw"}
            << QStringLiteral("Listenform: eigene Einstellung");
        QTest::newRow("separator, no extension")
            << Stored{{"ListSeparator", "; "}, {"ListNoExtension", "1"}}
            << QStringList{"--separator", "; ", "--no-extension"} << QStringLiteral("Listenform: eigene Einstellung");
    }

    void storedShapeWritesTheListAsTheListProgramDoes()
    {
        QFETCH(Stored, stored);
        QFETCH(QStringList, switches);
        QFETCH(QString, note);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            m_backend.values.insert(it.key(), it.value());
        openWindow();
        QVERIFY(dropAndWait());

        const QByteArray expected = listOutput(switches, dropped());
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), expected);
        // A list with columns also goes as a table, one row per name; any other only as text.
        const QMimeData* placed = QGuiApplication::clipboard()->mimeData();
        QVERIFY(placed);
        if (switches.contains(QStringLiteral("--columns")))
            QCOMPARE(placed->data(QStringLiteral("text/html")).count("<tr>"), qsizetype(1 + expected.count("\r\n")));
        else
            QVERIFY(!placed->hasFormat(QStringLiteral("text/html")));
        if (switches.isEmpty()) {
            // The list as it always was: bare file names, CR LF after each, in the locale's order.
            QVERIFY(expected.endsWith("\r\n"));
            QStringList names = QString::fromUtf8(expected.chopped(2)).split(QStringLiteral("\r\n"));
            names.sort();
            QCOMPARE(names, (QStringList{"bild1.raw", "bild10.txt", "bild2.txt", "notiz.txt", "x.txt"}));
        }
        QCOMPARE(m_hints.size(), 1);
        QCOMPARE(hintTail(0), note.isEmpty() ? QString() : QStringLiteral("\n") + note);
    }

    // A change of the stored shape takes effect with the next drop, without a new start.
    void aChangedShapeTakesEffectWithTheNextDrop()
    {
        openWindow();
        QVERIFY(dropAndWait());
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), listOutput({}, dropped()));
        QVERIFY(SavePreset(m_settings, QStringLiteral("Fotos"), {{ShapeKey::Uri, QStringLiteral("1")}}));
        QVERIFY(SaveShapeValues(m_settings, {{ShapeKey::Uri, QStringLiteral("1")}}));
        QVERIFY(m_settings.SaveValue(QString::fromLatin1(ChosenPresetKey), QStringLiteral("Fotos")));
        QVERIFY(dropAndWait());
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), listOutput({"--uri"}, dropped()));
        QVERIFY(SaveShapeValues(m_settings, {}));
        QVERIFY(dropAndWait());
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), listOutput({}, dropped()));

        QCOMPARE(m_hints.size(), 3);
        QCOMPARE(hintTail(0), QString());
        QCOMPARE(hintTail(1), QStringLiteral("\nListenform: Vorlage „Fotos“"));
        QCOMPARE(hintTail(2), QString());
    }

    // Values edited by hand into nonsense: the drop has the Standard shape, and its confirmation
    // says why, once.
    void aStoredShapeThatMakesNoSenseGivesStandardAndSaysWhy()
    {
        m_backend.values.insert(QStringLiteral("ListTree"), QStringLiteral("1"));
        m_backend.values.insert(QStringLiteral("ListMaxDepth"), QStringLiteral("-3"));
        openWindow();
        QVERIFY(dropAndWait());
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), listOutput({}, dropped()));
        QCOMPARE(m_hints.size(), 1);
        QCOMPARE(hintTail(0), QStringLiteral("\nListenform: Standard – die eingestellte Listenform ist ungültig: "
                                             "--max-depth verlangt eine ganze Zahl ab 1, nicht „-3“."));
        QVERIFY(m_log.matching(QStringLiteral("message:")).isEmpty());
        QVERIFY(m_log.matching(QStringLiteral("information:")).isEmpty());
    }

    // Paths handed over with a preset's name: that drop has the preset's shape, the stored shape
    // stays, and the drops after it have the stored one again.
    void handedPathsWithAPresetHaveItsShapeForThatDropOnly()
    {
        QVERIFY(SaveShapeValues(m_settings, {{ShapeKey::Quote, QStringLiteral("1")}}));
        const QString name = QStringLiteral("Baum \"$HOME\" %1\\n");
        QVERIFY(SavePreset(m_settings, name,
                           {{ShapeKey::Tree, QStringLiteral("1")}, {ShapeKey::Relative, QStringLiteral("1")}}));
        openWindow();
        std::vector<std::string> paths;
        for (const QString& path : dropped())
            paths.push_back(path.toStdString());
        m_window->processPaths(paths, name);
        QTRY_COMPARE(m_hints.size(), 1);
        QTRY_VERIFY(!m_window->isProcessingDrop());
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), listOutput({"--tree", "--relative"}, dropped()));
        QCOMPARE(hintTail(0), QStringLiteral("\nListenform: Vorlage „") + name + QStringLiteral("“"));

        m_window->processPaths(paths, QStringLiteral("Fehlt"));
        QTRY_COMPARE(m_hints.size(), 2);
        QTRY_VERIFY(!m_window->isProcessingDrop());
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), listOutput({}, dropped()));
        QCOMPARE(hintTail(1), QStringLiteral("\nListenform: Standard – die Vorlage „Fehlt“ gibt es nicht."));

        QVERIFY(dropAndWait());
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), listOutput({"--quote"}, dropped()));
        QCOMPARE(hintTail(2), QStringLiteral("\nListenform: eigene Einstellung"));
    }
};

NAMFEX_GUI_TEST_MAIN(ShapeWindowTest)
#include "shape_window_test.moc"
