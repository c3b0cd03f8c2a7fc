// Windows keeps the clipboard's content after the program that placed it has ended: the list
// lies in the clipboard's own memory (lastingclipboard.h). No manager and no holder take part.

#include "platform/clipboardkeeper.h"

namespace namfex {

class TransferWatch
{
};

ClipboardKeeper::ClipboardKeeper(std::string holderProgram) : m_holderProgram(std::move(holderProgram)) {}

ClipboardKeeper::~ClipboardKeeper() = default;

ClipboardKeeper::Outcome ClipboardKeeper::keepAfterExit()
{
    return {Kept::BySystem, {}};
}

void ClipboardKeeper::finishTransfers(qint64) {}

} // namespace namfex
