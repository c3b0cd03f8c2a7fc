#include "collect/dropdata.h"

#include "collect/droppath.h"
#include "collect/names.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace namfex {

std::optional<std::vector<std::string>> ParseUriList(const QByteArray& uriList, FileSystem& fs)
{
    std::vector<std::string> paths;
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) // comment lines carry no URL
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("file") ||
            !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            return std::nullopt;
        // The raw bytes of the name, not toLocalFile(), which would turn what is not UTF-8 into U+FFFD.
        const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!raw.startsWith('/'))
            return std::nullopt;
        std::string path(raw.constData(), static_cast<std::size_t>(raw.size()));
        if (path.find('\0') != std::string::npos) {
            // No name holds a NUL: the system would read the path only up to it, so such an
            // item would name something else. As a name the program cannot represent, it
            // carries a "?" and is refused, never opened.
            std::replace(path.begin(), path.end(), '\0', '?');
        } else {
            path = ResolveParentSteps(path, fs);
        }
        path = replaceInvalidUtf8(path);
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        paths.push_back(std::move(path));
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}

std::optional<std::vector<std::string>> FileListFromMimeData(const QMimeData& data, FileSystem& fs)
{
    return ParseUriList(data.data(QStringLiteral("text/uri-list")), fs);
}

} // namespace namfex
