// The examples of the manual pages, English and German, run as the reader would type them:
// with namfex-list of this build first on the PATH, in a small home folder of files, and with
// what each example's text promises checked against what the command line gives. The examples
// that need a display (the clipboard, the window) run in the end-to-end tests.

#include "support/manexamples.h"
#include "support/temptree.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace namfex::test;

namespace {

const std::string ManFolder = NAMFEX_MAN_DIR;

// Every manual page source, English and German, with the names of its examples in page order.
struct PageExamples
{
    std::string page;
    std::vector<std::string> names;
};

const std::vector<PageExamples> Pages{
    {"namfex-list.1", {"all-files", "mask", "pdf-below", "copy"}},
    {"de/namfex-list.1", {"all-files", "mask", "pdf-below", "copy"}},
    {"namfex.1", {"folder"}},
    {"de/namfex.1", {"folder"}},
};

std::vector<ManExample> examplesOf(const std::string& page)
{
    return ManPageExamples(ReadTextFile(ManFolder + "/" + page));
}

// The lines of a list, each with its CR LF, in the given order or sorted.
std::string listOf(std::vector<std::string> names, bool sorted = false)
{
    if (sorted)
        std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names)
        list += name + "\r\n";
    return list;
}

// The list's lines in byte order, for an example that promises no order.
std::string sortedLines(const std::string& list)
{
    std::vector<std::string> lines;
    std::istringstream in(list);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines)
        joined += line;
    return joined;
}

struct ExampleCase
{
    std::string page;
    std::string example;
    std::vector<std::string> tree;          // below the home folder
    std::string workingFolder;              // relative to the home folder
    std::string outputFile;                 // relative to the working folder; empty: standard output
    bool anyOrder;                          // the example promises the names, not their order
    std::vector<std::string> expectedNames; // full paths relative to the home folder, or bare names
    bool fullPaths;
};

std::ostream& operator<<(std::ostream& out, const ExampleCase& c)
{
    return out << c.page << " " << c.example;
}

std::vector<ExampleCase> cases()
{
    // The promises of the examples, the same for both languages.
    const std::vector<std::string> pictures{"Bilder/a.jpg",        "Bilder/Urlaub/",       "Bilder/Urlaub/b.jpg",
                                            "Bilder/Urlaub/C.png", "Bilder/Urlaub/.d.jpg", "Bilder/.cache/",
                                            "Bilder/.cache/e.jpg"};
    const std::vector<std::string> filed{"Ablage/Brief.PDF",   "Ablage/alt.pdf.txt",      "Ablage/notiz.txt",
                                         "Ablage/Archiv.pdf/", "Ablage/Archiv.pdf/x.pdf", "Ablage/Scans/",
                                         "Ablage/Scans/y.pdf"};
    const std::vector<std::string> documents{"Dokumente/a.pdf",
                                             "Dokumente/d.pdf.txt",
                                             "Dokumente/2026/",
                                             "Dokumente/2026/B.PDF",
                                             "Dokumente/2026/c.txt",
                                             "Dokumente/2026/Belege/",
                                             "Dokumente/2026/Belege/e.pdf"};
    std::vector<ExampleCase> all;
    for (const char* language : {"en", "de"}) {
        const std::string page = std::string(language) == "en" ? "namfex-list.1" : "de/namfex-list.1";
        // All files below the folder at every depth, bare, sorted with case ignored, no folder
        // names and nothing whose name or folder begins with a dot, into liste.txt.
        all.push_back({page, "all-files", pictures, "", "liste.txt", false, {"a.jpg", "b.jpg", "C.png"}, false});
        // Only the directly given files whose name holds ".pdf" in any case; folders give nothing.
        all.push_back({page, "mask", filed, "Ablage", "", false, {"Ablage/alt.pdf.txt", "Ablage/Brief.PDF"}, true});
        // All PDF files below the folder, however deep, with full path; no other file.
        all.push_back({page,
                       "pdf-below",
                       documents,
                       "",
                       "",
                       true,
                       {"Dokumente/a.pdf", "Dokumente/2026/B.PDF", "Dokumente/2026/Belege/e.pdf"},
                       true});
    }
    return all;
}

class ManPageExampleTest : public ::testing::TestWithParam<ExampleCase>
{
};

TEST_P(ManPageExampleTest, DoesWhatItsTextSays)
{
    const ExampleCase& c = GetParam();
    std::string command;
    for (const ManExample& example : examplesOf(c.page))
        if (example.name == c.example)
            command = example.command;
    ASSERT_FALSE(command.empty()) << c.page << " has no example " << c.example;

    TempTree home;
    for (const std::string& entry : c.tree)
        home.add(entry);
    const std::string workingFolder = home.path(c.workingFolder);

    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString(home.root()));
    env.remove(QStringLiteral("XDG_CONFIG_HOME")); // the stored options of this home: none
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const QString listerFolder = QFileInfo(QStringLiteral(NAMFEX_LIST_PATH)).absolutePath();
    env.insert(QStringLiteral("PATH"), listerFolder + ':' + env.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(QString::fromStdString(workingFolder));
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    ASSERT_TRUE(shell.waitForFinished(60000)) << command;
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(shell.exitCode(), 0) << command << "\n" << shell.readAllStandardError().toStdString();

    std::string output = shell.readAllStandardOutput().toStdString();
    if (!c.outputFile.empty()) {
        EXPECT_EQ(output, "") << "the list goes to " << c.outputFile;
        output = ReadTextFile(workingFolder + "/" + c.outputFile);
    }
    std::vector<std::string> expected;
    for (const std::string& name : c.expectedNames)
        expected.push_back(c.fullPaths ? home.path(name) : name);
    if (c.anyOrder)
        EXPECT_EQ(sortedLines(output), sortedLines(listOf(expected))) << command;
    else
        EXPECT_EQ(output, listOf(expected)) << command;
}

std::string caseName(const ::testing::TestParamInfo<ExampleCase>& info)
{
    std::string name = (info.param.page.starts_with("de/") ? "de_" : "en_") + info.param.example;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(NamfexList, ManPageExampleTest, ::testing::ValuesIn(cases()), caseName);

// Every example of every page is one the tests know, marked so that it can be read, and the
// German page shows the same command lines as the English one.
TEST(ManPageExamplesTest, EveryExampleIsKnownAndBothLanguagesAgree)
{
    for (const PageExamples& expected : Pages) {
        SCOPED_TRACE(expected.page);
        ASSERT_TRUE(std::filesystem::is_regular_file(ManFolder + "/" + expected.page));
        const std::vector<ManExample> examples = examplesOf(expected.page);
        std::vector<std::string> names;
        for (const ManExample& example : examples) {
            names.push_back(example.name);
            EXPECT_FALSE(example.command.empty()) << example.name << " is not one line between .EX and .EE";
            EXPECT_EQ(example.command.find('\\'), std::string::npos) << example.command;
        }
        EXPECT_EQ(names, expected.names);
        if (!expected.page.starts_with("de/")) {
            const std::vector<ManExample> german = examplesOf("de/" + expected.page);
            ASSERT_EQ(german.size(), examples.size());
            for (std::size_t i = 0; i < examples.size(); ++i)
                EXPECT_EQ(german[i].command, examples[i].command) << examples[i].name;
        }
    }
}

// The reading of the marked examples itself: escapes become the characters typed, and a marked
// example that is not a one-line block is reported as empty.
TEST(ManPageExamplesTest, ReadsMarkedBlocks)
{
    const std::string roff = ".SH EXAMPLES\n"
                             ".\\\" example first\n.EX\nfind ~/a \\-iname \\(aq*.pdf\\(aq \\-exec x {} +\n.EE\n"
                             ".EX\nnot marked\n.EE\n"
                             ".\\\" example broken\n.B namfex\\-list\n"
                             ".\\\" example two-lines\n.EX\na\nb\n.EE\n";
    const std::vector<ManExample> examples = ManPageExamples(roff);
    ASSERT_EQ(examples.size(), 3u);
    EXPECT_EQ(examples[0].name, "first");
    EXPECT_EQ(examples[0].command, "find ~/a -iname '*.pdf' -exec x {} +");
    EXPECT_EQ(examples[1].name, "broken");
    EXPECT_EQ(examples[1].command, "");
    EXPECT_EQ(examples[2].name, "two-lines");
    EXPECT_EQ(examples[2].command, "");
}

} // namespace
