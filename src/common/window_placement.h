#pragma once

#include <QString>

class QWidget;

namespace namfex {

class SettingsStore;

// Where the windows that belong to the main window (its hints, the progress window) open:
// this far right of and below the main window's outer top-left corner, in twips.
constexpr double BesideMainWindowX = 1200;
constexpr double BesideMainWindowY = 800;

// A window's outer top-left corner in twips.
struct WindowPosition
{
    double left;
    double top;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// The nearest whole number; an exact half goes to the even neighbour.
double RoundHalfEven(double value);

// Where a window goes from its stored "_Top" and "_Left" texts: each read as a number and
// rounded (half to even); used together when both are at least 0 and lie strictly inside the
// screen's width and height, otherwise the defaults are used for both. A text that is not a
// finite number counts as unusable.
WindowPosition PlacementFromStored(const QString& storedTop, const QString& storedLeft, double screenWidth,
                                   double screenHeight, double defaultLeft, double defaultTop);

// The coordinate that centres an extent on the screen: the rounded difference halved, the
// remainder dropped toward zero (a window larger than the screen overhangs both edges).
double CenteredCoordinate(double screenExtent, double windowExtent);

// Places the main window where it was last closed, or at the defaults (twips) when that
// position is missing or its corner is off the primary screen; then moves it onto the free
// area of the screen where it reaches past it (KeepWindowOnScreen).
void RestoreWindowPosition(QWidget* window, const SettingsStore& store, double defaultLeft, double defaultTop);

// Stores the window's Top, then its Left (twips), whatever they are.
void SaveWindowPosition(const QWidget* window, SettingsStore& store);

// Puts the window in the middle of the primary screen without changing its size.
void CenterOnScreen(QWidget* window);

} // namespace namfex
