#include "platform/posix/filesettingsbackend.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <memory>
#include <sys/stat.h>

namespace namfex {
namespace {

enum class PathKind { Missing, RegularFile, Other };

// Follows links: a link to a regular file is a regular file.
PathKind kindOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return PathKind::Missing;
    return S_ISREG(st.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

// The store, or nothing when it cannot be used without waiting. Only a regular file is
// opened: a FIFO at its place would keep the program waiting for a writer before anything
// is shown, a device or socket just as well. Anything else at that place, or at the place of
// the lock file a save takes, leaves the store alone: reading gives the defaults and saving
// fails. Only the user's own file is read, none shared by other programs or users.
std::unique_ptr<QSettings> openStore(const QString& path, bool forSaving)
{
    const PathKind kind = kindOf(path);
    if (kind == PathKind::Other || (kind == PathKind::Missing && !forSaving))
        return nullptr;
    if (forSaving && kindOf(path + QStringLiteral(".lock")) == PathKind::Other)
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

QString UserSettingsPath()
{
    // Where the system's own settings format keeps it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return SettingsPathIn(folder);
}

QString SettingsPathIn(const QString& configFolder)
{
    return configFolder + QStringLiteral("/Quorvel Software/Namfex!.conf");
}

bool FileSettingsBackend::save(const QString& key, const QString& value)
{
    const std::unique_ptr<QSettings> store = openStore(m_path, true);
    if (!store)
        return false;
    store->setValue(key, value);
    store->sync();
    return store->status() == QSettings::NoError;
}

std::optional<QString> FileSettingsBackend::read(const QString& key)
{
    const std::unique_ptr<QSettings> store = openStore(m_path, false);
    if (!store || !store->contains(key))
        return std::nullopt;
    const QVariant value = store->value(key);
    // A hand-edited value with an unquoted comma reads back as a list: keep it as text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace namfex
