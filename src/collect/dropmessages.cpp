#include "collect/dropmessages.h"

#include <QUrl>

namespace namfex {
namespace {

constexpr int ReportedPaths = 10;
constexpr qsizetype LongestAddress = 100; // characters shown whole
constexpr qsizetype ElidedHead = 60;      // characters kept before the "…"; the rest after it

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

QString FailureLine(const Failure& failure)
{
    const QString path = QString::fromStdString(failure.path);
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

QString FailureReport(const std::vector<Failure>& failures)
{
    QString report = QStringLiteral("Die Liste ist unvollständig. Folgendes konnte nicht gelesen werden:\r");
    const int shown = std::min<int>(ReportedPaths, static_cast<int>(failures.size()));
    for (int i = 0; i < shown; ++i)
        report += QLatin1Char('\r') + FailureLine(failures[i]);
    if (failures.size() > static_cast<std::size_t>(shown))
        report += QStringLiteral("\r… und ") + QString::number(failures.size() - shown) + QStringLiteral(" weitere.");
    return report;
}

QString AddressForReading(const QByteArray& address)
{
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    QString shown =
        url.isValid() ? url.toDisplayString(QUrl::PrettyDecoded | QUrl::RemovePassword) : QString::fromUtf8(address);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    if (shown.size() <= LongestAddress)
        return shown;
    // The cut never parts the two halves of a character beyond U+FFFF.
    qsizetype head = ElidedHead;
    if (shown.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = LongestAddress - ElidedHead - 1;
    if (shown.at(shown.size() - tail).isLowSurrogate())
        --tail;
    return shown.left(head) + QChar(0x2026) + shown.right(tail);
}

QString NonLocalItemLine(const QByteArray& address)
{
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    const bool elsewhere = url.isValid() && (url.scheme() != QLatin1String("file") ||
                                             !(url.host().isEmpty() || url.host() == QLatin1String("localhost")));
    return QChar(0x201E) + AddressForReading(address) + QChar(0x201C) +
           (elsewhere ? QStringLiteral(" ist keine lokale Datei.") : QStringLiteral(" ist keine gültige Adresse."));
}

} // namespace namfex
