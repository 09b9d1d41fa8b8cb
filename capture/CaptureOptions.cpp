/*
 * Takes a snapshot of the options window's controls and stamp font as a plain CaptureOptions
 * value, and holds the replaceable clock a stamp reads.
 */
#include "capture/CaptureOptions.h"

#include "app/Windows.h"
#include "controls/_Button.h"
#include "controls/_Checkbox.h"
#include "settings/uOptionen.h"

namespace {
// Built at the first call, so even a static initialiser elsewhere finds it constructed.
std::function<QDateTime()>& stampClockSlot() {
    static std::function<QDateTime()> instance;
    return instance;
}
} // namespace

QDateTime stampClock() { return stampClockSlot() ? stampClockSlot()() : QDateTime::currentDateTime(); }

// An empty function brings back the system clock.
void setStampClock(std::function<QDateTime()> c) { stampClockSlot() = std::move(c); }

CaptureOptions captureOptions() {
    CaptureOptions options;
    options.timestamp = frmOptionen->cbTimestamp->checked();
    options.clipboard = frmOptionen->cbClipboard->checked();
    options.frameColor = frmOptionen->pnRahmenfarbe->color();
    options.stampFontName = frmOptionen->stampFontName;
    options.stampFontSize = frmOptionen->stampFontSize;
    options.stampFontColor = frmOptionen->stampFontColor;
    return options;
}
