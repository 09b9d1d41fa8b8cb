/*
 * Draws on small bitmaps through a canvas and reads the pixels back, which pins down the drawing
 * rules to the single pixel: half-open bounds, lines without their last point, wide pens and clear
 * or solid brushes. The canvas paints straight into the bitmap it was made on, so the tests set
 * pen, brush and font on the canvas and then look at the bitmap. The font tests at the end cover
 * symbol translation, family replacement and the independence of drawn text from the spelling of
 * the font name.
 */
#include "gfx/Canvas.h"

#include <gtest/gtest.h>

#include <set>

using namespace gfx;

namespace {

// The pixels of a picture that are not white.
std::set<std::pair<int, int>> painted(const QImage& image) {
    // A set of x and y pairs lets a whole shape be compared at once, whatever the order of
    // painting.
    std::set<std::pair<int, int>> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                result.insert({x, y});
    return result;
}

// Relies on a new bitmap being white, since painted() takes every other colour as drawn.
Bitmap blank(int w = 20, int h = 20) {
    return Bitmap(w, h);
}

} // namespace

TEST(Canvas, RectangleCoversHalfOpenRangeWithOutlineAndFill) {
    Bitmap b = blank();
    Canvas c(b);
    c.pen.color = clRed;
    c.brush.color = clBlue;
    c.rectangle(2, 3, 6, 8);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Right and bottom bounds are left out: 6 and 8 make column 5 and row 7 the last ones
            // painted.
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 7;
            const bool edge = inside && (x == 2 || x == 5 || y == 3 || y == 7);
            EXPECT_EQ(b.pixel(x, y), edge ? clRed : inside ? clBlue : clWhite);
        }
}

TEST(Canvas, ClearBrushLeavesTheInsideAlone) {
    Bitmap b = blank();
    // On a green ground a wrongly painted white inside would show; on a blank picture it would go
    // unnoticed.
    b.image().fill(toQColor(clGreen));
    Canvas c(b);
    c.brush.style = BrushStyle::Clear;
    c.rectangle(0, 0, 5, 5);
    EXPECT_EQ(b.pixel(0, 0), clBlack);
    EXPECT_EQ(b.pixel(4, 4), clBlack);
    EXPECT_EQ(b.pixel(2, 2), clGreen);
    EXPECT_EQ(b.pixel(5, 5), clGreen);
}

// A line to its own start paints nothing. In the other cases the target pixel stays white,
// whichever way the line runs.
TEST(Canvas, LineLeavesOutItsLastPixelAndMovesThePen) {
    struct Case {
        QPoint from, to;
        std::set<std::pair<int, int>> expected;
    } cases[] = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {{2, 2}, {2, 5}, {{2, 2}, {2, 3}, {2, 4}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const Case& k : cases) {
        Bitmap b = blank();
        Canvas c(b);
        c.moveTo(k.from.x(), k.from.y());
        c.lineTo(k.to.x(), k.to.y());
        EXPECT_EQ(painted(b.image()), k.expected);
        // The pen stands on the target although that pixel was not painted, so a following
        // lineTo() starts there.
        EXPECT_EQ(c.penPos(), k.to);
    }
}

TEST(Canvas, HorizontalLineWithBothEndsIsALineToOnePastTheEnd) {
    Bitmap b = blank();
    Canvas c(b);
    c.moveTo(3, 4);
    // Columns 3 to 7 are five pixels; without the + 1 the line would end at column 6.
    c.lineTo(7 + 1, 4);
    EXPECT_EQ(painted(b.image()).size(), 5u);
    EXPECT_EQ(b.pixel(7, 4), clBlack);
}

TEST(Canvas, WidePenIsCentredOnThePathWithRoundEnds) {
    Bitmap b = blank(30, 30);
    Canvas c(b);
    c.pen.width = 5;
    c.moveTo(10, 15);
    c.lineTo(20, 15);
    // Five rows, centred on row 15.
    for (int y = 13; y <= 17; ++y)
        EXPECT_EQ(b.pixel(15, y), clBlack) << y;
    // Width 5 reaches two rows to each side of row 15, so 12 and 18 are the first rows outside.
    EXPECT_EQ(b.pixel(15, 12), clWhite);
    EXPECT_EQ(b.pixel(15, 18), clWhite);
    // Round end: reaches past the end point in the middle row only.
    EXPECT_EQ(b.pixel(21, 15), clBlack);
    // This corner beyond the end stays white, which tells a round end from a square one.
    EXPECT_EQ(b.pixel(22, 13), clWhite);
}

TEST(Canvas, WidePenRectangleGrowsToBothSidesOfTheOutline) {
    Bitmap b = blank(30, 30);
    Canvas c(b);
    c.pen.width = 3;
    c.brush.style = BrushStyle::Clear;
    c.rectangle(10, 10, 20, 20);
    // The thin outline would lie on 10 and 19. With width 3 it covers 9 to 11 and 18 to 20, so 8,
    // 12 and 21 must stay white.
    for (int d : {-1, 0, 1}) {
        EXPECT_EQ(b.pixel(15, 10 + d), clBlack) << d;
        EXPECT_EQ(b.pixel(15, 19 + d), clBlack) << d;
        EXPECT_EQ(b.pixel(10 + d, 15), clBlack) << d;
        EXPECT_EQ(b.pixel(19 + d, 15), clBlack) << d;
    }
    EXPECT_EQ(b.pixel(15, 8), clWhite);
    EXPECT_EQ(b.pixel(15, 12), clWhite);
    EXPECT_EQ(b.pixel(15, 21), clWhite);
}

TEST(Canvas, EllipseIsInscribedInTheHalfOpenRectangle) {
    Bitmap b = blank(30, 30);
    Canvas c(b);
    c.brush.style = BrushStyle::Clear;
    c.ellipse(5, 7, 25, 17);
    // The starting values lie outside the picture, so an ellipse that painted nothing fails the
    // checks below.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (auto [x, y] : painted(b.image())) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, 5);
    EXPECT_EQ(maxX, 24);
    EXPECT_EQ(minY, 7);
    EXPECT_EQ(maxY, 16);
    EXPECT_EQ(b.pixel(15, 12), clWhite); // clear brush: the middle stays
}

TEST(Canvas, TextOnClearBrushKeepsTheBackground) {
    Bitmap b = blank(80, 30);
    b.image().fill(toQColor(clGreen));
    Canvas c(b);
    c.font.height = 13;
    c.font.color = clRed;
    c.brush.style = BrushStyle::Clear;
    c.textOut(2, 2, "Neu");
    bool anyRed = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const ColorValue p = b.pixel(x, y);
            // No third colour is allowed: neither a box behind the letters nor blended edges from
            // smoothing.
            ASSERT_TRUE(p == clGreen || p == clRed);
            anyRed |= p == clRed;
        }
    // Without this the loop above would also pass when no text was drawn.
    EXPECT_TRUE(anyRed);
    EXPECT_GT(c.textWidth("Neu"), 10);
    EXPECT_GE(c.textHeight("Neu"), 13);
}

TEST(Canvas, TextOnSolidBrushFillsItsExtent) {
    Bitmap b = blank(80, 30);
    Canvas c(b);
    c.brush.color = clYellow;
    c.textOut(0, 0, "Ab");
    // The extent is half-open too: its last column is the width minus one, and the column at the
    // width stays white.
    EXPECT_EQ(b.pixel(c.textWidth("Ab") - 1, c.textHeight("Ab") - 1), clYellow);
    EXPECT_EQ(b.pixel(c.textWidth("Ab"), 0), clWhite);
}

TEST(Canvas, TransparentPictureLeavesOutItsBottomLeftColour) {
    Bitmap picture(3, 3);
    picture.image().fill(toQColor(clLime));
    picture.setPixel(1, 1, clRed);
    picture.setTransparent(true);
    Bitmap b = blank(10, 10);
    Canvas c(b);
    // The bottom left pixel is lime, so lime is left out. The red centre (1, 1) drawn at (4, 4)
    // lands on (5, 5).
    c.draw(4, 4, picture);
    EXPECT_EQ(painted(b.image()), (std::set<std::pair<int, int>>{{5, 5}}));
}

TEST(Fonts, SymbolCaptionsBecomeTheirUnicodeEquivalents) {
    EXPECT_EQ(translateSymbols("Wingdings", QString::fromUtf8("¨¡!çè")),
              QString::fromUtf8("□○✎⇦⇨"));
    // The lower-case name shows that symbol fonts are recognised without regard to case.
    EXPECT_EQ(translateSymbols("webdings", QString::fromUtf8("65raü")), QString::fromUtf8("▼▲✕✓↗"));
    EXPECT_EQ(translateSymbols("Arial", "!"), "!");
    EXPECT_EQ(resolveFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(resolveFamily("Wingdings"), "DejaVu Sans");
}

TEST(Fonts, ArialTakesSizeColourAndWeight) {
    const Font bold = arial(13, clRed, true);
    EXPECT_EQ(bold.height, 13);
    EXPECT_EQ(bold.color, clRed);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_EQ(toQFont(bold).family(), "Liberation Sans");
    const Font plain = arial(11);
    EXPECT_EQ(plain.color, clWindowText);
    EXPECT_FALSE(plain.bold);
}

// The controls start out with a lower-case "arial"; windows that give the
// name capitalised must draw the very same text.
TEST(Fonts, ArialDrawsTheSameWhateverTheSpelling) {
    Font lower = arial(11);
    lower.name = "arial";
    EXPECT_EQ(toQFont(lower).family(), toQFont(arial(11)).family());
    Bitmap a = blank(80, 30);
    Bitmap b = blank(80, 30);
    Canvas ca(a);
    ca.font = arial(11);
    ca.textOut(2, 2, "Ende");
    Canvas cb(b);
    cb.font = lower;
    cb.textOut(2, 2, "Ende");
    // Two blank pictures would be equal as well, so there must be some ink before the comparison
    // counts.
    EXPECT_FALSE(painted(a.image()).empty());
    EXPECT_EQ(a.image(), b.image());
}
