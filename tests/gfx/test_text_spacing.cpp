#include "gfx/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The widths of the blank columns between the inked runs of a caption drawn
// black on white; one run per letter when no two letters touch.
struct Spacing {
    int runs = 0;
    std::vector<int> gaps;
};

Spacing spacingOf(const QString& text, const gfx::Font& font) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    gfx::Canvas canvas(image);
    canvas.font = font;
    canvas.font.color = gfx::clBlack;
    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.textOut(4, 4, text);
    Spacing s;
    int blank = -1; // blank columns since the last run; -1 before the first
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = image.pixel(x, y) != qRgb(255, 255, 255);
        if (ink) {
            if (blank != 0) {
                ++s.runs;
                if (blank > 0)
                    s.gaps.push_back(blank);
            }
            blank = 0;
        } else if (blank >= 0) {
            ++blank;
        }
    }
    return s;
}

} // namespace

// Merged letters ("Speichern" read as "Speichem") and gaps that split a word
// ("Abb rechen") in the captions the windows show, in their fonts. With the
// system's slight hinting, five of these run letters together and three have
// a gap one pixel wider than the rest.
TEST(TextSpacing, EveryLetterOfACaptionStandsApartEvenly) {
    const gfx::Font bold11 = gfx::arial(11, gfx::clBlack, true);
    struct Case {
        QString text;
        gfx::Font font;
    };
    const Case cases[] = {
        {"Speichern", bold11},        {"Abbrechen", bold11},         {"Abbrechen", gfx::arial(13)},
        {"Optionen", gfx::arial(13)}, {"Speichern", gfx::arial(13)}, {"Kopieren", bold11},
        {"Neu", gfx::arial(13)},
    };
    for (const Case& c : cases) {
        const Spacing s = spacingOf(c.text, c.font);
        const std::string what = c.text.toStdString() + " " + std::to_string(c.font.height) +
                                 (c.font.bold ? " bold" : "");
        EXPECT_EQ(s.runs, c.text.size()) << what << ": letters run together";
        ASSERT_FALSE(s.gaps.empty()) << what;
        const auto [least, most] = std::minmax_element(s.gaps.begin(), s.gaps.end());
        EXPECT_LE(*most - *least, 1) << what << ": a gap splits the word";
    }
}
