/*
 * Checks the tone arithmetic without any window. An independent long double formula serves as the
 * reference for the lookup tables at each slider position, and hand-worked cases pin the ties and
 * limits so that the reference itself is not the only witness. Further tests apply a table to
 * whole bitmaps of both depths and fix the label texts by sample.
 */
#include "view/ToneTable.h"

#include <gtest/gtest.h>

#include <cmath>

using tone::Mode;

namespace {

// Round to nearest, ties to the even neighbour, written out rather than
// left to the rounding mode.
long double roundHalfEven(long double x) {
    // The fraction decides unless it is exactly one half; then the parity of the floor does. So
    // 2.5 gives 2 and 3.5 gives 4.
    const long double f = std::floor(x);
    const long double d = x - f;
    if (d > 0.5L)
        return f + 1;
    if (d < 0.5L)
        return f;
    return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

// Brightness adds p, intensity scales by p / 200, and gamma raises v / 255 to the power p / 200.
// For gamma at p = 400, 128 becomes 128 * 128 / 255 = 64.25, hence 64.
int expected(Mode mode, int p, int v) {
    switch (mode) {
    case Mode::Brightness:
        return std::min(255, std::max(0, v + p));
    case Mode::Intensity: {
        const long double factor = static_cast<long double>(p) / 200;
        return static_cast<int>(roundHalfEven(std::min(255.0L, std::max(0.0L, v * factor))));
    }
    case Mode::Gamma: {
        const long double exponent = static_cast<long double>(p) / 200;
        return static_cast<int>(
            roundHalfEven(255 * std::pow(static_cast<long double>(v) / 255, exponent)));
    }
    }
    // Lies outside the byte range, so a mode without a formula cannot match a table entry by
    // chance.
    return -1;
}

} // namespace

TEST(ToneTable, EveryByteAtEveryPositionFollowsTheFormula) {
    // Brightness runs over negative positions too, hence its own loop. Both ranges equal the
    // slider limits that the panel test expects.
    for (int p = -255; p <= 255; ++p) {
        const tone::Table table = tone::tableFor(Mode::Brightness, p);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(table[v], expected(Mode::Brightness, p, v)) << "p " << p << " v " << v;
    }
    for (Mode mode : {Mode::Intensity, Mode::Gamma})
        for (int p = 0; p <= 1000; ++p) {
            const tone::Table table = tone::tableFor(mode, p);
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(table[v], expected(mode, p, v))
                    << "mode " << static_cast<int>(mode) << " p " << p << " v " << v;
        }
}

TEST(ToneTable, NamedCases) {
    struct Case {
        Mode mode;
        int p;
        int in;
        int out;
    } cases[] = {
        {Mode::Intensity, 100, 1, 0}, // 0.5: ties go to the even neighbour
        {Mode::Intensity, 100, 3, 2},     {Mode::Intensity, 100, 255, 128},
        {Mode::Intensity, 1000, 60, 255}, // clamped
        {Mode::Gamma, 0, 0, 255},         // exponent 0 whitens black too
        {Mode::Gamma, 0, 77, 255},        {Mode::Gamma, 400, 128, 64},
        {Mode::Gamma, 400, 0, 0},         {Mode::Gamma, 100, 64, 128},
        {Mode::Brightness, 10, 250, 255}, {Mode::Brightness, -10, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tone::tableFor(c.mode, c.p)[c.in], c.out) << c.p << " " << c.in;
    // Position 200 means an exponent of 1, so each byte must map to itself despite the trip
    // through division and power.
    const tone::Table identity = tone::gammaTable(200);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(identity[v], v);
}

TEST(ToneAdjusted, MapsTheThreeColourBytesAndKeepsTheFourth) {
    gfx::Bitmap picture(3, 2);
    uchar* bits = picture.image().bits();
    // Colour bytes reach at most 80 + 22 = 102, so adding 100 gives no more than 202. The fourth
    // bytes stay clear of 0xFF, so an implementation that sets them to opaque would be caught.
    for (int i = 0; i < 3 * 2 * 4; ++i)
        bits[i] = static_cast<uchar>(40 * (i % 4) + i); // fourth bytes 120..143, not 0xFF
    const gfx::Bitmap out = tone::adjusted(picture, Mode::Brightness, 100);
    const uchar* in = picture.image().constBits();
    const uchar* got = out.image().constBits();
    for (int i = 0; i < 3 * 2 * 4; ++i)
        EXPECT_EQ(got[i], i % 4 == 3 ? in[i] : std::min(255, in[i] + 100)) << i;
    // The first byte was written as 0 and would read 100 had the adjustment been done in place.
    EXPECT_EQ(in[0], 0) << "the source is left alone";

    // A 24-bit source must come back as 32-bit, with its colours adjusted as usual.
    gfx::Bitmap rgb24(2, 1, gfx::PixelDepth::Bits24);
    rgb24.setPixel(0, 0, gfx::rgb(10, 20, 30));
    const gfx::Bitmap widened = tone::adjusted(rgb24, Mode::Brightness, 5);
    EXPECT_EQ(widened.depth(), gfx::PixelDepth::Bits32);
    EXPECT_EQ(widened.pixel(0, 0), gfx::rgb(15, 25, 35));
}

// The texts do not rise evenly with the position: 185 reads "97%", 186 and 187 "100%", then 188
// and 189 "99%". Simplifying the rule would break these samples. The third argument, "before", is
// a text no case expects, so a position that merely kept the old label would fail.
TEST(TonePercentLabel, Samples) {
    struct Case {
        Mode mode;
        int p;
        const char* text;
    } cases[] = {
        {Mode::Intensity, 0, "0%"},        {Mode::Gamma, 185, "97%"},
        {Mode::Intensity, 186, "100%"},    {Mode::Gamma, 187, "100%"},
        {Mode::Intensity, 188, "99%"},     {Mode::Gamma, 189, "99%"},
        {Mode::Intensity, 191, "Neutral"}, {Mode::Gamma, 195, "Neutral"},
        {Mode::Intensity, 196, "+ 1%"},    {Mode::Gamma, 200, "+ 1%"},
        {Mode::Intensity, 1000, "+ 100%"}, {Mode::Brightness, -255, "0%"},
        {Mode::Brightness, -128, "50%"},   {Mode::Brightness, -1, "100%"},
        {Mode::Brightness, 1, "Neutral"},  {Mode::Brightness, 2, "+ 1%"},
        {Mode::Brightness, 255, "+ 100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tone::percentLabel(c.mode, c.p, QStringLiteral("before")), c.text) << c.p;
    // Where the rule names no text, the label keeps what it showed.
    EXPECT_EQ(tone::percentLabel(Mode::Intensity, 190, "99%"), "99%");
    // Two different previous texts at the same position show that the result is the one passed in,
    // not a fixed "Neutral".
    EXPECT_EQ(tone::percentLabel(Mode::Brightness, 0, "Neutral"), "Neutral");
    EXPECT_EQ(tone::percentLabel(Mode::Brightness, 0, "100%"), "100%");
}
