/*
 * Converts window positions and sizes between pixels and twips (1440 per inch), using the primary
 * screen's logical DPI, and supplies small window helpers: keeping a window on top, raising it,
 * handling Escape and Enter in dialogs, and choosing X11 over Wayland. Every Twips function reads
 * the screen afresh, so nothing is cached.
 */
#include "platform/windowsystem.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace namfex {
namespace Twips {
namespace {

constexpr double PerInch = 1440.0;
constexpr int LayoutTwipsPerPixel = 15;

const QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

int pixels(double twips, double perPixel)
{
    return static_cast<int>(std::lround(twips / perPixel));
}

} // namespace

double perPixelX()
{
    const QScreen* s = screen();
    // Without a screen or with a DPI of zero, 15 is used, which is 1440/96. At 144 DPI the result
    // is 1440/144 = 10 twips per pixel.
    return s && s->logicalDotsPerInchX() > 0 ? PerInch / s->logicalDotsPerInchX() : 15.0;
}

double perPixelY()
{
    const QScreen* s = screen();
    return s && s->logicalDotsPerInchY() > 0 ? PerInch / s->logicalDotsPerInchY() : 15.0;
}

// Layout twips always use the fixed 15 per pixel, whatever the screen's DPI. Integer division
// truncates: a left of 100 gives pixel 6, not 7.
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
    // The frame geometry includes the window's frame, unlike the client area. `left` and `top` use
    // `pos()`, which is also the frame's corner.
    return window->frameGeometry().width() * perPixelX();
}

double height(const QWidget* window)
{
    return window->frameGeometry().height() * perPixelY();
}

double screenWidth()
{
    const QScreen* s = screen();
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

bool HandleDialogKey(QKeyEvent* event, QWidget* dialog)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape is accepted and consumed without any action, so it never reaches a default
        // handler.
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (auto* button = qobject_cast<QPushButton*>(dialog->focusWidget()))
            button->click();
        break;
    default:
        return false;
    }
    event->accept();
    return true;
}

// This takes effect only if called before the application object is created. A platform the user
// has already set in QT_QPA_PLATFORM is left unchanged.
void PreferX11OnWayland()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    const bool xwayland = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (wayland && xwayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace namfex
