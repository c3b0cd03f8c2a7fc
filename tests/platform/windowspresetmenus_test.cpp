// Explorer's "Senden an" entries of the presets: one shortcut per preset, whose command gives the
// preset's name back as one argument whatever it holds, updated and removed with the presets.

#include "platform/presetmenus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

using namespace namfex;

namespace {

struct Shortcut
{
    QString target;
    QStringList arguments; // as the program started by it reads them
};

// What a shortcut file starts, read through the shell as Explorer reads it.
std::optional<Shortcut> readShortcut(const QString& path)
{
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    std::optional<Shortcut> shortcut;
    wchar_t target[MAX_PATH] = {};
    wchar_t arguments[INFOTIPSIZE] = {};
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
        SUCCEEDED(link->GetArguments(arguments, INFOTIPSIZE))) {
        shortcut = Shortcut{QString::fromWCharArray(target), {}};
        int count = 0;
        const std::wstring line = L"namfex.exe " + std::wstring(arguments);
        wchar_t** words = ::CommandLineToArgvW(line.c_str(), &count);
        for (int i = 1; i < count; ++i)
            shortcut->arguments << QString::fromWCharArray(words[i]);
        ::LocalFree(words);
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    return shortcut;
}

class WindowsPresetMenusTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "namfex_core_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv); // the shortcuts lead to the running program
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }

    // The folder's files; shortcuts count as links for Qt, and those that lead nowhere as system files.
    QStringList entries() const { return QDir(m_sendTo.path()).entryList(QDir::Files | QDir::System); }

    QTemporaryDir m_sendTo;
};

TEST_F(WindowsPresetMenusTest, EachPresetGetsAShortcutThatNamesItAsOneArgument)
{
    ASSERT_TRUE(m_sendTo.isValid());
    // The installer's own entry and a stranger's stay as they are; the entry of a preset that is
    // gone (here one that leads nowhere) goes.
    for (const QString& other :
         {QStringLiteral("Namfex!.lnk"), QStringLiteral("Andere.lnk"), QStringLiteral("Namfex! (Vorlage Alt).lnk")}) {
        QFile file(m_sendTo.filePath(other));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not ours");
    }
    const struct
    {
        QString name;
        QString file; // the shortcut's file name
    } cases[] = {
        {QStringLiteral("Bilder"), QStringLiteral("Namfex! (Vorlage Bilder).lnk")},
        {QStringLiteral("Zitat \"a\" mit \\ und \\\\\" am Ende\\"),
         QStringLiteral("Namfex! (Vorlage Zitat _a_ mit _ und ___ am Ende_).lnk")},
        {QStringLiteral("a/b:c*?"), QStringLiteral("Namfex! (Vorlage a_b_c__).lnk")},
        {QStringLiteral("Ärger|<> %PATH% --hidden"), QStringLiteral("Namfex! (Vorlage Ärger___ %PATH% --hidden).lnk")},
    };
    QStringList names;
    for (const auto& c : cases)
        names << c.name;

    const PresetMenuUpdate first = UpdatePresetMenus(names, m_sendTo.path());
    EXPECT_TRUE(first.written);
    EXPECT_TRUE(first.changed);
    EXPECT_TRUE(first.leftOut.isEmpty());
    EXPECT_FALSE(QFile::exists(m_sendTo.filePath(QStringLiteral("Namfex! (Vorlage Alt).lnk"))));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<Shortcut> shortcut = readShortcut(m_sendTo.filePath(c.file));
        ASSERT_TRUE(shortcut);
        EXPECT_EQ(shortcut->target, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
        EXPECT_EQ(shortcut->arguments, (QStringList{QStringLiteral("--preset"), c.name}));
    }
    EXPECT_FALSE(UpdatePresetMenus(names, m_sendTo.path()).changed); // all current: nothing written

    // A name that makes the same file name as another's gets no entry of its own.
    const PresetMenuUpdate clash =
        UpdatePresetMenus({QStringLiteral("Bilder"), QStringLiteral("a?b"), QStringLiteral("a*b")}, m_sendTo.path());
    EXPECT_EQ(clash.leftOut, QStringList{QStringLiteral("a*b")});
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Andere.lnk"), QStringLiteral("Namfex! (Vorlage a_b).lnk"),
                                      QStringLiteral("Namfex! (Vorlage Bilder).lnk"), QStringLiteral("Namfex!.lnk")}));
    EXPECT_EQ(readShortcut(m_sendTo.filePath(QStringLiteral("Namfex! (Vorlage a_b).lnk")))->arguments,
              (QStringList{QStringLiteral("--preset"), QStringLiteral("a?b")}));

    // Presets gone: their entries go, the others' files stay.
    EXPECT_TRUE(UpdatePresetMenus({}, m_sendTo.path()).changed);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Andere.lnk"), QStringLiteral("Namfex!.lnk")}));
}

} // namespace
