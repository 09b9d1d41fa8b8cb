#pragma once
// The moment a time stamp shows; tests fix it.
#include <QDateTime>

#include <functional>

QDateTime stampClock();
void setStampClock(std::function<QDateTime()> clock);
