// Windows keeps a text on the clipboard after the program that placed it has ended, so the
// clipboard holder has no part there: the list goes to the system's clipboard directly
// (lastingclipboard.h). A request for a holder finds none and says so.

#include "platform/clipboardholder.h"

namespace namfex {

HolderText::HolderText() = default; // no memory file: ok() is false

HolderText::~HolderText() = default;

bool HolderText::append(std::string_view piece)
{
    (void)piece;
    return false;
}

bool HolderText::appendTable(std::string_view table)
{
    (void)table;
    return false;
}

HolderStarted StartClipboardHolder(const std::string& program, const HolderText& text, int timeoutMs,
                                   const std::function<void()>& whileWaiting)
{
    (void)program;
    (void)text;
    (void)timeoutMs;
    (void)whileWaiting;
    return {HolderStart::Failed, -1, HolderFailure::Missing};
}

std::string FindClipboardHolder(const std::string& folder, const std::string& installedRelative)
{
    (void)folder;
    (void)installedRelative;
    return {};
}

// Only the search for the holder asks for the folder.
std::string ExecutableFolder()
{
    return {};
}

} // namespace namfex
