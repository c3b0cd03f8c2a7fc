#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace namfex {

// Receives the finished list. The text is UTF-8 with CR LF after every name. Beside it a sink
// may be given the same list as an HTML table (UTF-8), which it offers to the programs that take
// one as "text/html"; an empty table: the text alone.
class ClipboardSink
{
public:
    virtual ~ClipboardSink() = default;
    // Replaces the previous content. Returns false when the text could not be placed.
    virtual bool setText(std::string text, std::string table) = 0;

    // Hands out a text of `size` bytes piece by piece, in order, to the writer it is given;
    // returns false when the writer refused a piece.
    using TextPieces = std::function<bool(const std::function<bool(std::string_view)>& write)>;

    // The same as setText for a text that comes in pieces. A sink that writes a stream
    // overrides this and so never holds the whole text; by default the pieces are joined.
    // When `pieces` gives up before the end (returns false), nothing is placed and false is
    // returned.
    virtual bool setTextInPieces(std::size_t size, const TextPieces& pieces, std::string table)
    {
        std::string text;
        text.reserve(size);
        const bool complete = pieces([&](std::string_view piece) {
            text.append(piece);
            return true;
        });
        return complete && setText(std::move(text), std::move(table));
    }

    // Whether the sink does anything with a table; when not, none is made for it.
    virtual bool takesTable() const { return true; }

    // The system's error number of the last placing that failed; 0 when there is none to tell
    // (a window system's clipboard gives none).
    virtual int lastError() const { return 0; }
};

// Shows a message to the user and returns when the user has seen it.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString& text) = 0;
    // The same, marked with the information icon: a notice rather than a problem.
    virtual void showInformation(const QString& text) { showMessage(text); }
    // A message with a longer text the user can open on request (a box's details); where
    // there is no such place, the message alone.
    virtual void showDetailedMessage(const QString& text, const QString& details)
    {
        static_cast<void>(details);
        showMessage(text);
    }
};

// Lets pending window events run during long work. Returns false when the work is to be
// abandoned (the window is closing).
class EventYield
{
public:
    virtual ~EventYield() = default;
    virtual bool yield() = 0;
};

// Plays a sound file and returns when it has finished. A missing or unplayable file, or no
// sound device, returns at once without a message. Returns whether the sound was played.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual bool playToEnd(const QString& path) = 0;
};

// Reads one request that another start of the program sends to the running window, as its
// bytes arrive in pieces of any size, and decides whether it is complete, malformed or needs
// more. Once complete or malformed it stays so.
class RequestReader
{
public:
    enum class State { Incomplete, Complete, Malformed };

    virtual ~RequestReader() = default;
    virtual State feed(std::string_view bytes) = 0;
    // Called once for a complete request after its sender has been answered: hands it on.
    virtual void take() = 0;
};

// Asks the user a question that is answered with OK or Cancel, and waits for the answer.
class QuestionSink
{
public:
    virtual ~QuestionSink() = default;
    // True when the user answers OK; Cancel, Esc or the close box give false.
    virtual bool ask(const QString& text) = 0;
};

// Hands documents and web addresses to the desktop, which opens them with the user's
// default program. Returns at once; a target nothing can open is dropped silently.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    // target: a local file path or a web address.
    virtual void open(const QString& target) = 0;
};

// For callers without a window: nothing to serve, never abandoned.
class NoYield final : public EventYield
{
public:
    bool yield() override { return true; }
};

} // namespace namfex
