#include "collect/dropmessages.h"

#include <QStringList>

namespace namfex {
namespace {

constexpr int ReportedPaths = 10;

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

} // namespace

QString RejectedNameMessage(const std::string& path)
{
    return QStringLiteral("Der Verzeichnisname '") + QString::fromStdString(path) + QStringLiteral("'\r") +
           QStringLiteral("enthält ungültige Zeichen und wird daher nicht berücksichtigt.");
}

QString OutOfMemoryMessage()
{
    return QStringLiteral("Nicht genügend Arbeitsspeicher, um alle Namen zu sammeln.");
}

QString ElideMiddle(const QString& text, int maxLength)
{
    if (maxLength < 3 || text.size() <= maxLength)
        return text;
    // Whole characters only: a surrogate pair is not cut in two.
    qsizetype head = (maxLength - 1) / 2;
    qsizetype tail = maxLength - 1 - head;
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

QString FailureLine(const Failure& failure, int maxPathLength)
{
    const QString path = ElideMiddle(QString::fromStdString(failure.path), maxPathLength);
    switch (failure.kind) {
    case Failure::Kind::Clipboard:
        return QStringLiteral("Die Liste konnte nicht in die Zwischenablage gestellt werden.");
    case Failure::Kind::Listing:
        return path + QStringLiteral(": Inhalt nicht lesbar (") + reasonText(failure) + QLatin1Char(')');
    case Failure::Kind::Attributes:
        break;
    }
    QString line = path + QStringLiteral(": nicht lesbar (") + reasonText(failure) + QLatin1Char(')');
    if (failure.stoppedWalk)
        line += QStringLiteral(", die Suche in diesem Ordner wurde hier beendet");
    return line;
}

QString FailureReport(const std::vector<Failure>& failures, int maxPathLength)
{
    QString report = QStringLiteral("Die Liste ist unvollständig. Folgendes konnte nicht gelesen werden:\r");
    const int shown = std::min<int>(ReportedPaths, static_cast<int>(failures.size()));
    for (int i = 0; i < shown; ++i)
        report += QLatin1Char('\r') + FailureLine(failures[i], maxPathLength);
    if (failures.size() > static_cast<std::size_t>(shown))
        report += QStringLiteral("\r… und ") + QString::number(failures.size() - shown) + QStringLiteral(" weitere.");
    return report;
}

QString FailureDetails(const std::vector<Failure>& failures)
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(failures.size()));
    for (const Failure& failure : failures)
        lines.append(FailureLine(failure));
    return lines.join(QLatin1Char('\r'));
}

} // namespace namfex
