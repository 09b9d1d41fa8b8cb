/*
 * Gives the time from a settable function; while none is set, or an empty one, the system clock
 * answers.
 */
#include "capture/StampClock.h"

namespace {
std::function<QDateTime()>& stampClockSlot() {
    static std::function<QDateTime()> instance;
    return instance;
}
} // namespace

QDateTime stampClock() {
    return stampClockSlot() ? stampClockSlot()() : QDateTime::currentDateTime();
}

void setStampClock(std::function<QDateTime()> c) {
    stampClockSlot() = std::move(c);
}
