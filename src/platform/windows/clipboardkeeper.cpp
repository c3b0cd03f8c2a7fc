// Windows keeps the clipboard's content after the program that placed it has ended, once that
// program has handed over the data it would otherwise render on request: no manager and no
// holder take part.

#include "platform/clipboardkeeper.h"

#include <ole2.h>

namespace namfex {

class TransferWatch
{
};

ClipboardKeeper::ClipboardKeeper(std::string holderProgram) : m_holderProgram(std::move(holderProgram)) {}

ClipboardKeeper::~ClipboardKeeper() = default;

ClipboardKeeper::Outcome ClipboardKeeper::keepAfterExit()
{
    // Renders every format of the data this process placed on the clipboard into the clipboard
    // itself, which then no longer needs the process; the clipboard of another program is left
    // as it is.
    return {::OleFlushClipboard() == S_OK ? Kept::BySystem : Kept::NotOurs, {}};
}

void ClipboardKeeper::finishTransfers(qint64) {}

} // namespace namfex
