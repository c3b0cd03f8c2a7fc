/*
 * Tests UpdatePresetMenus, which writes context menu entries for presets under a given data
 * folder: one Dolphin service menu file and one or more Nemo action files named "namfex-preset*".
 * Helpers read the written files back with the test's own key-file reader and Exec splitter,
 * mapping each entry's caption to the arguments of its command. Each test then compares that map
 * with caption() and command() for the preset names it passed. The last test checks that the
 * reader itself refuses unquoted characters, so a quoting mistake in the written files shows up as
 * a mismatch instead of passing.
 */
#include "platform/presetmenus.h"

#include "support/desktopexec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace namfex;
using namfex::test::readKeyFile;
using namfex::test::splitExec;
using namfex::test::unescapeValue;

namespace {

QString dolphinFile(const QString& dataHome)
{
    return dataHome + QStringLiteral("/kio/servicemenus/namfex-presets.desktop");
}

// The name filter picks only the preset files, so the package's own namfex.nemo_action and other
// programs' actions are not read as entries.
QStringList nemoFiles(const QString& dataHome)
{
    const QDir dir(dataHome + QStringLiteral("/nemo/actions"));
    QStringList files;
    for (const QString& file : dir.entryList({QStringLiteral("namfex-preset*")}, QDir::Files))
        files.append(dir.filePath(file));
    return files;
}

// The preset entries of the Dolphin file: caption → arguments of the command.
QMap<QString, QStringList> dolphinEntries(const QString& dataHome)
{
    QMap<QString, QStringList> entries;
    const auto groups = readKeyFile(dolphinFile(dataHome));
    // SkipEmptyParts drops the empty item a trailing semicolon leaves.
    const QStringList actions =
        groups.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("Actions")).split(u';', Qt::SkipEmptyParts);
    for (const QString& action : actions) {
        const auto keys = groups.value(QStringLiteral("Desktop Action ") + action);
        const std::optional<QString> exec = unescapeValue(keys.value(QStringLiteral("Exec")));
        const std::optional<QStringList> arguments = exec ? splitExec(*exec, true) : std::nullopt;
        // An unreadable Name becomes "?" and an unreadable Exec becomes a one-item list holding
        // the raw value, so a comparison fails and shows the offending text; two entries with the
        // same caption collapse into one map key.
        entries.insert(unescapeValue(keys.value(QStringLiteral("Name"))).value_or(QStringLiteral("?")),
                       arguments.value_or(QStringList{QStringLiteral("unreadable: ") + keys.value("Exec")}));
    }
    return entries;
}

QMap<QString, QStringList> nemoEntries(const QString& dataHome)
{
    QMap<QString, QStringList> entries;
    for (const QString& file : nemoFiles(dataHome)) {
        const auto keys = readKeyFile(file).value(QStringLiteral("Nemo Action"));
        const std::optional<QString> exec = unescapeValue(keys.value(QStringLiteral("Exec")));
        const std::optional<QStringList> arguments = exec ? splitExec(*exec, false) : std::nullopt;
        entries.insert(unescapeValue(keys.value(QStringLiteral("Name"))).value_or(QStringLiteral("?")),
                       arguments.value_or(QStringList{QStringLiteral("unreadable: ") + keys.value("Exec")}));
    }
    return entries;
}

QString caption(const QString& name)
{
    return QStringLiteral("Namen mit Namfex! (Vorlage „%1“) kopieren").arg(name);
}

QStringList command(const QString& name)
{
    // %F is the field code the file manager replaces with the selected files.
    return {QStringLiteral("namfex"), QStringLiteral("--preset"), name, QStringLiteral("%F")};
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // "(missing)" makes a missing file differ from any expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Whatever a preset is called, its name reaches namfex as one argument, exactly as it is, and
// nothing of it becomes part of the command; where a file manager cannot be given a name
// safely, that preset has no entry there.
TEST(PresetMenusTest, AwkwardNamesReachTheCommandAsOneArgument)
{
    // Each case pairs a name with whether Nemo gets an entry; names containing '%' are left out of
    // Nemo only and still appear in Dolphin.
    const struct
    {
        const char* what;
        QString name;
        bool inNemo;
    } cases[] = {
        {"plain", QStringLiteral("Fotos"), true},
        {"double quotes", QStringLiteral("Der \"beste\" Baum"), true},
        {"single quote", QStringLiteral("Anna's Liste"), true},
        {"dollar", QStringLiteral("$HOME $(rm -rf ~) ${x}"), true},
        {"backslash", QStringLiteral("C:\\Daten\\ \\\" \\\\"), true},
        {"backquotes", QStringLiteral("`id` `"), true},
        {"semicolon and shell characters", QStringLiteral("a; b && c | d > e < f * ? ~ # ( )"), true},
        {"umlauts", QStringLiteral("Größe – Übersicht"), true},
        {"leading dash", QStringLiteral("--help"), true},
        {"spaces", QStringLiteral("  zwei  Leerzeichen "), true},
        {"underscore", QStringLiteral("_a_b"), true},
        {"percent", QStringLiteral("100 %"), false},
        {"field code", QStringLiteral("%F %f %U %%"), false},
    };
    // The Dolphin file checked as a desktop file too, where the checker is at hand.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so entries from earlier cases cannot be read back.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const PresetMenuUpdate update = UpdatePresetMenus({c.name}, home.path());
        EXPECT_TRUE(update.written);
        EXPECT_TRUE(update.leftOut.isEmpty());
        EXPECT_EQ(update.leftOutOfNemo, c.inNemo ? QStringList() : QStringList{c.name});
        if (!validator.isEmpty()) {
            QProcess validate;
            validate.start(validator, {dolphinFile(home.path())});
            ASSERT_TRUE(validate.waitForFinished(30000));
            EXPECT_EQ(validate.exitCode(), 0);
            // The validator must print nothing, warnings included.
            EXPECT_EQ(validate.readAll().toStdString(), "");
        }
        const QMap<QString, QStringList> entry{{caption(c.name), command(c.name)}};
        EXPECT_EQ(dolphinEntries(home.path()), entry);
        // A name left out of Nemo must leave no Nemo entry at all, not a damaged one.
        EXPECT_EQ(nemoEntries(home.path()), c.inNemo ? entry : decltype(entry)());
    }
}

TEST(PresetMenusTest, NamesNoFileCanHoldGetNoEntry)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QStringList names{QStringLiteral("Zeile\nExec=rm -rf ~"), QStringLiteral("Tab\there"), QStringLiteral("Gut")};
    const PresetMenuUpdate update = UpdatePresetMenus(names, home.path());
    // The names holding a line break and a tab are reported in leftOut in their given order and
    // get no entry in either file; only "Gut" remains.
    EXPECT_EQ(update.leftOut, names.mid(0, 2));
    EXPECT_EQ(dolphinEntries(home.path()).keys(), QStringList{caption(QStringLiteral("Gut"))});
    EXPECT_EQ(nemoEntries(home.path()).keys(), QStringList{caption(QStringLiteral("Gut"))});
}

// The entries follow the presets: one goes with its preset, nothing is written while they
// match, and the files of other programs (and the package's own entries) stay as they are.
TEST(PresetMenusTest, EntriesFollowThePresetsAndLeaveOtherFilesAlone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString h = home.path();
    // Other programs' files and the package's own entries, in both folders, all with the same
    // content so any change to them is easy to spot.
    const QStringList others{
        h + QStringLiteral("/kio/servicemenus/namfex.desktop"), h + QStringLiteral("/kio/servicemenus/andere.desktop"),
        h + QStringLiteral("/nemo/actions/namfex.nemo_action"), h + QStringLiteral("/nemo/actions/andere.nemo_action")};
    for (const QString& path : others) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nExec=andere %F\n");
    }

    PresetMenuUpdate update = UpdatePresetMenus({QStringLiteral("Baum"), QStringLiteral("Fotos")}, h);
    EXPECT_TRUE(update.written);
    // written reports that the update completed, and changed reports that the files' content
    // differed from before.
    EXPECT_TRUE(update.changed);
    EXPECT_EQ(dolphinEntries(h).keys(),
              (QStringList{caption(QStringLiteral("Baum")), caption(QStringLiteral("Fotos"))}));
    EXPECT_EQ(nemoEntries(h).keys(), (QStringList{caption(QStringLiteral("Baum")), caption(QStringLiteral("Fotos"))}));
    EXPECT_TRUE(QFileInfo(dolphinFile(h)).permissions().testFlag(QFile::ExeOwner))
        << "Dolphin runs the user's own entries only when they are executable";

    // Already matching: nothing is written, not even the same bytes again (a write replaces the
    // file, which gets a new inode).
    const auto inodes = [&h] {
        std::vector<ino_t> numbers;
        for (const QString& path : QStringList{dolphinFile(h)} + nemoFiles(h)) {
            struct stat status
            {
            };
            // A file that cannot be stat'ed counts as inode 0.
            numbers.push_back(::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0);
        }
        return numbers;
    };
    const std::vector<ino_t> before = inodes();
    update = UpdatePresetMenus({QStringLiteral("Baum"), QStringLiteral("Fotos")}, h);
    EXPECT_TRUE(update.written);
    EXPECT_FALSE(update.changed);
    EXPECT_EQ(inodes(), before);

    // Dropping a preset rewrites the files without its entry.
    update = UpdatePresetMenus({QStringLiteral("Fotos")}, h);
    EXPECT_TRUE(update.changed);
    EXPECT_EQ(dolphinEntries(h).keys(), QStringList{caption(QStringLiteral("Fotos"))});
    EXPECT_EQ(nemoEntries(h).keys(), QStringList{caption(QStringLiteral("Fotos"))});

    update = UpdatePresetMenus({}, h);
    EXPECT_TRUE(update.written);
    // With no presets left, the Dolphin file and every Nemo preset file are removed.
    EXPECT_FALSE(QFile::exists(dolphinFile(h)));
    EXPECT_TRUE(nemoFiles(h).isEmpty());
    for (const QString& path : others) {
        SCOPED_TRACE(path.toStdString());
        // Every other file is unchanged to the byte.
        EXPECT_EQ(contentOf(path), QByteArray("[Desktop Entry]\nExec=andere %F\n"));
    }
}

// The test's reader itself refuses what a file manager would read otherwise.
TEST(PresetMenusTest, TheReaderRefusesUnquotedCharacters)
{
    // Refused here: $ with or without double quotes, a backquote, a backslash before an ordinary
    // letter, a single % in either mode and %% with the flag unset; unescapeValue also refuses
    // "\$" at the value level.
    EXPECT_FALSE(splitExec(QStringLiteral("namfex --preset $HOME %F"), true));
    EXPECT_FALSE(splitExec(QStringLiteral("namfex --preset \"$HOME\" %F"), true));
    EXPECT_FALSE(splitExec(QStringLiteral("namfex --preset \"`id`\" %F"), false));
    EXPECT_FALSE(splitExec(QStringLiteral("namfex --preset \"a\\b\" %F"), true));
    EXPECT_FALSE(splitExec(QStringLiteral("namfex --preset \"50%\" %F"), true));
    EXPECT_FALSE(splitExec(QStringLiteral("namfex --preset \"50%%\" %F"), false));
    EXPECT_FALSE(unescapeValue(QStringLiteral("a\\$b")));
    // Accepted: inside double quotes "\$" gives "$" and "%%" gives "%", so "a \$b %%" becomes the
    // one argument "a $b %".
    EXPECT_EQ(splitExec(QStringLiteral("namfex --preset \"a \\$b %%\" %F"), true),
              (QStringList{"namfex", "--preset", "a $b %", "%F"}));
}

} // namespace
