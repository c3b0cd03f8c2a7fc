// Windows always has its desktop to show windows on, and one window system.

#include "platform/display.h"

#include <cstdio>
#include <windows.h>

namespace namfex {
namespace {

bool streamGiven(DWORD stream)
{
    const HANDLE handle = ::GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

void PreferX11OnWayland() {}

DisplayProblem FindDisplayProblem()
{
    return DisplayProblem::None;
}

void UseStartingConsole()
{
    const bool output = streamGiven(STD_OUTPUT_HANDLE);
    const bool error = streamGiven(STD_ERROR_HANDLE);
    if ((output && error) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        std::freopen("CONOUT$", "w", stdout);
    if (!error)
        std::freopen("CONOUT$", "w", stderr);
}

} // namespace namfex
