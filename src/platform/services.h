#pragma once

#include <QString>
#include <string>

namespace namfex {

// Receives the finished list. The text is UTF-8 with CR LF after every name.
class ClipboardSink
{
public:
    virtual ~ClipboardSink() = default;
    // Replaces the previous content. Returns false when the text could not be placed.
    virtual bool setText(std::string text) = 0;
};

// Shows a message to the user and returns when the user has seen it.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString& text) = 0;
};

// Lets pending window events run during long work. Returns false when the work is to be
// abandoned (the window is closing).
class EventYield
{
public:
    virtual ~EventYield() = default;
    virtual bool yield() = 0;
};

// For callers without a window: nothing to serve, never abandoned.
class NoYield final : public EventYield
{
public:
    bool yield() override { return true; }
};

} // namespace namfex
