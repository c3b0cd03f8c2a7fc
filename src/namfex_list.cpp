// namfex-list: prints the list that a drop of the given paths onto Namfex! would put on the
// clipboard, byte for byte, for use in scripts.

#include "collect/collation.h"
#include "collect/commandline.h"
#include "collect/dropmessages.h"
#include "collect/dropprocessor.h"
#include "collect/listshape.h"
#include "options/optionpersistence.h"
#include "options/optiontable.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/clipboardholder.h"
#include "platform/filesystem.h"
#include "platform/lastingclipboard.h"
#include "platform/services.h"
#include "platform/usersettings.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

using namespace namfex;

namespace {

constexpr char Usage[] =
    "Aufruf: namfex-list [--options TEXT] [--mask TEXT] [--sort|--no-sort] [--full-path|--no-path]\n"
    "                    [--files|--dirs|--all] [--keep-case|--upper|--lower] [--recurse|--no-recurse]\n"
    "                    [--relative|--uri] [--no-extension] [--natural] [--dirs-first]\n"
    "                    [--exclude MUSTER]... [--include MUSTER]... [--max-depth N] [--hidden]\n"
    "                    [--columns LISTE] [--tree] [--lf|--null|-0|--separator TEXT] [--quote]\n"
    "                    [--preset NAME] [--copy] [--] PFAD...\n"
    "       namfex-list --help | --version\n";

constexpr char Help[] =
    "\n"
    "Gibt die Liste aus, die Namfex! beim Ziehen der PFADe (in dieser Reihenfolge) auf sein\n"
    "Symbol in die Zwischenablage stellen würde: UTF-8, CR LF nach jedem Namen. Ein PFAD kann\n"
    "auch eine file://-Adresse sein; nach -- ist alles ein PFAD, auch was mit \"-\" beginnt.\n"
    "\n"
    "Ohne weitere Angaben gelten die gespeicherten Optionen von Namfex!.\n"
    "  --options TEXT        die 14 Ziffern der Optionen (z. B. 01010101000110)\n"
    "  --mask TEXT           Auswahlmaske für direkt angegebene Dateien (leer: alle)\n"
    "  --sort, --no-sort     alphabetisch ordnen / Reihenfolge des Einsammelns\n"
    "  --full-path, --no-path  mit komplettem Pfad / ohne Pfadangaben\n"
    "  --files, --dirs, --all  Dateinamen / Verzeichnisnamen / beide\n"
    "  --keep-case, --upper, --lower  Schreibweise unverändert / groß / klein\n"
    "  --recurse, --no-recurse  Inhalt von Unterverzeichnissen ermitteln / ignorieren\n"
    "  --copy                die Liste in die Zwischenablage stellen statt sie auszugeben;\n"
    "                        sie bleibt dort, bis ein anderes Programm etwas kopiert;\n"
    "                        ohne Namen bleibt die Zwischenablage unverändert (Rückgabewert 1)\n"
    "  --help, --version     diese Hilfe / die Version ausgeben\n"
    "\n"
    "Form der Liste (ohne diese Angaben bleibt sie, wie oben beschrieben):\n"
    "  --relative            Namen ab dem Ordner, der das gezogene Element enthält:\n"
    "                        ~/Dokumente gibt Dokumente, Dokumente/a.txt, Dokumente/Briefe/b.txt\n"
    "  --uri                 jeder Name als file://-Adresse seines ganzen Pfads:\n"
    "                        /home/anna/Bericht 1.txt gibt file:///home/anna/Bericht%201.txt\n"
    "  --no-extension        Dateinamen ohne Erweiterung: /a/b.c/d.txt gibt /a/b.c/d\n"
    "  --natural             Zahlen beim Sortieren nach ihrem Wert: Bild2 vor Bild10\n"
    "  --dirs-first          alle Verzeichnisse vor allen Dateien: --all --dirs-first\n"
    "  --exclude MUSTER      Namen unterhalb gezogener Ordner auslassen, passende Ordner nicht\n"
    "                        betreten (mehrfach möglich): --exclude node_modules --exclude '*.o'\n"
    "  --include MUSTER      nur Dateien, deren Name passt (mehrfach möglich): --include '*.pdf'\n"
    "  --max-depth N         nur N Ebenen unter gezogenen Ordnern (N ab 1): --max-depth 1\n"
    "  --hidden              auch Namen, die mit \".\" beginnen: --hidden\n"
    "  --columns LISTE       nach jedem Namen TAB und Wert, size (Bytes) und/oder modified\n"
    "                        (JJJJ-MM-TT hh:mm:ss): --columns size,modified\n"
    "  --tree                als eingerückter Baum: --tree --all\n"
    "  --lf, --null, -0      LF oder NUL nach jedem Namen statt CR LF: --null | xargs -0 ls\n"
    "  --separator TEXT      TEXT zwischen den Namen, alles auf einer Zeile: --separator ', '\n"
    "  --quote               jeder Name in \"…\", ein \" darin verdoppelt: --quote\n"
    "  --preset NAME         die Form der Vorlage NAME, die im Fenster von Namfex! gespeichert\n"
    "                        wurde, als stünden ihre Angaben zuerst: weitere Angaben zur Form\n"
    "                        kommen hinzu oder ersetzen ihre Werte; \"Standard\" ist die Form\n"
    "                        ohne diese Angaben. Die gespeicherte Form des Fensters gilt hier nie.\n"
    "  Muster: * beliebig viele Zeichen, ? ein Zeichen, [a-z] [!0-9] eines aus einer Menge;\n"
    "  verglichen mit dem Namen allein, Groß-/Kleinschreibung egal.\n"
    "\n"
    "Meldungen erscheinen auf der Standardfehlerausgabe. Rückgabewert: 0 wenn alles\n"
    "übernommen wurde, 1 wenn etwas abgewiesen wurde oder nicht lesbar war, die Ausgabe nicht\n"
    "geschrieben werden konnte, der Arbeitsspeicher nicht reichte oder die Liste nicht in die\n"
    "Zwischenablage gestellt werden konnte, 2 bei falschem Aufruf oder, mit --copy, ohne X-Anzeige.\n"
    "Auch eine Adresse, die keine lokale Datei nennt, ist ein falscher Aufruf, ebenso eine\n"
    "Vorlage, die es nicht gibt.\n"
    "Die Einstellungen bleiben unberührt, die Zwischenablage ohne --copy auch.\n";

class StdoutSink final : public ClipboardSink
{
public:
    // The printed list is the text alone: a table is for the clipboard.
    bool setText(std::string text, std::string) override { return write(text); }
    bool takesTable() const override { return false; }

    // Written as it is gathered, in large blocks: the whole list is never held twice.
    bool setTextInPieces(std::size_t, const TextPieces& pieces, std::string) override
    {
        return pieces([this](std::string_view piece) { return write(piece); });
    }

    // The error number of the write that failed.
    int lastError() const override { return m_error; }

private:
    bool write(std::string_view piece)
    {
        m_error = writeText(stdout, piece);
        return m_error == 0;
    }

    int m_error = 0;
};

// Gathers the list for the clipboard holder, piece by piece.
class HolderSink final : public ClipboardSink
{
public:
    explicit HolderSink(HolderText& text) : m_text(text) {}

    bool setText(std::string text, std::string table) override
    {
        return m_text.append(text) && (table.empty() || m_text.appendTable(table));
    }
    bool setTextInPieces(std::size_t, const TextPieces& pieces, std::string table) override
    {
        return pieces([this](std::string_view piece) { return m_text.append(piece); }) &&
               (table.empty() || m_text.appendTable(table));
    }

private:
    HolderText& m_text;
};

class StderrMessages final : public MessageSink
{
public:
    void showMessage(const QString& text) override { printError(text); }

    static void printError(QString text)
    {
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        writeText(stderr, "namfex-list: " + text.toStdString() + "\n");
    }
};

// A failed write, told on standard error (where that still works); the exit status is 1.
int writeFailed(int code)
{
    StderrMessages::printError(OutputNotWrittenMessage(code));
    return 1;
}

int usageError(const QString& text)
{
    if (const int code = writeText(stderr, "namfex-list: " + text.toStdString() + "\n" + Usage); code != 0)
        return writeFailed(code);
    return 2;
}

// Qt's own warnings (a settings value it cannot read back, say) are not the program's
// messages: they would only mix English into its German ones.
void dropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// The switches of this program, read by the reader namfex shares.
std::vector<KnownSwitch> OwnSwitches()
{
    std::vector<KnownSwitch> own{
        {"--options", KnownSwitch::WithValue}, {"--copy", KnownSwitch::Flag}, {"-h", KnownSwitch::Help}, PresetSwitch};
    // Each choice of the option table selects its flag; a text option takes the next argument,
    // a list-shape switch stands alone.
    for (const OptionGroup& group : OptionTable) {
        const KnownSwitch::Kind kind = group.kind == OptionGroup::Switch ? KnownSwitch::Flag : KnownSwitch::WithValue;
        for (const std::string_view name : {group.textSwitch, group.shortSwitch})
            if (!name.empty())
                own.push_back({name, kind});
        for (const OptionChoice& choice : group.choices())
            if (!choice.listSwitch.empty())
                own.push_back({choice.listSwitch, KnownSwitch::Flag});
    }
    return own;
}

// The program, from the command line to the exit status.
int run(int argc, char** argv)
{
    std::optional<QString> optionText;
    std::optional<QString> mask;
    std::vector<OptionFlag> chosen;
    ShapeValues shapeValues;
    std::vector<QString> presets;
    bool copy = false;

    const std::vector<KnownSwitch> own = OwnSwitches();
    // Relative paths are taken from the working folder.
    const CommandLine line = ReadCommandLine(commandArguments(argc, argv), own, workingFolder(), systemFileSystem());
    switch (line.request) {
    case CommandLine::Request::Help:
    case CommandLine::Request::Version:
        if (const int code = writeText(stdout, line.request == CommandLine::Request::Help
                                                  ? std::string(Usage) + Help
                                                  : (VersionLine() + QLatin1Char('\n')).toStdString());
            code != 0)
            return writeFailed(code);
        return 0;
    case CommandLine::Request::UsageError:
        return usageError(line.message);
    case CommandLine::Request::NoFileList:
        StderrMessages::printError(line.message);
        return 2;
    case CommandLine::Request::Run:
        break;
    }
    for (const auto& [name, value] : line.switches) {
        if (name == "--copy") {
            copy = true;
        } else if (name == "--options") {
            optionText = ArgumentText(value);
        } else if (name == PresetSwitch.name) {
            presets.push_back(ArgumentText(value));
        } else if (name == OptionTable[MaskOption].textSwitch) {
            mask = ArgumentText(value);
        } else if (const OptionChoice* choice = ChoiceOfSwitch(name)) {
            chosen.push_back(choice->flag);
        } else if (const OptionGroup* option = OptionOfSwitch(name)) {
            shapeValues.emplace_back(option->settingsKey,
                                     option->kind == OptionGroup::Switch ? QStringLiteral("1") : ArgumentText(value));
        }
    }
    // The presets' values come first, in the order of the presets, as if given before all the
    // other switches. The user's presets are the one thing of the settings that shapes the list
    // here; the window's stored shape never does.
    if (!presets.empty()) {
        const std::unique_ptr<SettingsBackend> backend = OpenUserSettings();
        const SettingsStore store(*backend);
        ShapeValues given;
        for (const QString& preset : presets) {
            const std::optional<ShapeValues> values = PresetValues(store, preset);
            if (!values) {
                StderrMessages::printError(NoSuchPresetMessage(preset));
                return 2;
            }
            given.insert(given.end(), values->begin(), values->end());
        }
        shapeValues.insert(shapeValues.begin(), given.begin(), given.end());
    }
    QString shapeError;
    const std::optional<ListShape> shape = ReadListShape(shapeValues, shapeError);
    if (!shape)
        return usageError(shapeError);
    // A name form of the shape replaces the path choice: both given is a contradiction.
    if (shape->nameForm != ListShape::NameForm::Options) {
        const std::string_view form = shape->nameForm == ListShape::NameForm::Relative ? "--relative" : "--uri";
        for (const OptionChoice& path : OptionTable[GroupOfFlag(OptNoPath)].choices())
            if (std::find(chosen.begin(), chosen.end(), path.flag) != chosen.end())
                return usageError(ExclusiveSwitchesMessage(form, path.listSwitch));
    }
    const std::vector<std::string>& paths = line.paths;
    if (paths.empty())
        return usageError(NoPathMessage());

    // With --copy the list goes to the system's clipboard where that keeps it after this program
    // has ended (Windows), else to the clipboard holder, which keeps it on the clipboard. Without
    // a display or the holder there is no point in walking.
    const std::unique_ptr<ClipboardSink> lasting = copy ? LastingClipboard() : nullptr;
    std::string holder;
    if (copy && !lasting) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            StderrMessages::printError(NoDisplayForCopyMessage());
            return 2;
        }
        holder = FindClipboardHolder(ExecutableFolder(), NAMFEX_HOLDER_RELATIVE);
        if (holder.empty()) {
            StderrMessages::printError(HolderMissingMessage());
            return 1;
        }
    }

    OptionSet options;
    if (!optionText || !mask) {
        const std::unique_ptr<SettingsBackend> backend = OpenUserSettings();
        options = ReadStoredOptions(SettingsStore(*backend));
    }
    if (optionText)
        options.flags = ParseOptionText(*optionText);
    if (mask)
        options.mask = *mask;
    for (const OptionFlag flag : chosen)
        SelectOption(options.flags, flag);

    StdoutSink output;
    HolderText holderText;
    HolderSink holderSink(holderText);
    StderrMessages messages;
    NoYield yield;
    ClipboardSink& sink = !copy ? static_cast<ClipboardSink&>(output) : lasting ? *lasting : holderSink;
    DropProcessor processor(options, systemFileSystem(), sink, messages, yield, NameCollator::environmentLocale());
    processor.setShape(*shape);
    const DropOutcome outcome = processor.CollectDroppedNames(paths);
    if (outcome.outOfMemory) {
        StderrMessages::printError(OutOfMemoryMessage());
        return 1;
    }
    bool failed = !outcome.failures.empty() || outcome.invalidNames > 0;
    bool listMade = !outcome.abandoned;
    for (const Failure& failure : outcome.failures) {
        if (failure.kind == Failure::Kind::InvalidName)
            continue; // told below, after what could not be read
        listMade = listMade && failure.kind != Failure::Kind::Clipboard;
        StderrMessages::printError(failure.kind != Failure::Kind::Clipboard ? FailureLine(failure)
                                                                            : ListNotWrittenLine(failure, copy));
    }
    for (const QString& line : InvalidNamesReport(outcome.failures, outcome.invalidNames))
        StderrMessages::printError(line);
    if (copy && listMade && outcome.names == 0) {
        // Nothing to paste: the clipboard keeps what it held.
        StderrMessages::printError(NoNamesMessage());
        return 1;
    }
    if (copy && listMade && lasting) {
        StderrMessages::printError(CopiedMessage(outcome.names));
    } else if (copy && listMade) {
        const HolderStarted started = StartClipboardHolder(holder, holderText, HolderAnswerMs);
        switch (started.result) {
        case HolderStart::Serving:
            StderrMessages::printError(CopiedMessage(outcome.names));
            break;
        case HolderStart::NoDisplay:
            StderrMessages::printError(NoDisplayForCopyMessage());
            return 2;
        case HolderStart::Failed:
            StderrMessages::printError(HolderFailedMessage(started));
            failed = true;
            break;
        }
    }
    return outcome.rejected > 0 || failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(dropQtMessages);
    setBinaryOutput(stdout); // the list's line ends are its own
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Memory ran out before the list was complete: nothing has gone to standard output.
        StderrMessages::printError(OutOfMemoryMessage());
        return 1;
    }
}
