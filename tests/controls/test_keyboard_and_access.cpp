// The painted controls without a mouse: Space and Enter press them, the
// focus mark shows only once the keyboard is used and leaves the face as it
// is, and assistive technology reads their role, name and state.
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatSlider.h"
#include "controls/RingPanel.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <vector>

using namespace controls;

namespace {

// Sends press and release straight to the widget, which handles them before sendEvent returns. The
// widget therefore needs neither focus nor a visible window.
void key(QWidget* w, int code, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, code, mods);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, mods);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

TEST(ControlKeys, SpaceAndEnterPressAButtonAndToggleACheckBoxOtherKeysDoNot) {
    // Enter on the number pad arrives with KeypadModifier and must still press, whereas Control
    // with Space must not. The modifier therefore cannot simply be required to be empty.
    const struct {
        int code;
        Qt::KeyboardModifiers mods;
        bool presses;
    } cases[] = {{Qt::Key_Space, Qt::NoModifier, true},
                 {Qt::Key_Return, Qt::NoModifier, true},
                 {Qt::Key_Enter, Qt::KeypadModifier, true},
                 {Qt::Key_A, Qt::NoModifier, false},
                 {Qt::Key_Space, Qt::ControlModifier, false}};
    for (const auto& c : cases) {
        QWidget parent;
        auto* button = new FlatButton(&parent);
        // As a switch the button keeps the effect of a press, so active() can be checked in
        // addition to the click count.
        button->setSwitch(true);
        int clicks = 0;
        QObject::connect(button, &FlatButton::clicked, button, [&] { ++clicks; });
        key(button, c.code, c.mods);
        EXPECT_EQ(clicks, c.presses ? 1 : 0) << c.code;
        EXPECT_EQ(button->active(), c.presses) << c.code; // a switch goes in as on a click

        auto* box = new FlatCheckBox(&parent);
        box->setChecked(false);
        std::vector<bool> seen; // Checked as each report saw it
        const auto see = [&] { seen.push_back(box->checked()); };
        QObject::connect(box, &FlatCheckBox::clicked, box, see);
        QObject::connect(box, &FlatCheckBox::toggled, box, see);
        key(box, c.code, c.mods);
        EXPECT_EQ(box->checked(), c.presses) << c.code;
        // The first report sees the old state and the second the new one, the same order as for a
        // left click. A key that does not press must cause no report.
        const std::vector<bool> reports =
            c.presses ? std::vector<bool>{false, true} : std::vector<bool>{};
        EXPECT_EQ(seen, reports) << c.code;
    }
}

TEST(ControlKeys, TheFocusMarkComesWithTheKeyboardAndLeavesTheFaceAsItIs) {
    QWidget window;
    window.resize(200, 100);
    auto* first = new FlatButton(&window);
    first->setGeometry(0, 0, 80, 30);
    first->setCaption("Neu");
    auto* box = new FlatCheckBox(&window);
    box->setGeometry(0, 40, 120, 22);
    box->setCaption("Hochladen");
    window.show();
    // Widgets get keyboard focus only in an active window, and the events are processed so that
    // this has taken effect before the loop.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();

    for (QWidget* control : {static_cast<QWidget*>(first), static_cast<QWidget*>(box)}) {
        // render() returns the face alone, without the focus mark. The two classes are told apart
        // by the cast, as each has its own render().
        const auto face = [control] {
            if (auto* b = qobject_cast<FlatButton*>(control))
                return b->render();
            return static_cast<FlatCheckBox*>(control)->render();
        };
        // grab() paints the widget as on screen, focus mark included. Both grabs are converted to
        // one format so that their pixels can be compared.
        const auto shown = [control] {
            return control->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage before = face();

        control->setFocus(Qt::ActiveWindowFocusReason); // a window coming up: no mark
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus());
        const QImage unmarked = shown();

        // Focus has to be given up first: setFocus on a widget that already has it sends no new
        // focus event, so the Tab reason would never arrive.
        control->clearFocus();
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage marked = shown();
        EXPECT_EQ(face(), before) << "the face itself changed";
        EXPECT_NE(marked, unmarked) << "no focus mark";
        // Only the dotted rectangle two pixels inside the edge differs.
        const int right = marked.width() - 3, bottom = marked.height() - 3;
        for (int y = 0; y < marked.height(); ++y)
            for (int x = 0; x < marked.width(); ++x) {
                // The mark is dotted, so pixels on this rectangle may or may not differ and are
                // not compared. That some do differ is already shown by the check that marked and
                // unmarked are unequal.
                const bool onMark = (x == 2 || x == right || y == 2 || y == bottom) && x >= 2 &&
                                    x <= right && y >= 2 && y <= bottom;
                if (!onMark) {
                    ASSERT_EQ(marked.pixel(x, y), unmarked.pixel(x, y)) << x << "," << y;
                }
            }
    }
}

TEST(ControlAccess, RolesNamesStatesAndThePressAction) {
    QWidget parent;
    auto* plain = new FlatButton(&parent);
    // The spaces only shift the painted caption and must be missing from the name that is read
    // out.
    plain->setCaption("  Speichern ");
    auto* symbol = new FlatButton(&parent);
    symbol->setCaption(QStringLiteral("\u00E7"));
    symbol->setAccessibleName("Rückgängig");
    auto* toggle = new FlatButton(&parent);
    toggle->setCaption("x");
    // An explicit accessible name takes precedence over the caption "x", which would tell a
    // listener nothing.
    toggle->setAccessibleName("Rechteck");
    toggle->setSwitch(true);
    auto* box = new FlatCheckBox(&parent);
    box->setCaption("  Hochladen");
    box->setChecked(true);
    auto* slider = new FlatSlider(&parent);
    slider->setAccessibleName("Helligkeit");
    slider->setLow(-255);
    slider->setHigh(255);
    slider->setPosition(12);
    auto* panel = new RingPanel(&parent);
    panel->setCaption("Bearbeiten");

    const auto iface = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w); };
    const struct {
        QWidget* control;
        QAccessible::Role role;
        QString name;
    } cases[] = {
        {plain, QAccessible::Button, "Speichern"},   {symbol, QAccessible::Button, "Rückgängig"},
        {toggle, QAccessible::Button, "Rechteck"},   {box, QAccessible::CheckBox, "Hochladen"},
        {slider, QAccessible::Slider, "Helligkeit"}, {panel, QAccessible::Grouping, "Bearbeiten"}};
    for (const auto& c : cases) {
        QAccessibleInterface* a = iface(c.control);
        // Stops the test on a missing interface, so the unchecked iface calls after the loop can
        // rely on having one.
        ASSERT_NE(a, nullptr) << c.name.toStdString();
        EXPECT_EQ(a->role(), c.role) << c.name.toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
    }
    EXPECT_TRUE(iface(box)->state().checkable);
    EXPECT_TRUE(iface(box)->state().checked);
    EXPECT_TRUE(iface(toggle)->state().checkable);
    // The switch has not been clicked yet, so it is checkable but not checked. Its checked state
    // stands for active.
    EXPECT_FALSE(iface(toggle)->state().checked);
    EXPECT_EQ(iface(slider)->valueInterface()->currentValue().toInt(), 12);
    EXPECT_EQ(iface(slider)->valueInterface()->minimumValue().toInt(), -255);

    // A screen reader's "press" is a click.
    int clicks = 0;
    QObject::connect(toggle, &FlatButton::clicked, toggle, [&] { ++clicks; });
    iface(toggle)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    // The action must go through the same path as a mouse click, so it both emits clicked and
    // switches the button on.
    EXPECT_TRUE(iface(toggle)->state().checked);
    iface(box)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // The box started checked, so a single toggle clears it.
    EXPECT_FALSE(box->checked());
}
