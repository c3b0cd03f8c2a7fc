// Windows always has its desktop to show windows on, and one window system.

#include "platform/display.h"

namespace namfex {

void PreferX11OnWayland() {}

DisplayProblem FindDisplayProblem()
{
    return DisplayProblem::None;
}

} // namespace namfex
