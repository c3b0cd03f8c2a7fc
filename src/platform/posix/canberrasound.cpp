/*
 * Plays a WAV file through libcanberra and keeps the caller waiting until canberra reports the
 * sound's end or a guard timer runs out. playToEnd opens one shared context on first use, starts
 * the sound with finished as its callback and a Playback record as its userdata, then runs a local
 * event loop that the callback quits from whatever thread it comes on. Each Playback stays in
 * m_playbacks until its end has been reported and is pruned at the start of a later call, so a
 * late callback still finds its record. wavDurationMs reads the file's header to size the guard.
 */
#include "platform/posix/canberrasound.h"
#include "platform/systemsound.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <canberra.h>
#include <cstring>
#include <mutex>

namespace namfex {
namespace {

// Added to the length from wavDurationMs: a 1500 ms sound gets 4500 ms before it is cancelled, and
// a file whose length cannot be read gets 3000 ms.
constexpr std::int64_t GuardBeyondSoundMs = 3000;

// RIFF stores its numbers lowest byte first: the bytes 10 27 00 00 give 0x2710, which is 10000.
std::uint32_t littleEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

} // namespace

// Shared between the waiting call and canberra's callback, which may come from another thread.
struct CanberraSoundPlayer::Playback
{
    std::mutex mutex;
    std::uint32_t id = 0;
    QEventLoop* loop = nullptr; // set only while a call waits for this sound
    bool finished = false;
    int error = CA_SUCCESS;
};

CanberraSoundPlayer::CanberraSoundPlayer(QString applicationName) : m_applicationName(std::move(applicationName)) {}

CanberraSoundPlayer::~CanberraSoundPlayer()
{
    // Cancels what still plays; no callback comes after this.
    if (m_context)
        ca_context_destroy(m_context);
}

// The context is created once and kept. A failed create or open leaves m_context null, so the next
// sound starts over.
bool CanberraSoundPlayer::open()
{
    if (m_context)
        return true;
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return false;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, m_applicationName.toUtf8().constData(), nullptr);
    // Without a sound server or device this fails at once; the next sound tries again.
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return false;
    }
    m_context = context;
    return true;
}

// May run on canberra's own thread. The queued call makes quit run on the thread of the waiting
// loop, and only when a loop is registered; without one the flag alone tells playToEnd the sound
// is over.
void CanberraSoundPlayer::finished(ca_context*, std::uint32_t, int error, void* userdata)
{
    auto* playback = static_cast<Playback*>(userdata);
    const std::lock_guard lock(playback->mutex);
    playback->finished = true;
    playback->error = error;
    if (playback->loop)
        QMetaObject::invokeMethod(playback->loop, &QEventLoop::quit, Qt::QueuedConnection);
}

std::int64_t CanberraSoundPlayer::wavDurationMs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    char header[12];
    // The file must begin with "RIFF", then four size bytes that are not checked, then "WAVE".
    if (file.read(header, 12) != 12 || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return 0;
    std::uint32_t byteRate = 0;
    while (true) {
        char chunk[8];
        if (file.read(chunk, 8) != 8)
            return 0;
        const std::uint32_t size = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            char format[16];
            if (size < 16 || file.read(format, 16) != 16)
                return 0;
            // The byte rate sits at offset 8 of the fmt chunk's body.
            byteRate = littleEndian32(format + 8);
            // Chunks are padded to an even length: a fmt chunk of size 18 leaves 2 bytes to skip,
            // and one of size 17 also leaves 2.
            const qint64 rest = size - 16 + (size & 1);
            if (rest > 0 && file.skip(rest) != rest)
                return 0;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Data size divided by byte rate: 176400 bytes at 176400 bytes per second give 1000
            // ms. A data chunk that comes before any fmt chunk gives 0.
            return byteRate == 0 ? 0 : static_cast<std::int64_t>(size) * 1000 / byteRate;
        } else if (const qint64 skipped = size + (size & 1); file.skip(skipped) != skipped) {
            return 0;
        }
    }
}

bool CanberraSoundPlayer::playToEnd(const QString& path)
{
    // Forget the sounds whose end has been reported since the last call.
    m_playbacks.remove_if([](const std::unique_ptr<Playback>& p) {
        const std::lock_guard lock(p->mutex);
        return p->finished;
    });
    if (!QFile::exists(path) || !open())
        return false;

    ca_proplist* properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS)
        return false;
    ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData());
    ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    // canberra keeps a pointer to this record, so it lives on the heap and its address does not
    // move when the list changes.
    auto& playback = *m_playbacks.emplace_back(std::make_unique<Playback>());
    playback.id = ++m_lastId;
    const int started = ca_context_play_full(m_context, playback.id, properties, &finished, &playback);
    ca_proplist_destroy(properties);
    if (started != CA_SUCCESS) {
        // No callback follows a failed start.
        m_playbacks.pop_back();
        return false;
    }

    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    {
        // The loop is registered only if the end has not already been reported; otherwise the wait
        // is skipped altogether.
        const std::lock_guard lock(playback.mutex);
        if (!playback.finished)
            playback.loop = &loop;
    }
    if (playback.loop) {
        guard.start(static_cast<int>(wavDurationMs(path) + GuardBeyondSoundMs));
        // Repaints still happen, but clicks and keys are held back while the sound plays.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    bool finishedInTime = false;
    bool played = false;
    {
        const std::lock_guard lock(playback.mutex);
        // Cleared before the loop goes out of scope, so a later callback does not try to quit it.
        playback.loop = nullptr;
        finishedInTime = playback.finished;
        played = playback.finished && playback.error == CA_SUCCESS;
    }
    // Outside the lock: the cancellation may report the end from within this call.
    if (!finishedInTime)
        ca_context_cancel(m_context, playback.id);
    return played;
}

std::unique_ptr<SoundPlayer> SystemSoundPlayer(const QString& applicationName)
{
    return std::make_unique<CanberraSoundPlayer>(applicationName);
}

} // namespace namfex
