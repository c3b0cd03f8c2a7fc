#pragma once

#include "collect/failure.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace namfex {

// "Der Verzeichnisname '<path>'", a lone CR, "enthält ungültige Zeichen und wird daher
// nicht berücksichtigt." The same words serve files and folders.
QString RejectedNameMessage(const std::string& path);

// "Nicht genügend Arbeitsspeicher, um alle Namen zu sammeln."
QString OutOfMemoryMessage();

// One line naming the failed path and why, in German.
QString FailureLine(const Failure& failure);

// The report shown once after a drop that could not read everything: it says the list is
// incomplete and names the first ten paths, then how many more. Lines end in a lone CR.
QString FailureReport(const std::vector<Failure>& failures);

// An address as a person reads it: percent-encoded text decoded (bytes that are no UTF-8 text
// stay encoded), a password left out, control characters shown as "?", and beyond 100
// characters the middle elided ("…").
QString AddressForReading(const QByteArray& address);

// Why a dropped or given item names no file: "„<address>“ ist keine lokale Datei." for an
// address of another kind or another host, "„<address>“ ist keine gültige Adresse." for one
// that is not validly encoded or names no absolute path (see AddressForReading).
QString NonLocalItemLine(const QByteArray& address);

} // namespace namfex
