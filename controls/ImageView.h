#pragma once
// An image control: shows its picture at one device pixel per pixel, top-left
// aligned, no stretching, and reports the mouse to its owner.
#include "gfx/Bitmap.h"

#include <QWidget>

struct MouseArgs {
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    QPoint pos;
    // Where the event happened on the screen. Asking for the cursor while
    // handling it would be late: under load the mouse has moved on.
    QPoint screenPos;
    // The device pixels under the pointer, on the widget and on the screen.
    // Logical positions fall between device pixels when the screen is
    // scaled; rounding them would take the pixel right of or below the pointer.
    QPoint devicePos;
    QPoint screenDevicePos;
    // Exactly the left button held, and none of Shift, Ctrl and Alt.
    bool leftAlone() const {
        return buttons == Qt::LeftButton &&
               !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    }
};

class QMouseEvent;
MouseArgs mouseArgsOf(const QMouseEvent* event);

class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    gfx::Bitmap& picture() { return picture_; }
    const gfx::Bitmap& picture() const { return picture_; }
    void setPicture(const gfx::Bitmap& picture);
    // Size in the picture's device pixels, shown at the screen's pixel ratio.
    void setPictureSize(const QSize& devicePixels);
    // Repaints the part of the control that shows these picture pixels.
    void updatePixels(const QRect& pixels);

signals:
    void doubleClicked();
    void pressed(const MouseArgs& args);
    void moved(const MouseArgs& args);
    void released(const MouseArgs& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    gfx::Bitmap picture_;
};

// Device pixels per logical pixel of the screen the program runs on.
double screenRatio();
