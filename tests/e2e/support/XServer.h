#pragma once
// A private Xvfb for one test, on a free display number, with the helpers
// the end-to-end tests share: a known pattern on the root window, RandR
// monitors, a compositing manager, root properties, and running programs.
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;

class XServer {
public:
    explicit XServer(int width = 1920, int height = 1080);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return display_ != nullptr; }
    QString name() const { return QStringLiteral(":%1").arg(number_); }
    Display* display() const { return display_; }

    // The pixel at (x, y) of the pattern paintPattern puts on the root window.
    static QRgb patternAt(int x, int y);
    void paintPattern();
    static void paintPatternOn(Display* display);
    // A pixmap of the screen's size holding the pattern, for as long as the
    // connection lasts.
    static unsigned long patternPixmap(Display* display);
    // Replaces the single screen by these RandR monitors; the first is the
    // primary. They last as long as this server object's connection.
    bool setMonitors(const std::vector<QRect>& monitors);
    // A panel along the bottom edge, `height` pixels high, in `colour`, as
    // docks announce themselves: window type dock and a bottom strut. Returns
    // once a window manager has taken the strut off the work area (at once
    // without one).
    bool startDock(int height, QRgb colour);
    // xcompmgr, once it has taken the compositing selection; null if it never does.
    QProcess* startCompositor();
    // A reparenting window manager that frames and activates windows.
    bool startWindowManager();
    // A window's client area and its frame (the client area where no window
    // manager frames it), in root coordinates.
    QRect clientRect(unsigned long window) const;
    QRect frameRect(unsigned long window) const;
    // Viewable windows whose _NET_WM_NAME (else WM_NAME) matches `title`, as
    // `xdotool search --onlyvisible --name` lists them, without a process
    // for each look.
    QStringList visibleWindows(const QString& title) const;
    QRgb pixel(int x, int y) const;
    // A pixel of a window's own picture (under a compositor, what the window
    // drew, whether or not the screen shows it yet), alpha included on a
    // 32-bit window; 0 when the window is not viewable.
    QRgb windowPixel(unsigned long window, int x, int y) const;
    // The screen as shown within `area`.
    QImage grab(const QRect& area) const;
    // Sets a CARDINAL[] property on the root window, e.g. _NET_WORKAREA.
    void setRootCardinals(const char* property, const std::vector<long>& values);

    // Runs a program on this display and waits; returns its exit code, -1 on time-out.
    struct Result {
        int code = -1;
        QString out;
        QString err;
    };
    Result run(const QString& program, const QStringList& args, int timeoutMs = 20000,
               const QStringList& extraEnv = {}) const;
    // Starts a program on this display and leaves it running until the server
    // goes. Its output goes to files (errorLog) unless `piped`: a pipe nobody
    // reads fills up, and the program (xcompmgr reporting each BadWindow)
    // then stops in its next write.
    QProcess* start(const QString& program, const QStringList& args,
                    const QStringList& extraEnv = {}, bool piped = false);
    // What a program started without `piped` has written to standard error so far.
    QString errorLog(const QProcess* process) const;
    QProcessEnvironment environment(const QStringList& extraEnv = {}) const;

private:
    int number_ = -1;
    QProcess server_;
    std::vector<std::unique_ptr<QProcess>> children_;
    QTemporaryDir logs_;
    Display* display_ = nullptr;
};

// Polls `condition` every 50 ms until it holds or `ms` have passed.
bool waitFor(const std::function<bool()>& condition, int ms = 10000);

// Programs built with the project.
QString builtProgram(const QString& name);
