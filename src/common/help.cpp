/*
 * Finds and opens the program's help. ShowHelp tries the pages from LocalHelpCandidates under the
 * program folder in order and hands the first existing one to the DocumentOpener. Without one, it
 * asks the QuestionSink and, on OK, opens the online address built from the built-in site address
 * and the first word of the product name. Every opening goes through OpenDocument, which only
 * passes the target on to the opener.
 */
#include "common/help.h"

#include "common/formattext.h"
#include "namfex_version.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>

namespace namfex {

QString SiteAddress()
{
    QString address = QString::fromUtf8(NAMFEX_SITE_URL);
    // The online help address appends "/?go=": a slash left at the end would double it.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString SiteName()
{
    return QStringLiteral("TAVISKO");
}

QString OnlineHelpAddress()
{
    // The whole address is lowered, the site part included. A product name without a space gives
    // the whole name as its first word.
    return (SiteAddress() + QStringLiteral("/?go=") + NthWord(ProductName(), 1, QString())).toLower();
}

QString HelpQuestionText()
{
    return FormatText(QStringLiteral("Die aktuelle Anleitung zu ''%1'' ist online bei ") + SiteName() +
                          QStringLiteral(" verfügbar.\\n\\nKlicken Sie bitte ''OK'', um diese Seite jetzt "
                                         "anzeigen zu lassen ..."),
                      {ProductName()});
}

QStringList LocalHelpCandidates()
{
    QStringList candidates;
    // The empty folder comes first, so the four pages in the program folder itself win over those
    // in the subfolder; eight candidates are tried in all.
    const QString folders[] = {QString(), QStringLiteral("hilfe") + QDir::separator()};
    for (const QString& folder : folders)
        for (const char* base : {"index", "hilfe"})
            for (const char* extension : {".htm", ".html"})
                candidates.append(folder + QLatin1String(base) + QLatin1String(extension));
    return candidates;
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    // QFileInfo follows links; isFile() holds only for regular files, and isHidden() is the
    // dot-name on Linux (the hidden attribute on Windows).
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

QString FindLocalHelp(const QString& programFolder)
{
    for (const QString& candidate : LocalHelpCandidates()) {
        // The program folder is joined as it stands, so it must already end in a separator.
        const QString path = programFolder + candidate;
        if (FileExists(path))
            return path;
    }
    return QString();
}

void OpenDocument(DocumentOpener& opener, const QString& target)
{
    opener.open(target);
}

void OpenHomePage(DocumentOpener& opener)
{
    OpenDocument(opener, SiteAddress());
}

void OpenOnlineHelp(DocumentOpener& opener)
{
    OpenDocument(opener, OnlineHelpAddress());
}

void ShowHelp(DocumentOpener& opener, QuestionSink& question, const QString& programFolder)
{
    const QString page = FindLocalHelp(programFolder);
    if (!page.isEmpty()) {
        OpenDocument(opener, page);
        return;
    }
    if (question.ask(HelpQuestionText()))
        OpenOnlineHelp(opener);
}

} // namespace namfex
