#include "collect/dropdata.h"

#include "collect/names.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cctype>

namespace namfex {
namespace {

// The path of one local file:// address; nothing for any other address.
std::optional<std::string> PathFromFileUrl(const QByteArray& address)
{
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file") ||
        !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return std::nullopt;
    // The raw bytes of the name, not toLocalFile(), which would turn what is not UTF-8 into U+FFFD.
    const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!raw.startsWith('/'))
        return std::nullopt;
    std::string path = replaceInvalidUtf8(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// "scheme://": an address rather than a relative path (which may well hold a colon).
bool LooksLikeAddress(std::string_view argument)
{
    const std::size_t colon = argument.find("://");
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(argument[0])))
        return false;
    return std::all_of(argument.begin(), argument.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

} // namespace

std::optional<std::vector<std::string>> ParseUriList(const QByteArray& uriList)
{
    std::vector<std::string> paths;
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) // comment lines carry no URL
            continue;
        std::optional<std::string> path = PathFromFileUrl(line);
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}

std::optional<std::vector<std::string>> FileListFromMimeData(const QMimeData& data)
{
    return ParseUriList(data.data(QStringLiteral("text/uri-list")));
}

std::string DroppedPath(std::string_view argument, std::string_view workingFolder)
{
    std::string input(argument);
    if (input.empty() || input.front() != '/')
        input = std::string(workingFolder) + "/" + input;
    std::vector<std::string_view> parts;
    std::string_view rest = input;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string path;
    for (const std::string_view part : parts)
        path.append("/").append(part);
    return replaceInvalidUtf8(path.empty() ? "/" : path);
}

std::optional<std::vector<std::string>> FileListFromArguments(const std::vector<std::string>& arguments,
                                                              std::string_view workingFolder)
{
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        if (!LooksLikeAddress(argument) && argument.rfind("file:", 0) != 0) {
            paths.push_back(DroppedPath(argument, workingFolder));
            continue;
        }
        std::optional<std::string> path =
            PathFromFileUrl(QByteArray(argument.data(), static_cast<qsizetype>(argument.size())));
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}

} // namespace namfex
