#pragma once

#include <QString>
#include <QStringList>

namespace namfex {

// Fills the placeholders %1 to %10 with the arguments (a missing argument is the empty text),
// then expands the backslash escapes \n (lone CR), \l (LF), \t (TAB), \h (") and \\.
QString FormatText(const QString& text, const QStringList& arguments = {});

// The two passes of FormatText.
QString FillPlaceholders(const QString& text, const QStringList& arguments);
QString ExpandEscapes(const QString& text);

} // namespace namfex
