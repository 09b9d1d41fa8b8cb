// Runs one platform service on the real X server and reports what it saw, so
// end-to-end tests can check the platform layer from outside the process.
//   bildfang-probe screens            one line per screen, then the virtual desktop
//   bildfang-probe grab OUT.png [shm|getimage]
//   bildfang-probe pattern [SECONDS]    test pattern on the root window
//   bildfang-probe taskbar
//   bildfang-probe compositing
//   bildfang-probe frame     whether a window manager runs, and the frame it
//       would put around a new window ("none" when it does not say)
//   bildfang-probe told      whether the manager tells a window's frame before it is shown
//   bildfang-probe stroke MICROSECONDS X Y X Y ...   a left-button stroke, prints moves/s
//   bildfang-probe paste CLASS IMAGE.png    clipboard image, activate, Ctrl+V
//   bildfang-probe windows    the program's windows, driven by lines on stdin:
//       saveas (the viewer's "Speichern unter"), missing (a save into a folder
//       that is gone), upload (the same with the upload switch on; prints
//       whether the switch stayed on); each answers "ok ..."
#include "app/AppWindows.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "errors/ErrorWindow.h"
#include "platform/Taskbar.h"
#include "platform/x11/WindowManager.h"
#include "platform/x11/X11Platform.h"
#include "save/SaveWindow.h"
#include "support/XServer.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto owned = std::make_unique<platform::X11Platform>();
    platform::X11Platform& x11 = *owned;
    platform::install(std::move(owned));
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);

    if (command == "screens") {
        for (const QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            out << "screen " << g.x() << ' ' << g.y() << ' ' << g.width() << ' ' << g.height()
                << '\n';
        }
        const QRect v = x11.virtualDesktop();
        out << "virtual " << v.x() << ' ' << v.y() << ' ' << v.width() << ' ' << v.height() << '\n';
        return 0;
    }
    if (command == "grab") {
        gfx::Bitmap bitmap;
        if (args.value(2) == "shm" || args.value(2) == "getimage")
            bitmap = x11.grabber()->grab(x11.virtualDesktopDevice(),
                                         args.value(2) == "shm"
                                             ? platform::ScreenGrabber::Method::Shm
                                             : platform::ScreenGrabber::Method::GetImage);
        else
            bitmap = x11.grabScreen();
        return bitmap.image().save(args.value(1), "PNG") ? 0 : 1;
    }
    if (command == "pattern") {
        // Puts the test pattern on the root window and keeps it there while we run.
        XServer::paintPatternOn(
            app.nativeInterface<QNativeInterface::QX11Application>()->display());
        QTimer::singleShot(args.value(1, "60").toInt() * 1000, &app, &QApplication::quit);
        return app.exec();
    }
    if (command == "frame") {
        QWidget window;
        const auto frame = x11.frameMargins(window.winId());
        out << "manager "
            << (platform::x11::windowManagerRunning(
                    app.nativeInterface<QNativeInterface::QX11Application>()->display())
                    ? "yes"
                    : "no")
            << " frame ";
        if (frame)
            out << frame->left() << ' ' << frame->top() << ' ' << frame->right() << ' '
                << frame->bottom() << '\n';
        else
            out << "none\n";
        return 0;
    }
    if (command == "told") {
        out << (x11.framesKnownBeforeMap() ? "told yes" : "told no") << '\n';
        return 0;
    }
    if (command == "taskbar") {
        out << platform::taskbarHeight() << '\n';
        return 0;
    }
    if (command == "stroke") {
        // A left-button stroke through the points, one move every INTERVAL
        // microseconds. The next move goes only once the server has moved the
        // pointer for this one: a busy server merges moves still queued, and
        // then no client could see them. What the program under test draws
        // is then every move it was sent. Prints moves per second.
        Display* display = app.nativeInterface<QNativeInterface::QX11Application>()->display();
        const int interval = args.value(1).toInt();
        QVector<QPoint> points;
        for (int i = 2; i + 1 < args.size(); i += 2)
            points << QPoint(args[i].toInt(), args[i + 1].toInt());
        if (points.isEmpty())
            return 2;
        XTestFakeMotionEvent(display, -1, points[0].x(), points[0].y(), 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XSync(display, False);
        QElapsedTimer clock;
        clock.start();
        const Window root = DefaultRootWindow(display);
        auto pointerAt = [&](const QPoint& p) {
            Window rootReturn, child;
            int rootX = -1, rootY = -1, x, y;
            unsigned int mask;
            XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
            return QPoint(rootX, rootY) == p;
        };
        for (int i = 1; i < points.size(); ++i) {
            XTestFakeMotionEvent(display, -1, points[i].x(), points[i].y(), 0);
            QElapsedTimer moved;
            moved.start();
            while (!pointerAt(points[i]) && moved.elapsed() < 1000) {
            }
            QThread::usleep(static_cast<unsigned long>(interval));
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
        out << static_cast<int>((points.size() - 1) / seconds) << '\n';
        return 0;
    }
    if (command == "compositing") {
        out << (x11.compositingManagerRunning() ? "yes" : "no") << '\n';
        return 0;
    }
    if (command == "paste") {
        QImage image(args.value(2));
        if (image.isNull())
            return 2;
        x11.setClipboardImage(image);
        const auto window = x11.findWindowByClass(args.value(1));
        if (!window) {
            out << "not found\n";
            return 3;
        }
        x11.activateWindow(*window);
        QTimer::singleShot(200, [&] { x11.sendPaste(); });
        // Stay up as the clipboard's owner while the target reads it.
        QTimer::singleShot(5000, &app, &QApplication::quit);
        return app.exec();
    }
    if (command == "windows") {
        bildfang::setErrorBoxSink([&](const QString& m) {
            out << "box " << m << '\n' << Qt::flush;
        });
        AppWindows windows{InstallSettings{}};
        windows.cancelCapture();
        QSocketNotifier input(0, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char line[256] = {};
            if (!std::fgets(line, sizeof line, stdin)) {
                app.quit();
                return;
            }
            const QString what = QString::fromLatin1(line).trimmed();
            SaveWindow* save = windows.saveWindow();
            if (what == "saveas") {
                windows.viewerWindow()->findChild<QAction*>("saveAsAction")->trigger();
            } else if (what == "missing" || what == "upload") {
                auto* upload = save->findChild<controls::FlatCheckBox*>("uploadBox");
                upload->setChecked(what == "upload");
                save->findChild<QLineEdit*>("fileNameField")->setText("fehlt/Snippet");
                save->findChild<controls::FlatButton*>("saveButton")->click();
                out << "upload " << (upload->checked() ? "on" : "off") << '\n';
            } else if (what == "where") {
                // Where the program believes its windows are, client areas.
                for (const auto& [name, w] :
                     {std::pair<const char*, QWidget*>{"save", save},
                      std::pair<const char*, QWidget*>{"error", windows.errorWindow()}})
                    out << name << " at " << w->geometry().x() << ',' << w->geometry().y() << '\n';
            } else if (what == "closesave") {
                save->close();
            } else if (what == "closeerror") {
                windows.errorWindow()->close();
            }
            out << "ok " << what << '\n' << Qt::flush;
        });
        return app.exec();
    }
    std::fprintf(stderr, "unknown command\n");
    return 2;
}
