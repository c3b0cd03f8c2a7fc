#pragma once

#include "platform/settingsbackend.h"

#include <QString>
#include <utility>

namespace namfex {

// The user's settings file: "Quorvel Software/Namfex!.conf" below the configuration folder
// ($XDG_CONFIG_HOME, else ~/.config). Computed from the environment each time it is called.
QString UserSettingsPath();

// The settings file below a given configuration folder, as UserSettingsPath places it.
QString SettingsPathIn(const QString& configFolder);

// The settings in one INI file. Every call opens the file afresh, so nothing is cached between
// calls. The file is used only when it is a regular file (or a link to one): anything else at
// its place (a FIFO, a device, a socket, a folder) gives no values and refuses saves, and
// neither ever waits. A save makes the missing folders.
class FileSettingsBackend final : public SettingsBackend
{
public:
    explicit FileSettingsBackend(QString path) : m_path(std::move(path)) {}
    bool save(const QString& key, const QString& value) override;
    std::optional<QString> read(const QString& key) override;

private:
    QString m_path;
};

} // namespace namfex
