/*
 * Draws shapes, text and pictures on a QImage that it refers to but does not own. Thin lines,
 * solid fills and transparent pictures are set pixel by pixel through plot() and horizontalSpan(),
 * which clip to the image. Wide pens, ellipses, text and opaque pictures go through a QPainter
 * opened for that one call, so the target must then have a format QPainter can paint on. The
 * public pen, brush and font are read at each call, and lineTo() and textOut() move the shared pen
 * position.
 */
#include "gfx/Canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

namespace gfx {

namespace {

// These formats store one QRgb per pixel, which is what allows a row to be written through a QRgb
// pointer.
bool directPixels(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// rgb() sets alpha to 255, so the value is valid as it stands in the premultiplied format too.
QRgb opaque(ColorValue color) {
    return toQColor(color).rgb();
}

} // namespace

// The reference is kept, so the image must outlive the canvas.
Canvas::Canvas(QImage& target) : target_(target) {}

void Canvas::plot(int x, int y, QRgb rgb) {
    if (!target_.rect().contains(x, y))
        return;
    if (directPixels(target_))
        reinterpret_cast<QRgb*>(target_.scanLine(y))[x] = rgb;
    else
        target_.setPixel(x, y, rgb);
}

void Canvas::horizontalSpan(int x1, int x2, int y, QRgb rgb) {
    if (y < 0 || y >= target_.height())
        return;
    // Clamping handles spans partly or wholly outside: at width 10, -3..4 becomes 0..4, while
    // 15..20 becomes 15..9 and is dropped below.
    x1 = std::max(x1, 0);
    x2 = std::min(x2, target_.width() - 1);
    if (x1 > x2)
        return;
    if (directPixels(target_)) {
        QRgb* row = reinterpret_cast<QRgb*>(target_.scanLine(y));
        // std::fill stops before its end pointer, hence the + 1 for the inclusive x2.
        std::fill(row + x1, row + x2 + 1, rgb);
    } else {
        for (int x = x1; x <= x2; ++x)
            target_.setPixel(x, y, rgb);
    }
}

// Sets up a painter that is already open on the target; it does not open one.
void Canvas::beginWidePen(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(
        QPen(toQColor(pen.color), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Canvas::lineTo(int x, int y) {
    // The start is saved first because the pen position moves to the end point before either way
    // of drawing.
    const QPoint from = penPos_;
    penPos_ = {x, y};
    if (pen.width > 1) {
        QPainter painter(&target_);
        beginWidePen(painter);
        painter.drawLine(from, penPos_);
        return;
    }
    // Bresenham from the pen position, stopping before the end point.
    const QRgb rgb = opaque(pen.color);
    int x0 = from.x(), y0 = from.y();
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    // From (0, 0) to (4, 2) err starts at 2, and the pixels set are (0, 0), (1, 1), (2, 1) and (3,
    // 2). Leaving out the end lets the next lineTo() begin there without setting it twice; a line
    // of no length sets nothing.
    while (x0 != x || y0 != y) {
        plot(x0, y0, rgb);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// QRect's right() and bottom() are inclusive, so an empty rectangle runs no loop.
void Canvas::fillRect(const QRect& rect) {
    const QRgb rgb = opaque(brush.color);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        horizontalSpan(rect.left(), rect.right(), y, rgb);
}

// Corners may come in either order. (2, 2)-(10, 10) covers pixels 2..9 both ways, and a wide pen
// then follows a path from 2.5 to 9.5. The inside is filled first, so the outline lies on top of
// it.
void Canvas::rectangle(int x1, int y1, int x2, int y2) {
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return;
    if (brush.style == BrushStyle::Solid)
        fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    if (pen.width > 1) {
        QPainter painter(&target_);
        beginWidePen(painter);
        painter.setBrush(Qt::NoBrush);
        // Pixel centres of the one-pixel outline, so the wide pen grows evenly to both sides.
        painter.drawRect(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
        return;
    }
    const QRgb rgb = opaque(pen.color);
    horizontalSpan(x1, x2 - 1, y1, rgb);
    horizontalSpan(x1, x2 - 1, y2 - 1, rgb);
    for (int y = y1; y < y2; ++y) {
        plot(x1, y, rgb);
        plot(x2 - 1, y, rgb);
    }
}

// Accepts corners in either order and draws nothing when a side is 0, as rectangle() does.
void Canvas::ellipse(int x1, int y1, int x2, int y2) {
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return;
    QPainter painter(&target_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (pen.width > 1)
        beginWidePen(painter);
    else
        painter.setPen(QPen(toQColor(pen.color), 0));
    painter.setBrush(brush.style == BrushStyle::Solid ? QBrush(toQColor(brush.color))
                                                      : QBrush(Qt::NoBrush));
    // Through the pixel centres of the outermost pixels, as the rectangle's outline.
    painter.drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
}

// Measuring and drawing both go through here, so textWidth() fits what textOut() paints.
QString Canvas::shownText(const QString& text) const {
    return translateSymbols(font.name, text);
}

void Canvas::textOut(int x, int y, const QString& text) {
    const QString shown = shownText(text);
    const QFont qfont = toQFont(font);
    const QFontMetrics metrics(qfont);
    QPainter painter(&target_);
    painter.setFont(qfont);
    if (brush.style == BrushStyle::Solid)
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                         toQColor(brush.color));
    painter.setPen(toQColor(font.color));
    // drawText() expects the baseline while y is the top of the text: with y = 20 and an ascent of
    // 11 the baseline is at 31.
    painter.drawText(x, y + metrics.ascent(), shown);
    // Leaves the pen at the right end of the text, at its top, so a following textOut() at
    // penPos() continues the line.
    penPos_ = {x + metrics.horizontalAdvance(shown), y};
}

int Canvas::textWidth(const QString& text) const {
    return QFontMetrics(toQFont(font)).horizontalAdvance(shownText(text));
}

// The height depends on the font alone and equals that of the background textOut() fills.
int Canvas::textHeight(const QString&) const {
    return QFontMetrics(toQFont(font)).height();
}

void Canvas::draw(int x, int y, const Bitmap& picture) {
    if (picture.isEmpty())
        return;
    if (!picture.transparent()) {
        QPainter painter(&target_);
        painter.drawImage(x, y, picture.image());
        return;
    }
    // Every pixel of this colour is skipped, wherever it stands in the picture. Both sides of the
    // comparison carry alpha 255, so only the colour counts.
    const QRgb key = opaque(picture.transparentColor());
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px) {
            const QRgb rgb = picture.image().pixel(px, py) | 0xFF000000u;
            if (rgb != key)
                plot(x + px, y + py, rgb);
        }
}

// Reading is not clipped, so the point must be inside the target; setPixel() ignores points
// outside.
ColorValue Canvas::pixel(int x, int y) const {
    return fromQColor(QColor(target_.pixel(x, y)));
}

void Canvas::setPixel(int x, int y, ColorValue color) {
    plot(x, y, opaque(color));
}

} // namespace gfx
