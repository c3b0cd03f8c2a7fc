#pragma once

#include <QString>

namespace namfex {

class EventYield;
class SoundPlayer;

// Plays the sound file `name` + ".WAV" from the program folder to its end, then lets the
// event loop run once. A missing or unplayable file is passed over without a message.
void PlayNamedSound(const QString& name, SoundPlayer& player, EventYield& yield);

} // namespace namfex
