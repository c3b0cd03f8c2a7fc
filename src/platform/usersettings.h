#pragma once

#include "platform/settingsbackend.h"

#include <memory>

namespace namfex {

// The user's own settings of the program: on Windows the registry key
// HKEY_CURRENT_USER\Software\Quorvel Software\Namfex!, elsewhere the settings file of
// UserSettingsPath() (filesettingsbackend.h).
std::unique_ptr<SettingsBackend> OpenUserSettings();

} // namespace namfex
