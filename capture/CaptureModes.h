#pragma once
// Captures without the overlay: the whole desktop, one screen, the active
// window, a given rectangle or the last cut's. Rectangles are in desktop
// pixels: the device pixels of a whole-desktop copy, counted from its
// top-left corner, as `--region` takes them and the last cut is kept.
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

enum class CaptureMode { None, Full, Screen, Window, Region, LastRegion };

struct ModeRequest {
    CaptureMode mode = CaptureMode::None;
    bool withFrame = true; // --window only
    QRect region;          // --region only
};

// "WxH+X+Y" with a width and height of at least 1; nothing else.
std::optional<QRect> parseGeometry(const QString& text);
QString geometryText(const QRect& rect);

// One line for handing a request to the running program, and back.
QString modeLine(const ModeRequest& request);
std::optional<ModeRequest> modeFromLine(const QString& line);

// What the desktop offers for choosing the area, in desktop pixels.
struct ModeInputs {
    QSize desktop;              // the whole-desktop copy
    std::vector<QRect> screens; // primary first
    QPoint pointer;
    std::optional<QRect> window; // the active window, with or without frame as asked
    std::optional<QRect> lastRegion;
};

// The area to copy, or why there is none (with a region outside the
// desktop, that region).
struct ModeArea {
    QRect area;
    enum class Problem {
        None,
        NoActiveWindow,
        NoLastRegion,
        OutsideDesktop,
    } problem = Problem::None;
};

// A window reaching past the desktop's edge gives what is on it; a region
// asked for must lie on the desktop whole, for a script relies on its size.
ModeArea modeArea(const ModeRequest& request, const ModeInputs& in);
