#pragma once

#include <QString>
#include <optional>

namespace namfex {

// Per-user text values that outlive the program, addressed by key within the program's
// own section.
class SettingsBackend
{
public:
    virtual ~SettingsBackend() = default;
    // Stores the value and writes it through to disk. Returns false when it could not be written.
    virtual bool save(const QString& key, const QString& value) = 0;
    // The stored value, or nothing when the key does not exist.
    virtual std::optional<QString> read(const QString& key) = 0;
};

// The user's settings: application "Quorvel Software", section "Namfex!"; on Linux the file
// ~/.config/Quorvel Software/Namfex!.conf, on Windows the registry branch of the same names.
// Every call opens the store afresh, so nothing is cached between calls. The file is used
// only when it is a regular file (or a link to one): anything else at its place (a FIFO, a
// device, a socket, a folder) gives no values and refuses saves, and neither ever waits.
class QtSettingsBackend final : public SettingsBackend
{
public:
    bool save(const QString& key, const QString& value) override;
    std::optional<QString> read(const QString& key) override;
};

} // namespace namfex
