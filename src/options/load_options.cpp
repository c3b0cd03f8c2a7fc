#include "options/load_options.h"

#include "options/optionpersistence.h"
#include "options/optionset.h"
#include "platform/qt/windowsystem.h"

namespace namfex {

void LoadOptions(OptionSet& options, const SettingsStore& store, QWidget* mainWindow)
{
    options = ReadStoredOptions(store);
    // When the flag is clear nothing is done: the window starts in the normal order.
    if (options.isSet(OptOnTopYes))
        SetAlwaysOnTop(mainWindow, true);
}

} // namespace namfex
