#include "controls/ImageView.h"

#include "platform/Platform.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

double screenRatio() {
    return platform::current().devicePixelRatio();
}

MouseArgs mouseArgsOf(const QMouseEvent* event) {
    const double ratio = screenRatio();
    const QPoint screenDevice =
        platform::current().pointerDevicePixel(event->globalPosition(), event->timestamp());
    // Widgets lie on whole logical pixels, so their origin is exact in device pixels.
    const QPointF origin = event->globalPosition() - event->position();
    const QPoint originDevice(static_cast<int>(std::lround(origin.x() * ratio)),
                              static_cast<int>(std::lround(origin.y() * ratio)));
    return {event->button(),
            event->buttons(),
            event->modifiers(),
            event->position().toPoint(),
            event->globalPosition().toPoint(),
            screenDevice - originDevice,
            screenDevice};
}

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::setPicture(const gfx::Bitmap& picture) {
    picture_ = picture;
    update();
}

void ImageView::setPictureSize(const QSize& device) {
    const double ratio = screenRatio();
    resize(static_cast<int>(std::lround(device.width() / ratio)),
           static_cast<int>(std::lround(device.height() / ratio)));
}

void ImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (picture_.isEmpty())
        return;
    // Only the part asked for: a pen stroke repaints a few pixels, and a
    // whole-picture repaint per move would lose moves on a large snippet.
    const double ratio = screenRatio();
    const QRectF area =
        QRectF(event->rect()) & QRectF(QPointF(0, 0), QSizeF(picture_.image().size()) / ratio);
    if (area.isEmpty())
        return;
    const QRectF source(area.topLeft() * ratio, area.size() * ratio);
    painter.drawImage(area, picture_.image(), source);
}

void ImageView::updatePixels(const QRect& pixels) {
    const double ratio = screenRatio();
    const QRect logical(static_cast<int>(std::floor(pixels.left() / ratio)),
                        static_cast<int>(std::floor(pixels.top() / ratio)),
                        static_cast<int>(std::ceil((pixels.right() + 1) / ratio)) -
                            static_cast<int>(std::floor(pixels.left() / ratio)),
                        static_cast<int>(std::ceil((pixels.bottom() + 1) / ratio)) -
                            static_cast<int>(std::floor(pixels.top() / ratio)));
    update(logical);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press too: a stroke begun with
    // it must draw. The double-click command runs first, as it sees the
    // panel as it was before the press.
    QPointer<ImageView> self(this);
    emit doubleClicked();
    if (self)
        emit pressed(mouseArgsOf(event));
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    emit pressed(mouseArgsOf(event));
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    emit moved(mouseArgsOf(event));
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    emit released(mouseArgsOf(event));
}
