#include "platform/settingsbackend.h"

#include <QSettings>
#include <QStringList>

namespace namfex {
namespace {

constexpr auto Organisation = "Quorvel Software";
constexpr auto Application = "Namfex!";

} // namespace

bool QtSettingsBackend::save(const QString& key, const QString& value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, Organisation, Application);
    store.setValue(key, value);
    store.sync();
    return store.status() == QSettings::NoError;
}

std::optional<QString> QtSettingsBackend::read(const QString& key)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, Organisation, Application);
    if (!store.contains(key))
        return std::nullopt;
    const QVariant value = store.value(key);
    // A hand-edited value with an unquoted comma reads back as a list: keep it as text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace namfex
