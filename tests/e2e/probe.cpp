// Runs one platform service on the real X server and reports what it saw, so
// end-to-end tests can check the platform layer from outside the process.
//   bildfang-probe screens            one line per screen, then the virtual desktop
//   bildfang-probe grab OUT.png [shm|getimage]
//   bildfang-probe pattern [SECONDS]    test pattern on the root window
//   bildfang-probe taskbar
//   bildfang-probe compositing
//   bildfang-probe paste CLASS IMAGE.png    clipboard image, activate, Ctrl+V
//   bildfang-probe windows    the program's windows, driven by lines on stdin:
//       saveas (the viewer's "Speichern unter"), missing (a save into a folder
//       that is gone), upload (the same with the upload switch on; prints
//       whether the switch stayed on); each answers "ok ..."
#include "app/AppWindows.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "platform/Taskbar.h"
#include "platform/x11/X11Platform.h"
#include "save/SaveWindow.h"
#include "support/XServer.h"
#include "view/ViewerWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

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
    if (command == "taskbar") {
        out << platform::taskbarHeight() << '\n';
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
                windows.viewerWindow()->saveAsAction->trigger();
            } else if (what == "missing" || what == "upload") {
                save->uploadBox->setChecked(what == "upload");
                save->fileNameField->setText("fehlt/Snippet");
                save->saveButton->click();
                out << "upload " << (save->uploadBox->checked() ? "on" : "off") << '\n';
            }
            out << "ok " << what << '\n' << Qt::flush;
        });
        return app.exec();
    }
    std::fprintf(stderr, "unknown command\n");
    return 2;
}
