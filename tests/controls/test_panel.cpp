/*
 * Compares rendered ring panels pixel by pixel with a second calculation of the face, and checks
 * defaults, wave steps and anchoring. fixedSteps() gives panel and model the same waves;
 * ringOffsets() turns them into a brightness offset per row, Face picks ring and base colour for a
 * pixel, and expectFace() walks the image against it. Panel and model must be given equal steps,
 * size, colours and caption band, or the comparison fails across the face.
 */
#include "controls/RingPanel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace controls;
using namespace gfx;

namespace {

// QColor built from a QRgb ignores alpha, so transparency plays no part in the comparison.
ColorValue at(const QImage& image, int x, int y) {
    return fromQColor(QColor(image.pixel(x, y)));
}

RingPanel::WaveSteps fixedSteps() {
    RingPanel::WaveSteps steps;
    // Stays in the range 0 to 0.1998 that the panel's own steps have: k = 1 gives 337 / 5000 =
    // 0.0674, k = 3 gives 1011 % 1000 = 11 and so 0.0022.
    for (int k = 0; k < RingPanel::kWaveCount; ++k)
        steps[k] = static_cast<float>(((k * 337) % 1000) / 5000.0);
    return steps;
}

// Brightness offset of each row of one ring: twenty cosines whose phases start
// at the ring number and advance by their step each row, summed in single precision.
std::vector<int> ringOffsets(int ring, int H, const RingPanel::WaveSteps& steps) {
    // Rows outside the ring keep 0; they are never looked up, because there a pixel belongs to the
    // border or to a ring further out.
    std::vector<int> offsets(H, 0);
    std::array<float, RingPanel::kWaveCount> phase;
    phase.fill(static_cast<float>(ring));
    for (int y = ring + 1; y <= H - 2 - ring; ++y) {
        float sum = 0;
        for (int k = 0; k < RingPanel::kWaveCount; ++k) {
            phase[k] = phase[k] + steps[k];
            // The cosine and the addition run in double and are cut back to float at each term.
            // Another order or precision can tip the rounding below and shift a whole row by one.
            sum = static_cast<float>(sum + 2 * std::cos(static_cast<double>(phase[k])));
        }
        // Twenty terms of at most 2 keep the sum within -40..40. Ring 0 therefore gets -80..0 and
        // is darkest on average, ring 4 gets -40..40 and averages around the base colour.
        offsets[y] = static_cast<int>(std::nearbyint(sum)) + 10 * ring - 40;
    }
    return offsets;
}

struct Face {
    int W, H;
    ColorValue color, captionColor;
    int bandTop, bandHeight; // rows strictly between bandTop and bandTop + bandHeight
    std::vector<std::vector<int>> offsets;

    Face(int w, int h, ColorValue c, ColorValue cc, int top, int height,
         const RingPanel::WaveSteps& steps)
        : W(w), H(h), color(c), captionColor(cc), bandTop(top), bandHeight(height) {
        for (int ring = 0; ring < 5; ++ring)
            offsets.push_back(ringOffsets(ring, H, steps));
    }
    // The ring number is the distance to the nearest side, not counting the black border, capped
    // at 4 for the whole middle. In a 301 x 201 face the pixel (3, 100) gives min(2, 99, 296, 99,
    // 4) = 2.
    ColorValue operator()(int x, int y) const {
        if (x == 0 || y == 0 || x == W - 1 || y == H - 1)
            return clBlack;
        const int ring = std::min({x - 1, y - 1, W - 2 - x, H - 2 - y, 4});
        // Both ends are excluded, so a height of 0 means no band at all.
        const bool band = bandTop < y && y < bandTop + bandHeight;
        return offsetColor(band ? captionColor : color,
                           static_cast<std::int16_t>(offsets[ring][y]));
    }
};

// Every pixel is the face's, except caption ink inside the caption's box.
void expectFace(const QImage& image, const Face& face, QRect textBox = {},
                ColorValue ink = clBlack) {
    int wrong = 0, inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const ColorValue got = at(image, x, y);
            if (got == face(x, y))
                continue;
            // Just the exact ink colour is let through, so a smoothed glyph edge of a mixed colour
            // would count as wrong.
            if (textBox.contains(x, y) && got == ink) {
                ++inked;
                continue;
            }
            // Reports the first five pixels and merely counts the rest, which keeps a failed run
            // readable.
            if (++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                              << " instead of " << face(x, y);
        }
    EXPECT_EQ(wrong, 0);
    // With a text box some ink must have been found, otherwise a caption that was never drawn
    // would pass; without one there must be none.
    EXPECT_EQ(inked > 0, !textBox.isEmpty());
}

} // namespace

TEST(PanelFace, FiveDarkenedRingsOfStripedRows) {
    RingPanel panel;
    panel.setWaveSteps(fixedSteps());
    panel.setColor(rgb(75, 75, 75));
    const QImage image = panel.render();
    ASSERT_EQ(image.size(), QSize(301, 201));
    expectFace(image, Face(301, 201, rgb(75, 75, 75), clHighlight, 0, 0, fixedSteps()));
}

TEST(PanelFace, CaptionBandFollowsTheCaptionPosition) {
    Font font;
    font.name = QStringLiteral("arial");
    font.height = Font::heightForPoints(12);
    const QFontMetrics metrics(toQFont(font));
    const QString text = QStringLiteral("Einstellungen");
    const int tw = metrics.horizontalAdvance(text), th = metrics.height();
    const int W = 233, H = 95;
    struct Case {
        Align pos;
        QPoint textAt; // no vertical margin
    } cases[] = {
        {Align::Top, {W / 2 - tw / 2, 0}},
        {Align::Left, {3, H / 2 - th / 2}},
        {Align::BottomRight, {W - tw - 3, H - th}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pos));
        RingPanel panel;
        panel.resize(W, H);
        panel.setWaveSteps(fixedSteps());
        panel.setColor(rgb(75, 75, 75));
        panel.setCaptionColor(clGray);
        panel.setCaptionPosition(c.pos);
        panel.setCaption(text);
        // The band is tied to the text: it starts at the text's top and is one font height tall,
        // with the row at the top itself still in the panel colour.
        expectFace(panel.render(),
                   Face(W, H, rgb(75, 75, 75), clGray, c.textAt.y(), th, fixedSteps()),
                   QRect(c.textAt, QSize(tw, th)));
    }
}

TEST(PanelFace, OverlayDoesNotChangeTheFace) {
    RingPanel panel;
    panel.setWaveSteps(fixedSteps());
    const QImage before = panel.render();
    panel.setOverlay(true);
    EXPECT_TRUE(panel.overlay());
    EXPECT_EQ(panel.render(), before);
}

TEST(PanelWaves, EachPanelDrawsItsOwnStepsInThousandthsOfAFifth) {
    // The set orders the step arrays by their contents, so two panels with equal steps would leave
    // fewer than five entries.
    std::set<RingPanel::WaveSteps> seen;
    for (int i = 0; i < 5; ++i) {
        RingPanel panel;
        for (float s : panel.waveSteps()) {
            EXPECT_GE(s, 0.0f);
            EXPECT_LE(s, 0.1998f);
            // Multiplying by 5000 must give a whole number, 0 to 999, which is where the upper
            // bound 999 / 5000 = 0.1998 comes from.
            EXPECT_FLOAT_EQ(std::nearbyint(s * 5000) / 5000, s);
        }
        seen.insert(panel.waveSteps());
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST(PanelDefaults, SizeFontAndColours) {
    RingPanel panel;
    EXPECT_EQ(panel.size(), QSize(301, 201));
    EXPECT_EQ(panel.color(), clBtnFace);
    EXPECT_EQ(panel.captionColor(), clHighlight);
    EXPECT_EQ(panel.captionPosition(), Align::Top);
    EXPECT_EQ(panel.captionFont().name.toLower(), QStringLiteral("arial"));
    EXPECT_EQ(panel.captionFont().height, 16); // 12 points
    EXPECT_EQ(panel.anchors(), Qt::LeftEdge | Qt::TopEdge);
}

// The parent grows by 50 x 30. A panel held by right and bottom moves by that much, one held by
// two opposite sides stretches instead: width 100 + 50, or height 50 + 30.
TEST(PanelAnchors, AnchoredEdgesKeepTheirDistanceWhenTheParentGrows) {
    struct Case {
        Qt::Edges edges;
        QRect after;
    } cases[] = {
        {Qt::LeftEdge | Qt::TopEdge, {10, 20, 100, 50}},
        {Qt::RightEdge | Qt::BottomEdge, {60, 50, 100, 50}},
        {Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge, {10, 20, 150, 50}},
        {Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge, {10, 20, 100, 80}},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(200, 100);
        auto* panel = new RingPanel(&window);
        panel->setGeometry(10, 20, 100, 50);
        panel->setAnchors(c.edges);
        window.resize(250, 130);
        // Qt holds back the resize event of a hidden widget until it is shown, so the geometry is
        // read after show().
        window.show();
        EXPECT_EQ(panel->geometry(), c.after) << c.edges;
    }
}
