/*
 * Notes time and device pixel of pointer events as they arrive from the X server, so that a time
 * and a logical position can later be turned back into the exact pixel. The entries form a ring in
 * which the newest replaces the oldest. The filter only listens and lets every event pass on.
 */
#include "platform/x11/PointerTrail.h"

#include <QByteArray>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cmath>

namespace platform::x11 {

PointerTrail::PointerTrail(Display* display) {
    int event = 0, error = 0;
    // An extension's opcode is an unsigned byte, so -1 matches none and only core events are
    // recorded.
    if (display && !XQueryExtension(display, "XInputExtension", &inputOpcode_, &event, &error))
        inputOpcode_ = -1;
}

void PointerTrail::record(unsigned long time, const QPoint& device) {
    entries_[next_] = {time, device, true};
    next_ = (next_ + 1) % entries_.size();
}

bool PointerTrail::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; without it they compare like the server's
    // own.
    const uint8_t type = generic->response_type & 0x7F;
    if (type == XCB_GE_GENERIC) {
        const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
        // Extensions number their generic events independently, so the event type means something
        // only once the opcode fits.
        if (ge->extension != inputOpcode_)
            return false;
        if (ge->event_type != XCB_INPUT_BUTTON_PRESS &&
            ge->event_type != XCB_INPUT_BUTTON_RELEASE && ge->event_type != XCB_INPUT_MOTION)
            return false;
        // Press, release and motion share this layout.
        const auto* e = static_cast<const xcb_input_button_press_event_t*>(message);
        // 16.16 fixed point; the pixel is the integer part, also below zero.
        record(e->time, QPoint(e->root_x >> 16, e->root_y >> 16));
    } else if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE) {
        const auto* e = static_cast<const xcb_button_press_event_t*>(message);
        record(e->time, QPoint(e->root_x, e->root_y));
    } else if (type == XCB_MOTION_NOTIFY) {
        const auto* e = static_cast<const xcb_motion_notify_event_t*>(message);
        record(e->time, QPoint(e->root_x, e->root_y));
    }
    return false;
}

std::optional<QPoint> PointerTrail::find(unsigned long time, const QPointF& logical,
                                         double ratio) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Walks back from the newest entry. Adding the size first keeps the unsigned index from
        // wrapping: with 8 entries and next_ at 0, the first is 7.
        const Entry& e = entries_[(next_ + entries_.size() - 1 - i) % entries_.size()];
        if (!e.used || e.time != time)
            continue;
        // The logical position may be rounded: at ratio 1.5, device 301 is 200.67, which still
        // matches 200.
        if (std::abs(e.device.x() / ratio - logical.x()) <= 1.0 &&
            std::abs(e.device.y() / ratio - logical.y()) <= 1.0)
            return e.device;
    }
    return std::nullopt;
}

} // namespace platform::x11
