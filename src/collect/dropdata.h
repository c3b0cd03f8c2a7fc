#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace namfex {

// The file list of a drop: the paths of a text/uri-list in their order (native separators,
// UTF-8; bytes that are not UTF-8 shown as "?"; no trailing separator except on the root).
// Nothing when the list holds no URL or any URL that is not a local file.
std::optional<std::vector<std::string>> ParseUriList(const QByteArray& uriList);
std::optional<std::vector<std::string>> FileListFromMimeData(const QMimeData& data);

} // namespace namfex
