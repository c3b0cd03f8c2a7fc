// namfex-list: prints the list that a drop of the given paths onto Namfex! would put on the
// clipboard, byte for byte, for use in scripts.

#include "collect/collation.h"
#include "collect/dropdata.h"
#include "collect/dropmessages.h"
#include "collect/dropprocessor.h"
#include "options/optionpersistence.h"
#include "options/settingsstore.h"
#include "platform/filesystem.h"
#include "platform/services.h"
#include "platform/settingsbackend.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace namfex;

namespace {

constexpr char Usage[] =
    "Aufruf: namfex-list [--options TEXT] [--mask TEXT] [--sort|--no-sort] [--full-path|--no-path]\n"
    "                    [--files|--dirs|--all] [--keep-case|--upper|--lower] [--recurse|--no-recurse]\n"
    "                    [--] PFAD...\n";

constexpr char Help[] =
    "\n"
    "Gibt die Liste aus, die Namfex! beim Ziehen der PFADe (in dieser Reihenfolge) auf sein\n"
    "Symbol in die Zwischenablage stellen würde: UTF-8, CR LF nach jedem Namen.\n"
    "\n"
    "Ohne weitere Angaben gelten die gespeicherten Optionen von Namfex!.\n"
    "  --options TEXT        die 14 Ziffern der Optionen (z. B. 01010101000110)\n"
    "  --mask TEXT           Auswahlmaske für direkt angegebene Dateien (leer: alle)\n"
    "  --sort, --no-sort     alphabetisch ordnen / Reihenfolge des Einsammelns\n"
    "  --full-path, --no-path  mit komplettem Pfad / ohne Pfadangaben\n"
    "  --files, --dirs, --all  Dateinamen / Verzeichnisnamen / beide\n"
    "  --keep-case, --upper, --lower  Schreibweise unverändert / groß / klein\n"
    "  --recurse, --no-recurse  Inhalt von Unterverzeichnissen ermitteln / ignorieren\n"
    "\n"
    "Meldungen erscheinen auf der Standardfehlerausgabe. Rückgabewert: 0 wenn alles\n"
    "übernommen wurde, 1 wenn etwas abgewiesen wurde oder nicht lesbar war, 2 bei falschem Aufruf.\n"
    "Die Zwischenablage und die Einstellungen bleiben unberührt.\n";

// Each switch selects one button of its group.
struct Switch
{
    const char* name;
    OptionFlag chosen;
    OptionFlag other1;
    int other2; // -1 for groups of two
};

constexpr Switch Switches[] = {
    {"--sort", OptSortAlpha, OptNoSort, -1},
    {"--no-sort", OptNoSort, OptSortAlpha, -1},
    {"--full-path", OptFullPath, OptNoPath, -1},
    {"--no-path", OptNoPath, OptFullPath, -1},
    {"--files", OptFileNames, OptDirNames, OptAllNames},
    {"--dirs", OptDirNames, OptFileNames, OptAllNames},
    {"--all", OptAllNames, OptDirNames, OptFileNames},
    {"--keep-case", OptCaseKeep, OptUpperCase, OptLowerCase},
    {"--upper", OptUpperCase, OptCaseKeep, OptLowerCase},
    {"--lower", OptLowerCase, OptCaseKeep, OptUpperCase},
    {"--recurse", OptScanSubdirs, OptIgnoreSubdirs, -1},
    {"--no-recurse", OptIgnoreSubdirs, OptScanSubdirs, -1},
};

class StdoutSink final : public ClipboardSink
{
public:
    bool setText(std::string text) override { return write(text) && std::fflush(stdout) == 0; }

    // Written as it is gathered, in large blocks: the whole list is never held twice.
    bool setTextInPieces(std::size_t, const TextPieces& pieces) override
    {
        return pieces([](std::string_view piece) { return write(piece); }) && std::fflush(stdout) == 0;
    }

private:
    static bool write(std::string_view piece)
    {
        return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    }
};

class StderrMessages final : public MessageSink
{
public:
    void showMessage(const QString& text) override { printError(text); }

    static void printError(QString text)
    {
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        std::fprintf(stderr, "namfex-list: %s\n", text.toUtf8().constData());
    }
};

int usageError(const char* text)
{
    std::fprintf(stderr, "namfex-list: %s\n%s", text, Usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<QString> optionText;
    std::optional<QString> mask;
    std::vector<const Switch*> switches;
    std::vector<std::string> paths;

    const std::string folder = workingFolder(); // relative paths are taken from there
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (onlyPaths || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            paths.push_back(DroppedPath(arg, folder));
        } else if (std::strcmp(arg, "--") == 0) {
            onlyPaths = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::printf("%s%s", Usage, Help);
            return 0;
        } else if (std::strcmp(arg, "--options") == 0 || std::strcmp(arg, "--mask") == 0) {
            if (i + 1 >= argc)
                return usageError("Nach --options und --mask muss ein Text folgen.");
            (arg[2] == 'o' ? optionText : mask) = QString::fromLocal8Bit(argv[++i]);
        } else {
            const auto* found = std::find_if(std::begin(Switches), std::end(Switches),
                                             [&](const Switch& s) { return std::strcmp(s.name, arg) == 0; });
            if (found == std::end(Switches))
                return usageError((std::string("Unbekannte Angabe: ") + arg).c_str());
            switches.push_back(found);
        }
    }
    if (paths.empty())
        return usageError("Es wurde kein Pfad angegeben.");

    OptionSet options;
    if (!optionText || !mask) {
        QtSettingsBackend backend;
        options = ReadStoredOptions(SettingsStore(backend));
    }
    if (optionText)
        options.flags = ParseOptionText(*optionText);
    if (mask)
        options.mask = *mask;
    for (const Switch* s : switches) {
        options.flags[s->chosen] = 1;
        options.flags[s->other1] = 0;
        if (s->other2 >= 0)
            options.flags[s->other2] = 0;
    }

    StdoutSink output;
    StderrMessages messages;
    NoYield yield;
    DropProcessor processor(options, systemFileSystem(), output, messages, yield, NameCollator::environmentLocale());
    const DropOutcome outcome = processor.CollectDroppedNames(paths);
    for (const Failure& failure : outcome.failures) {
        StderrMessages::printError(failure.kind == Failure::Kind::Clipboard
                                       ? QStringLiteral("Die Liste konnte nicht ausgegeben werden.")
                                       : FailureLine(failure));
    }
    return outcome.rejected > 0 || !outcome.failures.empty() ? 1 : 0;
}
