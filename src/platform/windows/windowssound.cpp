// The sound through PlaySound, which returns when the sound has ended.

#include "platform/systemsound.h"

#include <windows.h>

#include <mmsystem.h>

namespace namfex {
namespace {

class WindowsSoundPlayer final : public SoundPlayer
{
public:
    bool playToEnd(const QString& path) override
    {
        // SND_NODEFAULT: a missing or unplayable file stays silent rather than sounding the
        // system's default sound; without a sound device PlaySound returns at once.
        const std::wstring file = path.toStdWString();
        return ::PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT) != FALSE;
    }
};

} // namespace

std::unique_ptr<SoundPlayer> SystemSoundPlayer(const QString&)
{
    return std::make_unique<WindowsSoundPlayer>();
}

} // namespace namfex
