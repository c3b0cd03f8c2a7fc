#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace namfex {

// The clipboard holder is a small program of ours (namfex-clipboard, next to the window
// program) that takes the clipboard with a text and serves it to other programs after the
// process that made the text has ended. It holds no window, and ends by itself when another
// program takes the clipboard or the X server goes away.
//
// It reads the text from its standard input (a memory file: the text is not copied again),
// and writes one byte to its standard output once it owns the clipboard. When the input holds
// a table of the list after the text (see HolderText::appendTable), its argument
// HolderTableArgument followed by the table's offset in bytes says where the table begins; the
// holder then offers it as "text/html" beside the text.

// Exit status of the holder when it ends before owning the clipboard.
enum HolderExit : int {
    HolderNoDisplay = 3, // no X display to be reached
    HolderNotTaken = 4,  // the X server did not give it the clipboard
    HolderBadInput = 5,  // the text could not be read
};

// The text for the holder, in a memory file. Written piece by piece, so that a long list is
// never held twice by the writer.
class HolderText
{
public:
    HolderText();
    ~HolderText();
    HolderText(const HolderText&) = delete;
    HolderText& operator=(const HolderText&) = delete;

    // False when the memory file could not be made or a write failed.
    bool ok() const { return m_fd >= 0 && m_ok; }
    bool append(std::string_view piece);
    // Appends the list's HTML table, once the text is complete; nothing may follow it.
    bool appendTable(std::string_view table);
    std::size_t size() const { return m_size; }
    int fd() const { return m_fd; }
    // Where the table begins; the size when there is none.
    std::size_t tableStart() const { return m_tableStart.value_or(m_size); }

private:
    int m_fd = -1;
    bool m_ok = true;
    std::size_t m_size = 0;
    std::optional<std::size_t> m_tableStart;
};

// The holder's argument that gives where a table follows the text ("--table-at=" and the offset).
constexpr char HolderTableArgument[] = "--table-at=";

enum class HolderStart {
    Serving,   // the holder owns the clipboard and keeps serving the text
    NoDisplay, // there is no X display
    Failed,    // the holder is missing, could not be started or did not take the clipboard
};

// Why a holder is not serving (see dropmessages.h for the words).
enum class HolderFailure {
    None,
    Missing,      // there is no holder program
    TextNotReady, // the text could not be handed to it
    NotStarted,   // it could not be started; code: the error number
    NoAnswer,     // it did not answer in time and was killed
    EndedOddly,   // it ended in a way that could not be told
    Signalled,    // a signal ended it; code: the signal
    NoDisplay,    // it reached no X display
    NotTaken,     // the X server did not give it the clipboard
    BadInput,     // it could not read the text
    Exited,       // it ended at once; code: its exit status
};

struct HolderStarted
{
    HolderStart result = HolderStart::Failed;
    pid_t pid = -1; // the serving holder (a session of its own), or -1
    HolderFailure why = HolderFailure::None;
    int code = 0; // the error number, signal or exit status that goes with `why`
};

// How long a holder gets to own the clipboard; one that has not by then is killed.
constexpr int HolderAnswerMs = 10000;

// Starts `program` as the holder of `text` in a session of its own, and waits up to `timeoutMs`
// for it to own the clipboard, calling `whileWaiting` (when given) about every 20 ms: a window
// program serves its event loop there. A holder that is not serving by then is killed, so that
// the call returns within about `timeoutMs`; one that ended by itself is collected.
HolderStarted StartClipboardHolder(const std::string& program, const HolderText& text, int timeoutMs,
                                   const std::function<void()>& whileWaiting = {});

// The holder program for a program in `folder`: installed, the holder lies in the program
// folder, which is `installedRelative` from the folder of the binaries; in the build tree it lies
// next to the other programs. Empty when neither exists.
std::string FindClipboardHolder(const std::string& folder, const std::string& installedRelative);

// The folder of the running executable, without a trailing separator.
std::string ExecutableFolder();

// The name of the holder program.
constexpr char ClipboardHolderName[] = "namfex-clipboard";

} // namespace namfex
