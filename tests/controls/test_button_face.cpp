// The button's face, pixel by pixel, against colours computed from the shading rules.
#include "MouseEvents.h"
#include "controls/FlatButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace controls;
using namespace gfx;

namespace {

// QColor built from a QRgb ignores alpha, so only the colour channels are compared and a
// transparent pixel reads as black.
ColorValue at(const QImage& image, int x, int y) {
    return fromQColor(QColor(image.pixel(x, y)));
}

// The inputs of a face apart from its size: base is the colour before shading, inverted turns the
// sine wave by half a period, and shade is the hover offset added to each row's wave.
struct Look {
    ColorValue base;
    bool inverted;
    float firstFactor; // ring 0; each ring inwards adds 0.2
    int shade;
};

// Row colour of ring i: the sine wave over H - 3 rows, moved by the shade, then
// scaled by the ring's factor.
ColorValue faceRow(const Look& look, int ring, int y, int H) {
    // H must not be 3 here, or the divisor is zero. With H = 40 and y = 9 the angle is 18 pi / 37,
    // so the wave rounds to 32, or to -32 when inverted.
    const double a = 2 * std::numbers::pi * y / (H - 3);
    const int wave =
        static_cast<int>(std::nearbyint(32 * std::sin(look.inverted ? a - std::numbers::pi : a)));
    // Starting from 0.7, rings 0 to 3 get 0.7, 0.9, 1.1 and 1.3, so the inside ends up brighter
    // than the base.
    const float factor = static_cast<float>(look.firstFactor + 0.2 * ring);
    // The offset clamps before the factor applies, so the order matters: clBtnFace has 240 in each
    // channel, and a wave of 32 hands 255, not 272, to scaleColor. With a wave of -32, ring 0
    // gives 208 x 0.7 = 145.6, rounded to 146.
    return scaleColor(offsetColor(look.base, static_cast<std::int16_t>(wave + look.shade)), factor);
}

// Black outline, then four rings, each a one-pixel frame, the last filling the inside.
ColorValue expectedFace(const Look& look, int x, int y, int W, int H) {
    if (x == 0 || y == 0 || x == W - 1 || y == H - 1)
        return clBlack;
    // Distance to the nearest edge, less one for the outline, capped at 3. In a 40 x 40 face (2,
    // 20) lies in ring 1 and (17, 17) in ring 3. Edge pixels have already returned, so the result
    // cannot be negative.
    const int ring = std::min({x - 1, y - 1, W - 2 - x, H - 2 - y, 3});
    return faceRow(look, ring, y, H);
}

void expectFace(const QImage& image, const Look& look) {
    // Mismatches are all counted, but only the first five are printed.
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != expectedFace(look, x, y, image.width(), image.height()) &&
                ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << at(image, x, y)
                              << " instead of "
                              << expectedFace(look, x, y, image.width(), image.height());
    EXPECT_EQ(wrong, 0);
}

// The pixels that differ from the plain face, as their bounding rectangle.
QRect contentBounds(const QImage& image, const Look& look) {
    // A null rectangle, which the union with the first differing pixel replaces. An image equal to
    // the plain face returns it unchanged.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(image, x, y) != expectedFace(look, x, y, image.width(), image.height()))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

TEST(ButtonFace, EveryStateShadesItsRows) {
    QWidget parent;
    struct Case {
        const char* name;
        bool hover, press, activate;
        Look look;
    } cases[] = {
        {"normal", false, false, false, {clBtnFace, false, 0.7f, 0}},
        {"hover", true, false, false, {clBtnFace, false, 0.7f, 32}},
        {"pressed", false, true, false, {clBtnFace, true, 0.7f, 0}},
        {"pressed and hovered", true, true, false, {clBtnFace, true, 0.7f, 32}},
        {"active", false, false, true, {clHighlight, true, 0.5f, 0}},
        {"active and hovered", true, false, true, {clHighlight, true, 0.5f, 32}},
        // Pressing an active button shows the pressed face, in Color.
        {"active and pressed", false, true, true, {clBtnFace, true, 0.7f, 0}},
    };
    // No case sets a hover effect, so the shade of 32 in the hovered looks is the one a new button
    // has.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatButton button(&parent);
        // A switch becomes active through a click, which must come before the press so that the
        // last case holds down a button that is already active.
        if (c.activate) {
            button.setSwitch(true);
            mouse::click(&button);
        }
        if (c.hover)
            mouse::enter(&button);
        if (c.press)
            mouse::press(&button);
        expectFace(button.render(), c.look);
    }
}

TEST(ButtonFace, ColouredSquareButtonWithOwnBorderColour) {
    FlatButton button;
    button.resize(40, 40);
    button.setColor(0x0080FF);
    button.setColorBorder(clSilver);
    button.setHoverEffect(-20);
    mouse::enter(&button);
    // The border colour is covered by the rings everywhere, so only the face shows.
    expectFace(button.render(), {0x0080FF, false, 0.7f, -20});
}

TEST(ButtonFace, ThreePixelsHighIsDrawnFlatInsteadOfDividingByZero) {
    // At heights 1 and 2 each row belongs to the outline. At height 3 only row 1 is inside, in
    // ring 0, and it must have the plain colour times 0.7 without a wave, since faceRow's H - 3
    // would be zero.
    for (int H : {1, 2, 3}) {
        FlatButton button;
        button.resize(20, H);
        const QImage image = button.render();
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(at(image, x, 0), clBlack) << "H " << H;
        if (H == 3) {
            for (int x = 1; x <= 18; ++x)
                EXPECT_EQ(at(image, x, 1), scaleColor(clBtnFace, 0.7f)) << x;
        }
    }
}

TEST(ButtonFace, PictureSitsOnTheGridAndMovesOnePixelWhenPressed) {
    Bitmap picture(16, 16);
    picture.image().fill(toQColor(clLime));
    picture.setPixel(0, 15, clWhite); // the colour left out
    // Same colour as the bottom-left pixel, so this one must be left out as well, although it lies
    // inside the picture.
    picture.setPixel(5, 5, clWhite);
    FlatButton button;
    button.resize(40, 40);
    button.setBitmap(picture);
    button.setBitmapPosition(Align::Center);
    const Look normal{clBtnFace, false, 0.7f, 0}, pressed{clBtnFace, true, 0.7f, 0};

    // 40 / 2 - 16 / 2 = 12. The omitted corner does not shrink the bounds, because its neighbours
    // in column 0 and row 15 are still drawn.
    EXPECT_EQ(contentBounds(button.render(), normal), QRect(12, 12, 16, 16));
    EXPECT_EQ(at(button.render(), 17, 17), expectedFace(normal, 17, 17, 40, 40));
    mouse::press(&button);
    const QImage image = button.render();
    // Pressed, the picture starts at 13, so its pixel (0, 15) falls on (13, 28), where the face
    // must show through.
    EXPECT_EQ(contentBounds(image, pressed), QRect(13, 13, 16, 16));
    EXPECT_EQ(at(image, 13, 13), clLime);
    EXPECT_EQ(at(image, 13, 28), expectedFace(pressed, 13, 28, 40, 40));
}

TEST(ButtonFace, CaptionIsCentredInItsFontAndTakesTheHoverColour) {
    FlatButton button;
    button.resize(73, 41);
    Font font;
    font.name = QStringLiteral("Arial");
    font.height = 13;
    font.color = clBlue;
    button.setCaptionFont(font);
    button.setFontHoverColor(clRed);
    button.setCaption(QStringLiteral("Abbrechen"));

    const QFontMetrics metrics(toQFont(font));
    const int tw = metrics.horizontalAdvance(QStringLiteral("Abbrechen")), th = metrics.height();
    // Both halves are truncated separately, as in 73 / 2 - tw / 2, which can differ by a pixel
    // from halving the difference.
    const QRect box(73 / 2 - tw / 2, 41 / 2 - th / 2, tw, th);
    // Requires the exact text colour at each pixel that is not plain face, so antialiased edges
    // would fail, and returns how many there are.
    const auto textPixels = [](const QImage& image, const Look& look, ColorValue colour) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (at(image, x, y) != expectedFace(look, x, y, image.width(), image.height())) {
                    EXPECT_EQ(at(image, x, y), colour) << x << "," << y;
                    ++count;
                }
        return count;
    };

    const Look normal{clBtnFace, false, 0.7f, 0};
    const QRect ink = contentBounds(button.render(), normal);
    EXPECT_TRUE(box.contains(ink));
    // The lower bound keeps a button without any drawn caption from passing.
    EXPECT_GT(textPixels(button.render(), normal, clBlue), 50);

    mouse::enter(&button);
    mouse::press(&button);
    const Look pressedHover{clBtnFace, true, 0.7f, 32};
    EXPECT_EQ(contentBounds(button.render(), pressedHover), ink.translated(1, 1));
    EXPECT_GT(textPixels(button.render(), pressedHover, clRed), 50);
}

TEST(ButtonFace, SymbolFontCaptionIsDrawnAsItsUnicodeEquivalent) {
    FlatButton button;
    button.resize(40, 40);
    Font wingdings;
    wingdings.name = QStringLiteral("Wingdings");
    wingdings.height = 35;
    button.setCaptionFont(wingdings);
    button.setCaption(QStringLiteral("\u00A8")); // the square tool

    Font dejavu = wingdings;
    dejavu.name = QStringLiteral("DejaVu Sans");
    const QString square = QStringLiteral("\u25A1");
    const QFontMetrics metrics(toQFont(dejavu));
    QImage expected(40, 40, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    painter.setFont(toQFont(dejavu));
    painter.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to the top of the centred line.
    painter.drawText(20 - metrics.horizontalAdvance(square) / 2,
                     20 - metrics.height() / 2 + metrics.ascent(), square);
    painter.end();

    const Look normal{clBtnFace, false, 0.7f, 0};
    const QImage image = button.render();
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Any alpha above zero counts as ink and must be pure black on the button.
            const bool drawn = qAlpha(expected.pixel(x, y)) != 0;
            ink += drawn;
            EXPECT_EQ(at(image, x, y), drawn ? clBlack : expectedFace(normal, x, y, 40, 40))
                << x << "," << y;
        }
    EXPECT_GT(ink, 40);
}
