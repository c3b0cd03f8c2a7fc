/*
 * Provides the clickable picture used in the dialogs, with its hand cursor and focus frame.
 * ClickablePicture turns a left press followed by a left release inside its rectangle, or Space,
 * Return or Enter while focused, into one clicked signal; m_pressed carries the press through to
 * the release. The picture and the cursor both rely on LoadWindowResources, which the constructor
 * and HandCursor call first.
 */
#include "dialogs/clickablepicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

// Resources compiled into a static library are registered only when something refers to them.
static void registerWindowResources()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, so this helper stays outside namfex.
    Q_INIT_RESOURCE(namfex);
}

namespace namfex {

void LoadWindowResources()
{
    // The function-local static runs the registration once, on the first call.
    static const bool loaded = (registerWindowResources(), true);
    (void)loaded;
}

void DrawFocusFrame(QWidget& widget, QPainter& painter, int inset)
{
    constexpr int Width = 2;
    painter.save();
    painter.setPen(
        QPen(widget.palette().color(QPalette::Highlight), Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the line: half its width inwards keeps it whole inside.
    const qreal half = Width / 2.0;
    painter.drawRect(QRectF(widget.rect()).adjusted(inset + half, inset + half, -inset - half, -inset - half));
    painter.restore();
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
    // A press of any other button clears the flag, so a later left release does not count as a
    // click.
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
    DrawFocusFrame(*this, painter, 0);
}

} // namespace namfex
