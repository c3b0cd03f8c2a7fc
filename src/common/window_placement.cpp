/*
 * Computes and applies window positions in twips. RestoreWindowPosition reads the stored top and
 * left texts from the SettingsStore, lets PlacementFromStored choose between them and the
 * defaults, then moves the window and keeps it on the screen; SaveWindowPosition writes the
 * position back. CenterOnScreen uses CenteredCoordinate, and both stored and centred values pass
 * through RoundHalfEven.
 */
#include "common/window_placement.h"

#include "options/settingsstore.h"
#include "platform/qt/windowsystem.h"

#include <cmath>
#include <optional>

namespace namfex {
namespace {

std::optional<double> storedCoordinate(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that is not a number, infinity and NaN all give no coordinate, which makes
    // PlacementFromStored use the defaults for both coordinates.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return RoundHalfEven(value);
}

} // namespace

double RoundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1.0;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0 because
    // its floor, -1, is odd.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

WindowPosition PlacementFromStored(const QString& storedTop, const QString& storedLeft, double screenWidth,
                                   double screenHeight, double defaultLeft, double defaultTop)
{
    const std::optional<double> top = storedCoordinate(storedTop);
    const std::optional<double> left = storedCoordinate(storedLeft);
    // Only the corner is tested, and both coordinates stand or fall together.
    if (top && left && screenHeight > *top && screenWidth > *left && *top >= 0 && *left >= 0)
        return {*left, *top};
    return {defaultLeft, defaultTop};
}

double CenteredCoordinate(double screenExtent, double windowExtent)
{
    // Example: a screen of 15360 and a window of 4000 give 5680. A window of 1501 on a screen of
    // 1000 gives -501 halved, -250.5, truncated to -250.
    return std::trunc(RoundHalfEven(screenExtent - windowExtent) / 2.0);
}

void RestoreWindowPosition(QWidget* window, const SettingsStore& store, double defaultLeft, double defaultTop)
{
    const QString top = store.ReadValue(SettingsKey::Top, SettingsDefault::Position);
    const QString left = store.ReadValue(SettingsKey::Left, SettingsDefault::Position);
    const WindowPosition position =
        PlacementFromStored(top, left, Twips::screenWidth(), Twips::screenHeight(), defaultLeft, defaultTop);
    Twips::move(window, position.left, position.top);
    KeepWindowOnScreen(window);
}

void SaveWindowPosition(const QWidget* window, SettingsStore& store)
{
    store.SaveValue(SettingsKey::Top, Twips::top(window));
    store.SaveValue(SettingsKey::Left, Twips::left(window));
}

void CenterOnScreen(QWidget* window)
{
    const double left = CenteredCoordinate(Twips::screenWidth(), Twips::width(window));
    const double top = CenteredCoordinate(Twips::screenHeight(), Twips::height(window));
    Twips::move(window, left, top);
}

} // namespace namfex
