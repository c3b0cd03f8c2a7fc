/*
 * Builds the German texts the program shows the user: messages about drops, command-line
 * arguments, the clipboard holder and the display, reports of what a walk could not read, and the
 * lines that name the list's shape. errorText turns a system error number into words, and
 * reasonText uses it for failures. ShownPath and ElideMiddle make paths and addresses printable.
 * FailureLine formats one Failure; FailureReport and FailureDetails combine many, and
 * InvalidNamesReport adds the names left out for their characters. Lines inside one message are
 * separated by '\r'. No function keeps state; they only build on each other.
 */
#include "collect/dropmessages.h"

#include "collect/commandline.h"
#include "collect/names.h"
#include "platform/clipboardholder.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cerrno>

namespace namfex {
namespace {

// At most this many paths of one kind are listed in FailureReport and InvalidNamesReport, and
// moreLine counts the rest; for example 13 unread entries give 10 lines and then "… und 3
// weitere."
constexpr std::size_t ReportedPaths = 10;
// AddressForReading elides any address longer than this, so a long URL in a drop message stays at
// 100 characters.
constexpr int LongestAddress = 100; // characters shown whole; longer addresses are elided in the middle

// A nonzero code is read as a system error number and goes through errorText; only without one
// does the FsError kind choose the words, with every kind other than Access and NotFound shown as
// a read error.
QString reasonText(const Failure& failure)
{
    // The system's error number says most; without one, what kind of failure it was.
    if (failure.code != 0)
        return QString::fromStdString(errorText(failure.code));
    switch (failure.error) {
    case FsError::Access:
        return QStringLiteral("Zugriff verweigert");
    case FsError::NotFound:
        return QStringLiteral("nicht (mehr) vorhanden");
    default:
        return QStringLiteral("Lesefehler");
    }
}

// The line after the first ten paths of a kind: "… und <n> weitere."
QString moreLine(std::size_t more)
{
    // `more` is the number of entries not shown, which callers compute as the total minus those
    // already listed.
    return QStringLiteral("… und ") + QString::number(more) + QStringLiteral(" weitere.");
}

} // namespace

// Each text is worded to follow a path and a colon. EACCES and EPERM share one text, as do ENXIO
// and ENODEV. Any number not listed falls to the default, so 1234 gives "Systemfehler Nr. 1234".
std::string errorText(int code)
{
    // The errors a user can meet while names are collected or the list is written, each in
    // words that fit after the path in a German message; any other number is named as such.
    switch (code) {
    case EACCES:
    case EPERM:
        return "Zugriff verweigert";
    case ENOENT:
        return "nicht (mehr) vorhanden";
    case ENOTDIR:
        return "ein Teil des Pfades ist kein Verzeichnis";
    case ENAMETOOLONG:
        return "Name zu lang";
    case EMFILE:
        return "zu viele offene Dateien";
    case ENFILE:
        return "zu viele offene Dateien im System";
    case ELOOP:
        return "Verknüpfungen bilden eine Schleife";
    case EIO:
        return "Ein-/Ausgabefehler";
    case ENOMEM:
        return "nicht genügend Arbeitsspeicher";
    case ENOSPC:
        return "kein Speicherplatz mehr frei";
#ifdef EDQUOT // not among the error numbers of every system (Windows has none)
    case EDQUOT:
        return "Speicherkontingent erschöpft";
#endif
    case EFBIG:
        return "Datei zu groß";
    case EROFS:
        return "Dateisystem nur lesbar";
    case EBADF:
        return "Ausgabe nicht geöffnet";
    case EPIPE:
        return "Empfänger nicht mehr vorhanden";
    case EBUSY:
        return "belegt";
    case ENXIO:
    case ENODEV:
        return "Gerät nicht vorhanden";
#ifdef ESTALE
    // Like EDQUOT, this case is compiled only where the system defines ESTALE.
    case ESTALE:
        return "Verbindung zum Netzlaufwerk verloren";
#endif
    case ETIMEDOUT:
        return "Zeitüberschreitung";
    case EINTR:
        return "unterbrochen";
    case EAGAIN:
        return "vorübergehend nicht verfügbar";
    case EINVAL:
        return "ungültige Angabe";
    case EOVERFLOW:
        return "Wert zu groß";
    default:
        return "Systemfehler Nr. " + std::to_string(code);
    }
}

// Invalid UTF-8 is replaced first. CR and LF then become '?' because messages use '\r' to break
// lines, and a name holding one would otherwise split its message.
QString ShownPath(std::string_view path)
{
    QString shown = QString::fromStdString(replaceInvalidUtf8(path));
    shown.replace(QLatin1Char('\r'), QLatin1Char('?'));
    shown.replace(QLatin1Char('\n'), QLatin1Char('?'));
    return shown;
}

QString RejectedNameMessage(const std::string& path)
{
    // The '\r' puts the explanation on its own line below the quoted name.
    return QStringLiteral("Der Verzeichnisname '") + ShownPath(path) + QStringLiteral("'\r") +
           QStringLiteral("enthält ungültige Zeichen und wird daher nicht berücksichtigt.");
}

QString OutOfMemoryMessage()
{
    return QStringLiteral("Nicht genügend Arbeitsspeicher, um alle Namen zu sammeln.");
}

QString OutOfMemoryDropMessage()
{
    // The second line tells the user the clipboard was left as it was.
    return OutOfMemoryMessage() + QStringLiteral("\rDie Zwischenablage bleibt unverändert.");
}

QString NoFileListDropMessage()
{
    return QStringLiteral("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen.");
}

QString NoFileListDropMessage(const QByteArray& item)
{
    // The general drop message, then a line that names the refused item and says why it was
    // refused.
    return NoFileListDropMessage() + QLatin1Char('\r') + NonLocalItemLine(item);
}

QString EmptyPathMessage()
{
    return QStringLiteral("Ein leerer Pfad ist kein Datei- oder Verzeichnisname.");
}

QString UnknownSwitchMessage(const std::string& argument)
{
    return QStringLiteral("Unbekannte Angabe: ") + ArgumentText(argument);
}

QString MissingValueMessage(const std::string& name)
{
    // The switch is quoted through ArgumentText, as in UnknownSwitchMessage.
    return QStringLiteral("Nach %1 muss ein Text folgen.").arg(ArgumentText(name));
}

QString NoPathMessage()
{
    return QStringLiteral("Es wurde kein Pfad angegeben.");
}

QString NoFileListArgumentMessage(const QByteArray& item)
{
    return QStringLiteral("Bitte nur Datei- und Verzeichnisnamen übergeben. ") + NonLocalItemLine(item);
}

QString ClipboardWithPathsMessage()
{
    return QStringLiteral("Mit --clipboard werden keine Pfade angegeben.");
}

QString PresetWithoutItemsMessage()
{
    return QStringLiteral("Zu --preset gehören Pfade oder --clipboard.");
}

QString NoDisplaySetMessage()
{
    return QStringLiteral("Keine grafische Anzeige erreichbar (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt): Das "
                          "Fenster kann nicht geöffnet werden.");
}

QString DisplayUnreachableMessage(const QByteArray& display)
{
    // `display` holds the raw bytes of the DISPLAY value, decoded as UTF-8 for the message.
    return QStringLiteral("Die X-Anzeige „%1“ (DISPLAY) ist nicht erreichbar: Das Fenster kann nicht geöffnet werden.")
        .arg(QString::fromUtf8(display));
}

QString OutputNotWrittenMessage()
{
    return QStringLiteral("Die Ausgabe konnte nicht geschrieben werden.");
}

QString TooManyPathsMessage()
{
    return QStringLiteral("Zu viele oder zu lange Pfade.");
}

QString HandOverRefusedMessage()
{
    return QStringLiteral("Namfex! läuft bereits, hat die Namen aber nicht angenommen.");
}

QString HandOverUnavailableMessage()
{
    return QStringLiteral("Die Namen können keinem laufenden Namfex! übergeben werden (die Adressen dafür sind von "
                          "anderen Benutzern belegt); dieses Fenster arbeitet für sich.");
}

QString ListNotKeptMessage(const HolderStarted& started)
{
    // HolderFailureText ends its sentences with a full stop, so the text reads as separate
    // sentences; for HolderFailure::None it is empty.
    return QStringLiteral("Die Liste konnte nicht in der Zwischenablage gehalten werden: %1 Sie ist nach dem "
                          "Beenden nicht mehr verfügbar.")
        .arg(HolderFailureText(started));
}

QString OutputNotWrittenMessage(int code)
{
    return QStringLiteral("Die Ausgabe konnte nicht geschrieben werden (") + QString::fromStdString(errorText(code)) +
           QLatin1Char(')');
}

QString ListNotWrittenLine(const Failure& failure, bool forHolder)
{
    // For the holder the error number is not shown, and the line only says the list could not be
    // put together.
    if (forHolder)
        return QStringLiteral("Die Liste konnte nicht zusammengestellt werden.");
    return QStringLiteral("Die Liste konnte nicht ausgegeben werden (") +
           QString::fromStdString(errorText(failure.code)) + QLatin1Char(')');
}

QString NoDisplayForCopyMessage()
{
    return QStringLiteral("Keine X-Anzeige erreichbar (DISPLAY): Die Liste kann nicht in die Zwischenablage "
                          "gestellt werden.");
}

QString HolderMissingMessage()
{
    return QStringLiteral("Das Hilfsprogramm %1 fehlt oder ist nicht ausführbar: Die Liste kann nicht in die "
                          "Zwischenablage gestellt werden.")
        .arg(QLatin1String(ClipboardHolderName));
}

QString HolderFailureText(const HolderStarted& started)
{
    // `code` is shown as a number for Signalled and Exited. NotStarted instead passes started.code
    // through errorText.
    const QString holder = QLatin1String(ClipboardHolderName);
    const QString code = QString::number(started.code);
    switch (started.why) {
    // None has no text: it breaks out of the switch and returns the empty string at the end, as
    // does any value the switch does not list.
    case HolderFailure::None:
        break;
    case HolderFailure::Missing:
        return QStringLiteral("Das Hilfsprogramm ") + holder + QStringLiteral(" fehlt oder ist nicht ausführbar.");
    case HolderFailure::TextNotReady:
        return QStringLiteral("Die Liste konnte nicht für ") + holder + QStringLiteral(" bereitgelegt werden.");
    case HolderFailure::NotStarted:
        return holder + QStringLiteral(" konnte nicht gestartet werden (") +
               QString::fromStdString(errorText(started.code)) + QStringLiteral(").");
    case HolderFailure::NoAnswer:
        return holder + QStringLiteral(" hat nicht rechtzeitig geantwortet und wurde deshalb beendet.");
    case HolderFailure::EndedOddly:
        return holder + QStringLiteral(" hat sich auf unbekannte Weise beendet.");
    case HolderFailure::Signalled:
        return holder + QStringLiteral(" wurde durch das Signal ") + code + QStringLiteral(" beendet.");
    case HolderFailure::NoDisplay:
        return holder + QStringLiteral(" erreicht keine X-Anzeige.");
    case HolderFailure::NotTaken:
        return holder + QStringLiteral(" hat die Zwischenablage nicht erhalten.");
    case HolderFailure::BadInput:
        return holder + QStringLiteral(" konnte die Liste nicht lesen.");
    case HolderFailure::Exited:
        return holder + QStringLiteral(" hat sich sofort beendet (Rückgabewert ") + code + QStringLiteral(").");
    }
    return QString();
}

QString HolderFailedMessage(const HolderStarted& started)
{
    return QStringLiteral("Die Liste konnte nicht in die Zwischenablage gestellt werden: ") +
           HolderFailureText(started);
}

QString CopiedMessage(std::size_t names)
{
    // Only exactly one name takes the singular; 0 and every larger count use the plural form.
    return names == 1 ? QStringLiteral("1 Name in die Zwischenablage kopiert.")
                      : QStringLiteral("%1 Namen in die Zwischenablage kopiert.").arg(names);
}

QString NoNamesMessage()
{
    return QStringLiteral("Keine Namen gefunden – die Zwischenablage bleibt unverändert.");
}

QString ElideMiddle(const QString& text, int maxLength)
{
    // Text that fits, or a limit below 3, comes back unchanged. Otherwise a limit of 100 on a
    // 150-character text keeps head 49 and tail 50 around one ellipsis character, 100 in all.
    if (maxLength < 3 || text.size() <= maxLength)
        return text;
    // Whole characters only: a surrogate pair is not cut in two.
    qsizetype head = (maxLength - 1) / 2;
    qsizetype tail = maxLength - 1 - head;
    // If a cut would split a surrogate pair, head or tail drops that half, so the result can be
    // one or two characters shorter than maxLength.
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

QString FailureLine(const Failure& failure, int maxPathLength)
{
    // The path is made printable and elided before the reason is added, so only the path part is
    // shortened, never the reason.
    const QString path = ElideMiddle(ShownPath(failure.path), maxPathLength);
    switch (failure.kind) {
    // An invalid name is the bare path; InvalidNamesReport puts the heading that explains it
    // above.
    case Failure::Kind::InvalidName:
        return path;
    case Failure::Kind::Clipboard:
        return QStringLiteral("Die Liste konnte nicht in die Zwischenablage gestellt werden.");
    case Failure::Kind::Listing:
        return path + QStringLiteral(": Inhalt nicht lesbar (") + reasonText(failure) + QLatin1Char(')');
    case Failure::Kind::Attributes:
        // Attributes leaves the switch and uses the line below, as does any kind the switch does
        // not list.
        break;
    }
    QString line = path + QStringLiteral(": nicht lesbar (") + reasonText(failure) + QLatin1Char(')');
    // stoppedWalk marks an attribute failure that ended the walk in that folder, so the user knows
    // later entries there are missing.
    if (failure.stoppedWalk)
        line += QStringLiteral(", die Suche in diesem Ordner wurde hier beendet");
    return line;
}

QStringList InvalidNamesReport(const std::vector<Failure>& failures, std::size_t invalidNames, int maxPathLength)
{
    // With a count of zero there is no heading, even if `failures` holds InvalidName entries.
    if (invalidNames == 0)
        return {};
    QStringList lines{invalidNames == 1 ? QStringLiteral("1 Name mit ungültigen Zeichen ausgelassen:")
                                        : QString::number(invalidNames) +
                                              QStringLiteral(" Namen mit ungültigen Zeichen ausgelassen:")};
    // `failures` may keep fewer invalid names than `invalidNames` counts; with 25 counted and 4
    // kept, there are 4 path lines and then "… und 21 weitere."
    std::size_t shown = 0;
    for (const Failure& failure : failures) {
        if (failure.kind == Failure::Kind::InvalidName && shown < ReportedPaths) {
            lines.append(FailureLine(failure, maxPathLength));
            ++shown;
        }
    }
    if (invalidNames > shown)
        lines.append(moreLine(invalidNames - shown));
    return lines;
}

QString FailureReport(const std::vector<Failure>& failures, std::size_t invalidNames, int maxPathLength)
{
    // Pointers into `failures`, used only during this call, keep the unread entries in the order
    // they were met without copying them.
    std::vector<const Failure*> unread;
    for (const Failure& failure : failures) {
        if (failure.kind != Failure::Kind::InvalidName)
            unread.push_back(&failure);
    }
    QString report = QStringLiteral("Die Liste ist unvollständig.");
    if (!unread.empty()) {
        // This '\r' and the one before each path leave an empty line between the heading and the
        // first path.
        report += QStringLiteral(" Folgendes konnte nicht gelesen werden:\r");
        const std::size_t shown = std::min(ReportedPaths, unread.size());
        for (std::size_t i = 0; i < shown; ++i)
            report += QLatin1Char('\r') + FailureLine(*unread[i], maxPathLength);
        if (unread.size() > shown)
            report += QLatin1Char('\r') + moreLine(unread.size() - shown);
    }
    const QStringList invalid = InvalidNamesReport(failures, invalidNames, maxPathLength);
    // "\r\r" leaves an empty line between the unread part and the invalid names.
    if (!invalid.isEmpty())
        report += QStringLiteral("\r\r") + invalid.join(QLatin1Char('\r'));
    return report;
}

QString AddressForReading(const QByteArray& address)
{
    // Parsed in StrictMode like the drop's own parser; if the address is invalid, its raw bytes
    // are shown as UTF-8.
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    // RemovePassword keeps a password that is part of the URL out of the message.
    QString shown =
        url.isValid() ? url.toDisplayString(QUrl::PrettyDecoded | QUrl::RemovePassword) : QString::fromUtf8(address);
    // Control characters become '?' so that an address cannot break the message's lines.
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return ElideMiddle(shown, LongestAddress);
}

QString NonLocalItemLine(const QByteArray& address)
{
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    const bool elsewhere = url.isValid() && (url.scheme() != QLatin1String("file") ||
                                             !(url.host().isEmpty() || url.host() == QLatin1String("localhost")));
    return QChar(0x201E) + AddressForReading(address) + QChar(0x201C) +
           (elsewhere ? QStringLiteral(" ist keine lokale Datei.") : QStringLiteral(" ist keine gültige Adresse."));
}

// Unlike FailureReport, this lists every unread entry with no limit of ten and uses FailureLine's
// default path length; an empty line separates the two groups only when both have lines.
QString FailureDetails(const std::vector<Failure>& failures, std::size_t invalidNames)
{
    QStringList lines;
    for (const Failure& failure : failures) {
        if (failure.kind != Failure::Kind::InvalidName)
            lines.append(FailureLine(failure));
    }
    const QStringList invalid = InvalidNamesReport(failures, invalidNames);
    if (!invalid.isEmpty()) {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(invalid);
    }
    return lines.join(QLatin1Char('\r'));
}

} // namespace namfex

namespace namfex {
namespace {

// Decodes the switch's bytes as UTF-8 for use in messages.
QString switchText(std::string_view listSwitch)
{
    return QString::fromUtf8(listSwitch.data(), static_cast<qsizetype>(listSwitch.size()));
}

} // namespace

QString UnknownColumnMessage(const QString& column)
{
    // The text names size and modified as the possible columns.
    return QStringLiteral("Unbekannte Spalte „%1“ (möglich: size, modified).").arg(column);
}

QString BadDepthMessage(std::string_view listSwitch, const QString& text)
{
    // The text asks for a whole number of 1 or more, and quotes the rejected text after the
    // switch.
    return QStringLiteral("%1 verlangt eine ganze Zahl ab 1, nicht „%2“.").arg(switchText(listSwitch), text);
}

QString EmptyPatternMessage(std::string_view listSwitch)
{
    return QStringLiteral("Nach %1 muss ein Muster folgen, kein leerer Text.").arg(switchText(listSwitch));
}

QString UnclosedBracketMessage(const QString& pattern)
{
    return QStringLiteral("Im Muster „%1“ fehlt die schließende Klammer „]“.").arg(pattern);
}

QString ExclusiveSwitchesMessage(std::string_view first, std::string_view second)
{
    return QStringLiteral("%1 und %2 schließen einander aus.").arg(switchText(first), switchText(second));
}

QString NoSuchPresetMessage(const QString& name)
{
    return QStringLiteral("Die Vorlage „%1“ gibt es nicht.").arg(name);
}

QString PresetNameEmptyMessage()
{
    return QStringLiteral("Eine Vorlage braucht einen Namen.");
}

QString PresetNameTooLongMessage()
{
    return QStringLiteral("Der Name einer Vorlage ist höchstens 60 Zeichen lang.");
}

QString PresetNameControlMessage()
{
    return QStringLiteral("Der Name einer Vorlage enthält keine Steuerzeichen.");
}

QString PresetNameStandardMessage()
{
    return QStringLiteral("„Standard“ ist die Vorgabe und keine eigene Vorlage.");
}

QString ShapePresetLine(const QString& preset)
{
    return QStringLiteral("Listenform: Vorlage „%1“").arg(preset);
}

QString ShapeOwnLine()
{
    return QStringLiteral("Listenform: eigene Einstellung");
}

QString ShapeFaultyStoredLine(const QString& why)
{
    // `why` follows the colon, so it should be a complete reason on its own.
    return QStringLiteral("Listenform: Standard – die eingestellte Listenform ist ungültig: ") + why;
}

QString ShapeMissingPresetLine(const QString& preset)
{
    return QStringLiteral("Listenform: Standard – die Vorlage „%1“ gibt es nicht.").arg(preset);
}

QString ShapeFaultyPresetLine(const QString& preset, const QString& why)
{
    return QStringLiteral("Listenform: Standard – die Vorlage „%1“ ist ungültig: ").arg(preset) + why;
}

} // namespace namfex
