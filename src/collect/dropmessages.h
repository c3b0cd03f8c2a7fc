#pragma once

#include "collect/failure.h"
#include "platform/clipboardholder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace namfex {

// What an error number of the system means, in German words that fit after a path
// ("Zugriff verweigert"); a number without its own words is named ("Systemfehler Nr. 71").
std::string errorText(int code);

// A path as far as it can be shown on one line: bytes that are not UTF-8, CR and LF each as
// "?", the character that stands for whatever the program cannot represent (and that every
// font and terminal shows).
QString ShownPath(std::string_view path);

// "Der Verzeichnisname '<path>'", a lone CR, "enthält ungültige Zeichen und wird daher
// nicht berücksichtigt." The same words serve files and folders.
QString RejectedNameMessage(const std::string& path);

// "<n> Namen mit ungültigen Zeichen ausgelassen:" ("1 Name ..."), then the paths of the
// invalid names among the failures (the first ten), then how many more. Empty for none.
QStringList InvalidNamesReport(const std::vector<Failure>& failures, std::size_t invalidNames, int maxPathLength = 0);

// "Nicht genügend Arbeitsspeicher, um alle Namen zu sammeln."
QString OutOfMemoryMessage();

// The window's words when memory ran out during a drop: OutOfMemoryMessage, a lone CR, "Die
// Zwischenablage bleibt unverändert."
QString OutOfMemoryDropMessage();

// "Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen.": a drop that is no file list.
QString NoFileListDropMessage();

// The same for a drop of an item that names no local file: the item on a line of its own (a
// lone CR before it, see NonLocalItemLine).
QString NoFileListDropMessage(const QByteArray& item);

// "Keine Namen gefunden – die Zwischenablage bleibt unverändert.": said instead of the
// confirmation when a drop's list came out empty and the clipboard was left as it was.
QString NoNamesMessage();

// One line naming the failed path and why, in German; the path elided in its middle to
// maxPathLength characters (0: whole).
QString FailureLine(const Failure& failure, int maxPathLength = 0);

// The report shown once after a drop that could not read everything or left names out for
// their characters: it says the list is incomplete, names the first ten paths that could not
// be read, then how many more, and then the names left out in the same way. Lines end in a
// lone CR. With maxPathLength, a longer path gives way in its middle ("…") to that many
// characters, so that deep trees keep the report small; 0 keeps every path whole.
QString FailureReport(const std::vector<Failure>& failures, std::size_t invalidNames, int maxPathLength = 0);

// The report in full: every failure's line with its whole path, then the names left out for
// their characters (as far as they were kept), one per line (lone CRs).
QString FailureDetails(const std::vector<Failure>& failures, std::size_t invalidNames);

// The text shortened to maxLength characters by an ellipsis "…" in its middle; as it is when
// it is no longer (or maxLength is less than 3).
QString ElideMiddle(const QString& text, int maxLength);

// What a wrong command line is told (both programs): "Ein leerer Pfad ist kein Datei- oder
// Verzeichnisname.", "Unbekannte Angabe: <argument>", "Nach <switch> muss ein Text folgen.",
// "Es wurde kein Pfad angegeben."; and for an item that names no local file "Bitte nur Datei-
// und Verzeichnisnamen übergeben. " followed by NonLocalItemLine. Arguments are in the locale's
// encoding.
QString EmptyPathMessage();
QString UnknownSwitchMessage(const std::string& argument);
QString MissingValueMessage(const std::string& name);
QString NoPathMessage();
QString NoFileListArgumentMessage(const QByteArray& item);

// "Mit --clipboard werden keine Pfade angegeben.": the window program's --clipboard with items.
QString ClipboardWithPathsMessage();

// "Zu --preset gehören Pfade oder --clipboard.": the window program's --preset alone.
QString PresetWithoutItemsMessage();

// What the window program tells on its terminal before or instead of a window: "Keine grafische
// Anzeige erreichbar (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt): Das Fenster kann nicht
// geöffnet werden.", "Die X-Anzeige „<display>“ (DISPLAY) ist nicht erreichbar: Das Fenster kann
// nicht geöffnet werden.", "Die Ausgabe konnte nicht geschrieben werden.", "Zu viele oder zu
// lange Pfade.", "Namfex! läuft bereits, hat die Namen aber nicht angenommen.", and that the
// names can go to no running window because other users hold its addresses.
QString NoDisplaySetMessage();
QString DisplayUnreachableMessage(const QByteArray& display);
QString OutputNotWrittenMessage();
QString TooManyPathsMessage();
QString HandOverRefusedMessage();
QString HandOverUnavailableMessage();

// The window program at its end: "Die Liste konnte nicht in der Zwischenablage gehalten werden:
// <HolderFailureText> Sie ist nach dem Beenden nicht mehr verfügbar."
QString ListNotKeptMessage(const HolderStarted& started);

// What namfex-list tells of its output: "Die Ausgabe konnte nicht geschrieben werden (<reason
// of the error number>)".
QString OutputNotWrittenMessage(int code);

// What namfex-list tells of a Clipboard failure: for standard output "Die Liste konnte nicht
// ausgegeben werden (<reason of its error number>)", for the clipboard holder's text "Die Liste
// konnte nicht zusammengestellt werden."
QString ListNotWrittenLine(const Failure& failure, bool forHolder);

// namfex-list --copy: "Keine X-Anzeige erreichbar (DISPLAY): Die Liste kann nicht in die
// Zwischenablage gestellt werden."
QString NoDisplayForCopyMessage();

// namfex-list --copy: "Das Hilfsprogramm namfex-clipboard fehlt oder ist nicht ausführbar: Die
// Liste kann nicht in die Zwischenablage gestellt werden."
QString HolderMissingMessage();

// Why the clipboard holder is not serving, one sentence naming it: "namfex-clipboard konnte
// nicht gestartet werden (<reason>).", "namfex-clipboard hat die Zwischenablage nicht
// erhalten." and so on.
QString HolderFailureText(const HolderStarted& started);

// namfex-list --copy: "Die Liste konnte nicht in die Zwischenablage gestellt werden: " and
// HolderFailureText.
QString HolderFailedMessage(const HolderStarted& started);

// namfex-list --copy: "<n> Namen in die Zwischenablage kopiert." ("1 Name ...").
QString CopiedMessage(std::size_t names);

// An address as a person reads it: percent-encoded text decoded (bytes that are no UTF-8 text
// stay encoded), a password left out, control characters shown as "?", and beyond 100
// characters the middle elided ("…").
QString AddressForReading(const QByteArray& address);

// Why a dropped or given item names no file: "„<address>“ ist keine lokale Datei." for an
// address of another kind or another host, "„<address>“ ist keine gültige Adresse." for one
// that is not validly encoded or names no absolute path (see AddressForReading).
QString NonLocalItemLine(const QByteArray& address);

} // namespace namfex

namespace namfex {

// Usage errors of the list-shape options, one German line each.

// "Unbekannte Spalte „<column>“ (möglich: size, modified)."
QString UnknownColumnMessage(const QString& column);

// "<switch> verlangt eine ganze Zahl ab 1, nicht „<text>“."
QString BadDepthMessage(std::string_view listSwitch, const QString& text);

// "Nach <switch> muss ein Muster folgen, kein leerer Text."
QString EmptyPatternMessage(std::string_view listSwitch);

// "Im Muster „<pattern>“ fehlt die schließende Klammer „]“."
QString UnclosedBracketMessage(const QString& pattern);

// "<first> und <second> schließen einander aus."
QString ExclusiveSwitchesMessage(std::string_view first, std::string_view second);

// "Die Vorlage „<name>“ gibt es nicht."
QString NoSuchPresetMessage(const QString& name);

// Why a text cannot name a preset: "Eine Vorlage braucht einen Namen.", "Der Name einer Vorlage
// ist höchstens 60 Zeichen lang.", "Der Name einer Vorlage enthält keine Steuerzeichen.",
// "„Standard“ ist die Vorgabe und keine eigene Vorlage."
QString PresetNameEmptyMessage();
QString PresetNameTooLongMessage();
QString PresetNameControlMessage();
QString PresetNameStandardMessage();

// The line a drop's confirmation adds when the drop's list shape is not "Standard":
// "Listenform: Vorlage „<name>“", "Listenform: eigene Einstellung"; and when the shape asked for
// could not be had and the drop had the default shape: "Listenform: Standard – die eingestellte
// Listenform ist ungültig: <why>", "Listenform: Standard – die Vorlage „<name>“ gibt es
// nicht.", "Listenform: Standard – die Vorlage „<name>“ ist ungültig: <why>".
QString ShapePresetLine(const QString& preset);
QString ShapeOwnLine();
QString ShapeFaultyStoredLine(const QString& why);
QString ShapeMissingPresetLine(const QString& preset);
QString ShapeFaultyPresetLine(const QString& preset, const QString& why);

} // namespace namfex
