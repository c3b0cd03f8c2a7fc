#pragma once

// The program's text is UTF-8; Win32's calls take and give UTF-16.

#include <cstddef>
#include <string>
#include <string_view>

namespace namfex {

// The text in UTF-16.
std::wstring widened(std::string_view text);

// Appends `length` UTF-16 characters of `text` to `out` in UTF-8.
void appendNarrowed(std::string& out, const wchar_t* text, std::size_t length);

} // namespace namfex
