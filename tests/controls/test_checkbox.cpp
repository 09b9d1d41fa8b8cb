/*
 * Checks the painted check box pixel by pixel against colours computed here, and then its reaction
 * to the mouse. boxPixel gives the bare box, inkOnBox collects whatever differs from it, and
 * referenceInk draws the same text alone on a transparent image, so a face is right when both
 * pixel sets are equal. That comparison needs the glyph or caption font, size and place to be
 * worked out exactly as the control does it. The click tests record the checked state at each
 * signal, which shows the order of reports and toggle.
 */
#include "MouseEvents.h"
#include "controls/FlatCheckBox.h"
#include "gfx/Canvas.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace controls;
using namespace gfx;

namespace {

ColorValue at(const QImage& image, int x, int y) {
    return fromQColor(QColor(image.pixel(x, y)));
}
// Needed beside at, which drops alpha and would take a transparent pixel for the black outline.
bool transparentAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) == 0;
}

using Pixels = std::set<std::pair<int, int>>;

// a is the side of the square box, color shades the outer rows and inner the square inside.
// pressed inverts the outer wave only, while shade, the hover offset, is added to both.
struct BoxLook {
    int a;
    ColorValue color, inner;
    bool pressed;
    int shade;
};

int waveAt(int y, int a) {
    // 6.0 keeps the division in floating point and makes the wave slightly shorter than a full
    // period. For a = 22 and y = 6 the angle is 1.636 and the result 64.
    return static_cast<int>(std::nearbyint(64 * std::sin(6.0 * y / a)));
}

// Black outline; outer rows shaded by a sine over the box (inverted while
// pressed); the inner square from 3 to a - 4 at half brightness, never inverted.
ColorValue boxPixel(const BoxLook& look, int x, int y) {
    const int a = look.a;
    if (x == 0 || y == 0 || x == a - 1 || y == a - 1)
        return clBlack;
    // For a = 22 the square covers 3 to 18. At a = 7 it is the single pixel (3, 3), and below that
    // there is none.
    if (a >= 7 && x >= 3 && y >= 3 && x <= a - 4 && y <= a - 4)
        return scaleColor(
            offsetColor(look.inner, static_cast<std::int16_t>(waveAt(y, a) + look.shade)), 0.5f);
    const int wave =
        look.pressed ? static_cast<int>(std::nearbyint(-64 * std::sin(6.0 * y / a))) : waveAt(y, a);
    return offsetColor(look.color, static_cast<std::int16_t>(wave + look.shade));
}

// The pixels that differ from the plain box, and that the box leaves the rest transparent.
Pixels inkOnBox(const QImage& image, const BoxLook& look) {
    Pixels ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The box fills the top-left a x a pixels. Beyond it there is no face to compare with,
            // so any pixel that is not transparent counts as ink.
            if (x >= look.a || y >= look.a) {
                if (!transparentAt(image, x, y))
                    ink.insert({x, y});
            } else if (at(image, x, y) != boxPixel(look, x, y)) {
                ink.insert({x, y});
            }
        }
    return ink;
}

// Where the text would land if drawn alone in that font at that place.
Pixels referenceInk(QSize size, const Font& font, QPoint place, const QString& text) {
    QImage blank(size, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    Canvas canvas(blank);
    canvas.font = font;
    // The text background must stay unpainted, since a filled cell would count as ink over its
    // whole area.
    canvas.brush.style = BrushStyle::Clear;
    canvas.textOut(place.x(), place.y(), text);
    Pixels ink;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (!transparentAt(blank, x, y))
                ink.insert({x, y});
    return ink;
}

Font glyphFont(const char* name, int points, ColorValue color) {
    Font f;
    f.name = QString::fromLatin1(name);
    f.height = Font::heightForPoints(points);
    f.color = color;
    return f;
}

QPoint centred(const Font& font, const QString& text, int a) {
    const QFontMetrics m(toQFont(font));
    // The width is measured on the translated text, because symbol characters are replaced before
    // drawing and the substitute may have another width.
    return {a / 2 - m.horizontalAdvance(translateSymbols(font.name, text)) / 2,
            a / 2 - m.height() / 2};
}

} // namespace

TEST(CheckboxFace, BoxRowsInnerSquareAndGlyph) {
    const ColorValue green = rgb(128, 255, 0);
    struct Case {
        const char* name;
        bool checked, press, hover;
        BoxLook look;
    } cases[] = {
        {"unchecked", false, false, false, {22, clBtnFace, clBtnFace, false, 0}},
        {"checked", true, false, false, {22, clBtnFace, green, false, 0}},
        {"checked, pressed", true, true, false, {22, clBtnFace, green, true, 0}},
        {"unchecked, hovered", false, false, true, {22, clBtnFace, clBtnFace, false, -30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatCheckBox box;
        box.resize(233, 22);
        // Set in both cases, because a new box starts out checked.
        box.setChecked(c.checked);
        box.setHoverEffect(-30);
        if (c.hover)
            mouse::enter(&box);
        if (c.press)
            mouse::press(&box);
        const QImage image = box.render();
        // The tick, Webdings "a", 15 points for a 22-pixel box, centred in it.
        const Font font = glyphFont("webdings", 15, green);
        const Pixels glyph =
            c.checked ? referenceInk(image.size(), font, centred(font, "a", 22), "a") : Pixels{};
        // Comparing whole sets finds missing tick pixels as well as stray ones. An unchecked box
        // must have no ink at all.
        EXPECT_EQ(inkOnBox(image, c.look), glyph);
        for (auto [x, y] : glyph)
            EXPECT_EQ(at(image, x, y), green);
    }
}

TEST(CheckboxFace, WingdingsGlyphAndColourChecked) {
    FlatCheckBox box;
    box.resize(40, 30);
    // The box side follows the height of 30, so the 10 columns to its right must stay transparent.
    box.setCharSet(SymbolSet::Wingdings);
    box.setChar('\xA8');
    box.setColorChecked(clRed);
    const Font font = glyphFont("wingdings", 23, clRed);
    EXPECT_EQ(inkOnBox(box.render(), {30, clBtnFace, clRed, false, 0}),
              referenceInk({40, 30}, font, centred(font, "\u00A8", 30), "\u00A8"));
}

TEST(CheckboxFace, CaptionRightOfTheBoxTakesTheHoverColourOnlyWithAHoverEffect) {
    Font font;
    font.name = QStringLiteral("arial");
    font.color = clNavy;
    const QString text = QStringLiteral("Helligkeit");
    const int th = QFontMetrics(toQFont(font)).height();
    struct Case {
        int hoverEffect;
        ColorValue ink;
    } cases[] = {{0, clNavy}, {12, clMaroon}};
    for (const Case& c : cases) {
        FlatCheckBox box;
        box.resize(233, 22);
        box.setChecked(false);
        box.setCaptionFont(font);
        box.setCaption(text);
        box.setFontHoverColor(clMaroon);
        box.setHoverEffect(c.hoverEffect);
        mouse::enter(&box);
        Font shown = font;
        shown.color = c.ink;
        // The caption starts at 24, two pixels past the 22-pixel box, and is centred vertically
        // with each half truncated.
        const Pixels expected = referenceInk({233, 22}, shown, {24, 22 / 2 - th / 2}, text);
        const QImage image = box.render();
        EXPECT_EQ(inkOnBox(image, {22, clBtnFace, clBtnFace, false, c.hoverEffect}), expected);
        for (auto [x, y] : expected)
            EXPECT_EQ(at(image, x, y), c.ink);
    }
}

TEST(CheckboxFace, ColorBorderChangesNothing) {
    FlatCheckBox box;
    const QImage before = box.render();
    box.setColorBorder(clRed);
    EXPECT_EQ(box.render(), before);
}

TEST(CheckboxFace, SmallBoxesHaveNoInnerSquare) {
    for (int side = 0; side <= 8; ++side) {
        FlatCheckBox box;
        box.resize(side, side);
        box.setChecked(false);
        const QImage image = box.render();
        // Only sides 3 to 6 are compared with boxPixel, where just the outline and the outer rows
        // exist. The other sizes, 0 included, are merely rendered.
        if (side >= 3 && side < 7) {
            EXPECT_EQ(inkOnBox(image, {side, clBtnFace, clBtnFace, false, 0}), Pixels{}) << side;
        }
    }
}

TEST(CheckboxClick, ReportsOnceOrTwiceAndTogglesOnEveryRelease) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        QPoint releaseAt;
        bool before;
        // The checked state as each report saw it, in order. {false, true} means that the first
        // report came before the toggle and the second after it. A right click, or a left release
        // outside, reports once, after the toggle.
        std::vector<bool> reports;
    } cases[] = {
        {"left click", Qt::LeftButton, {5, 5}, false, {false, true}},
        {"left click on a checked box", Qt::LeftButton, {5, 5}, true, {true, false}},
        {"right click", Qt::RightButton, {5, 5}, false, {true}},
        {"left released outside", Qt::LeftButton, {5, 40}, false, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatCheckBox box;
        box.setChecked(c.before);
        std::vector<bool> reports;
        // One handler serves both signals, so the list tells when reports came but not which
        // signal sent them.
        const auto report = [&] { reports.push_back(box.checked()); };
        QObject::connect(&box, &FlatCheckBox::clicked, &box, report);
        QObject::connect(&box, &FlatCheckBox::toggled, &box, report);
        mouse::press(&box, {5, 5}, c.button);
        EXPECT_TRUE(box.pressed());
        mouse::release(&box, c.releaseAt, c.button);
        EXPECT_FALSE(box.pressed());
        // The state flips on release in each case, even with the pointer outside: y = 40 is below
        // a new box, which is 21 pixels high.
        EXPECT_EQ(box.checked(), !c.before);
        EXPECT_EQ(reports, c.reports);
    }
}

TEST(CheckboxClick, WithoutHandlerItStillToggles) {
    FlatCheckBox box;
    EXPECT_TRUE(box.checked());
    mouse::click(&box);
    EXPECT_FALSE(box.checked());
}

TEST(CheckboxMouse, HoverShadeFollowsEnterAndLeave) {
    FlatCheckBox box;
    box.setHoverEffect(200);
    // 200 is cut to 127, the upper limit of the effect.
    EXPECT_EQ(box.hoverEffect(), 127);
    mouse::enter(&box);
    EXPECT_EQ(box.hoverShade(), 127);
    mouse::leave(&box);
    EXPECT_EQ(box.hoverShade(), 0);
    EXPECT_EQ(box.focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(box.size(), QSize(101, 21));
}
