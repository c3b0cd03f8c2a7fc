/*
 * Opens a target on the desktop: with "://" as an address, otherwise as a local file.
 */
#include "platform/qt/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace namfex {

void DesktopOpener::open(const QString& target)
{
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    QDesktopServices::openUrl(url);
}

} // namespace namfex
