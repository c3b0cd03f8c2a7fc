#pragma once

#include "platform/services.h"

#include <QString>
#include <cstdint>
#include <list>
#include <memory>

struct ca_context;

namespace namfex {

// Plays WAV files through libcanberra (PulseAudio or ALSA). playToEnd waits in a local event
// loop that repaints windows but takes no user input, for at most the sound's length plus
// three seconds; then the sound is cancelled.
class CanberraSoundPlayer final : public SoundPlayer
{
public:
    // applicationName: how the sound server names the program.
    explicit CanberraSoundPlayer(QString applicationName);
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
    CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

    bool playToEnd(const QString& path) override;

    // The playing time of a PCM WAV file in milliseconds, from its header; 0 when the file
    // cannot be read as one.
    static std::int64_t wavDurationMs(const QString& path);

private:
    struct Playback;
    static void finished(ca_context* context, std::uint32_t id, int error, void* userdata);
    bool open();

    QString m_applicationName;
    ca_context* m_context = nullptr;
    std::uint32_t m_lastId = 0;
    // Kept until canberra has reported their end, which may come after the wait gave up.
    std::list<std::unique_ptr<Playback>> m_playbacks;
};

} // namespace namfex
