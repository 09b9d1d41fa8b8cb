#pragma once
// The real program in the headless Wayland session, driven through a virtual
// pointer and a virtual keyboard as a user would drive it.
#include "support/WaylandDesktop.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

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
    bool overlayUp() const { return overlays().size() == outputs_; }

    void move(const QPoint& to);
    void press(bool down);
    void click(const QPoint& at);
    // Clicks until `done` holds, a few times at most: a window just mapped
    // may miss the first click while the compositor settles its layout.
    bool clickUntil(const QPoint& at, const std::function<bool()>& done);
    void drag(const QPoint& from, const QPoint& to);
    // Keys as wtype takes them, to the window with the keyboard focus.
    void keys(const QStringList& wtypeArgs);

    // Waits for the overlay, drags over `region` (logical) and waits for the viewer.
    bool cut(const QRect& region);
    bool ended(int ms = 10000);
    QString errorOutput();

private:
    bool command(const QString& line);

    WaylandDesktop& desktop_;
    std::size_t outputs_;
    QTemporaryDir home_;
    QProcess* process_;
    QProcess* pointer_ = nullptr;
    QString errors_;
};

// Pixels of `image` (a cut of output `output` at its own pixels) that differ
// from its pattern at `at`.
long mismatches(const QImage& image, int output, const QPoint& at);
