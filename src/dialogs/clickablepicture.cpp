#include "dialogs/clickablepicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>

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

void ClickablePicture::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickablePicture::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    focus.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

} // namespace namfex
