/*
 * Converts window geometry between twips and pixels using the primary screen's logical DPI, and
 * keeps windows on top, in front or on screen. Twips reads take the frame's pixel position or size
 * and multiply by twips per pixel, and moves divide and round back to pixels. KeepWindowOnScreen
 * clamps the window at once, then again through a FrameWatch. A FrameWatch is an event filter
 * owned by the window: it waits until the frame geometry differs from the client geometry, runs
 * its action once, then deletes itself. HandleDialogKey swallows Esc and turns Enter or Return
 * into a click on the focused push button.
 */
#include "platform/qt/windowsystem.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace namfex {
namespace Twips {
namespace {

constexpr double PerInch = 1440.0;
// This is fixed rather than DPI-based, and controlRect divides as integers, so 300 twips give 20
// pixels and 29 twips give 1.
constexpr int LayoutTwipsPerPixel = 15;

const QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

int pixels(double twips, double perPixel)
{
    // Rounds to the nearest pixel: 1500 twips at 15 per pixel give 100, and 7 twips give 0.
    return static_cast<int>(std::lround(twips / perPixel));
}

} // namespace

double perPixelX()
{
    const QScreen* s = screen();
    // At 96 DPI this is 1440/96 = 15, and at 144 DPI it is 10. With no screen or a zero DPI it
    // falls back to 15.
    return s && s->logicalDotsPerInchX() > 0 ? PerInch / s->logicalDotsPerInchX() : 15.0;
}

double perPixelY()
{
    const QScreen* s = screen();
    return s && s->logicalDotsPerInchY() > 0 ? PerInch / s->logicalDotsPerInchY() : 15.0;
}

QRect controlRect(int left, int top, int width, int height)
{
    return QRect(left / LayoutTwipsPerPixel, top / LayoutTwipsPerPixel, width / LayoutTwipsPerPixel,
                 height / LayoutTwipsPerPixel);
}

double left(const QWidget* window)
{
    return window->pos().x() * perPixelX();
}

double top(const QWidget* window)
{
    return window->pos().y() * perPixelY();
}

void move(QWidget* window, double left, double top)
{
    window->move(pixels(left, perPixelX()), pixels(top, perPixelY()));
}

double width(const QWidget* window)
{
    // Uses the outer width, frame included, so it matches the frame corner that pos() gives to
    // left and top.
    return window->frameGeometry().width() * perPixelX();
}

double height(const QWidget* window)
{
    return window->frameGeometry().height() * perPixelY();
}

double screenWidth()
{
    const QScreen* s = screen();
    // Uses the full geometry rather than the available area. Without a screen the result is 0.
    return s ? s->geometry().width() * perPixelX() : 0.0;
}

double screenHeight()
{
    const QScreen* s = screen();
    return s ? s->geometry().height() * perPixelY() : 0.0;
}

} // namespace Twips

void SetAlwaysOnTop(QWidget* window, bool on)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (!window->windowHandle()) {
        // Not shown yet: the flag goes with the window when it is created.
        window->setWindowFlags(flags);
        return;
    }
    // Changing the flags of the existing native window keeps it where it is; setWindowFlags
    // would re-create and re-show it.
    window->overrideWindowFlags(flags);
    window->windowHandle()->setFlags(flags);
}

void BringToFront(QWidget* window)
{
    window->raise();
    window->activateWindow();
}

void KeepOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect outer = window->frameGeometry();
    QPoint corner = outer.topLeft();
    // With a 1920-wide area starting at 0 and a 500-wide window at x 1600, min(1600, 1420) moves
    // it to 1420. A window wider than the area gets a negative bound, which max clamps to the
    // area's left edge.
    corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - outer.width())));
    corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - outer.height())));
    if (corner != outer.topLeft())
        window->move(corner);
}

namespace {

// Watches a window until its frame is known, then runs its action once and goes.
class FrameWatch final : public QObject
{
public:
    FrameWatch(QWidget* window, std::function<void()> action)
        : QObject(window), m_window(window), m_action(std::move(action))
    {
        // Because the watcher is the window's child, it and its action go when the window is
        // destroyed.
        window->installEventFilter(this);
    }

    // The frame is known once the outer rectangle is larger than the client area.
    bool framed() const { return m_window->isVisible() && m_window->frameGeometry() != m_window->geometry(); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The window manager's framing reaches the window as a move (and resize) after it is shown.
        const QEvent::Type type = event->type();
        if (object == m_window && !m_done && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
            framed())
            run();
        // Returns false, so the window still receives every event.
        return false;
    }

    void run()
    {
        // Marks the watch as done and drops the filter before the action runs. The action may move
        // the window, and its Move events must not start it again.
        m_done = true;
        m_window->removeEventFilter(this);
        deleteLater();
        m_action();
    }

private:
    QWidget* m_window;
    std::function<void()> m_action;
    bool m_done = false;
};

} // namespace

void WhenFramed(QWidget* window, std::function<void()> action)
{
    auto* watch = new FrameWatch(window, std::move(action));
    // If the window is already framed, the action runs at once; otherwise it waits for a Move,
    // Resize or Show.
    if (watch->framed())
        watch->run();
}

void KeepWindowOnScreen(QWidget* window)
{
    // The first clamp uses the size before framing, and the second one adds the frame once it is
    // known.
    KeepOnScreen(window);
    WhenFramed(window, [window] { KeepOnScreen(window); });
}

bool HandleDialogKey(QKeyEvent* event, QWidget* dialog)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc is accepted and reported as handled, so the caller takes no further action on it.
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // If the focus is not on a push button, the key is still accepted and nothing is clicked.
        if (auto* button = qobject_cast<QPushButton*>(dialog->focusWidget()))
            button->click();
        break;
    default:
        // Any other key is left unaccepted, so the caller handles it.
        return false;
    }
    event->accept();
    return true;
}

} // namespace namfex
