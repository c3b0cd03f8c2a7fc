/*
 * Tests SettingsStore over the file backend. ReadValue returns the stored string, or else the
 * default given, or an empty string when no default is given. SaveValue writes through to disk at
 * once and reports failure as false. The backend reads and writes the settings path only when a
 * regular file, or a link to one, stands there; anything else gives defaults and refused saves.
 * ReadStoredOptions turns the stored option text and mask into an OptionSet and falls back to the
 * default option text. Each test gets a fresh temporary folder as its configuration home.
 */
#include "options/optionpersistence.h"
#include "options/settingsstore.h"
#include "platform/posix/filesettingsbackend.h"

#include "support/fifotrap.h"
#include "support/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

using namespace namfex;

namespace {

// The settings file below a fresh temporary configuration folder for one test.
class SettingsStoreTest : public testing::Test
{
protected:
    // A QTemporaryDir may fail to be created. It is removed with its contents when the fixture
    // goes away.
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }
    QString settingsFile() const { return namfex::test::settingsFileIn(m_home.path()); }

    QTemporaryDir m_home;
};

TEST_F(SettingsStoreTest, MissingKeyGivesTheDefault)
{
    FileSettingsBackend backend(settingsFile());
    SettingsStore store(backend);
    EXPECT_EQ(store.ReadValue(SettingsKey::Top, SettingsDefault::Position), QStringLiteral("-1"));
    // With no default given, a missing key reads as an empty string.
    EXPECT_EQ(store.ReadValue(SettingsKey::HintPrefix + QStringLiteral("100")), QString());
    // A read on a missing file must leave it missing.
    EXPECT_FALSE(QFile::exists(settingsFile())) << "reading must not create the store";
}

TEST_F(SettingsStoreTest, ExistingEmptyValueIsEmptyNotTheDefault)
{
    FileSettingsBackend backend(settingsFile());
    SettingsStore store(backend);
    ASSERT_TRUE(store.SaveValue(SettingsKey::Options, QString()));
    // A stored empty value is returned as empty, and the default is used only for a missing key.
    EXPECT_EQ(store.ReadValue(SettingsKey::Options, QStringLiteral("01010101000110")), QString());
    // ... and every flag then comes out clear.
    EXPECT_EQ(BuildOptionText(ReadStoredOptions(store).flags), QStringLiteral("00000000000000"));
}

TEST_F(SettingsStoreTest, SavedValueIsOnDiskAtOnceAndReadByAFreshStore)
{
    {
        FileSettingsBackend backend(settingsFile());
        SettingsStore store(backend);
        ASSERT_TRUE(store.SaveValue(SettingsKey::Mask, QStringLiteral(" .doc, Rechnung; ä")));
        // Numbers are stored without a fractional part: 1234.0 is written as "1234" and -15.0 as
        // "-15", as the file check below shows.
        ASSERT_TRUE(store.SaveValue(SettingsKey::Top, 1234.0));
        ASSERT_TRUE(store.SaveValue(SettingsKey::Left, -15.0));
        // Written through: the file holds it before the store goes away.
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content.contains("_Top=1234")) << content.constData();
        EXPECT_TRUE(content.contains("_Left=-15")) << content.constData();
    }
    FileSettingsBackend fresh(settingsFile());
    SettingsStore store(fresh);
    EXPECT_EQ(store.ReadValue(SettingsKey::Mask), QStringLiteral(" .doc, Rechnung; ä"));
    EXPECT_EQ(store.ReadValue(SettingsKey::Top), QStringLiteral("1234"));
    EXPECT_EQ(store.ReadValue(SettingsKey::Left), QStringLiteral("-15"));
    // Key lookup is case-sensitive, so "_top" does not find "_Top".
    EXPECT_EQ(store.ReadValue(QStringLiteral("_top")), QString()) << "keys are compared exactly";
}

TEST_F(SettingsStoreTest, StoredOptionsFallBackToDefaultsOnFirstRun)
{
    FileSettingsBackend backend(settingsFile());
    SettingsStore store(backend);
    OptionSet options = ReadStoredOptions(store);
    EXPECT_EQ(BuildOptionText(options.flags), QStringLiteral("01010101000110"));
    EXPECT_EQ(options.mask, QString());

    store.SaveValue(SettingsKey::Options, QStringLiteral("1001"));
    store.SaveValue(SettingsKey::Mask, QStringLiteral(" x "));
    options = ReadStoredOptions(store);
    // A short option text is padded with clear flags: "1001" becomes "10010000000000".
    EXPECT_EQ(BuildOptionText(options.flags), QStringLiteral("10010000000000"));
    // The mask keeps its leading and trailing spaces.
    EXPECT_EQ(options.mask, QStringLiteral(" x "));
}

TEST_F(SettingsStoreTest, UnwritableStoreReportsFailure)
{
    // A regular file where the configuration folder should be: nothing can be written below it.
    const QString blocker = m_home.path() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FileSettingsBackend backend(test::settingsFileIn(blocker));
    SettingsStore store(backend);
    EXPECT_FALSE(store.SaveValue(SettingsKey::Mask, QStringLiteral("x")));
    // After the failed save, the read falls back to the default.
    EXPECT_EQ(store.ReadValue(SettingsKey::Mask, QStringLiteral("default")), QStringLiteral("default"));
}

TEST_F(SettingsStoreTest, OnlyARegularFileIsReadOrWritten)
{
    // Whatever else stands where the settings file belongs gives the defaults, refuses saves
    // and stays as it is; nothing opens it, so nothing waits on it.
    const std::string path = settingsFile().toStdString();
    // Creates the folder that the settings file belongs in, so that each special file can be
    // placed at its path.
    ASSERT_TRUE(QDir().mkpath(m_home.path() + QStringLiteral("/Quorvel Software")));
    const auto checkDefaultsAndNoSave = [&] {
        FileSettingsBackend backend(settingsFile());
        SettingsStore store(backend);
        EXPECT_EQ(store.ReadValue(SettingsKey::Options, QStringLiteral("default")), QStringLiteral("default"));
        // Stored options fall back to the default option text, as they do on a first run.
        EXPECT_EQ(ReadStoredOptions(store).flags, ParseOptionText(QString::fromLatin1(DefaultOptionText)));
        EXPECT_FALSE(store.SaveValue(SettingsKey::Mask, QStringLiteral("x")));
    };
    {
        SCOPED_TRACE("FIFO");
        const test::FifoTrap fifo(path);
        ASSERT_TRUE(fifo.made());
        checkDefaultsAndNoSave();
        // FifoTrap counts how often the FIFO was opened for reading. Zero means the backend never
        // opened it.
        EXPECT_EQ(fifo.readers(), 0) << "the FIFO was opened to be read: the program would have waited there";
        EXPECT_TRUE(fifo.intact());
    }
    // A device of the test's own, never one of the system's: a faulty save run as root would
    // put a file in its place. Only root may make one.
    const std::string device = m_home.path().toStdString() + "/zero";
    // mknod fails for users other than root, so this case runs only as root.
    if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 5)) == 0) {
        SCOPED_TRACE("link to a device");
        std::filesystem::create_symlink(device, path);
        checkDefaultsAndNoSave();
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_TRUE(std::filesystem::is_character_file(device));
        // The link is removed so that the next case can use the path.
        std::filesystem::remove(path);
    }
    {
        SCOPED_TRACE("socket");
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and the path is shorter than sun_path, so the copied path stays
        // NUL-terminated.
        ASSERT_LT(path.size(), sizeof(address.sun_path));
        std::copy(path.begin(), path.end(), address.sun_path);
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        checkDefaultsAndNoSave();
        EXPECT_TRUE(std::filesystem::is_socket(path));
        ::close(sock);
        // Closing the socket leaves its file in place, so the file is removed here.
        std::filesystem::remove(path);
    }
    {
        SCOPED_TRACE("folder");
        std::filesystem::create_directory(path);
        checkDefaultsAndNoSave();
        EXPECT_TRUE(std::filesystem::is_directory(path));
        std::filesystem::remove(path);
    }
}

// A link to a regular file is followed both for reading and for saving.
TEST_F(SettingsStoreTest, ALinkToARegularFileIsTheStore)
{
    const QString target = m_home.path() + QStringLiteral("/elsewhere.conf");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nMask=.pdf\n");
    file.close();
    ASSERT_TRUE(QDir().mkpath(m_home.path() + QStringLiteral("/Quorvel Software")));
    ASSERT_TRUE(QFile::link(target, settingsFile()));
    FileSettingsBackend backend(settingsFile());
    SettingsStore store(backend);
    EXPECT_EQ(store.ReadValue(SettingsKey::Mask), QStringLiteral(".pdf"));
    EXPECT_TRUE(store.SaveValue(SettingsKey::Options, QStringLiteral("10100011000110")));
    EXPECT_EQ(store.ReadValue(SettingsKey::Options), QStringLiteral("10100011000110"));
}

} // namespace
