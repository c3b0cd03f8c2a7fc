// First byte: the word number; then the delimiter and the text, separated by a NUL byte.
#include "common/identity.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int n = 1 + data[0] % 16;
    const QByteArray rest = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1),
                                                    static_cast<qsizetype>(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    const QString delimiter = QString::fromUtf8(nul < 0 ? QByteArray() : rest.left(nul));
    const QString text = QString::fromUtf8(nul < 0 ? rest : rest.mid(nul + 1));
    const QString word = namfex::NthWord(text, n, delimiter);
    // A word is a piece of the text and, but for the last, holds no delimiter.
    if (!text.contains(word) || word.size() > text.size())
        std::abort();
    if (n == 1 && !text.startsWith(word))
        std::abort();
    return 0;
}
