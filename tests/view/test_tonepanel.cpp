/*
 * Exercises the tone controls end to end, by mouse input on the viewer's widgets and by direct
 * calls to the panel's slider handler. A fixture paints a fake screen, drags out a snippet and
 * enters edit mode, and the tests then look widgets up by name and read their state back. One
 * group checks how clicks move between the three modes and reset slider and label. The other
 * checks that the preview is computed from the untouched snippet, and that copy, export and the
 * window's current picture follow it until the mode changes.
 */
#include "app/AppWindows.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatSlider.h"
#include "controls/ImageView.h"
#include "support/Named.h"
#include "support/Program.h"
#include "view/TonePanel.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct ToneProgram : Program {
    ToneProgram() {
        // The three channels follow x, x + y and y, so neighbouring pixels differ and a swapped
        // channel or shifted pixel shows up in the per-pixel comparison.
        gfx::Bitmap screen(1920, 1080);
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x)
                screen.setPixel(x, y, gfx::rgb(x % 256, (x + y) % 256, y % 256));
        fake.setScreenImage(screen);
        // The order matters: the screen image must be in place before the drag selects from it,
        // and the tone panel is looked up only after the edit action has run.
        drag({10, 10}, {90, 50});
        named<QAction>(viewerWindow(), "editAction")->trigger();
        t = named<TonePanel>(viewerWindow(), "tonePanel");
    }
    // Presses at the centre of the control, converted to global coordinates. A path of one point
    // makes it a click, while the preview test passes several points for a drag.
    void click(QWidget* control, Qt::MouseButton button = Qt::LeftButton) {
        mouse(control, {control->mapToGlobal(control->rect().center())}, button);
    }
    TonePanel* t;
};

// The order is relied on: the values 0, 1 and 2 index the array of boxes in the click test.
enum Mode { B, I, G };

// The tone panel's boxes are the viewer's widgets, found there.
Mode shownMode() {
    const bool brightness =
        named<controls::FlatCheckBox>(viewerWindow(), "brightnessBox")->checked();
    const bool intensity = named<controls::FlatCheckBox>(viewerWindow(), "intensityBox")->checked();
    const bool gamma = named<controls::FlatCheckBox>(viewerWindow(), "gammaBox")->checked();
    // The bools add up as integers, so both no tick and two ticks fail here. The expectation does
    // not stop the test, and with nothing ticked the function still returns B.
    EXPECT_EQ(brightness + intensity + gamma, 1);
    return intensity ? I : gamma ? G : B;
}

} // namespace

TEST(ToneModes, StartInBrightnessAtOneWithNeutral) {
    ToneProgram program;
    EXPECT_EQ(shownMode(), B);
    EXPECT_EQ(named<controls::FlatSlider>(viewerWindow(), "slider")->position(), 1);
    EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "valueLabel")->caption(), "Neutral");
}

// Clicking an unticked box selects its mode. Clicking the ticked one leaves it: brightness gives
// way to intensity, while intensity and gamma both fall back to brightness.
TEST(ToneModes, ALeftClickOnEachBoxFromEachMode) {
    struct Case {
        Mode before;
        Mode box;
        Mode after;
    } cases[] = {
        {B, B, I}, {B, I, I}, {B, G, G}, {I, I, B}, {I, B, B},
        {I, G, G}, {G, G, B}, {G, B, B}, {G, I, I},
    };
    for (const Case& c : cases) {
        // A fresh program per case keeps one case's clicks from deciding the next one's starting
        // mode.
        ToneProgram program;
        controls::FlatCheckBox* boxes[] = {
            named<controls::FlatCheckBox>(viewerWindow(), "brightnessBox"),
            named<controls::FlatCheckBox>(viewerWindow(), "intensityBox"),
            named<controls::FlatCheckBox>(viewerWindow(), "gammaBox")};
        // Brightness is already ticked at the start, and clicking it would switch to intensity, so
        // that case needs no preparing click.
        if (c.before != B)
            program.click(boxes[c.before]);
        ASSERT_EQ(shownMode(), c.before);
        // A caption the mode change would not produce, so that finding "Neutral" afterwards proves
        // the label was rewritten.
        named<controls::FlatButton>(viewerWindow(), "valueLabel")->setCaption("12%");
        program.click(boxes[c.box]);
        EXPECT_EQ(shownMode(), c.after) << c.before << " " << c.box;
        const bool brightness = c.after == B;
        EXPECT_EQ(named<controls::FlatSlider>(viewerWindow(), "slider")->low(),
                  brightness ? -255 : 0);
        EXPECT_EQ(named<controls::FlatSlider>(viewerWindow(), "slider")->high(),
                  brightness ? 255 : 1000);
        // Returning to brightness puts the slider at 0, not at the 1 it has on start. The other
        // two modes start at 185, where the label is still expected to read "Neutral".
        EXPECT_EQ(named<controls::FlatSlider>(viewerWindow(), "slider")->position(),
                  brightness ? 0 : 185);
        EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "valueLabel")->caption(), "Neutral");
    }
}

// The right button changes the mode as the left one does, but the label reset belongs to the left
// click alone: the planted "12%" must survive.
TEST(ToneModes, ARightClickTickingBrightnessLeavesTheLabel) {
    ToneProgram program;
    program.click(named<controls::FlatCheckBox>(viewerWindow(), "gammaBox"));
    named<controls::FlatButton>(viewerWindow(), "valueLabel")->setCaption("12%");
    program.click(named<controls::FlatCheckBox>(viewerWindow(), "brightnessBox"), Qt::RightButton);
    EXPECT_EQ(shownMode(), B);
    EXPECT_EQ(named<controls::FlatButton>(viewerWindow(), "valueLabel")->caption(), "12%");
}

TEST(TonePreview, ADragShowsTheAdjustedPictureThatCopyTakes) {
    ToneProgram program;
    program.click(named<controls::FlatCheckBox>(viewerWindow(), "intensityBox"));
    // Held by value as the reference for the later comparisons, both for the snippet staying
    // unchanged and for the expected preview pixels.
    const gfx::Bitmap snippet = named<ImageView>(viewerWindow(), "snippetView")->picture();
    controls::FlatSlider* s = named<controls::FlatSlider>(viewerWindow(), "slider");
    // Press on the thumb, drag right: every move reports a position.
    program.mouse(s,
                  {s->mapToGlobal(QPoint(30, 10)), s->mapToGlobal(QPoint(60, 10)),
                   s->mapToGlobal(QPoint(90, 10))},
                  Qt::LeftButton);
    const int p = s->position();
    // 185 is where intensity mode places the slider, so a larger value shows that the drag really
    // moved it.
    ASSERT_GT(p, 185);
    ASSERT_TRUE(named<ImageView>(viewerWindow(), "previewView")->isVisibleTo(viewerWindow()));
    EXPECT_EQ(named<ImageView>(viewerWindow(), "previewView")->geometry(),
              named<ImageView>(viewerWindow(), "snippetView")->geometry());
    EXPECT_EQ(named<ImageView>(viewerWindow(), "snippetView")->picture(), snippet)
        << "the snippet itself is never adjusted";

    const gfx::Bitmap& preview = named<ImageView>(viewerWindow(), "previewView")->picture();
    ASSERT_EQ(preview.image().size(), snippet.image().size());
    const long double factor = static_cast<long double>(p) / 200;
    for (int y = 0; y < snippet.height(); ++y)
        for (int x = 0; x < snippet.width(); ++x) {
            const QRgb in = snippet.image().pixel(x, y);
            const QRgb out = preview.image().pixel(x, y);
            // Shifts 0, 8 and 16 pick blue, green and red out of a QRgb; alpha is not compared.
            // With p at 300 the factor is 1.5, so 99 gives 148.5 and, in the default rounding
            // mode, 148, while 101 gives 151.5 and 152.
            for (int shift : {0, 8, 16}) {
                const long double v = std::min(255.0L, ((in >> shift) & 0xFF) * factor);
                ASSERT_EQ(static_cast<long double>((out >> shift) & 0xFF), std::nearbyint(v))
                    << x << "," << y;
            }
        }
    EXPECT_EQ(viewerWindow()->editState.workPicture, preview);

    // A second step starts again from the snippet, not from the preview.
    program.t->onSliderMoved(100);
    // constBits() does not detach the image, so the address can be compared after the next step.
    // Repeating position 100 halves the snippet's bytes again: 80 stays 40, where working from the
    // preview would give 20.
    const uchar* buffer =
        named<ImageView>(viewerWindow(), "previewView")->picture().image().constBits();
    program.t->onSliderMoved(100);
    EXPECT_EQ(named<ImageView>(viewerWindow(), "previewView")->picture().image().pixel(3, 3),
              tone::adjusted(snippet, tone::Mode::Intensity, 100).image().pixel(3, 3));
    // Each step writes into the same preview buffer.
    EXPECT_EQ(named<ImageView>(viewerWindow(), "previewView")->picture().image().constBits(),
              buffer);

    // Copy, export and save all take the preview.
    named<QAction>(viewerWindow(), "copyAction")->trigger();
    EXPECT_EQ(program.fake.clipboardImage(),
              named<ImageView>(viewerWindow(), "previewView")->picture().image());
    // A step after the copy leaves the copied picture as it was.
    const QImage copied = program.fake.clipboardImage().copy();
    // The preview buffer is reused, so a clipboard image sharing it would change with this step.
    // The deep copy taken before is what makes such a change visible.
    program.t->onSliderMoved(300);
    EXPECT_EQ(program.fake.clipboardImage(), copied);
    program.t->onSliderMoved(100);
    // Emptied so that the picture found afterwards can only come from the export, not from the
    // earlier copy.
    program.fake.setClipboardImage(QImage());
    program.fake.windows["kolourpaint"] = 77;
    named<QAction>(viewerWindow(), "exportAction")->trigger();
    EXPECT_EQ(program.fake.clipboardImage(),
              named<ImageView>(viewerWindow(), "previewView")->picture().image());
    // Compares addresses, not pixels: the window must hand out the preview view's own bitmap.
    EXPECT_EQ(&viewerWindow()->currentPicture(),
              &named<ImageView>(viewerWindow(), "previewView")->picture());
}

// Calling the slider handler directly is enough to raise the preview. The mode click must then
// hide it and make the current picture the snippet view's bitmap again, checked by address.
TEST(TonePreview, ChangingTheModeDropsThePreview) {
    ToneProgram program;
    program.t->onSliderMoved(100);
    ASSERT_TRUE(named<ImageView>(viewerWindow(), "previewView")->isVisibleTo(viewerWindow()));
    program.click(named<controls::FlatCheckBox>(viewerWindow(), "gammaBox"));
    EXPECT_FALSE(named<ImageView>(viewerWindow(), "previewView")->isVisibleTo(viewerWindow()));
    EXPECT_EQ(&viewerWindow()->currentPicture(),
              &named<ImageView>(viewerWindow(), "snippetView")->picture());
}
