#pragma once

#include <QRect>
#include <functional>

class QKeyEvent;
class QWidget;

namespace namfex {

// Window geometry in twips (1440 to the inch), the unit of every stored or computed window
// position. One twip per pixel count comes from the primary screen's logical DPI (15 at 96 DPI).
namespace Twips {

double perPixelX();
double perPixelY();

// A control's rectangle given in twips, in logical pixels (fixed 15 twips per pixel, so that
// the layout keeps its proportions whatever the screen).
QRect controlRect(int left, int top, int width, int height);

// The outer (frame) top-left corner of a window, relative to the top-left of the primary screen.
double left(const QWidget* window);
double top(const QWidget* window);
void move(QWidget* window, double left, double top);
double width(const QWidget* window);
double height(const QWidget* window);

// The whole primary screen, taskbars included.
double screenWidth();
double screenHeight();

} // namespace Twips

// Puts a window into the band of windows kept above all others, or takes it out, without
// moving or resizing it.
void SetAlwaysOnTop(QWidget* window, bool on);

// Brings a window to the front and gives it the input focus.
void BringToFront(QWidget* window);

// Moves a window, by its outer frame, as little as needed to lie wholly inside the free area
// of the screen it is on (a window larger than that area keeps its top-left corner inside).
void KeepOnScreen(QWidget* window);

// KeepOnScreen now, and once more when the window manager has framed the shown window (the
// frame adds to its outer size): for a window just put at its place, before it is shown.
void KeepWindowOnScreen(QWidget* window);

// Runs `action` once the window manager has framed the shown window: from then on the
// window's outer size (frame included) is known. At once if it is framed already; never for
// a window without a frame. The action is forgotten when the window is destroyed.
void WhenFramed(QWidget* window, std::function<void()> action);

// The keys of the hint and info dialogs: Esc does nothing, Enter and Return press the push
// button that has the focus, if one has. Returns whether the key was one of these.
bool HandleDialogKey(QKeyEvent* event, QWidget* dialog);

} // namespace namfex
