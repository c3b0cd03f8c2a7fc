// The settings in the user's part of the registry, one text value per key below
// HKEY_CURRENT_USER\Software\Quorvel Software\Namfex!.

#include "platform/usersettings.h"

#include <QSettings>

namespace namfex {
namespace {

class RegistrySettingsBackend final : public SettingsBackend
{
public:
    bool save(const QString& key, const QString& value) override
    {
        QSettings store = open();
        store.setValue(key, value);
        store.sync();
        return store.status() == QSettings::NoError;
    }

    std::optional<QString> read(const QString& key) override
    {
        const QSettings store = open();
        if (!store.contains(key))
            return std::nullopt;
        const QVariant value = store.value(key);
        // A value entered by hand as a list of texts (REG_MULTI_SZ) is kept as one text.
        if (value.typeId() == QMetaType::QStringList)
            return value.toStringList().join(QStringLiteral(", "));
        return value.toString();
    }

private:
    // Opened afresh for every call, as the settings file elsewhere: nothing is cached.
    static QSettings open()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel Software"),
                         QStringLiteral("Namfex!"));
    }
};

} // namespace

std::unique_ptr<SettingsBackend> OpenUserSettings()
{
    return std::make_unique<RegistrySettingsBackend>();
}

} // namespace namfex
