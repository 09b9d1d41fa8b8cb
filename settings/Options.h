#pragma once
// The options for the whole run, in one place: the options window edits
// them, the capture and the save read them, the settings code loads and
// stores them. Owned by the owner of the windows.
#include "settings/OptionState.h"

#include <QObject>

#include <utility>

namespace settings {

class Options : public QObject {
    Q_OBJECT
public:
    explicit Options(QObject* parent = nullptr) : QObject(parent) {}

    const OptionState& state() const { return state_; }
    // changed follows when the new state differs from the old one.
    void setState(const OptionState& state) {
        if (state == state_)
            return;
        state_ = state;
        emit changed();
    }
    // Changes some of the options: `change` receives a copy to edit.
    template <typename F> void edit(F&& change) {
        OptionState next = state_;
        std::forward<F>(change)(next);
        setState(next);
    }

signals:
    void changed();

private:
    OptionState state_;
};

} // namespace settings
