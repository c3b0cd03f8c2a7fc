#pragma once

#include <string>
#include <string_view>

namespace namfex {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// True when a line list can show the name as it is: well-formed UTF-8 without "?", CR or LF.
bool isListableName(std::string_view name);

// The bytes with every part that is not well-formed UTF-8 replaced by "?": a name that the
// program cannot represent carries the "?" that makes the collection reject it.
std::string replaceInvalidUtf8(std::string_view bytes);

} // namespace namfex
