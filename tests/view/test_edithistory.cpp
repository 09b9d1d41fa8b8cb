/*
 * Checks EditHistory against full copies of the pictures it was given. The tests call reset with a
 * starting picture, record the picture after each change, then step back and forward and compare
 * whole bitmaps. They also cover the limit, the dropping of later states, equal and resized
 * pictures, and the rectangle search that differingRect does.
 */
#include "view/EditHistory.h"

#include "gfx/Canvas.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Fills all four bytes of each pixel with noise, so a patch put back at the wrong place or with a
// lost byte shows up. The same seed gives the same picture on each run.
gfx::Bitmap noisy(int w, int h, unsigned seed) {
    gfx::Bitmap b(w, h);
    std::mt19937 random(seed);
    QImage& image = b.image();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 4; ++x)
            image.scanLine(y)[x] = static_cast<uchar>(random());
    return b;
}

// A stroke of some size somewhere in the picture.
void scribble(gfx::Bitmap& picture, std::mt19937& random) {
    gfx::Canvas canvas(picture);
    canvas.pen.color = gfx::rgb(random() % 256, random() % 256, random() % 256);
    canvas.pen.width = 1 + static_cast<int>(random() % 4);
    canvas.brush.style = gfx::BrushStyle::Clear;
    const int x = static_cast<int>(random() % 100), y = static_cast<int>(random() % 60);
    // The outline is 2 to 31 wide and 2 to 21 high and may run over the edge of a 120 x 80
    // picture, for example from x = 99 to 130, so clipped strokes are covered too.
    canvas.rectangle(x, y, x + static_cast<int>(random() % 30) + 2,
                     y + static_cast<int>(random() % 20) + 2);
}

} // namespace

// Against a full copy of every state: what the history gives back at every
// step, through the limit and beyond it.
TEST(EditHistory, StepsGiveBackExactlyTheRecordedPictures) {
    const gfx::Bitmap origin = noisy(120, 80, 1);
    EditHistory history;
    history.reset(origin);
    std::vector<gfx::Bitmap> full{origin};
    gfx::Bitmap picture = origin;
    std::mt19937 random(7);
    for (int k = 1; k <= EditHistory::kLimit; ++k) {
        scribble(picture, random);
        ASSERT_TRUE(history.record(picture));
        // copy gives the reference its own pixels, independent of the picture that the next stroke
        // changes.
        full.push_back(picture.copy(QRect(0, 0, 120, 80)));
    }
    // The 51st stroke stays in the picture but is not recorded.
    scribble(picture, random);
    // A refused record leaves the history as it was: the count stays 50 and the state is the
    // fiftieth picture, without this stroke.
    EXPECT_FALSE(history.record(picture));
    EXPECT_EQ(history.count(), 50);
    EXPECT_EQ(history.state(), full[50]);

    for (int k = 49; k >= 0; --k) {
        ASSERT_EQ(history.stepBack(), full[k]) << "back to " << k;
        EXPECT_EQ(history.count(), k);
    }
    EXPECT_FALSE(history.canStepBack());
    for (int k = 1; k <= 50; ++k)
        ASSERT_EQ(history.stepForward(), full[k]) << "forward to " << k;
    EXPECT_FALSE(history.canStepForward());

    // Far less than fifty pictures: only the changed rectangles.
    const std::size_t picture_bytes = static_cast<std::size_t>(origin.image().sizeInBytes());
    // A picture takes 120 * 80 * 4 = 38400 bytes, so the bound is 384000, where 51 full states
    // would need 1958400.
    EXPECT_LT(history.bytesHeld(), 10 * picture_bytes);
}

TEST(EditHistory, DrawingAfterSteppingBackDropsTheLaterStates) {
    const gfx::Bitmap origin = noisy(120, 80, 2);
    EditHistory history;
    history.reset(origin);
    gfx::Bitmap picture = origin;
    std::mt19937 random(3);
    std::vector<gfx::Bitmap> full{origin};
    for (int k = 0; k < 4; ++k) {
        scribble(picture, random);
        history.record(picture);
        full.push_back(picture); // shared until the next stroke detaches it
    }
    // Two steps back from state 4 lead to state 2. The next record becomes state 3, and the old
    // states 3 and 4 are gone, so stored() is 3 as well.
    history.stepBack();
    picture = history.stepBack();
    EXPECT_EQ(picture, full[2]);
    scribble(picture, random);
    history.record(picture);
    EXPECT_EQ(history.count(), 3);
    EXPECT_EQ(history.stored(), 3);
    EXPECT_FALSE(history.canStepForward());
    EXPECT_EQ(history.stepBack(), full[2]);
    EXPECT_EQ(history.stepForward(), picture);
}

TEST(EditHistory, AStateEqualToTheOneBeforeIsRecordedEmpty) {
    const gfx::Bitmap origin = noisy(20, 10, 4);
    EditHistory history;
    history.reset(origin);
    // A record without a change still counts as a step; its changed rectangle is simply empty.
    EXPECT_TRUE(history.record(origin));
    EXPECT_TRUE(history.changedRect(1).isEmpty());
    EXPECT_EQ(history.stepBack(), origin);
    EXPECT_EQ(history.stepForward(), origin);
}

TEST(EditHistory, ThePictureDrawnOnLaterDoesNotReachAState) {
    gfx::Bitmap picture = noisy(20, 10, 5);
    EditHistory history;
    history.reset(picture);
    picture.setPixel(3, 3, gfx::clRed);
    history.record(picture);
    const gfx::Bitmap recorded = picture.copy(QRect(0, 0, 20, 10));
    // Changed after the record, so a history that shared pixels with the caller's picture would
    // show this blue dot.
    picture.setPixel(4, 4, gfx::clBlue);
    EXPECT_EQ(history.state(), recorded);
}

TEST(EditHistory, AStateOfAnotherSizeIsKeptWhole) {
    const gfx::Bitmap origin = noisy(20, 10, 6);
    const gfx::Bitmap larger = noisy(30, 12, 7);
    EditHistory history;
    history.reset(origin);
    // Pictures of different size have no common rectangle to patch, yet both directions must give
    // back the right size and content.
    history.record(larger);
    EXPECT_EQ(history.stepBack(), origin);
    EXPECT_EQ(history.stepForward(), larger);
}

// The result is the smallest rectangle around all differences: (2, 7) and (11, 1) give columns 2
// to 11 and rows 1 to 7. Equal pictures give an empty one.
TEST(DifferingRect, CoversEveryChangedByte) {
    const gfx::Bitmap a = noisy(16, 9, 8);
    struct Case {
        QVector<QPoint> changed;
        QRect rect;
    } cases[] = {
        {{}, QRect()},
        {{{0, 0}}, QRect(0, 0, 1, 1)},
        {{{15, 8}}, QRect(15, 8, 1, 1)},
        {{{2, 7}, {11, 1}}, QRect(QPoint(2, 1), QPoint(11, 7))},
        {{{0, 4}, {15, 4}}, QRect(0, 4, 16, 1)},
    };
    for (const Case& c : cases) {
        gfx::Bitmap b = a.copy(QRect(0, 0, 16, 9));
        for (const QPoint& at : c.changed)
            b.image().scanLine(at.y())[at.x() * 4 + 3] ^= 0x01; // only the fourth byte
        EXPECT_EQ(differingRect(a.image(), b.image()), c.rect);
    }
}
