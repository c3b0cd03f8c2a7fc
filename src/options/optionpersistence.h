#pragma once

#include "options/optionset.h"

namespace namfex {

class SettingsStore;

// The option set as stored: "Options" (default "01010101000110") and "Mask" (default empty).
OptionSet ReadStoredOptions(const SettingsStore& store);

} // namespace namfex
