#pragma once

#include <string>
#include <string_view>

namespace namfex {

class FileSystem;

// A dropped absolute path as the file system means it, in raw bytes. Empty and "." parts go.
// Where a ".." occurs, the part up to and including the last ".." is resolved through the
// file system, links included, so "lnk/.." is the folder above the link's target and is named
// by that folder's own path; the parts after it follow as given. A path without ".." keeps its
// parts, links by their own names. When the part cannot be resolved (missing, unreadable) the
// path stays as given, ".." included, so that reading it fails the way the system says.
std::string ResolveParentSteps(std::string_view absolutePath, FileSystem& fs);

} // namespace namfex
