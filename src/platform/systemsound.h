#pragma once

#include "platform/services.h"

#include <QString>
#include <memory>

namespace namfex {

// The system's player of sound files: libcanberra on Linux, PlaySound on Windows.
// applicationName: how the sound server names the program, where it names programs.
std::unique_ptr<SoundPlayer> SystemSoundPlayer(const QString& applicationName);

} // namespace namfex
