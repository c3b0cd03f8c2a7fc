/*
 * Opens the user's settings through a file backend at UserSettingsPath().
 */
#include "platform/usersettings.h"
#include "platform/posix/filesettingsbackend.h"

namespace namfex {

std::unique_ptr<SettingsBackend> OpenUserSettings()
{
    return std::make_unique<FileSettingsBackend>(UserSettingsPath());
}

} // namespace namfex
