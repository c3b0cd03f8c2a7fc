// The program meets a damaged settings file: it starts with sound options and position,
// never crashes, and a store that cannot be written loses only what could not be written.

#include "collect/main_window.h"
#include "gui/guitestmain.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "platform/filesystem.h"
#include "platform/posix/filesettingsbackend.h"
#include "support/fifotrap.h"
#include "support/settingsfile.h"
#include "support/windowfakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace namfex;
using namespace namfex::test;

// Each test writes a settings file into its own temporary config folder, then opens and closes a
// MainWindow over the file-backed store and checks the fixture's m_options and m_log and what the
// store reads back afterwards.
class BadSettingsTest : public QObject, protected WindowFixture
{
    Q_OBJECT

    QTemporaryDir m_config;
    // Members are built in declaration order, so m_config must stay above the backend whose file
    // path it supplies, and m_backend above the store that refers to it.
    FileSettingsBackend m_backend{test::settingsFileIn(m_config.path())};
    SettingsStore m_settings{m_backend};

    QString settingsFile() const { return test::settingsFileIn(m_config.path()); }

    void writeSettings(const QByteArray& content) { QVERIFY(test::writeSettingsFile(m_config.path(), content)); }

    // The window is loaded, closed and then handed back, so the caller keeps it alive while it
    // checks what closing stored.
    std::unique_ptr<MainWindow> openAndClose()
    {
        auto window = std::make_unique<MainWindow>(windowServices(m_settings, systemFileSystem(), "C"));
        window->load();
        window->close();
        return window;
    }

private slots:
    // Closing the window in every test must not count as the last window closing and end the
    // application before the next test.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Runs before every test, so options, log entries and a settings file from one row or test
    // never carry into the next.
    void init()
    {
        m_options = OptionSet();
        m_log.events.clear();
        QFile::remove(settingsFile());
    }

    // Each row gives raw file content, the option text expected after loading it and the expected
    // mask.
    void damagedFileStillStarts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("optionText");
        QTest::addColumn<QString>("mask");
        // The explicit length is needed because the content holds NUL bytes, and a QByteArray made
        // from a bare literal would stop at the first one.
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[General\x01\nOptions=\x80\x81\n\x00=\x00", 26)
                                     << "00000000000000"
                                     << "";
        QTest::newRow("no section, broken lines") << QByteArray("Options\n=\n[\n]]]\nMask") << "01010101000110"
                                                  << "";
        QTest::newRow("letters and signs")
            << QByteArray("[General]\nOptions=a1-1 1x9\nMask=\"\\t\\x01\\n\"\n") << "01010101000000"
            << "\t\x01\n";
        QTest::newRow("list-like mask") << QByteArray("[General]\nMask=.doc, .pdf\n") << "01010101000110"
                                        << ".doc, .pdf";
        QTest::newRow("huge and fractional positions")
            << QByteArray("[General]\n_Top=1e308\n_Left=12.5\nOptions=0101010100011\n") << "01010101000110"
            << "";
        QTest::newRow("variant syntax") << QByteArray("[General]\nOptions=@Variant(\\0\\0\\0\\x7f\\0)\n")
                                        << "00000000000000"
                                        << "";
    }

    void damagedFileStillStarts()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, optionText);
        QFETCH(QString, mask);
        writeSettings(content);
        const auto window = openAndClose();
        QCOMPARE(BuildOptionText(m_options.flags), optionText);
        QCOMPARE(m_options.mask, mask);
        QVERIFY2(!m_log.matching(QStringLiteral("dialog:")).isEmpty(), "the start hint was shown");
        // Closing stored a sound position, read back as numbers.
        bool topIsNumber = false;
        bool leftIsNumber = false;
        // Only the conversion flags matter here, so even rows with 1e308 or 12.5 as positions must
        // end with values that read back as numbers.
        m_settings.ReadValue(SettingsKey::Top).toDouble(&topIsNumber);
        m_settings.ReadValue(SettingsKey::Left).toDouble(&leftIsNumber);
        QVERIFY(topIsNumber && leftIsNumber);
    }

    // The settings folder is made first so that the FIFO can take the settings file's place inside
    // it.
    void settingsThatAreNoRegularFileGiveTheDefaults()
    {
        // A FIFO would keep the program waiting before its window shows.
        QVERIFY(QDir().mkpath(m_config.path() + QStringLiteral("/Quorvel Software")));
        const test::FifoTrap fifo(settingsFile().toStdString());
        QVERIFY(fifo.made());
        const auto window = openAndClose();
        QCOMPARE(BuildOptionText(m_options.flags), QString::fromLatin1(DefaultOptionText));
        QVERIFY2(!m_log.matching(QStringLiteral("dialog:")).isEmpty(), "the start hint was shown");
        QCOMPARE(fifo.readers(), 0);
        QVERIFY(fifo.intact()); // closing did not store the position in its place
    }

    // Slots run in declaration order and m_config lives as long as the test object, so the folder
    // made by the FIFO test still exists and is removed before the blocking file can be created.
    void storeThatCannotBeWrittenLosesOnlyThatWrite()
    {
        // A regular file where the settings folder belongs.
        QFile blocker(m_config.path() + QStringLiteral("/Quorvel Software"));
        QDir(m_config.path() + QStringLiteral("/Quorvel Software")).removeRecursively();
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto window = openAndClose();
        QCOMPARE(BuildOptionText(m_options.flags), QString::fromLatin1(DefaultOptionText));
        QVERIFY(!window->isVisible());
        // Nothing could be stored, so reading Top falls back to the default passed in.
        QCOMPARE(m_settings.ReadValue(SettingsKey::Top, QStringLiteral("none")), QStringLiteral("none"));
        QVERIFY(blocker.remove());
    }
};

NAMFEX_GUI_TEST_MAIN(BadSettingsTest)
#include "bad_settings_test.moc"
