#pragma once

#include "platform/clipboardholder.h"

#include <QByteArray>
#include <memory>
#include <string>

namespace namfex {

class TransferWatch;

// Keeps the list on the clipboard when the program ends. On X11 the program that copied serves
// every paste itself; so at the end the list goes to the desktop's clipboard manager if one
// runs (the CLIPBOARD_MANAGER selection, asked to SAVE_TARGETS), but only once the manager has
// shown that it serves the list: after its answer the clipboard is handed to it, and what its
// new owner offers (the targets and the first bytes of the text) is compared with the list.
// Otherwise, and for lists larger than managers have been seen to keep, the list goes to the
// clipboard holder (clipboardholder.h). A paste still under way (an incremental transfer) is
// served to its end first. A table of the list offered beside it goes along. Without X11
// (headless tests) it does nothing. On Windows the system keeps the clipboard's content itself.
class ClipboardKeeper
{
public:
    enum class Kept {
        NotOurs,   // the clipboard no longer held a text of this program: nothing was started
        ByManager, // the clipboard manager saved it and serves it
        ByHolder,  // the holder serves it
        BySystem,  // the system keeps it (Windows)
        Lost,      // neither could take it
    };

    struct Outcome
    {
        Kept kept = Kept::NotOurs;
        HolderStarted holder; // with Lost: the holder's start, which says why it could not take it
    };

    // Watches the clipboard transfers of this process from now on. Create it after the
    // application object. `holderProgram` is the holder to start (empty: none).
    explicit ClipboardKeeper(std::string holderProgram);
    ~ClipboardKeeper();
    ClipboardKeeper(const ClipboardKeeper&) = delete;
    ClipboardKeeper& operator=(const ClipboardKeeper&) = delete;

    // Call once the event loop has ended and the windows are closed, while the application
    // object still exists. The manager gets ManagerWaitMs in all; a holder that has not taken
    // the list after HolderAnswerMs is killed; pastes under way are then served for at most
    // FinishWaitMs.
    Outcome keepAfterExit();

    // Serves pastes of a text of `textSize` bytes still under way, for at most FinishWaitMs.
    void finishTransfers(qint64 textSize);

    // How long the clipboard manager gets to answer, take the clipboard and show the list, in
    // all; how long, at most, pastes under way are served after that.
    static constexpr int ManagerWaitMs = 1200;
    static constexpr int FinishWaitMs = 60000;
    // How long, at most, Qt gets to see that the holder took the clipboard.
    static constexpr int TakeOverSeenMs = 400;
    // Larger lists go to the holder at once: a manager was seen to answer "saved" for them and
    // then serve nothing.
    static constexpr qint64 ManagerKeepsAtMost = 16'000'000;
    // How much of the text is read back from the manager and compared with the list.
    static constexpr qint64 CheckedBytes = 4096;
    // The MIME type of the list on the clipboard.
    static constexpr char TextFormat[] = "text/plain";
    // The MIME type of the list's table, when it has one.
    static constexpr char TableFormat[] = "text/html";

private:
    enum class ManagerResult {
        Serving,    // the manager owns the clipboard and serves the list
        NotKept,    // no manager, or it refused, did not answer in time or does not serve the list
        Superseded, // another program copied meanwhile: the list is no longer wanted
    };
    ManagerResult saveToManager(const QByteArray& text);

    std::string m_holderProgram;
    std::unique_ptr<TransferWatch> m_watch;
};

} // namespace namfex
