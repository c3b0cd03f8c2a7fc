#pragma once

#include "collect/failure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace namfex {

// A path as far as it can be shown on one line: bytes that are not UTF-8, CR and LF each as
// "?", the character that stands for whatever the program cannot represent (and that every
// font and terminal shows).
QString ShownPath(std::string_view path);

// "Der Verzeichnisname '<path>'", a lone CR, "enthält ungültige Zeichen und wird daher
// nicht berücksichtigt." The same words serve files and folders.
QString RejectedNameMessage(const std::string& path);

// "<n> Namen mit ungültigen Zeichen ausgelassen:" ("1 Name ..."), then the paths of the
// invalid names among the failures (the first ten), then how many more. Empty for none.
QStringList InvalidNamesReport(const std::vector<Failure>& failures, std::size_t invalidNames);

// "Nicht genügend Arbeitsspeicher, um alle Namen zu sammeln."
QString OutOfMemoryMessage();

// One line naming the failed path and why, in German.
QString FailureLine(const Failure& failure);

// The report shown once after a drop that could not read everything or left names out for
// their characters: it says the list is incomplete, names the first ten paths that could not
// be read, then how many more, and then the names left out in the same way. Lines end in a
// lone CR.
QString FailureReport(const std::vector<Failure>& failures, std::size_t invalidNames);

// An address as a person reads it: percent-encoded text decoded (bytes that are no UTF-8 text
// stay encoded), a password left out, control characters shown as "?", and beyond 100
// characters the middle elided ("…").
QString AddressForReading(const QByteArray& address);

// Why a dropped or given item names no file: "„<address>“ ist keine lokale Datei." for an
// address of another kind or another host, "„<address>“ ist keine gültige Adresse." for one
// that is not validly encoded or names no absolute path (see AddressForReading).
QString NonLocalItemLine(const QByteArray& address);

} // namespace namfex
