#pragma once
// Where the pointer events of late were, in device pixels of the root window.
// Qt hands pointer events on in logical pixels, rounded: on a scaled screen
// two device pixels map to one logical position, and the event no longer
// says which. This filter reads the positions from the X events before Qt
// converts them, so a handler can find the device pixel of its event.
#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QPointF>

#include <array>
#include <optional>

typedef struct _XDisplay Display;

namespace platform::x11 {

class PointerTrail : public QAbstractNativeEventFilter {
public:
    explicit PointerTrail(Display* display);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // The latest recorded event at `time` whose position Qt would have
    // turned into `logical` at `ratio`.
    std::optional<QPoint> find(unsigned long time, const QPointF& logical, double ratio) const;
    void record(unsigned long time, const QPoint& device);

private:
    struct Entry {
        unsigned long time = 0;
        QPoint device;
        bool used = false;
    };
    int inputOpcode_ = -1;
    std::array<Entry, 64> entries_{};
    std::size_t next_ = 0;
};

} // namespace platform::x11
