#pragma once
// Asking again until a state shows, for states nothing announces (a pixel on
// the composed screen, a property another program sets).
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace platform {

// True once `done()` holds; false when `boundMs` passed first. The pause
// between tries grows from half a millisecond to four: each try is a round
// trip to the X server, and a reader asking thousands of times a second
// takes the server from the compositor or window manager it waits for.
template <class Done> bool pollUntil(Done&& done, int boundMs) {
    QElapsedTimer waited;
    waited.start();
    unsigned long pauseUs = 500;
    for (;;) {
        if (done())
            return true;
        if (waited.elapsed() >= boundMs)
            return false;
        QThread::usleep(pauseUs);
        pauseUs = std::min(pauseUs * 2, 2000ul);
    }
}

} // namespace platform
