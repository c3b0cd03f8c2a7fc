#pragma once

#include "common/identity.h"

#include <QString>
#include <QStringList>

namespace namfex {

class DocumentOpener;
class QuestionSink;

// The maker's web site as built in (NAMFEX_SITE_URL): scheme and host, no trailing slash.
QString SiteAddress();

// The name of the maker's web site as the texts call it.
QString SiteName();

// The online manual: the site address, "/?go=" and the first word of the product name, all
// in lower case.
QString OnlineHelpAddress();

// The question shown when no local help page is there, as FormatText gives it (lone CRs).
QString HelpQuestionText();

// The local help pages looked for, relative to the program folder, in the order they are
// tried: index/hilfe with .htm/.html, first in the folder itself, then in "hilfe".
QStringList LocalHelpCandidates();

// True when the path names an existing regular file (links followed) that is not hidden (a
// dot-name). An empty path, a directory, a device or a path that cannot be read gives false.
bool FileExists(const QString& path);

// The full path of the first local help page that exists under the program folder (which
// ends in a separator), or the empty text when there is none.
QString FindLocalHelp(const QString& programFolder = ProgramFolder());

// Hands a local file or a web address to the desktop. Returns at once; nothing is reported.
void OpenDocument(DocumentOpener& opener, const QString& target);

// Opens the maker's home page.
void OpenHomePage(DocumentOpener& opener);

// Opens the online manual.
void OpenOnlineHelp(DocumentOpener& opener);

// The help command: opens the first local help page; without one, asks whether to open the
// online manual and opens it when the user answers OK.
void ShowHelp(DocumentOpener& opener, QuestionSink& question, const QString& programFolder = ProgramFolder());

} // namespace namfex
