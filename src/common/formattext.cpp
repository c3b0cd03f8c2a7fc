/*
 * FormatText runs two passes over a text: FillPlaceholders swaps %1 to %10 for the arguments, then
 * ExpandEscapes turns backslash pairs into characters. Because the escapes are expanded second, an
 * escape written inside an argument is expanded too.
 */
#include "common/formattext.h"

namespace namfex {

QString FillPlaceholders(const QString& text, const QStringList& arguments)
{
    QString result = text;
    // %10 goes first, so that its text is not taken for %1 followed by a 0.
    for (const int n : {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        // Argument n sits at index n - 1. With two arguments, %3 to %10 are removed, each replaced
        // by the empty text.
        const QString value = n <= arguments.size() ? arguments.at(n - 1) : QString();
        result.replace(QLatin1Char('%') + QString::number(n), value);
    }
    return result;
}

QString ExpandEscapes(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool pending = false;
    for (const QChar c : text) {
        if (!pending) {
            if (c == u'\\')
                pending = true;
            else
                result.append(c);
            continue;
        }
        pending = false;
        // The letter after a backslash is matched case-insensitively. Any other character, a
        // second backslash included, is kept as it stands, and a backslash at the very end of the
        // text is dropped.
        switch (c.toUpper().unicode()) {
        case u'T':
            result.append(u'\t');
            break;
        case u'N':
            result.append(u'\r');
            break;
        case u'L':
            result.append(u'\n');
            break;
        case u'H':
            result.append(u'"');
            break;
        default:
            result.append(c);
        }
    }
    return result;
}

QString FormatText(const QString& text, const QStringList& arguments)
{
    return ExpandEscapes(FillPlaceholders(text, arguments));
}

} // namespace namfex
