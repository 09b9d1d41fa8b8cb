#pragma once
// The real program in the headless Wayland session, driven through a virtual
// pointer and a virtual keyboard as a user would drive it.
#include "support/WaylandDesktop.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class Bildfang {
public:
    explicit Bildfang(WaylandDesktop& desktop, const QStringList& env = {},
                      const QString& program = {});
    // Keeps the program's error output beside the test program when a test failed.
    ~Bildfang();

    // The overlay's windows, one per output when it is up.
    std::vector<ShownWindow> overlays() const;
    // The main window (249×98), if shown.
    std::optional<ShownWindow> mainWindow() const;
    // The viewer: the large "Bildfang" window.
    std::optional<ShownWindow> viewer() const;
    // On sway by the compositor's windows, elsewhere by the faded sheet on the screen.
    bool overlayUp() const;

    void move(const QPoint& to);
    void press(bool down);
    void click(const QPoint& at);
    // Clicks until `done` holds, a few times at most: a window just mapped
    // may miss the first click while the compositor settles its layout.
    bool clickUntil(const QPoint& at, const std::function<bool()>& done);
    void drag(const QPoint& from, const QPoint& to);
    // Keys as wtype takes them, to the window with the keyboard focus.
    void keys(const QStringList& wtypeArgs);

    // Keys pressed together through KWin's fake input or mutter's remote
    // desktop, e.g. {"ctrl", "n"}.
    void key(const QStringList& names);

    // Waits for the overlay, drags over `region` (logical) and waits for the
    // viewer; where the compositor names no windows, for a picture of the
    // region's size on the clipboard (so the region's size must differ from
    // what the clipboard held before).
    bool cut(const QRect& region);
    bool ended(int ms = 10000);
    // The program's own home folder.
    QString home() const { return home_.path(); }
    QString errorOutput() const;

private:
    bool command(const QString& line);
    bool cutUntilOnClipboard(const QRect& region);

    WaylandDesktop& desktop_;
    std::size_t outputs_;
    QTemporaryDir home_;
    QProcess* process_;
    QProcess* pointer_ = nullptr;
    GnomeInput* gnomeInput_ = nullptr; // the desktop's
};

// Pixels of `image` (a cut of output `output` at its own pixels) that differ
// from its pattern at `at`.
long mismatches(const QImage& image, int output, const QPoint& at);
