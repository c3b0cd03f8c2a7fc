// Every window and dialog of the program lies on the free area of the screen, at 200 % on a
// screen of 1280 x 1024 pixels (640 x 512 at that scale): wherever the main window stands, the
// hint, the options dialog, the About dialog and the progress window beside it are moved onto
// the screen, not resized; one wider than the screen keeps its top-left corner on it. The main
// window itself stays where it was stored as long as it lies on the screen.

#include "collect/main_window.h"
#include "common/identity.h"
#include "dialogs/info_form_commercial.h"
#include "dialogs/progress_dialog.h"
#include "options/option_form.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "platform/filesystem.h"
#include "platform/qt/qtservices.h"
#include "support/guirecorders.h"
#include "support/windowfakes.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace namfex;
using namespace namfex::test;

namespace {

constexpr int ScreenPixelsWide = 1280;
constexpr int ScreenPixelsHigh = 1024;
constexpr int Scale = 2;

// Where a window lies on the free area: wholly, or, where it is wider or higher than the area,
// with its top-left corner on the area's top or left edge. Empty when it does; else what is wrong.
QString offScreen(const QWidget& window)
{
    const QRect area = window.screen()->availableGeometry();
    const QRect outer = window.frameGeometry();
    const bool fitsAcross = outer.width() <= area.width();
    const bool fitsDown = outer.height() <= area.height();
    const bool acrossOk =
        fitsAcross ? outer.left() >= area.left() && outer.right() <= area.right() : outer.left() == area.left();
    const bool downOk =
        fitsDown ? outer.top() >= area.top() && outer.bottom() <= area.bottom() : outer.top() == area.top();
    if (acrossOk && downOk)
        return {};
    return QStringLiteral("%1 at %2,%3 size %4x%5 on a free area of %6x%7")
        .arg(window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                           : window.objectName())
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.width())
        .arg(outer.height())
        .arg(area.width())
        .arg(area.height());
}

// A fixed-size window keeps the size it was made with.
bool keptItsSize(const QWidget& window)
{
    return window.minimumSize() == window.maximumSize() && window.size() == window.minimumSize();
}

} // namespace

class OnScreenTest : public QObject, protected WindowFixture
{
    Q_OBJECT

    LoggingSettings m_backend{m_log};
    SettingsStore m_settings{m_backend};
    RecordingOpener m_opener;

private slots:
    void theScreenIsTheOneOfTheTest()
    {
        // 1280 x 1024 pixels at 200 %: the windows are laid out on 640 x 512.
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->availableGeometry(), QRect(0, 0, ScreenPixelsWide / Scale, ScreenPixelsHigh / Scale));
        QCOMPARE(screen->devicePixelRatio(), double(Scale));
    }

    void everyWindowLiesOnTheScreen_data()
    {
        // The main window's stored "_Left" and "_Top" (twips; 15 to the pixel, the screen is
        // 9600 x 7680) and where it is expected, in pixels; (-1, -1): wherever it fits.
        QTest::addColumn<QString>("storedLeft");
        QTest::addColumn<QString>("storedTop");
        QTest::addColumn<QPoint>("expectedMain");
        QTest::newRow("first start") << QStringLiteral("-1") << QStringLiteral("-1") << QPoint(67, 67);
        QTest::newRow("stored, on the screen") << QStringLiteral("1500") << QStringLiteral("3000") << QPoint(100, 200);
        QTest::newRow("top-left corner") << QStringLiteral("0") << QStringLiteral("0") << QPoint(0, 0);
        QTest::newRow("corner on the screen, window past its right edge")
            << QStringLiteral("9300") << QStringLiteral("1500") << QPoint(-1, 100);
        QTest::newRow("corner on the screen, window past its bottom edge")
            << QStringLiteral("1500") << QStringLiteral("7500") << QPoint(100, -1);
        QTest::newRow("bottom-right corner") << QStringLiteral("9585") << QStringLiteral("7665") << QPoint(-1, -1);
    }

    void everyWindowLiesOnTheScreen()
    {
        QFETCH(QString, storedLeft);
        QFETCH(QString, storedTop);
        QFETCH(QPoint, expectedMain);
        m_backend.values.clear();
        m_backend.values.insert(QStringLiteral("_Left"), storedLeft);
        m_backend.values.insert(QStringLiteral("_Top"), storedTop);

        // The start hint beside the main window, where it is shown.
        QRect hint;
        QString hintOff = QStringLiteral("no hint");
        bool hintKeptItsSize = false;
        m_dialogs.inspect = [&](QDialog& dialog) {
            hint = dialog.frameGeometry();
            hintOff = offScreen(dialog);
            hintKeptItsSize = keptItsSize(dialog);
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
        };
        MainWindow window(windowServices(m_settings, systemFileSystem()));
        window.load();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(offScreen(window).isEmpty(), qPrintable(offScreen(window)));
        QVERIFY(keptItsSize(window));
        // Where the window fits it stays exactly where it was stored. Moved along one edge, it
        // keeps the other coordinate, within the one pixel by which the headless platform's
        // frame (half a pixel wide at 200 %) rounds.
        const bool moved = expectedMain.x() < 0 || expectedMain.y() < 0;
        const int slack = moved ? 1 : 0;
        if (expectedMain.x() >= 0)
            QVERIFY2(qAbs(window.pos().x() - expectedMain.x()) <= slack, qPrintable(QString::number(window.pos().x())));
        if (expectedMain.y() >= 0)
            QVERIFY2(qAbs(window.pos().y() - expectedMain.y()) <= slack, qPrintable(QString::number(window.pos().y())));
        QVERIFY2(hintOff.isEmpty(), qPrintable(QStringLiteral("hint: ") + hintOff));
        QVERIFY(hintKeptItsSize);

        OptionForm options(m_options, m_settings, &window, m_opener);
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        QVERIFY2(offScreen(options).isEmpty(), qPrintable(offScreen(options)));
        QVERIFY(keptItsSize(options));
        options.hide();

        QPointer<InfoFormCommercial> about;
        ShowInfoForm(about, &window, m_opener);
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QVERIFY2(offScreen(*about).isEmpty(), qPrintable(offScreen(*about)));
        QVERIFY(keptItsSize(*about));
        delete about;

        ProgressDialog progress(&window);
        progress.openBeside(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        QVERIFY2(offScreen(progress).isEmpty(), qPrintable(offScreen(progress)));
        QVERIFY(keptItsSize(progress));
        progress.hide();
    }

    // Where it fits, a window beside the main window opens exactly at its offset: the keeping
    // on the screen moves nothing that is on it.
    void aWindowOnTheScreenIsNotMoved()
    {
        m_backend.values.clear();
        m_backend.values.insert(QStringLiteral("_Left"), QStringLiteral("0"));
        m_backend.values.insert(QStringLiteral("_Top"), QStringLiteral("0"));
        QPoint hint;
        m_dialogs.inspect = [&](QDialog& dialog) {
            hint = dialog.pos();
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
        };
        MainWindow window(windowServices(m_settings, systemFileSystem()));
        window.load();
        QCOMPARE(window.pos(), QPoint(0, 0));
        QCOMPARE(hint, QPoint(1200 / 15, 800 / 15));
        ProgressDialog progress(&window);
        progress.openBeside(&window);
        QCOMPARE(progress.pos(), QPoint(1200 / 15, 800 / 15));
    }
};

// The test's screen: 1280 x 1024 pixels through the headless platform's screen description,
// at 200 %, set before the application exists; the settings in a fresh temporary folder.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit().constData(), 1);
    const QString screens = home.path() + QStringLiteral("/screens.json");
    QFile description(screens);
    if (!description.open(QIODevice::WriteOnly))
        return 2;
    description.write(QStringLiteral(R"({"screens": [{"name": "Test", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                          .arg(ScreenPixelsWide)
                          .arg(ScreenPixelsHigh)
                          .toUtf8());
    description.close();
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toLocal8Bit().constData(), 1);
    ::setenv("QT_SCALE_FACTOR", QByteArray::number(Scale).constData(), 1);
    QApplication app(argc, argv);
    OnScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "onscreen_test.moc"
