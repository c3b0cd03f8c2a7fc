#pragma once

#include "options/optionset.h"

namespace namfex {

class SettingsStore;

// The option set as stored: "Options" and "Mask", each with its default from the option table
// when it is not stored.
OptionSet ReadStoredOptions(const SettingsStore& store);

} // namespace namfex
