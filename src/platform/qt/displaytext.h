#pragma once

#include <QString>

namespace namfex {

// The program's texts keep their lone CR characters (that is what FormatText gives and what
// is stored), but Qt labels and message boxes break lines only at LF: a widget that shows
// such a text turns CR LF and lone CR into LF.
inline QString DisplayText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace namfex
