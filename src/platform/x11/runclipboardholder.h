#pragma once

namespace namfex {

// The clipboard holder program: takes the clipboard with the text on its standard input,
// reports on its standard output that it owns it, and serves it until another program takes
// the clipboard, the X server goes away or a signal ends it. Returns the exit status
// (HolderExit of platform/clipboardholder.h when it could not start serving).
int RunClipboardHolder(int argc, char** argv);

} // namespace namfex
