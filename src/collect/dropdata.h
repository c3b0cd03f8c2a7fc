#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// What pasting the clipboard's data drops, as a drop's copy of its data: the clipboard's
// text/uri-list; else the addresses of files a file manager copied or cut
// (x-special/gnome-copied-files: "copy" or "cut", then one address a line) as a text/uri-list;
// anything else (text, a picture, no data at all) gives data without a list, which is no file
// list, as a drop of it. The clipboard is only read.
std::shared_ptr<const QMimeData> DropDataOfPaste(const QMimeData* clipboard);

// A path given on a command line as a file manager would drop it: a relative path is taken
// from `workingFolder`, empty and "." parts go, a ".." is resolved through `fs` (see
// ResolveParentSteps); bytes that are not UTF-8 are shown as "?".
std::string DroppedPath(std::string_view argument, std::string_view workingFolder, FileSystem& fs);

// The path of one command-line argument: a path (see DroppedPath) or a file:// address (read
// like one line of a text/uri-list). Nothing when the argument is an address of another kind
// or of another host, or not validly encoded: like a drop of such an item, it names no file.
std::optional<std::string> PathOfArgument(std::string_view argument, std::string_view workingFolder, FileSystem& fs);

// The file list of command-line arguments (see PathOfArgument), in their order. Nothing when
// there is no argument, or when an argument names no local file.
std::optional<std::vector<std::string>> FileListFromArguments(const std::vector<std::string>& arguments,
                                                              std::string_view workingFolder, FileSystem& fs);

// The first item of a text/uri-list that is no validly encoded file:// address of this host,
// as its bytes; nothing when there is none (every item a local file, or no item at all).
std::optional<QByteArray> FirstNonLocalItem(const QByteArray& uriList);
std::optional<QByteArray> FirstNonLocalItem(const QMimeData& data);

} // namespace namfex
