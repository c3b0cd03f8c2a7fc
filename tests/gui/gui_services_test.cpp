#include "gui/guitestmain.h"
#include "platform/posix/canberrasound.h"
#include "platform/qt/qtservices.h"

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
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
        QtClipboardSink sink;
        QVERIFY(sink.setText(utf8.toStdString(), table.toStdString()));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->data(QStringLiteral("text/plain")), utf8);
        QCOMPARE(data->hasFormat(QStringLiteral("text/html")), !table.isEmpty());
        QCOMPARE(data->data(QStringLiteral("text/html")), table);
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), utf8);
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
        const auto box = CreateMessageBox(QStringLiteral("Namfex!"), QStringLiteral("Zeile eins\rZeile zwei\r\nDrei"),
                                          static_cast<QMessageBox::Icon>(icon));
        QCOMPARE(box->windowTitle(), QStringLiteral("Namfex!"));
        QCOMPARE(box->text(), QStringLiteral("Zeile eins\nZeile zwei\nDrei"));
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }

    void soundLengthFromTheWavHeader()
    {
        const QString resources = QStringLiteral(NAMFEX_SOURCE_RESOURCES);
        // 17,198 bytes of 16-bit mono samples at 22,050 Hz.
        QCOMPARE(CanberraSoundPlayer::wavDurationMs(resources + QStringLiteral("/drop.WAV")), 389);
        QCOMPARE(CanberraSoundPlayer::wavDurationMs(resources + QStringLiteral("/hand.png")), 0);
        QCOMPARE(CanberraSoundPlayer::wavDurationMs(resources + QStringLiteral("/gibt-es-nicht.WAV")), 0);
    }

    void missingSoundFileReturnsWithoutPlaying()
    {
        QTemporaryDir folder;
        CanberraSoundPlayer player(QStringLiteral("Namfex!"));
        QVERIFY(!player.playToEnd(folder.filePath(QStringLiteral("drop.WAV"))));
    }
};

NAMFEX_GUI_TEST_MAIN(GuiServicesTest)
#include "gui_services_test.moc"
