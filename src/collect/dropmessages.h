#pragma once

#include "collect/failure.h"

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

} // namespace namfex
