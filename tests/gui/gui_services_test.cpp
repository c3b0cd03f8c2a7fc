/*
 * Tests the Qt-side services one by one: QtEventYield's stop predicate and interval,
 * QtClipboardSink's plain text with an optional HTML table, a DropProcessor run over a temporary
 * folder that ends on the real clipboard, CreateMessageBox's settings, and CanberraSoundPlayer on
 * WAV headers and missing files. The clipboard and drop tests share the application's one
 * clipboard, each reading back what it just put there.
 */
#include "collect/dropprocessor.h"
#include "gui/guitestmain.h"
#include "options/optionset.h"
#include "platform/filesystem.h"
#include "platform/posix/canberrasound.h"
#include "platform/qt/qtservices.h"
#include "support/optiontext.h"
#include "support/recorders.h"
#include "support/temptree.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

using namespace namfex;

class GuiServicesTest : public QObject
{
    Q_OBJECT

private slots:
    // Zero-delay timers stand for pending events: an hour-long interval lets only the first call
    // serve them until restart() opens a new interval, and a true stop predicate makes yield()
    // return false.
    void yieldServesTheLoopAtMostOncePerInterval()
    {
        bool stop = false;
        QtEventYield yield([&stop] { return stop; }, 60 * 60 * 1000);
        int served = 0;
        QTimer::singleShot(0, this, [&served] { ++served; });
        QVERIFY(yield.yield());
        QCOMPARE(served, 1); // the first call serves what is pending

        QTimer::singleShot(0, this, [&served] { ++served; });
        QVERIFY(yield.yield());
        QCOMPARE(served, 1); // within the interval nothing is served

        yield.restart();
        QVERIFY(yield.yield());
        QCOMPARE(served, 2);

        stop = true;
        QVERIFY(!yield.yield());
    }

    void yieldWithoutIntervalServesEveryCall()
    {
        // An empty predicate and a zero interval make each call serve what is pending, so the
        // count rises by one per round.
        QtEventYield yield({}, 0);
        int served = 0;
        for (int i = 1; i <= 3; ++i) {
            QTimer::singleShot(0, this, [&served] { ++served; });
            QVERIFY(yield.yield());
            QCOMPARE(served, i);
        }
    }

    void clipboardGetsTheTextAsIs_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("table");
        // The rows cover non-ASCII names with CRLF line ends, an empty text, and a text whose
        // table needs an escaped ampersand.
        QTest::newRow("names") << QByteArray("Größe.txt\r\n/home/ä ö/x\r\n") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("with table") << QByteArray("a&b\t3\r\n")
                                    << QByteArray("<table><tr><td>a&amp;b</td><td>3</td></tr></table>");
    }

    // The text goes as it is; a table goes beside it as HTML, and without one there is none.
    void clipboardGetsTheTextAsIs()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, table);
        // Other text goes on first, so a sink that changed nothing would leave it behind and fail
        // the comparisons below.
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        QtClipboardSink sink;
        QVERIFY(sink.setText(utf8.toStdString(), table.toStdString()));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->data(QStringLiteral("text/plain")), utf8);
        // With an empty table there must be no HTML format at all, and the read below then returns
        // an empty array that equals it.
        QCOMPARE(data->hasFormat(QStringLiteral("text/html")), !table.isEmpty());
        QCOMPARE(data->data(QStringLiteral("text/html")), table);
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), utf8);
    }

    void dropOffersATableOnlyWithColumns_data()
    {
        QTest::addColumn<bool>("columns");
        QTest::newRow("columns") << true;
        QTest::newRow("none") << false;
    }

    // A drop with columns puts the list as text and as an HTML table on the clipboard, one
    // without columns the text alone, byte for byte as always.
    void dropOffersATableOnlyWithColumns()
    {
        QFETCH(bool, columns);
        // The ampersand checks that the HTML table escapes names while the plain text keeps them,
        // and the umlaut checks that non-ASCII names pass unchanged.
        test::TempTree tree{"Ordner/a&b.txt", "Ordner/Größe.txt"};
        const OptionSet options = test::OptionsFrom("01100101000110"); // sorted files, walked
        QtClipboardSink sink;
        test::RecordingMessages messages;
        NoYield yield;
        // The German locale is why the expected column heading is Größe.
        DropProcessor processor(options, systemFileSystem(), sink, messages, yield, "de_DE.UTF-8");
        ListShape shape;
        if (columns)
            shape.columns = {ListShape::Column::Size};
        processor.setShape(shape);
        processor.CollectDroppedNames({tree.path("Ordner")});

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        const QByteArray folder = QByteArray::fromStdString(tree.path("Ordner"));
        // Lines end in CRLF, a column follows the name after a tab, and a&b.txt is expected before
        // Größe.txt.
        QCOMPARE(data->data(QStringLiteral("text/plain")),
                 columns ? folder + "/a&b.txt\t1\r\n" + folder + "/Größe.txt\t1\r\n"
                         : folder + "/a&b.txt\r\n" + folder + "/Größe.txt\r\n");
        QCOMPARE(data->hasFormat(QStringLiteral("text/html")), columns);
        if (columns) {
            const QByteArray table = data->data(QStringLiteral("text/html"));
            QVERIFY(table.contains("<tr><th>Name</th><th>Größe</th></tr>"));
            QVERIFY(table.contains("<tr><td>" + folder + "/a&amp;b.txt</td><td>1</td></tr>"));
            QVERIFY(table.contains("<tr><td>" + folder + "/Größe.txt</td><td>1</td></tr>"));
        }
    }

    void messageBoxes_data()
    {
        QTest::addColumn<int>("icon");
        QTest::newRow("plain") << int(QMessageBox::NoIcon);
        QTest::newRow("information") << int(QMessageBox::Information);
    }

    void messageBoxes()
    {
        QFETCH(int, icon);
        // Both the lone CR and the CRLF in the input are expected to come out as a single LF.
        const auto box = CreateMessageBox(QStringLiteral("Namfex!"), QStringLiteral("Zeile eins\rZeile zwei\r\nDrei"),
                                          static_cast<QMessageBox::Icon>(icon));
        QCOMPARE(box->windowTitle(), QStringLiteral("Namfex!"));
        QCOMPARE(box->text(), QStringLiteral("Zeile eins\nZeile zwei\nDrei"));
        QCOMPARE(int(box->icon()), icon);
        // Only an Ok button and plain-text format are expected, so markup in a message is never
        // rendered.
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }

    void soundLengthFromTheWavHeader()
    {
        const QString resources = QStringLiteral(NAMFEX_SOURCE_RESOURCES);
        // 17,198 bytes of 16-bit mono samples at 22,050 Hz.
        QCOMPARE(CanberraSoundPlayer::wavDurationMs(resources + QStringLiteral("/drop.WAV")), 389);
        // A file that is not WAV and a file that does not exist both give 0.
        QCOMPARE(CanberraSoundPlayer::wavDurationMs(resources + QStringLiteral("/hand.png")), 0);
        QCOMPARE(CanberraSoundPlayer::wavDurationMs(resources + QStringLiteral("/gibt-es-nicht.WAV")), 0);
    }

    void missingSoundFileReturnsWithoutPlaying()
    {
        QTemporaryDir folder;
        CanberraSoundPlayer player(QStringLiteral("Namfex!"));
        // The fresh temporary folder is empty, so the named file cannot exist.
        QVERIFY(!player.playToEnd(folder.filePath(QStringLiteral("drop.WAV"))));
    }
};

NAMFEX_GUI_TEST_MAIN(GuiServicesTest)
#include "gui_services_test.moc"
