#pragma once
// A desktop as people run it on X11, started on a test's Xvfb: a window
// manager, its panel and a compositing manager. Each part is waited for by
// the evidence that it runs, not for a time: the manager's check window
// naming itself, the compositing selection owned, the panel's room taken off
// the work area (i3's bar: its dock window on the screen), and where the
// manager paints its own background (mutter, KWin, fluxbox), a desktop
// window showing the position-coded pattern on the screen.
#include "support/XServer.h"

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

enum class WindowManagerKind { Mutter, KWin, Xfwm4, Marco, I3, Fluxbox, IceWM, Openbox };
enum class PanelKind {
    Own,   // the manager's own: i3bar, fluxbox's toolbar, IceWM's taskbar
    Tint2, // for the managers whose desktops bring a panel we do not have
    Xfce4, // Xfce's own, as its users have it: top bar and bottom dock
};
enum class CompositorKind {
    Off,
    Own, // the manager composites itself (mutter always, KWin, xfwm4 and marco switched on)
    PicomXrender,
    PicomGlx,
};

struct DesktopKind {
    const char* name;
    WindowManagerKind manager;
    PanelKind panel;
    CompositorKind compositor;
};

class DesktopSession {
public:
    DesktopSession(XServer& x, const DesktopKind& kind);
    // Ends every process it started, with the processes they started.
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the desktop and returns once every part of it shows; false, with
    // failure() saying which part did not, after a generous bound.
    bool start();
    const QString& failure() const { return failure_; }

    const DesktopKind& kind() const { return kind_; }
    bool composited() const { return kind_.compositor != CompositorKind::Off; }
    // The screen, and the panel's place on it (empty before start()).
    QRect screen() const { return screen_; }
    QRect panel() const { return panel_; }
    // The window manager's check window, which names itself.
    unsigned long checkWindow() const { return checkWindow_; }

    // Top-level client windows on the screen whose WM_CLASS name or class is `name`.
    std::vector<unsigned long> viewableWithClass(const QString& name) const;
    // The client window the pointer is over at `at` (moving it there first);
    // 0 over the root window. Input goes where this says: a drag that starts
    // there reaches this window.
    unsigned long clientUnderPointer(const QPoint& at) const;
    // _NET_WM_STATE atoms' names of a window.
    QStringList states(unsigned long window) const;

private:
    QProcess* launch(const QString& program, const QStringList& args);
    bool startBus();
    bool startManager();
    bool startPanel();
    bool startCompositor();
    bool showDesktopWindow();
    bool fail(const QString& why);
    QString i3Config();
    QStringList environment() const;

    XServer& x_;
    DesktopKind kind_;
    QTemporaryDir home_;
    QString busAddress_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    QString failure_;
    QRect screen_;
    QRect panel_;
    unsigned long checkWindow_ = 0;
    unsigned long desktopWindow_ = 0;
};

// Keeps the machine's cores busy for as long as it lives: the capture must
// be exact on a loaded machine too.
class CpuLoad {
public:
    explicit CpuLoad(int processes);
    ~CpuLoad();
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};
