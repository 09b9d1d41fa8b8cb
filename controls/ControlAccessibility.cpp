/*
 * Describes the painted controls to Qt's accessibility layer. Once the factory is installed, Qt
 * asks it for an interface to an object; the factory picks the wrapper by the object's type. The
 * wrappers keep no copy of the control's state but read caption, position and flags from it at
 * each query. Actions go the other way, into the control's press().
 */
#include "controls/ControlAccessibility.h"

#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatSlider.h"
#include "controls/RingPanel.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace controls {

namespace {

QString nameOf(const QWidget* widget, const QString& caption) {
    return widget->accessibleName().isEmpty() ? spokenCaption(caption) : widget->accessibleName();
}

class FlatButtonAccessible : public QAccessibleWidget {
public:
    explicit FlatButtonAccessible(FlatButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}
    FlatButton* button() const { return static_cast<FlatButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOf(button(), button()->caption());
        // A field shown as a button (a folder, a link, a value) tells what it shows.
        if (t == QAccessible::Value && !button()->accessibleName().isEmpty())
            return spokenCaption(button()->caption());
        // Value also ends here when no accessible name is set: the caption already serves as the
        // name then and is not given a second time.
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        // Starts from Qt's own state, which covers what holds for any widget, such as disabled or
        // focused; only the button's own flags are added.
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->pressed();
        // A switch is a toggle button, as Qt reads a checkable push button.
        if (button()->isSwitch()) {
            s.checkable = true;
            s.checked = button()->active();
        }
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // FlatButton::press() does not look at the enabled state, so it is checked here. A slot of
        // the click may delete the button, so nothing may use it after the call.
        if (action == pressAction() && button()->isEnabled())
            button()->press();
    }
};

class FlatCheckBoxAccessible : public QAccessibleWidget {
public:
    explicit FlatCheckBoxAccessible(FlatCheckBox* box)
        : QAccessibleWidget(box, QAccessible::CheckBox) {}
    FlatCheckBox* box() const { return static_cast<FlatCheckBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOf(box(), box()->caption());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = box()->checked();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& action) override {
        // An unknown action name or a disabled box leaves the state as it is.
        if (action == toggleAction() && box()->isEnabled())
            box()->press();
    }
};

class FlatSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit FlatSliderAccessible(FlatSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}
    FlatSlider* slider() const { return static_cast<FlatSlider*>(widget()); }

    // Qt reaches the value methods only through this cast. The static_cast matters: with two base
    // classes the value part has an address of its own, and a void pointer made from plain `this`
    // would point at the wrong one.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return slider()->position(); }
    // The position belongs to the window's handler, which acts on a drag: read only.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return slider()->high(); }
    QVariant minimumValue() const override { return slider()->low(); }
    QVariant minimumStepSize() const override { return 1; }
};

class RingPanelAccessible : public QAccessibleWidget {
public:
    explicit RingPanelAccessible(RingPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOf(widget(), static_cast<RingPanel*>(widget())->caption());
        return QAccessibleWidget::text(t);
    }
};

// The class name Qt passes is not needed, since qobject_cast also accepts subclasses. A null
// result lets Qt go on to its other factories; an interface returned here belongs to Qt from then
// on.
QAccessibleInterface* controlFactory(const QString&, QObject* object) {
    if (auto* button = qobject_cast<FlatButton*>(object))
        return new FlatButtonAccessible(button);
    if (auto* box = qobject_cast<FlatCheckBox*>(object))
        return new FlatCheckBoxAccessible(box);
    if (auto* slider = qobject_cast<FlatSlider*>(object))
        return new FlatSliderAccessible(slider);
    if (auto* panel = qobject_cast<RingPanel*>(object))
        return new RingPanelAccessible(panel);
    return nullptr;
}

} // namespace

void installControlAccessibility() {
    // The initialiser of a local static runs at the first call only, so each control's constructor
    // can call this without keeping count.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    (void)installed;
}

QString spokenCaption(const QString& caption) {
    // Trims both ends and reduces inner runs of white space to one space: "  Open   file " is
    // spoken as "Open file".
    return caption.simplified();
}

} // namespace controls
