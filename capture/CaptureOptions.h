#pragma once
// What the capture reads from the option state held by the options window.
#include "gfx/Color.h"

#include <QDateTime>
#include <QString>

#include <functional>

struct CaptureOptions {
    bool timestamp = false;
    bool clipboard = true;
    gfx::TColor frameColor = gfx::clSilver;
    QString stampFontName = QStringLiteral("Arial");
    int stampFontSize = 10; // points
    QString stampFontColor = QStringLiteral("clRed");
};

CaptureOptions captureOptions();

// The moment a stamp shows; tests fix it.
QDateTime stampClock();
void setStampClock(std::function<QDateTime()> clock);
