/*
 * Turns capture requests into text and back, and works out which rectangle of the desktop a
 * request means. modeLine and modeFromLine share the names in modeName and the geometry form, so a
 * change to either side must keep the other in step. modeArea touches no display: it decides from
 * the request and the inputs it is handed, and reports a problem instead of an area it cannot
 * give.
 */
#include "capture/CaptureModes.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace {

// Each part fits an int, with room to add a width to a place.
std::optional<int> part(const QString& digits) {
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // Half of int's maximum is 1073741823, so nine digits always pass and the sum of two parts
    // cannot overflow.
    if (!ok || value > std::numeric_limits<int>::max() / 2)
        return std::nullopt;
    return static_cast<int>(value);
}

const char* modeName(CaptureMode mode) {
    switch (mode) {
    case CaptureMode::Full:
        return "full";
    case CaptureMode::Screen:
        return "screen";
    case CaptureMode::Window:
        return "window";
    case CaptureMode::Region:
        return "region";
    case CaptureMode::LastRegion:
        return "last-region";
    case CaptureMode::None:
        break;
    }
    return "";
}

} // namespace

std::optional<QRect> parseGeometry(const QString& text) {
    // Anchored whole: "$" alone would let a line break through at the end.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{1,9})x([0-9]{1,9})\\+([0-9]{1,9})\\+([0-9]{1,9})")));
    const QRegularExpressionMatch m = form.match(text);
    // Signs have no place in the form, so "640x480+-5+0" is refused.
    if (!m.hasMatch())
        return std::nullopt;
    const auto w = part(m.captured(1)), h = part(m.captured(2));
    const auto x = part(m.captured(3)), y = part(m.captured(4));
    if (!w || !h || !x || !y || *w == 0 || *h == 0)
        return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

QString geometryText(const QRect& rect) {
    return QStringLiteral("%1x%2+%3+%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

QString modeLine(const ModeRequest& request) {
    QString line = QLatin1String(modeName(request.mode));
    // Only the departure from the default is written; a bare "window" reads back with its frame.
    if (request.mode == CaptureMode::Window && !request.withFrame)
        line += QLatin1String(" no-frame");
    if (request.mode == CaptureMode::Region)
        line += QLatin1Char(' ') + geometryText(request.region);
    return line;
}

std::optional<ModeRequest> modeFromLine(const QString& line) {
    // Splitting gives at least one word even for an empty line, so front() is valid. A doubled
    // space gives an empty extra word, and the line is then refused by its word count.
    const QStringList words = line.split(QLatin1Char(' '));
    ModeRequest request;
    for (CaptureMode mode : {CaptureMode::Full, CaptureMode::Screen, CaptureMode::Window,
                             CaptureMode::Region, CaptureMode::LastRegion})
        if (words.front() == QLatin1String(modeName(mode)))
            request.mode = mode;
    if (request.mode == CaptureMode::None)
        return std::nullopt;
    // A region without its rectangle is incomplete and is refused by the next check.
    if (words.size() == 1 && request.mode != CaptureMode::Region)
        return request;
    if (words.size() != 2)
        return std::nullopt;
    if (request.mode == CaptureMode::Window && words[1] == QLatin1String("no-frame")) {
        request.withFrame = false;
        return request;
    }
    if (request.mode == CaptureMode::Region) {
        const std::optional<QRect> region = parseGeometry(words[1]);
        if (!region)
            return std::nullopt;
        request.region = *region;
        return request;
    }
    // A second word that the mode does not take, as in "full no-frame", refuses the whole line.
    return std::nullopt;
}

ModeArea modeArea(const ModeRequest& request, const ModeInputs& in) {
    const QRect desktop(QPoint(0, 0), in.desktop);
    ModeArea result;
    switch (request.mode) {
    case CaptureMode::None:
    case CaptureMode::Full:
        result.area = desktop;
        break;
    case CaptureMode::Screen: {
        // The screen under the pointer; where it is over none (a gap between
        // screens of different sizes), the primary.
        result.area = in.screens.empty() ? desktop : in.screens.front();
        // The first match wins, so where screens overlap the one listed earlier is taken.
        for (const QRect& screen : in.screens)
            if (screen.contains(in.pointer)) {
                result.area = screen;
                break;
            }
        result.area &= desktop;
        break;
    }
    case CaptureMode::Window:
        // A window of 200x100 at (-10, 20) is cut to 190x100 at (0, 20); one wholly off the
        // desktop counts as no active window.
        if (!in.window || (*in.window & desktop).isEmpty())
            result.problem = ModeArea::Problem::NoActiveWindow;
        else
            result.area = *in.window & desktop;
        break;
    case CaptureMode::Region:
    case CaptureMode::LastRegion: {
        // Only LastRegion can be without a rectangle here, as a Region request carries its own.
        const std::optional<QRect> asked = request.mode == CaptureMode::Region
                                               ? std::optional<QRect>(request.region)
                                               : in.lastRegion;
        if (!asked)
            result.problem = ModeArea::Problem::NoLastRegion;
        else if (!desktop.contains(*asked))
            result.problem = ModeArea::Problem::OutsideDesktop;
        // The area is set even with OutsideDesktop, so callers must look at `problem` before using
        // it. On a desktop 1920 wide, 100x100+1850+0 is such a case.
        if (asked)
            result.area = *asked; // also to say which one lies outside
        break;
    }
    }
    return result;
}
