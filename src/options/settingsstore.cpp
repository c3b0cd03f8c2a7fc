#include "options/settingsstore.h"

#include "platform/settingsbackend.h"

namespace namfex {

bool SettingsStore::SaveValue(const QString& key, const QString& value)
{
    return m_backend.save(key, value);
}

bool SettingsStore::SaveValue(const QString& key, double value)
{
    // Ordinary decimal form: whole numbers without a decimal point.
    return SaveValue(key, QString::number(value, 'g', 9));
}

QString SettingsStore::ReadValue(const QString& key, const QString& defaultValue) const
{
    return m_backend.read(key).value_or(defaultValue);
}

} // namespace namfex
