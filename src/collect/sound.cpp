#include "collect/sound.h"

#include "common/identity.h"
#include "platform/services.h"

namespace namfex {

void PlayNamedSound(const QString& name, SoundPlayer& player, EventYield& yield)
{
    // Whether it played makes no difference to the caller: the drop is done either way.
    player.playToEnd(ProgramFolder() + name + QStringLiteral(".WAV"));
    yield.yield();
}

} // namespace namfex
