#pragma once

#include "platform/services.h"

#include <memory>

namespace namfex {

// The system's own clipboard where it keeps what a program placed there after the program has
// ended (Windows): the list goes there exactly as it is, its line ends and all, and a table
// beside it as the system's HTML format. Nothing where the clipboard is served by the program
// that placed it (X11): there a manager or the clipboard holder keeps it (clipboardkeeper.h,
// clipboardholder.h).
std::unique_ptr<ClipboardSink> LastingClipboard();

} // namespace namfex
