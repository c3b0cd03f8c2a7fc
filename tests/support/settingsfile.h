#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace namfex::test {

// The per-user settings file below a config folder (what XDG_CONFIG_HOME names).
inline QString settingsFileIn(const QString& configHome)
{
    return configHome + QStringLiteral("/Quorvel Software/Namfex!.conf");
}

// Writes the settings file below a config folder, as a user editing it by hand would.
inline bool writeSettingsFile(const QString& configHome, const QByteArray& content)
{
    QDir().mkpath(configHome + QStringLiteral("/Quorvel Software"));
    QFile file(settingsFileIn(configHome));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace namfex::test
