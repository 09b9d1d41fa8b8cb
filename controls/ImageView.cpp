#include "controls/ImageView.h"

#include "controls/ErrorBox.h"

#include "platform/Platform.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

double screenRatio() {
    return platform::current().devicePixelRatio();
}

MouseArgs mouseArgsOf(const QMouseEvent* event) {
    return {event->button(), event->buttons(), event->modifiers(), event->position().toPoint(),
            event->globalPosition().toPoint()};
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
    QImage shown = picture_.image();
    shown.setDevicePixelRatio(screenRatio());
    painter.drawImage(QPoint(0, 0), shown);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent*) {
    if (onDblClick)
        bildfang::runGuarded([&] { onDblClick(); });
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown)
        bildfang::runGuarded([&] { onMouseDown(mouseArgsOf(event)); });
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove)
        bildfang::runGuarded([&] { onMouseMove(mouseArgsOf(event)); });
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseUp)
        bildfang::runGuarded([&] { onMouseUp(mouseArgsOf(event)); });
}
