#pragma once

#include "options/optiontable.h"

#include <QString>

namespace namfex {

class SettingsBackend;

// Every key the program stores, with its owner's reading default (the options' keys and
// defaults are in the option table).
namespace SettingsKey {
inline const QString Options = QString::fromLatin1(OptionTextKey); // the 14-character option text
inline const QString Mask = QString::fromLatin1(MaskKey);          // the file-name mask as typed
inline const QString Top = QStringLiteral("_Top");                 // main window's top edge, twips
inline const QString Left = QStringLiteral("_Left");               // main window's left edge, twips
inline const QString HintPrefix = QStringLiteral("_SID");          // + hint id: version that hides the hint
} // namespace SettingsKey

namespace SettingsDefault {
inline const QString Position = QStringLiteral("-1");
}

// The program's per-user text values. No cache: every read asks the backend, every save
// writes through at once.
class SettingsStore
{
public:
    explicit SettingsStore(SettingsBackend& backend) : m_backend(backend) {}

    // Returns false when the value could not be written.
    bool SaveValue(const QString& key, const QString& value);
    bool SaveValue(const QString& key, double value);

    // The stored text, or the default when the key does not exist. An existing empty value
    // gives the empty text.
    QString ReadValue(const QString& key, const QString& defaultValue = QString()) const;

private:
    SettingsBackend& m_backend;
};

} // namespace namfex
