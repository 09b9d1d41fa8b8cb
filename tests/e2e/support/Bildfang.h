#pragma once
// The real program under Xvfb, driven with xdotool as a user would drive it.
#include "support/XServer.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

class Bildfang {
public:
    explicit Bildfang(XServer& x, const QStringList& env = {}, const QString& program = {},
                      const QStringList& args = {})
        : x_(x) {
        for (const QString& pair : env)
            if (pair.startsWith("QT_SCALE_FACTOR="))
                scale_ = pair.section('=', 1).toInt();
        QStringList all = env;
        if (env.filter(QRegularExpression("^HOME=")).isEmpty())
            all << "HOME=" + home_.path();
        // The socket a later start would reach this one through, private to the test.
        if (env.filter(QRegularExpression("^XDG_RUNTIME_DIR=")).isEmpty())
            all << "XDG_RUNTIME_DIR=" + runtime_.path();
        process_ = x_.start(program.isEmpty() ? builtProgram("bildfang") : program, args, all);
    }

    // Visible windows whose title matches.
    QStringList windows(const QString& title) const { return x_.visibleWindows(title); }
    bool overlayUp() const { return !windows("^Bildfang - Ausschnitt").isEmpty(); }
    // The main window is 249 x 98 logical pixels; xdotool sees device pixels.
    QSize mainSize() const { return QSize(249, 98) * scale_; }
    // The viewer: the "Bildfang" window that is not the main window.
    QString viewer() const {
        for (const QString& id : windows("^Bildfang$"))
            if (x_.clientRect(id.toULong()).size() != mainSize())
                return id;
        return {};
    }
    // The main window's id, empty while it is not shown.
    QString mainWindow() const {
        for (const QString& id : windows("^Bildfang$"))
            if (x_.clientRect(id.toULong()).size() == mainSize())
                return id;
        return {};
    }
    bool mainUp() const { return !mainWindow().isEmpty(); }
    int scale() const { return scale_; }

    void xdo(const QStringList& args) const { x_.run("xdotool", args); }
    // The key once the viewer has the focus (--sync waits for it).
    void keyInViewer(const QString& viewer, const QString& key) const {
        xdo({"windowfocus", "--sync", viewer});
        xdo({"key", key});
    }
    // The pointer first (--sync waits until it is there), then the button.
    void click(int x, int y) const {
        moveTo({x, y});
        xdo({"click", "1"});
    }
    void drag(const QPoint& from, const QPoint& to) const {
        moveTo(from);
        xdo({"mousedown", "1"});
        moveTo((from + to) / 2);
        moveTo(to);
        xdo({"mouseup", "1"});
    }
    void moveTo(const QPoint& at) const {
        xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    }
    // Puts text on the clipboard, so that a picture read after is one put there since.
    // xclip's request for the selection goes out from the child it forks, after the
    // command has returned: until the text reads back, a copy made meanwhile could
    // still be overwritten by it (seen on a busy machine).
    void clearClipboard() const {
        x_.run("sh", {"-c", "printf leer | xclip -selection clipboard -i"});
        waitFor([&] { return clipboardText() == "leer"; }, 5000);
    }
    QByteArray clipboardText() const {
        QProcess xclip;
        xclip.setProcessEnvironment(x_.environment());
        xclip.start("xclip", {"-selection", "clipboard", "-o"});
        xclip.waitForFinished(5000);
        return xclip.readAllStandardOutput();
    }
    // The picture `copy` makes the program put on the clipboard.
    QImage copiedPicture(const std::function<void()>& copy) const {
        clearClipboard();
        copy();
        QImage picture;
        waitFor([&] { return !(picture = clipboardImage()).isNull(); });
        return picture;
    }
    // "&Kopieren" in the viewer, then the clipboard as xclip reads it. mutter now and
    // then takes the focus back from a freshly mapped viewer before the key arrives; a
    // user then presses the key again, and so does this.
    QImage copyFromViewer(const QString& viewer) const {
        QImage picture = copiedPicture([&] { keyInViewer(viewer, "ctrl+c"); });
        if (picture.isNull())
            picture = copiedPicture([&] { keyInViewer(viewer, "ctrl+c"); });
        return picture;
    }
    // The picture on the clipboard as xclip reads it; null when there is none.
    QImage clipboardImage() const {
        QProcess xclip;
        xclip.setProcessEnvironment(x_.environment());
        xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        xclip.waitForFinished(5000);
        return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
    }
    bool ended(int ms = 5000) const { return process_->waitForFinished(ms); }
    QProcess& process() const { return *process_; }
    // What the program has written to standard error so far, its error
    // boxes among it: the reason when a cut gave no viewer.
    std::string said() const { return x_.errorLog(process_).toStdString(); }

    // Waits for the program to come up, drags over `region` and returns the
    // viewer's window (empty if it never came).
    QString cut(const QRect& region) const {
        if (!waitFor([&] { return overlayUp() && mainUp(); }))
            return {};
        drag(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
        QString found;
        waitFor([&] { return !(found = viewer()).isEmpty(); });
        return found;
    }

private:
    XServer& x_;
    int scale_ = 1;
    QTemporaryDir home_;
    QTemporaryDir runtime_;
    QProcess* process_;
};

// Pixels of `image` that differ from the pattern on the screen area `screen`.
long mismatches(const QImage& image, const QRect& screen);
// Where within `within` on `shot` (a screenshot of the root window) the
// pattern of the screen area `region` shows, e.g. in the viewer; (-1, -1)
// when nowhere.
QPoint shownAt(const QImage& shot, const QRect& region, const QRect& within);
