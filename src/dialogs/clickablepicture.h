#pragma once

#include <QCursor>
#include <QLabel>

class QPainter;

namespace namfex {

// Makes the pictures and the cursor of the windows available under ":/namfex/". Safe to call
// more than once.
void LoadWindowResources();

// The pointer shown over a picture that opens a web page: a hand, its hot spot on the tip of
// the index finger.
QCursor HandCursor();

// The sign that a picture has the keyboard focus: a frame in the highlight colour, 2 pixels
// wide, `inset` pixels inside the widget's edge (the style's own focus frame is too faint to see
// on a picture).
void DrawFocusFrame(QWidget& widget, QPainter& painter, int inset);

// A picture that reacts to a click (press and release of the left button over it) and shows
// the hand pointer. It takes no focus unless given a focus policy; with the focus it shows a
// dotted frame, and Space, Return and Enter click it, as on a button.
class ClickablePicture final : public QLabel
{
    Q_OBJECT
public:
    // stretched: the picture is scaled to the control's size; otherwise shown as it is.
    ClickablePicture(const QString& resource, bool stretched, QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace namfex
