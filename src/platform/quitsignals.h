#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace namfex {

// Whether the program has been asked by a signal to end: from then on no window waits for the
// user any more, and work that a window was doing is given up.
bool QuitRequested();

// Turns SIGTERM, SIGINT and SIGHUP (on Windows the console's requests to end) into a call of
// `quit` from the event loop, so that a program asked to end by a signal (or by the end of the
// session) leaves the same way as when its window is closed; QuitRequested() says true from
// before that call on. Only one may exist at a time.
class QuitOnSignals final : public QObject
{
public:
    explicit QuitOnSignals(std::function<void()> quit);
    ~QuitOnSignals() override;

    // Says QuitRequested() and calls `quit`: what a signal makes happen.
    void requestQuit();

private:
    std::function<void()> m_quit;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace namfex
