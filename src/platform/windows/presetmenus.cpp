// Windows has no file manager that reads entries of the Linux desktops: the presets get none.
// Explorer's "Senden an" entry of the installer hands the chosen items to the window, in the
// stored shape.

#include "platform/presetmenus.h"

#include <QStandardPaths>

namespace namfex {

QString DefaultDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

PresetMenuUpdate UpdatePresetMenus(const QStringList&, const QString&)
{
    return {};
}

} // namespace namfex
