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

} // namespace namfex
