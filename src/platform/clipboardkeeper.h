#pragma once

#include <QByteArray>
#include <memory>
#include <string>

namespace namfex {

class TransferWatch;

// Keeps the list on the clipboard when the program ends. On X11 the program that copied serves
// every paste itself; so at the end the list goes to the desktop's clipboard manager if one
// runs (the CLIPBOARD_MANAGER selection, asked to SAVE_TARGETS) and takes it in time, and
// otherwise to the clipboard holder (clipboardholder.h). A paste still under way (an
// incremental transfer) is served to its end first. Without X11 (other platforms, headless
// tests) it does nothing.
class ClipboardKeeper
{
public:
    enum class Kept {
        NotOurs,   // the clipboard no longer held a text of this program: nothing was started
        ByManager, // the clipboard manager saved it
        ByHolder,  // the holder serves it
        Lost,      // neither could take it
    };

    // Watches the clipboard transfers of this process from now on. Create it after the
    // application object. `holderProgram` is the holder to start (empty: none).
    explicit ClipboardKeeper(std::string holderProgram);
    ~ClipboardKeeper();
    ClipboardKeeper(const ClipboardKeeper&) = delete;
    ClipboardKeeper& operator=(const ClipboardKeeper&) = delete;

    // Call once the event loop has ended and the windows are closed, while the application
    // object still exists. Returns within ManagerWaitMs + AnswerQueuedWaitMs + HolderWaitMs + FinishWaitMs.
    Kept keepAfterExit();

    // Serves pastes of a text of `textSize` bytes still under way, for at most FinishWaitMs.
    void finishTransfers(qint64 textSize);

    // How long the clipboard manager and the holder get to take the list, and how long, at most,
    // pastes under way are served after that.
    static constexpr int ManagerWaitMs = 5000;
    static constexpr int AnswerQueuedWaitMs = 500; // for an answer queued behind the manager's end
    static constexpr int HolderWaitMs = 30000;
    static constexpr int FinishWaitMs = 60000;

private:
    bool saveToManager();

    std::string m_holderProgram;
    std::unique_ptr<TransferWatch> m_watch;
};

// The clipboard holder program: takes the clipboard with the text on its standard input,
// reports on its standard output that it owns it, and serves it until another program takes
// the clipboard, the X server goes away or a signal ends it. Returns the exit status
// (HolderExit when it could not start serving).
int RunClipboardHolder(int argc, char** argv);

} // namespace namfex
