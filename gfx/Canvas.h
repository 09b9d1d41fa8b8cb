#pragma once
// Drawing on a picture with the rules every control and stroke relies on
// (antialiasing off):
//  - rectangle (x1, y1)-(x2, y2) covers x1..x2-1 and y1..y2-1: outline in the pen,
//    inside in the brush unless the brush is clear;
//  - a line to (x, y) leaves out its last pixel and moves the pen position there;
//  - an ellipse is inscribed in the same half-open rectangle;
//  - pens wider than one pixel are centred on the path, round ends and joins;
//  - text is drawn on the brush colour (nothing behind it when the brush is clear).
#include "gfx/Bitmap.h"
#include "gfx/Fonts.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

namespace gfx {

struct Pen {
    ColorValue color = clBlack;
    int width = 1;
};

enum class BrushStyle { Solid, Clear };

struct Brush {
    ColorValue color = clWhite;
    BrushStyle style = BrushStyle::Solid;
};

class Canvas {
public:
    explicit Canvas(QImage& target);
    explicit Canvas(Bitmap& target) : Canvas(target.image()) {}

    Pen pen;
    Brush brush;
    Font font;

    QPoint penPos() const { return penPos_; }
    void moveTo(int x, int y) { penPos_ = {x, y}; }
    void lineTo(int x, int y);
    void rectangle(int x1, int y1, int x2, int y2);
    void ellipse(int x1, int y1, int x2, int y2);
    // Fills x1..x2-1, y1..y2-1 with the brush colour, no outline.
    void fillRect(const QRect& rect);
    void textOut(int x, int y, const QString& text);
    int textWidth(const QString& text) const;
    int textHeight(const QString& text) const;
    // Draws a picture; a transparent bitmap leaves out its transparent colour.
    void draw(int x, int y, const Bitmap& picture);

    ColorValue pixel(int x, int y) const;
    void setPixel(int x, int y, ColorValue color);

private:
    void plot(int x, int y, QRgb rgb);
    void horizontalSpan(int x1, int x2, int y, QRgb rgb); // x1..x2 included
    void beginWidePen(QPainter& painter) const;
    QString shownText(const QString& text) const;

    QImage& target_;
    QPoint penPos_;
};

} // namespace gfx
