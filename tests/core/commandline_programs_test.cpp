// namfex and namfex-list read their command lines alike (help, version, usage errors), run as
// processes without any display; namfex refuses to start without one.

#include "support/temptree.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namfex::test::TempTree;

namespace {

struct ProgramRun
{
    int exitCode;
    std::string out;
    std::string err;
};

// Runs a program with a private home and settings folder and neither an X nor a Wayland
// display: whatever opens a window or reaches a running one fails there.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder = QString(),
                      const QString& display = QString())
{
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

const QString Namfex = QStringLiteral(NAMFEX_PROGRAM);
const QString NamfexList = QStringLiteral(NAMFEX_LIST_PATH);

struct Case
{
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* out; // the start of standard output ("" for none)
    const char* err; // all of standard error after "<program>: " ("" for none)
};

// The same line, the same answer from both programs.
TEST(CommandLineProgramsTest, BothProgramsAnswerAlike)
{
    const Case cases[] = {
        {"help", {"--help"}, 0, "Aufruf: ", ""},
        {"help after an item", {"a.txt", "--help"}, 0, "Aufruf: ", ""},
        {"version", {"--version"}, 0, "Namfex! 4.0.13\n", ""},
        {"an unknown switch", {"--bogus", "a.txt"}, 2, "", "Unbekannte Angabe: --bogus\nAufruf: "},
        {"Qt's own switch", {"-reverse", "a.txt"}, 2, "", "Unbekannte Angabe: -reverse\nAufruf: "},
        {"Qt's switch with its value", {"-style", "a.txt"}, 2, "", "Unbekannte Angabe: -style\nAufruf: "},
        {"an empty path", {"a.txt", ""}, 2, "", "Ein leerer Pfad ist kein Datei- oder Verzeichnisname.\nAufruf: "},
        {"an empty path after --",
         {"--", ""},
         2,
         "",
         "Ein leerer Pfad ist kein Datei- oder Verzeichnisname.\nAufruf: "},
    };
    for (const QString& program : {Namfex, NamfexList}) {
        const std::string name = program.section(QLatin1Char('/'), -1).toStdString();
        for (const Case& c : cases) {
            SCOPED_TRACE(name + ": " + c.name);
            const ProgramRun run = runProgram(program, c.arguments);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            EXPECT_EQ(run.out.substr(0, std::string(c.out).size()), c.out);
            EXPECT_EQ(run.out.empty(), std::string(c.out).empty());
            if (*c.err == '\0') {
                EXPECT_EQ(run.err, "");
            } else {
                const std::string expected = name + ": " + c.err;
                EXPECT_EQ(run.err.substr(0, expected.size()), expected);
                EXPECT_NE(run.err.find("Aufruf: " + name + " "), std::string::npos) << run.err;
            }
        }
    }
}

// Each help says what the program takes, in German.
TEST(CommandLineProgramsTest, HelpDescribesTheCall)
{
    const ProgramRun namfex = runProgram(Namfex, {"--help"});
    for (const char* part :
         {"Aufruf: namfex [--] [PFAD...]\n", "namfex --clipboard\n", "namfex --preset NAME [--] PFAD...\n",
          "--clipboard  ", "--preset NAME  ", "file://", "--help", "--version", "--  ", "läuft", "Rückgabewert"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(QString::fromStdString(namfex.out).toLower().indexOf(QString::fromUtf8(part).toLower()), -1)
            << namfex.out;
    }
    const ProgramRun list = runProgram(NamfexList, {"--help"});
    for (const char* part :
         {"Aufruf: namfex-list ", "file://", "--version", "--copy", "--preset NAME  ", "Vorlage", "Rückgabewert"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(list.out.find(part), std::string::npos) << list.out;
    }
}

// A preset that does not exist is a wrong call of either program (told before namfex looks
// for a display); "Standard" always exists.
TEST(CommandLineProgramsTest, UnknownPresetIsAWrongCall)
{
    TempTree tree{"a.txt"};
    const QString folder = QString::fromStdString(tree.root());
    for (const QString& program : {Namfex, NamfexList}) {
        const std::string name = program.section(QLatin1Char('/'), -1).toStdString();
        SCOPED_TRACE(name);
        const ProgramRun run = runProgram(program, {"--preset", "Fehlt „x“", "a.txt"}, folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, name + ": Die Vorlage „Fehlt „x““ gibt es nicht.\n");
    }
    const ProgramRun standard = runProgram(Namfex, {"--preset", "Standard", "a.txt"}, folder);
    EXPECT_EQ(standard.exitCode, 2);
    EXPECT_NE(standard.err.find("Keine grafische Anzeige"), std::string::npos) << standard.err;
}

// Without a display namfex says so in German before Qt would end it with its own words; so it
// does when the X display it is given does not answer.
TEST(CommandLineProgramsTest, NamfexWithoutADisplayIsRefused)
{
    TempTree tree{"a.txt"};
    const std::string none = "namfex: Keine grafische Anzeige erreichbar (weder DISPLAY noch WAYLAND_DISPLAY ist "
                             "gesetzt): Das Fenster kann nicht geöffnet werden.\n";
    const struct
    {
        const char* display;
        QStringList arguments;
        std::string err;
    } cases[] = {
        {"", {}, none},
        {"", {"a.txt"}, none},
        {"", {"--", "-datei"}, none},
        {":4711",
         {"a.txt"},
         "namfex: Die X-Anzeige „:4711“ (DISPLAY) ist nicht erreichbar: Das Fenster kann nicht geöffnet werden.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.display) + " " + c.arguments.join(' ').toStdString());
        const ProgramRun run =
            runProgram(Namfex, c.arguments, QString::fromStdString(tree.root()), QString::fromLatin1(c.display));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
