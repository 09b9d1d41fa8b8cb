// What releases, clicks and code do to a button's state and its group.
#include "MouseEvents.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace controls;

namespace {

// Sibling buttons on one parent, each recording the Active value its handler saw.
struct Row {
    // Owns the buttons, which are created as its children; the vector below merely points to them.
    QWidget parent;
    std::vector<FlatButton*> buttons;
    std::vector<std::pair<int, bool>> clicks; // button index, Active seen

    // The group is set before the exclusive flag, because that flag goes to the whole group the
    // button is in at that moment.
    FlatButton* add(bool isSwitch, bool exclusive, int group = 0) {
        auto* b = new FlatButton(&parent);
        const int index = static_cast<int>(buttons.size());
        b->setGroup(group);
        b->setSwitch(isSwitch);
        // Reads the state while the handler runs, which shows whether the toggle came before or
        // after it.
        QObject::connect(b, &FlatButton::clicked, b, [this, index, b] {
            clicks.push_back({index, b->active()});
        });
        // Not called with false: that would take the flag from the group's earlier buttons too.
        if (exclusive)
            b->setExclusive(true);
        buttons.push_back(b);
        return b;
    }
    std::vector<bool> active() const {
        std::vector<bool> result;
        for (const FlatButton* b : buttons)
            result.push_back(b->active());
        return result;
    }
};

} // namespace

TEST(ButtonGroup, ExclusiveSwitchesOfOneGroupOnRelease) {
    struct Step {
        int button;
        Qt::MouseButton mouseButton;
        std::vector<bool> activeAfter;
    };
    // Three exclusive switches of group 0, a plain button of group 0 and an
    // exclusive switch of group 1.
    const Step steps[] = {
        {0, Qt::LeftButton, {true, false, false, false, false}},
        {1, Qt::LeftButton, {false, true, false, false, false}},
        {1, Qt::LeftButton, {false, false, false, false, false}},
        {4, Qt::LeftButton, {false, false, false, false, true}},
        {2, Qt::RightButton, {false, false, true, false, true}},
        // A plain button switches its group's exclusive switches off.
        {3, Qt::LeftButton, {false, false, false, false, true}},
        {4, Qt::MiddleButton, {false, false, false, false, false}},
    };
    Row row;
    row.add(true, true);
    row.add(true, true);
    row.add(true, true);
    row.add(false, false);
    row.add(true, true, 1);
    // The steps build on each other. Button 1 is clicked twice in a row, and the second click
    // switches it off, so a group may end up with no active switch. Button 4, in its own group, is
    // untouched by clicks in group 0.
    for (const Step& step : steps) {
        mouse::click(row.buttons[step.button], {5, 5}, step.mouseButton);
        EXPECT_EQ(row.active(), step.activeAfter) << "after button " << step.button;
    }
}

TEST(ButtonGroup, NonExclusiveSwitchesKeepTheirState) {
    Row row;
    row.add(true, true);
    row.add(true, false); // joins the group after Exclusive was set on it
    mouse::click(row.buttons[1]);
    mouse::click(row.buttons[0]);
    // The click on the exclusive button 0 comes last and still leaves button 1 on, since that one
    // is not exclusive.
    EXPECT_EQ(row.active(), (std::vector<bool>{true, true}));
}

TEST(ButtonGroup, ExclusiveIsSetOnTheWholeGroup) {
    Row row;
    FlatButton* a = row.add(false, false);
    FlatButton* b = row.add(false, false);
    FlatButton* other = row.add(false, false, 7);
    // Set on one member, it reaches the other button of group 0 but not the one in group 7; taking
    // it back works through either member.
    b->setExclusive(true);
    EXPECT_TRUE(a->exclusive());
    EXPECT_TRUE(b->exclusive());
    EXPECT_FALSE(other->exclusive());
    a->setExclusive(false);
    EXPECT_FALSE(b->exclusive());
}

// A button is 101 x 21 pixels by default, so (100, 20) is its last pixel and x = 101 is already
// outside.
TEST(ButtonClick, HandlerRunsBeforeTheToggleAndOnlyForALeftReleaseInside) {
    struct Case {
        const char* name;
        Qt::MouseButton mouseButton;
        QPoint releaseAt;
        std::vector<std::pair<int, bool>> clicks;
    } cases[] = {
        {"left inside", Qt::LeftButton, {5, 5}, {{0, false}}},
        {"left on the last pixel", Qt::LeftButton, {100, 20}, {{0, false}}},
        {"left released outside", Qt::LeftButton, {101, 5}, {}},
        {"right", Qt::RightButton, {5, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row;
        FlatButton* other = row.add(true, true);
        FlatButton* button = row.add(true, true);
        // Switched on first, so that the later release has a neighbour to switch off.
        mouse::click(other);
        // Drops the click made by the preparation.
        row.clicks.clear();
        mouse::press(button, {5, 5}, c.mouseButton);
        EXPECT_TRUE(button->pressed());
        mouse::release(button, c.releaseAt, c.mouseButton);
        // The tested button has index 1 in the row but 0 in the table; a stray click of the
        // neighbour would turn into -1 and fail the comparison.
        for (auto& click : row.clicks)
            --click.first;
        EXPECT_EQ(row.clicks, c.clicks);
        // The release handling happens however the button was let go.
        EXPECT_FALSE(button->pressed());
        // Toggled even by the right button and by a release outside, where the handler does not
        // run.
        EXPECT_TRUE(button->active());
        EXPECT_FALSE(other->active());
    }
}

TEST(ButtonClick, ClickRunsTheHandlerAndChangesNothingElse) {
    Row row;
    FlatButton* button = row.add(true, true);
    // Disabled before the first picture is drawn, so a difference afterwards could come from the
    // click alone. The handler must run even so.
    button->setEnabled(false);
    const QImage before = button->render();
    button->click();
    EXPECT_EQ(row.clicks, (std::vector<std::pair<int, bool>>{{0, false}}));
    EXPECT_FALSE(button->active());
    EXPECT_EQ(button->render(), before);

    // With no handler connected, a click from code has nothing to run.
    FlatButton bare;
    EXPECT_NO_THROW(bare.click());
}

// The guard turns the exception into a message, so the steps that follow the handler, letting go
// and toggling, still take place.
TEST(ButtonClick, AFailingGuardedSlotIsReportedAndTheReleaseStillCompletes) {
    std::vector<QString> reported;
    bildfang::setErrorBoxSink([&](const QString& m) { reported.push_back(m); });
    FlatButton button;
    button.setSwitch(true);
    QObject::connect(&button, &FlatButton::clicked, &button,
                     bildfang::guarded([] { throw std::runtime_error("Datei fehlt"); }));
    mouse::click(&button);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("Datei fehlt")});
    EXPECT_FALSE(button.pressed());
    EXPECT_TRUE(button.active());
    // Nothing leaves the slot, also when code clicks.
    EXPECT_NO_THROW(button.click());
    // Removed while the list it refers to still exists.
    bildfang::setErrorBoxSink({});
    // One message from the mouse click and one from the click by code.
    EXPECT_EQ(reported.size(), 2u);
}

TEST(ButtonMouse, HoverFollowsEnterAndLeave) {
    FlatButton button;
    EXPECT_FALSE(button.mouseInside());
    mouse::enter(&button);
    EXPECT_TRUE(button.mouseInside());
    mouse::leave(&button);
    EXPECT_FALSE(button.mouseInside());
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(button.size(), QSize(101, 21));
}
