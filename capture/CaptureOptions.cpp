#include "capture/CaptureOptions.h"

#include "app/Windows.h"
#include "settings/uOptionen.h"

namespace {
std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> instance;
    return instance;
}
} // namespace

QDateTime stampClock() { return clock() ? clock()() : QDateTime::currentDateTime(); }

void setStampClock(std::function<QDateTime()> c) { clock() = std::move(c); }

CaptureOptions captureOptions() { return frmOptionen->captureOptionsStub; }
