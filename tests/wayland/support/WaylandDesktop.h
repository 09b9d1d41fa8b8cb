#pragma once
// A headless sway desktop for one test (tests/wayland/bed/desktop), with a
// known pattern as every output's background, and the helpers the tests
// share: the compositor's window list, screenshots, the clipboard, programs
// started in the session.
#include "support/GnomeInput.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

struct ShownWindow {
    QString title;
    QRect rect;    // logical pixels of the layout
    QString shell; // "xdg_shell" for a native Wayland window, "xwayland" otherwise
    bool fullscreen = false;
};

enum class DesktopKind {
    Sway,  // sway with the wlroots portal
    Kde,   // KDE Plasma's KWin with KDE's portal
    Gnome, // GNOME Shell with GNOME's portal
};

class WaylandDesktop {
public:
    // One 1920×1080 output at scale 1; with `second`, another of 1920×1080
    // pixels at scale 2 (960×540 logical) to its right (sway only).
    explicit WaylandDesktop(bool second = false, DesktopKind kind = DesktopKind::Sway);
    explicit WaylandDesktop(DesktopKind kind) : WaylandDesktop(false, kind) {}
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    bool ok() const { return error_.isEmpty(); }
    DesktopKind kind() const { return kind_; }
    // The desktop's own home: where its portal puts the pictures it takes.
    QString home() const { return home_; }
    QString error() const { return error_; }
    QRect layout() const { return second_ ? QRect(0, 0, 2880, 1080) : QRect(0, 0, 1920, 1080); }

    // The background's pixel at (x, y) of output `output`, in its own pixels.
    static QRgb patternAt(int output, int x, int y);

    QProcessEnvironment environment(const QStringList& extraEnv = {}) const;
    struct Result {
        int code = -1;
        QByteArray out;
        QString err;
    };
    Result run(const QString& program, const QStringList& args, int timeoutMs = 20000) const;
    // Starts a program in the session; it is ended with the desktop. Its
    // output goes to files (errorLog) unless `piped`: a pipe nobody reads
    // fills up, and the program then stops in its next write.
    QProcess* start(const QString& program, const QStringList& args,
                    const QStringList& extraEnv = {}, bool piped = false);
    // What a program started without `piped` has written to standard error so far.
    QString errorLog(const QProcess* process) const;

    // The compositor's windows (sway only: the others tell nobody).
    std::vector<ShownWindow> windows() const;
    // The whole layout as grim sees it: at the highest scale, like the portal.
    QImage screenshot() const;
    // The clipboard's picture as wl-paste reads it; null when there is none.
    QImage clipboardImage() const;
    // GNOME's input session, for pointer and keys (GNOME only).
    GnomeInput* gnomeInput() const { return gnomeInput_.get(); }
    // Ends the desktop portal; nothing starts it again.
    bool stopPortal();

private:
    bool startDesktop();
    bool configureOutputs();
    bool showPattern();
    QImage kwinScreenshot() const;
    QImage gnomeScreenshot() const;

    bool second_;
    DesktopKind kind_;
    QString home_;
    QString error_;
    QTemporaryDir dir_;
    QProcess desktop_;
    QStringList sessionEnv_;
    qint64 portalPid_ = 0;
    std::vector<std::unique_ptr<QProcess>> children_;
    std::unique_ptr<GnomeInput> gnomeInput_;
};

// Polls `condition` every 50 ms until it holds or `ms` have passed.
bool waitFor(const std::function<bool()>& condition, int ms = 15000);

QString builtProgram(const QString& name);
