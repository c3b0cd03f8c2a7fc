/*
 * Tests the help lookup: which page names are searched next to the program and in what order, how
 * FindLocalHelp picks the first that is really a file, which paths FileExists accepts, and how
 * ShowHelp chooses between opening a local page and asking before opening the online address. Each
 * lookup case builds a TempTree and passes its root, with a trailing separator, as the folder. The
 * expected result is that folder plus the native relative path. Recording fakes capture what would
 * be opened or asked, so no browser starts. Only the last two tests drive a real QMessageBox,
 * answering it from a zero-delay timer.
 */
#include "common/help.h"
#include "gui/guitestmain.h"
#include "namfex_version.h"
#include "platform/qt/question.h"
#include "support/guirecorders.h"
#include "support/temptree.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <sys/stat.h>

using namespace namfex;
using namfex::test::AnsweringQuestion;
using namfex::test::RecordingOpener;
using namfex::test::TempTree;

namespace {

// Candidates are written with "/" here; the program uses the native separator.
QString native(const char* relative)
{
    return QDir::toNativeSeparators(QString::fromUtf8(relative));
}

// Where the help page may lie, in the order it is looked for.
const char* const Candidates[] = {"index.htm",       "index.html",       "hilfe.htm",       "hilfe.html",
                                  "hilfe/index.htm", "hilfe/index.html", "hilfe/hilfe.htm", "hilfe/hilfe.html"};

// Appends the separator so a candidate joins by plain concatenation; a root of /tmp/x gives
// /tmp/x/, and with hilfe/index.htm the expected path /tmp/x/hilfe/index.htm.
QString folderOf(const TempTree& tree)
{
    return QString::fromStdString(tree.root()) + QDir::separator();
}

} // namespace

class HelpTest : public QObject
{
    Q_OBJECT

private slots:
    // Pins both the list and the order of LocalHelpCandidates to the table above, so adding or
    // reordering a candidate fails here until the table follows.
    void candidatesAreTriedInTheirOrder()
    {
        QStringList expected;
        for (const char* candidate : Candidates)
            expected.append(native(candidate));
        QCOMPARE(LocalHelpCandidates(), expected);
    }

    // Entries use TempTree's notation as these rows use it: a trailing slash makes a folder and
    // "name -> target" a symbolic link.
    void firstExistingPageWins_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("found");
        for (const char* candidate : Candidates)
            QTest::addRow("only %s", candidate) << QStringList{QString::fromUtf8(candidate)} << native(candidate);
        QStringList all;
        for (const char* candidate : Candidates)
            all.prepend(QString::fromUtf8(candidate));
        QTest::newRow("all eight") << all << native("index.htm");
        QTest::newRow("index.htm before hilfe/index.htm")
            << QStringList{"hilfe/index.htm", "index.htm"} << native("index.htm");
        // Index.htm.bak and the .txt names show that only exact candidate names count; an empty
        // expected value stands for no page at all.
        QTest::newRow("none") << QStringList{"readme.txt", "hilfe/index.txt", "Index.htm.bak"} << QString();
        QTest::newRow("a folder named like a page is passed over")
            << QStringList{"index.htm/", "hilfe.html"} << native("hilfe.html");
        QTest::newRow("a link to a page counts")
            << QStringList{"pages/start.html", "index.html -> pages/start.html"} << native("index.html");
        QTest::newRow("a link to a folder does not")
            << QStringList{"pages/", "index.htm -> pages", "hilfe/hilfe.htm"} << native("hilfe/hilfe.htm");
        QTest::newRow("a dangling link does not") << QStringList{"index.htm -> gone.htm"} << QString();
        // A folder called hilfe.htm, even one holding a page, does not match that candidate, so
        // the search goes on to the later hilfe/hilfe.html.
        QTest::newRow("a sub-folder named hilfe.htm holds no page")
            << QStringList{"hilfe.htm/index.htm", "hilfe/hilfe.html"} << native("hilfe/hilfe.html");
    }

    void firstExistingPageWins()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, found);
        TempTree tree;
        for (const QString& entry : entries)
            tree.add(entry.toStdString());
        const QString folder = folderOf(tree);
        // With no page, FindLocalHelp must return an empty string rather than the bare folder,
        // hence the empty QString on that side.
        QCOMPARE(FindLocalHelp(folder), found.isEmpty() ? QString() : folder + found);
    }

    // Only regular files count, reached directly or through a link; folders, pipes, dangling links
    // and a path with a trailing slash give false. The dot rows show the hidden rule applies to
    // the file's own name: .hidden.htm is refused while .local/file.htm is found.
    void fileExists_data()
    {
        QTest::addColumn<QString>("path"); // relative to the tree; "" stays empty
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty path") << QString() << false;
        QTest::newRow("regular file") << "file.htm" << true;
        QTest::newRow("missing") << "missing.htm" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("hidden (dot) file") << ".hidden.htm" << false;
        QTest::newRow("file inside a dot-folder") << ".local/file.htm" << true;
        QTest::newRow("link to a file") << "to-file" << true;
        QTest::newRow("link to a folder") << "to-folder" << false;
        QTest::newRow("dangling link") << "dangling" << false;
        QTest::newRow("named pipe") << "pipe" << false;
        QTest::newRow("file written as a folder") << "file.htm/" << false;
    }

    void fileExists()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        TempTree tree{"file.htm",
                      "folder/",
                      ".hidden.htm",
                      ".local/file.htm",
                      "to-file -> file.htm",
                      "to-folder -> folder",
                      "dangling -> nowhere"};
        // mkfifo returns 0 on success; checking it stops a failed creation from passing the "named
        // pipe" row as a merely missing file.
        QCOMPARE(::mkfifo(tree.path("pipe").c_str(), 0600), 0);
        // The "empty path" row passes a truly empty QString instead of the tree folder, so
        // FileExists sees no path at all.
        QCOMPARE(FileExists(path.isEmpty() ? QString() : folderOf(tree) + path), exists);
    }

    void theBuiltProgramFolderHoldsTheHelpPages()
    {
        // The help pages are copied next to the program, where the help command looks.
        const QString folder =
            QDir::toNativeSeparators(QStringLiteral(NAMFEX_BUILD_PROGRAM_FOLDER)) + QDir::separator();
        // Every earlier candidate must be absent from the built folder as well, since
        // hilfe/index.html is only sixth in the order and an index.htm beside the program would
        // win.
        QCOMPARE(FindLocalHelp(folder), folder + native("hilfe/index.html"));
    }

    // A found local page is opened directly: the question fake would answer yes, yet its record
    // must stay empty.
    void showHelpOpensTheLocalPageWithoutAsking()
    {
        TempTree tree{"hilfe/index.html"};
        RecordingOpener opener;
        AnsweringQuestion question(true);
        ShowHelp(opener, question, folderOf(tree));
        QCOMPARE(opener.opened, QStringList{folderOf(tree) + native("hilfe/index.html")});
        QVERIFY(question.asked.isEmpty());
    }

    void showHelpOffersTheOnlineManual_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("opened");
        // OK opens the site address, lower-cased, with the /?go=namfex! suffix exactly once;
        // Cancel opens nothing.
        QTest::newRow("OK") << true << QStringList{QStringLiteral(NAMFEX_SITE_URL "/?go=namfex!").toLower()};
        QTest::newRow("Cancel") << false << QStringList{};
    }

    void showHelpOffersTheOnlineManual()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, opened);
        // A hilfe folder holding no candidate page counts as no help, so ShowHelp falls back to
        // asking.
        TempTree tree{"hilfe/readme.txt"};
        RecordingOpener opener;
        AnsweringQuestion question(answer);
        ShowHelp(opener, question, folderOf(tree));
        QCOMPARE(question.asked, QStringList{HelpQuestionText()});
        QCOMPARE(opener.opened, opened);
    }

    // The whole address is lower-cased, site part included, while SiteAddress itself keeps the
    // spelling of NAMFEX_SITE_URL.
    void onlineManualAddressIsLowerCase()
    {
        const QString address = OnlineHelpAddress();
        QCOMPARE(address, address.toLower());
        QVERIFY2(address.endsWith(QStringLiteral("/?go=namfex!")), qPrintable(address));
        QCOMPARE(address, SiteAddress().toLower() + QStringLiteral("/?go=namfex!"));
        QCOMPARE(SiteAddress(), QStringLiteral(NAMFEX_SITE_URL));
    }

    void helpQuestionNamesTheProgramAndTheSite()
    {
        // The text uses bare \r for line breaks; questionBoxLooksAsItShould checks they become \n
        // in the box.
        QCOMPARE(HelpQuestionText(), QString::fromUtf8("Die aktuelle Anleitung zu ''Namfex!'' ist online bei TAVISKO "
                                                       "verfügbar.\r\rKlicken Sie bitte ''OK'', um diese Seite jetzt "
                                                       "anzeigen zu lassen ..."));
    }

    void questionBoxLooksAsItShould()
    {
        const auto box = CreateQuestionBox(ProductName(), HelpQuestionText());
        QCOMPARE(box->windowTitle(), QStringLiteral("Namfex!"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        // Each \r turns into \n, so the \r\r pair shows as one blank line and no \r survives.
        QVERIFY(box->text().contains(QStringLiteral("verfügbar.\n\nKlicken")));
        QVERIFY(!box->text().contains(QLatin1Char('\r')));
    }

    void questionBoxGivesTheAnswer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK clicked") << "ok" << true;
        QTest::newRow("Enter: OK is the default") << "enter" << true;
        QTest::newRow("Cancel clicked") << "cancel" << false;
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("close box") << "close" << false;
    }

    void questionBoxGivesTheAnswer()
    {
        QFETCH(QString, action);
        QFETCH(bool, answer);
        bool answered = false;
        // The zero-delay timer fires only once ask() runs the box's own event loop, so the lambda
        // finds the box as the active modal widget and answers it.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (action == QLatin1String("ok"))
                box->button(QMessageBox::Ok)->click();
            else if (action == QLatin1String("cancel"))
                box->button(QMessageBox::Cancel)->click();
            else if (action == QLatin1String("enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == QLatin1String("esc"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
            answered = true;
        });
        MessageBoxQuestion question(ProductName());
        // Enter gives true because OK is the default button; Esc and the close box give the same
        // false as Cancel.
        QCOMPARE(question.ask(HelpQuestionText()), answer);
        // answered proves the lambda ran, so the result came from the simulated action and not
        // from the box ending on its own.
        QVERIFY(answered);
    }
};

NAMFEX_GUI_TEST_MAIN(HelpTest)
#include "help_test.moc"
