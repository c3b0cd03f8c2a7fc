/*
 * Builds the option set from the store: the flag text under "Options" parsed into flags and the
 * mask under "Mask", each with its default.
 */
#include "options/optionpersistence.h"

#include "options/settingsstore.h"

namespace namfex {

OptionSet ReadStoredOptions(const SettingsStore& store)
{
    OptionSet options;
    options.flags = ParseOptionText(store.ReadValue(SettingsKey::Options, QString::fromLatin1(DefaultOptionText)));
    options.mask = store.ReadValue(SettingsKey::Mask, OptionTableText(OptionTable[MaskOption].defaultText));
    return options;
}

} // namespace namfex
