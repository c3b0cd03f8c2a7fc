#include "platform/display.h"

#include <QByteArray>
#include <QString>
#include <xcb/xcb.h>

namespace namfex {

bool XDisplayReachable()
{
    xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    return reachable;
}

void PreferX11OnWayland()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    const bool xwayland = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (wayland && xwayland && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

DisplayProblem FindDisplayProblem()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return DisplayProblem::None;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return DisplayProblem::NotSet;
    return XDisplayReachable() ? DisplayProblem::None : DisplayProblem::Unreachable;
}

void UseStartingConsole() {}

} // namespace namfex
