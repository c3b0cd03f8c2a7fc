#include "options/optionpersistence.h"
#include "options/settingsstore.h"
#include "platform/settingsbackend.h"

#include "support/settingsfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace namfex;

namespace {

// Points the per-user configuration at a fresh temporary folder for one test.
class SettingsStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ::setenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit().constData(), 1);
        ::setenv("HOME", m_home.path().toLocal8Bit().constData(), 1);
    }
    QString settingsFile() const { return namfex::test::settingsFileIn(m_home.path()); }

    QTemporaryDir m_home;
};

TEST_F(SettingsStoreTest, MissingKeyGivesTheDefault)
{
    QtSettingsBackend backend;
    SettingsStore store(backend);
    EXPECT_EQ(store.ReadValue(SettingsKey::Top, SettingsDefault::Position), QStringLiteral("-1"));
    EXPECT_EQ(store.ReadValue(SettingsKey::HintPrefix + QStringLiteral("100")), QString());
    EXPECT_FALSE(QFile::exists(settingsFile())) << "reading must not create the store";
}

TEST_F(SettingsStoreTest, ExistingEmptyValueIsEmptyNotTheDefault)
{
    QtSettingsBackend backend;
    SettingsStore store(backend);
    ASSERT_TRUE(store.SaveValue(SettingsKey::Options, QString()));
    EXPECT_EQ(store.ReadValue(SettingsKey::Options, QStringLiteral("01010101000110")), QString());
    // ... and every flag then comes out clear.
    EXPECT_EQ(BuildOptionText(ReadStoredOptions(store).flags), QStringLiteral("00000000000000"));
}

TEST_F(SettingsStoreTest, SavedValueIsOnDiskAtOnceAndReadByAFreshStore)
{
    {
        QtSettingsBackend backend;
        SettingsStore store(backend);
        ASSERT_TRUE(store.SaveValue(SettingsKey::Mask, QStringLiteral(" .doc, Rechnung; ä")));
        ASSERT_TRUE(store.SaveValue(SettingsKey::Top, 1234.0));
        ASSERT_TRUE(store.SaveValue(SettingsKey::Left, -15.0));
        // Written through: the file holds it before the store goes away.
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content.contains("_Top=1234")) << content.constData();
        EXPECT_TRUE(content.contains("_Left=-15")) << content.constData();
    }
    QtSettingsBackend fresh;
    SettingsStore store(fresh);
    EXPECT_EQ(store.ReadValue(SettingsKey::Mask), QStringLiteral(" .doc, Rechnung; ä"));
    EXPECT_EQ(store.ReadValue(SettingsKey::Top), QStringLiteral("1234"));
    EXPECT_EQ(store.ReadValue(SettingsKey::Left), QStringLiteral("-15"));
    EXPECT_EQ(store.ReadValue(QStringLiteral("_top")), QString()) << "keys are compared exactly";
}

TEST_F(SettingsStoreTest, StoredOptionsFallBackToDefaultsOnFirstRun)
{
    QtSettingsBackend backend;
    SettingsStore store(backend);
    OptionSet options = ReadStoredOptions(store);
    EXPECT_EQ(BuildOptionText(options.flags), QStringLiteral("01010101000110"));
    EXPECT_EQ(options.mask, QString());

    store.SaveValue(SettingsKey::Options, QStringLiteral("1001"));
    store.SaveValue(SettingsKey::Mask, QStringLiteral(" x "));
    options = ReadStoredOptions(store);
    EXPECT_EQ(BuildOptionText(options.flags), QStringLiteral("10010000000000"));
    EXPECT_EQ(options.mask, QStringLiteral(" x "));
}

TEST_F(SettingsStoreTest, UnwritableStoreReportsFailure)
{
    // A regular file where the configuration folder should be: nothing can be written below it.
    const QString blocker = m_home.path() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ::setenv("XDG_CONFIG_HOME", blocker.toLocal8Bit().constData(), 1);
    QtSettingsBackend backend;
    SettingsStore store(backend);
    EXPECT_FALSE(store.SaveValue(SettingsKey::Mask, QStringLiteral("x")));
    EXPECT_EQ(store.ReadValue(SettingsKey::Mask, QStringLiteral("default")), QStringLiteral("default"));
}

} // namespace
