// Template and up to ten arguments, separated by NUL bytes.
#include "common/formattext.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<QByteArray> parts = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                            static_cast<qsizetype>(size)).split('\0');
    const QString text = QString::fromUtf8(parts.front());
    QStringList arguments;
    for (qsizetype i = 1; i < parts.size() && i <= 10; ++i)
        arguments.append(QString::fromUtf8(parts[i]));
    const QString result = namfex::FormatText(text, arguments);
    // Without escapes and placeholders a text comes out as it went in.
    if (!text.contains(u'\\') && !text.contains(u'%') && result != text)
        std::abort();
    // Escapes only ever shorten: every backslash takes the character after it, or nothing.
    if (arguments.isEmpty() && !text.contains(u'%') && result.size() > text.size())
        std::abort();
    return 0;
}
