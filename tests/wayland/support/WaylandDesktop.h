#pragma once
// A headless sway desktop for one test (tests/wayland/bed/desktop), with a
// known pattern as every output's background, and the helpers the tests
// share: the compositor's window list, screenshots, the clipboard, programs
// started in the session.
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

class WaylandDesktop {
public:
    // One 1920×1080 output at scale 1; with `second`, another of 1920×1080
    // pixels at scale 2 (960×540 logical) to its right.
    explicit WaylandDesktop(bool second = false);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    bool ok() const { return error_.isEmpty(); }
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
    // Starts a program in the session; it is ended with the desktop.
    QProcess* start(const QString& program, const QStringList& args,
                    const QStringList& extraEnv = {});

    std::vector<ShownWindow> windows() const;
    // The whole layout as grim sees it: at the highest scale, like the portal.
    QImage screenshot() const;
    // The clipboard's picture as wl-paste reads it; null when there is none.
    QImage clipboardImage() const;
    // Ends the desktop portal; nothing starts it again.
    bool stopPortal();

private:
    bool startDesktop();
    bool configureOutputs();

    bool second_;
    QString error_;
    QTemporaryDir dir_;
    QProcess desktop_;
    QStringList sessionEnv_;
    qint64 portalPid_ = 0;
    std::vector<std::unique_ptr<QProcess>> children_;
};

// Polls `condition` every 50 ms until it holds or `ms` have passed.
bool waitFor(const std::function<bool()>& condition, int ms = 15000);

QString builtProgram(const QString& name);
