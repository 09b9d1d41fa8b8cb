// The factory every window builds its buttons with: what it sets, and that it
// leaves the rest (and the buttons already there) as they were.
#include "MouseEvents.h"
#include "controls/FlatButton.h"

#include <gtest/gtest.h>

using namespace controls;

TEST(FlatButton, TakesItsPlaceCaptionFontAndColours) {
    QWidget parent;
    const gfx::Font font = gfx::arial(13, gfx::clRed, true);
    FlatButton* b = newFlatButton(&parent, {8, 56, 40, 32}, QStringLiteral("Neu"), font,
                                  gfx::clSilver, gfx::clMaroon);
    EXPECT_EQ(b->parentWidget(), &parent);
    EXPECT_EQ(b->geometry(), QRect(8, 56, 40, 32));
    EXPECT_EQ(b->caption(), QStringLiteral("Neu"));
    EXPECT_EQ(b->captionFont().name, font.name);
    EXPECT_EQ(b->captionFont().height, 13);
    EXPECT_EQ(b->captionFont().color, gfx::clRed);
    EXPECT_TRUE(b->captionFont().bold);
    EXPECT_EQ(b->color(), gfx::clSilver);
    EXPECT_EQ(b->colorBorder(), gfx::clMaroon);
}

TEST(FlatButton, LeavesEverythingElseAsANewButtonHasIt) {
    QWidget parent;
    const FlatButton fresh;
    FlatButton* b = newFlatButton(&parent, {0, 0, 61, 21}, QStringLiteral("Ende"), gfx::arial(11));
    EXPECT_EQ(b->color(), gfx::clBtnFace);
    EXPECT_EQ(b->colorBorder(), gfx::clBtnFace);
    EXPECT_EQ(b->hoverEffect(), fresh.hoverEffect());
    EXPECT_EQ(b->captionPosition(), fresh.captionPosition());
    EXPECT_EQ(b->colorActive(), fresh.colorActive());
    EXPECT_EQ(b->fontHoverColor(), fresh.fontHoverColor());
    EXPECT_EQ(b->group(), fresh.group());
    EXPECT_EQ(b->exclusive(), fresh.exclusive());
    EXPECT_EQ(b->isSwitch(), fresh.isSwitch());
    EXPECT_EQ(b->bitmapPosition(), fresh.bitmapPosition());
    EXPECT_TRUE(b->bitmap().isEmpty());
    EXPECT_EQ(b->focusPolicy(), Qt::TabFocus);
}

// A new button's own caption font is a lower-case "arial" of 11 pixels; the
// factory's button with gfx::arial(11) must not differ from it by a pixel,
// still or under the mouse.
TEST(FlatButton, LooksLikeAHandMadeButtonWithTheSameCaption) {
    QWidget parent;
    auto* byHand = new FlatButton(&parent);
    byHand->setGeometry(0, 0, 61, 21);
    byHand->setCaption(QStringLiteral("Ende"));
    FlatButton* made =
        newFlatButton(&parent, {0, 30, 61, 21}, QStringLiteral("Ende"), gfx::arial(11));
    EXPECT_EQ(made->render(), byHand->render());
    mouse::enter(byHand);
    mouse::enter(made);
    EXPECT_EQ(made->render(), byHand->render());
}

// The edit panel's tools are exclusive switches; a plain button added next to
// them must not take their exclusiveness away.
TEST(FlatButton, LeavesItsSiblingsGroupsAlone) {
    QWidget parent;
    auto* tool = new FlatButton(&parent);
    tool->setSwitch(true);
    tool->setExclusive(true);
    newFlatButton(&parent, {0, 30, 40, 40}, QStringLiteral("r"), gfx::arial(11));
    EXPECT_TRUE(tool->exclusive());
    EXPECT_TRUE(tool->isSwitch());
}
