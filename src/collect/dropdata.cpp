#include "collect/dropdata.h"

#include "collect/droppath.h"
#include "collect/names.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cctype>

namespace namfex {
namespace {

// The raw bytes of the absolute path a local file:// address names; nothing for any other
// address. Not toLocalFile(), which would turn what is not UTF-8 into U+FFFD.
std::optional<QByteArray> LocalFileBytes(const QByteArray& address)
{
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return std::nullopt;
    const bool thisMachine = url.host().isEmpty() || url.host() == QLatin1String("localhost");
#ifdef _WIN32
    // On Windows a file on a share of another machine ("\\server\share\a") is a file like any
    // other: its address names the machine as its host, the core's path is "//server/share/a".
    const QByteArray start = thisMachine ? QByteArray() : "//" + url.host(QUrl::FullyDecoded).toUtf8();
#else
    if (!thisMachine)
        return std::nullopt;
    const QByteArray start;
#endif
    QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!raw.startsWith('/'))
        return std::nullopt;
    return start + raw;
}

// The path of one local file:// address; nothing for any other address.
std::optional<std::string> PathFromFileUrl(const QByteArray& address, FileSystem& fs)
{
    const std::optional<QByteArray> raw = LocalFileBytes(address);
    if (!raw)
        return std::nullopt;
    std::string path(raw->constData(), static_cast<std::size_t>(raw->size()));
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

// The path of every item, or nothing when one of them names no local path or there are none.
template <typename Items, typename PathOf>
std::optional<std::vector<std::string>> PathsOf(const Items& items, PathOf pathOf)
{
    std::vector<std::string> paths;
    for (const auto& item : items) {
        std::optional<std::string> path = pathOf(item);
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}

// The items of a text/uri-list, in their order.
std::vector<QByteArray> UriListItems(const QByteArray& uriList)
{
    std::vector<QByteArray> addresses;
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith('#')) // comment lines carry no URL
            addresses.push_back(line);
    }
    return addresses;
}

} // namespace

std::optional<std::vector<std::string>> ParseUriList(const QByteArray& uriList, FileSystem& fs)
{
    return PathsOf(UriListItems(uriList), [&](const QByteArray& address) { return PathFromFileUrl(address, fs); });
}

std::optional<QByteArray> FirstNonLocalItem(const QByteArray& uriList)
{
    for (const QByteArray& address : UriListItems(uriList)) {
        if (!LocalFileBytes(address))
            return address;
    }
    return std::nullopt;
}

std::optional<QByteArray> FirstNonLocalItem(const QMimeData& data)
{
    return FirstNonLocalItem(data.data(QStringLiteral("text/uri-list")));
}

std::optional<std::vector<std::string>> FileListFromMimeData(const QMimeData& data, FileSystem& fs)
{
    return ParseUriList(data.data(QStringLiteral("text/uri-list")), fs);
}

std::shared_ptr<const QMimeData> DropDataOfPaste(const QMimeData* clipboard)
{
    const QString uriListFormat = QStringLiteral("text/uri-list");
    const QString copiedFilesFormat = QStringLiteral("x-special/gnome-copied-files");
    auto data = std::make_shared<QMimeData>();
    if (!clipboard)
        return data;
    if (clipboard->hasFormat(uriListFormat)) {
        data->setData(uriListFormat, clipboard->data(uriListFormat));
    } else if (clipboard->hasFormat(copiedFilesFormat)) {
        // The first line says whether the files were copied or cut; for their names that is
        // the same. The file manager, not this program, moves what was cut once it is pasted
        // into a folder.
        QList<QByteArray> lines = clipboard->data(copiedFilesFormat).split('\n');
        const QByteArray action = lines.isEmpty() ? QByteArray() : lines.takeFirst().trimmed();
        if (action == "copy" || action == "cut")
            data->setData(uriListFormat, lines.join("\r\n"));
    }
    return data;
}

std::string DroppedPath(std::string_view argument, std::string_view workingFolder, FileSystem& fs)
{
    std::string input(argument);
#ifdef _WIN32
    // A Windows path ("C:\a\b", "a\b") in the core's form ("/C:/a/b", "a/b").
    std::replace(input.begin(), input.end(), '\\', '/');
    if (input.size() >= 2 && std::isalpha(static_cast<unsigned char>(input[0])) && input[1] == ':')
        input.insert(0, 1, '/');
#endif
    if (input.empty() || input.front() != '/')
        input = std::string(workingFolder) + "/" + input;
    return replaceInvalidUtf8(ResolveParentSteps(input, fs));
}

std::optional<std::string> PathOfArgument(std::string_view argument, std::string_view workingFolder, FileSystem& fs)
{
    if (!LooksLikeAddress(argument) && !argument.starts_with("file:"))
        return DroppedPath(argument, workingFolder, fs);
    return PathFromFileUrl(QByteArray(argument.data(), static_cast<qsizetype>(argument.size())), fs);
}

std::optional<std::vector<std::string>> FileListFromArguments(const std::vector<std::string>& arguments,
                                                              std::string_view workingFolder, FileSystem& fs)
{
    return PathsOf(arguments, [&](const std::string& argument) { return PathOfArgument(argument, workingFolder, fs); });
}

} // namespace namfex
