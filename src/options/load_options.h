#pragma once

class QWidget;

namespace namfex {

class SettingsStore;
struct OptionSet;

// Reads the stored option set into `options` and, when "always on top" (flag 10) is set, puts
// the main window into the topmost band, without moving it. Once per run, before the main
// window is shown.
void LoadOptions(OptionSet& options, const SettingsStore& store, QWidget* mainWindow);

} // namespace namfex
