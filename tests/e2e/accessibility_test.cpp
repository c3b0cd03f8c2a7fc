// What a screen reader finds: on an X server of its own, with a session bus and an accessibility
// bus of its own, Namfex! is read through the accessibility interface the desktop uses, and every
// control of the main window and of the dialogs opened from it has a name.

#include "common/identity.h"
#include "options/settingsstore.h"
#include "platform/posix/filesettingsbackend.h"
#include "support/xdesktop.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace namfex;
using test::XDesktop;

class AccessibilityTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<XDesktop> m_desktop;

    // Starts a session bus and the accessibility bus for the desktop's programs.
    bool startBuses()
    {
        m_desktop->setErrorsForwarded(false); // the buses' chatter stays out of the log
        QProcess& bus =
            m_desktop->startOnDesktop(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!QTest::qWaitFor(
                [&] {
                    bus.waitForReadyRead(100);
                    return bus.canReadLine();
                },
                XDesktop::WaitMs))
            return false;
        const QString address = QString::fromLatin1(bus.readLine().trimmed());
        m_desktop->environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        QProcess& launcher =
            m_desktop->startOnDesktop(QStringLiteral(NAMFEX_ATSPI_BUS_LAUNCHER), {"--launch-immediately"});
        m_desktop->setErrorsForwarded(true);
        // The launcher names its bus on the session bus once the bus runs.
        return QTest::qWaitFor(
            [&] {
                return launcher.state() == QProcess::Running &&
                       m_desktop
                           ->run(QStringLiteral("dbus-send"), {"--session", "--print-reply", "--dest=org.a11y.Bus",
                                                               "/org/a11y/bus", "org.a11y.Bus.GetAddress"})
                           .contains("unix:");
            },
            XDesktop::WaitMs);
    }

    // How many controls the script found in the window of that title.
    static int controlsOf(const QByteArray& found, const char* title)
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^%1: (\\d+) controls$").arg(QRegularExpression::escape(title)),
                               QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(found));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        for (const QString& tool : {XDesktop::missingTool(), QStringLiteral("dbus-daemon"), QStringLiteral("dbus-send"),
                                    QStringLiteral(NAMFEX_ATSPI_BUS_LAUNCHER), QStringLiteral(NAMFEX_SYSTEM_PYTHON)}) {
            if (!tool.isEmpty() && QStandardPaths::findExecutable(tool).isEmpty() && !QFileInfo(tool).isExecutable())
                QSKIP(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps.sh --with-tests)").arg(tool)));
        }
        if (QProcess::execute(QStringLiteral(NAMFEX_SYSTEM_PYTHON), {"-c", "import pyatspi"}) != 0)
            QSKIP("pyatspi is missing (scripts/install-deps.sh --with-tests)");
        m_desktop = std::make_unique<XDesktop>();
        QVERIFY(m_desktop->start());
        QVERIFY(startBuses());
        // Qt's programs speak on the accessibility bus only when a screen reader asks, or always
        // with this.
        m_desktop->environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

        // Both hints switched off: the main window is the only window at the start.
        FileSettingsBackend backend(UserSettingsPath());
        SettingsStore settings(backend);
        QVERIFY(settings.SaveValue(QStringLiteral("_SID100"), VersionLabel(VersionBare)));
        QVERIFY(settings.SaveValue(QStringLiteral("_SID200"), VersionLabel(VersionBare)));
    }

    void cleanup() { m_desktop->stopAll(); }

    // The main window, the options dialog opened with its button, and the list-shape dialog
    // opened from there: every push button, radio button, check box, text field, list and
    // picture that takes the focus has a name.
    void everyControlHasAName()
    {
        QProcess& namfex = m_desktop->start(QStringLiteral(NAMFEX_PROGRAM), {});
        QVERIFY(!m_desktop->waitForWindow(QStringLiteral("Namfex!")).isEmpty());
        int status = -1;
        QByteArray errors;
        const QByteArray found = m_desktop->run(
            QStringLiteral(NAMFEX_SYSTEM_PYTHON),
            {QStringLiteral(NAMFEX_ACCESSIBLE_NAMES), QString::number(namfex.processId()), QStringLiteral("Namfex!"),
             QStringLiteral("Optionen>Optionen"), QString::fromUtf8("Listenform…>Listenform")},
            &status, &errors);
        qInfo().noquote() << found;
        QVERIFY2(status == 0, (found + errors).constData());
        // The walk reached the controls: the picture and four buttons, and the options dialog's
        // mask box, its "Alle", "Listenform…" and "Schließen", its picture and its fourteen
        // choices (fewer would be a walk that missed some).
        QCOMPARE(controlsOf(found, "Namfex!"), 5);
        QVERIFY(controlsOf(found, "Namfex! Optionen") >= 18);
        // The list-shape dialog: its presets, name forms, orders, columns, patterns, depth,
        // line ends, preview and buttons.
        QVERIFY(controlsOf(found, "Listenform") >= 24);
    }
};

int main(int argc, char** argv)
{
    return namfex::test::RunWithPrivateHome<AccessibilityTest>(argc, argv);
}

#include "accessibility_test.moc"
