#pragma once

namespace namfex {

// Whether the X display named by DISPLAY answers: one connection is made and closed.
bool XDisplayReachable();

// On a Wayland session with XWayland present, asks Qt for its X11 platform: window positions
// and the topmost band need it. Call before the application object exists; a platform chosen
// explicitly (QT_QPA_PLATFORM) is kept.
void PreferX11OnWayland();

enum class DisplayProblem {
    None,        // there is a display to open, or the choice is left to Qt
    NotSet,      // neither DISPLAY nor WAYLAND_DISPLAY is set
    Unreachable, // the X display that DISPLAY names does not answer
};

// Why no window can open here. A platform chosen explicitly (QT_QPA_PLATFORM) and a Wayland
// display are left to Qt; an X display (DISPLAY) is tried by connecting to it once. Call before
// the application object exists, which would end the program with its own message where no
// display answers.
DisplayProblem FindDisplayProblem();

// Lets a window program write its help and messages to the console it was started from. On
// Windows a window program gets no console, nor, unless they were redirected, its starter's
// output and error streams: those of a starting console are taken then. Elsewhere nothing to do.
void UseStartingConsole();

} // namespace namfex
