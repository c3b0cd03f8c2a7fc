#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace namfex {

// The file list of a drop: the paths of a text/uri-list in their order (native separators,
// UTF-8; bytes that are not UTF-8 shown as "?"; no trailing separator except on the root).
// Nothing when the list holds no URL or any URL that is not a local file.
std::optional<std::vector<std::string>> ParseUriList(const QByteArray& uriList);
std::optional<std::vector<std::string>> FileListFromMimeData(const QMimeData& data);

// A path given on a command line as a file manager would drop it: a relative path is taken
// from `workingFolder`, "." and ".." are resolved by name, repeated and trailing separators go;
// bytes that are not UTF-8 are shown as "?".
std::string DroppedPath(std::string_view argument, std::string_view workingFolder);

// The file list of command-line arguments, each a path (see DroppedPath) or a file:// address
// (read like one line of a text/uri-list), in their order. Nothing when there is no argument,
// or when an argument is an address of another kind or of another host: like a drop of such
// items, that is no file list.
std::optional<std::vector<std::string>> FileListFromArguments(const std::vector<std::string>& arguments,
                                                              std::string_view workingFolder);

} // namespace namfex
