#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace namfex {

class FileSystem;

// The file list of a drop: the paths of a text/uri-list in their order (native separators,
// UTF-8; bytes that are not UTF-8, and a NUL, shown as "?"; no trailing separator except on
// the root). A path with ".." is resolved through `fs` (see ResolveParentSteps). Nothing
// when the list holds no URL, or any URL that is not a local file or not validly encoded.
std::optional<std::vector<std::string>> ParseUriList(const QByteArray& uriList, FileSystem& fs);
std::optional<std::vector<std::string>> FileListFromMimeData(const QMimeData& data, FileSystem& fs);

} // namespace namfex
