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

// One line naming the failed path and why, in German; the path elided in its middle to
// maxPathLength characters (0: whole).
QString FailureLine(const Failure& failure, int maxPathLength = 0);

// The report shown once after a drop that could not read everything: it says the list is
// incomplete and names the first ten paths, then how many more. Lines end in a lone CR. With
// maxPathLength, a longer path gives way in its middle ("…") to that many characters, so that
// deep trees keep the report small; 0 keeps every path whole.
QString FailureReport(const std::vector<Failure>& failures, int maxPathLength = 0);

// Every failure's line with its whole path, one per line (lone CRs): the report in full.
QString FailureDetails(const std::vector<Failure>& failures);

// The text shortened to maxLength characters by an ellipsis "…" in its middle; as it is when
// it is no longer (or maxLength is less than 3).
QString ElideMiddle(const QString& text, int maxLength);

} // namespace namfex
