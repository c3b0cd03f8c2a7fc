/*
 * Gives the program's name and version and the text helpers built on them. VersionLabel formats a
 * ProgramVersion by a VersionStyle bit set, ProgramFolder passes the executable's folder through
 * WithTrailingBackslash, and NthWord cuts one word out of a text.
 */
#include "common/identity.h"

#include "namfex_version.h"

#include <QCoreApplication>
#include <QDir>

namespace namfex {

QString ProductName()
{
    return QStringLiteral("Namfex!");
}

ProgramVersion CurrentVersion()
{
    return {NAMFEX_VERSION_MAJOR, NAMFEX_VERSION_MINOR, NAMFEX_VERSION_REVISION};
}

QString VersionLabel(int style, ProgramVersion version)
{
    QString revision;
    if (!(style & VersionRevisionLetter)) {
        revision = QLatin1Char('.') + QString::number(version.revision);
    } else if (version.revision >= 100) {
        // The character nearest to revision / 100 + 96, an exact half going to the even one.
        const int hundredths = version.revision + 9600;
        // Example: revision 150 gives 9750, so code 97 and rest 50; 97 is odd, so the code becomes
        // 98, 'b'. Revision 100 gives 'a', and below 100 the revision is left out.
        int code = hundredths / 100;
        const int rest = hundredths % 100;
        if (rest > 50 || (rest == 50 && code % 2 == 1))
            ++code;
        revision = QChar(code);
    }
    const QString core = QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor) + revision;
    // Only the low byte picks the frame, so style 257 is bare with a revision letter.
    return (style & 0xFF) == VersionBare ? core : QStringLiteral(" (V") + core + QLatin1Char(')');
}

QString WithTrailingBackslash(const QString& path)
{
    const QChar separator = QDir::separator();
    return path + ChooseText(QString(separator), !path.endsWith(separator), QString());
}

QString ProgramFolder()
{
    return WithTrailingBackslash(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString NthWord(const QString& text, int n, const QString& delimiter)
{
    const QString separator = delimiter.isEmpty() ? QStringLiteral(" ") : delimiter;
    qsizetype start = 0;
    for (int word = 1; word < n; ++word) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0)
            return QString();
        // Skipping past the whole separator lets a delimiter of several characters work. Two
        // separators in a row make an empty word.
        start = next + separator.size();
    }
    const qsizetype end = text.indexOf(separator, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace namfex
