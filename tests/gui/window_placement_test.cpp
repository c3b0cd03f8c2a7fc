/*
 * Tests the window placement helpers with positions kept in twips. Data rows check how
 * PlacementFromStored parses stored top and left strings, rounds them, checks them against the
 * screen and falls back to both defaults, and how CenteredCoordinate halves the spare room. Two
 * further tests run RestoreWindowPosition and SaveWindowPosition on a real widget through a
 * SettingsStore whose logging backend records each read and save. A last test checks
 * CenterOnScreen.
 */
#include "common/window_placement.h"
#include "gui/guitestmain.h"
#include "options/settingsstore.h"
#include "platform/qt/windowsystem.h"
#include "support/windowfakes.h"

#include <QScreen>
#include <QWidget>

using namespace namfex;
using namfex::test::EventLog;
using namfex::test::LoggingSettings;

namespace {

// A screen of 800 x 600 pixels at 15 twips per pixel.
constexpr double ScreenWidth = 12000;
constexpr double ScreenHeight = 9000;

// The strings come top first, then left, while the expected values come left first, then top,
// matching the column order below.
void placementRow(const char* name, const char* top, const char* left, double expectedLeft, double expectedTop)
{
    QTest::newRow(name) << QString::fromUtf8(top) << QString::fromUtf8(left) << expectedLeft << expectedTop;
}

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void placementFromStored_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<double>("expectedLeft");
        QTest::addColumn<double>("expectedTop");
        // Stored top, stored left; defaults 1000 / 1000.
        placementRow("first start", "-1", "-1", 1000.0, 1000.0);
        placementRow("top-left corner", "0", "0", 0.0, 0.0);
        placementRow("stored", "4500", "3000", 3000.0, 4500.0);
        // The bound is exclusive: 11999 < 12000 and 8999 < 9000 pass, while a value equal to the
        // width or height fails.
        placementRow("corner just inside", "8999", "11999", 11999.0, 8999.0);
        // The window's size plays no part; only its top-left corner is checked.
        placementRow("only the corner counts", "8500", "11500", 11500.0, 8500.0);
        placementRow("left equal to screen width", "4500", "12000", 1000.0, 1000.0);
        placementRow("top equal to screen height", "9000", "3000", 1000.0, 1000.0);
        placementRow("beyond a smaller screen", "12000", "15000", 1000.0, 1000.0);
        // One bad coordinate discards the pair, so both fall back to the defaults.
        placementRow("negative left rejects both", "4500", "-15", 1000.0, 1000.0);
        placementRow("negative top rejects both", "-300", "3000", 1000.0, 1000.0);
        // Rounding is half to even: 3000.5 gives 3000 and 4500.5 gives 4500, while 3001.5 gives
        // 3002 and 4501.5 gives 4502.
        placementRow("half to even, down", "4500.5", "3000.5", 3000.0, 4500.0);
        placementRow("half to even, up", "4501.5", "3001.5", 3002.0, 4502.0);
        // Rounding comes before the range check, so -0.5 becomes 0 and passes.
        placementRow("minus a half is zero", "-0.5", "-0.5", 0.0, 0.0);
        // 11999.5 rounds to 12000, which equals the width and is rejected.
        placementRow("rounded onto the edge", "4500", "11999.5", 1000.0, 1000.0);
        placementRow("not a number", "oben", "3000", 1000.0, 1000.0);
        // The whole string must be a number; trailing text rejects it.
        placementRow("number with rest", "4500", "3000px", 1000.0, 1000.0);
        placementRow("empty", "", "", 1000.0, 1000.0);
        // NaN, infinity, overflow and values far past the screen all fall back to the defaults.
        placementRow("nan", "nan", "nan", 1000.0, 1000.0);
        placementRow("infinite", "4500", "inf", 1000.0, 1000.0);
        placementRow("too large for a double", "1e999", "3000", 1000.0, 1000.0);
        placementRow("huge", "4500", "1e15", 1000.0, 1000.0);
        placementRow("huge negative", "-1e15", "3000", 1000.0, 1000.0);
    }

    void placementFromStored()
    {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(double, expectedLeft);
        QFETCH(double, expectedTop);
        const WindowPosition position = PlacementFromStored(top, left, ScreenWidth, ScreenHeight, 1000, 1000);
        QCOMPARE(position.left, expectedLeft);
        QCOMPARE(position.top, expectedTop);
    }

    void centredCoordinate_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("expected");
        // The spare room is halved and rounded: 5 twips give 2 and -5 give -2, while 5.5 gives 3
        // and -5.5 gives -3; the last row is (15360 - 9390) / 2 = 2985, since 15360 twips is 1024
        // pixels.
        QTest::newRow("5 twips to spare") << 1005.0 << 1000.0 << 2.0;
        QTest::newRow("5 twips too wide") << 995.0 << 1000.0 << -2.0;
        QTest::newRow("same size") << 1000.0 << 1000.0 << 0.0;
        QTest::newRow("4.5 rounds to 4") << 1004.5 << 1000.0 << 2.0;
        QTest::newRow("5.5 rounds to 6") << 1005.5 << 1000.0 << 3.0;
        QTest::newRow("-5.5 rounds to -6") << 994.5 << 1000.0 << -3.0;
        QTest::newRow("About dialog on 1024 pixels") << 15360.0 << 9390.0 << 2985.0;
    }

    void centredCoordinate()
    {
        QFETCH(double, screen);
        QFETCH(double, window);
        QFETCH(double, expected);
        QCOMPARE(CenteredCoordinate(screen, window), expected);
    }

    void restoreAndSaveMoveTheWindowInTwips()
    {
        EventLog log;
        LoggingSettings backend(log);
        SettingsStore store(backend);
        backend.values.insert(QStringLiteral("_Top"), QStringLiteral("300"));
        backend.values.insert(QStringLiteral("_Left"), QStringLiteral("600"));

        QWidget window;
        RestoreWindowPosition(&window, store, 1000, 1000);
        // The top is read before the left.
        QCOMPARE(log.events, (QStringList{"read:_Top", "read:_Left"}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // At 15 twips per pixel, 600 twips of left give x 40 and 300 of top give y 20.
        QCOMPARE(window.pos(), QPoint(40, 20));

        window.move(75, 30);
        log.events.clear();
        SaveWindowPosition(&window, store);
        // Moved to (75, 30) pixels, this saves top 30 × 15 = 450 and left 75 × 15 = 1125, top
        // first.
        QCOMPARE(log.events, (QStringList{"save:_Top=450", "save:_Left=1125"}));
    }

    void restoreFallsBackToTheDefaults()
    {
        EventLog log;
        LoggingSettings backend(log);
        SettingsStore store(backend);
        // A top equal to the screen height is out of range, so both defaults apply even though the
        // stored left is valid.
        backend.values.insert(QStringLiteral("_Top"), QString::number(Twips::screenHeight()));
        backend.values.insert(QStringLiteral("_Left"), QStringLiteral("600"));
        QWidget window;
        RestoreWindowPosition(&window, store, 1000, 1500);
        // The defaults are passed as left 1000 and top 1500 twips and converted with the screen's
        // own twips per pixel.
        QCOMPARE(window.pos(), QPoint(qRound(1000 / Twips::perPixelX()), qRound(1500 / Twips::perPixelY())));
    }

    void centreOnScreen()
    {
        QWidget window;
        // An odd width means the centre can only be met to within one pixel.
        window.setFixedSize(301, 200);
        CenterOnScreen(&window);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(qAbs(window.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - screen.center().y()) <= 1);
        QCOMPARE(window.size(), QSize(301, 200));
    }
};

NAMFEX_GUI_TEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
