#include "dialogs/clickablepicture.h"

#include <QMouseEvent>
#include <QPixmap>

// Resources compiled into a static library are registered only when something refers to them.
static void registerWindowResources()
{
    Q_INIT_RESOURCE(namfex);
}

namespace namfex {

void LoadWindowResources()
{
    static const bool loaded = (registerWindowResources(), true);
    (void)loaded;
}

QCursor HandCursor()
{
    LoadWindowResources();
    return QCursor(QPixmap(QStringLiteral(":/namfex/hand.png")), 11, 1);
}

ClickablePicture::ClickablePicture(const QString& resource, bool stretched, QWidget* parent) : QLabel(parent)
{
    LoadWindowResources();
    setPixmap(QPixmap(resource));
    setScaledContents(stretched);
    setCursor(HandCursor());
    setFocusPolicy(Qt::NoFocus);
}

void ClickablePicture::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickablePicture::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

} // namespace namfex
