// The save window and the error window under real window managers: no
// minimise or maximise, shown normal and active whenever the program shows
// them, where they were last time when shown again, and an upload switch
// that follows what the user sees.
#include "support/DesktopSession.h"
#include "support/XServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The probe's "windows" mode: the program's windows, driven over stdin.
class Windows {
public:
    Windows(XServer& x, const QString& home)
        : process_(x.start(builtProgram("bildfang-probe"), {"windows"}, {"HOME=" + home}, true)) {}

    // Sends a command and waits for its "ok"; returns everything it printed.
    QString run(const QString& command) {
        process_->write((command + "\n").toUtf8());
        QString said;
        const bool answered = waitFor([&] {
            process_->waitForReadyRead(50);
            said += QString::fromUtf8(process_->readAll());
            return said.contains("ok " + command + "\n");
        });
        return answered ? said : QString();
    }

private:
    QProcess* process_;
};

// Our two windows have the title " "; they differ in size.
QString windowOfSize(const XServer& x, const QString& size) {
    const QStringList ids = x.run("xdotool", {"search", "--onlyvisible", "--name", "^ $"})
                                .out.split('\n', Qt::SkipEmptyParts);
    for (const QString& id : ids)
        if (x.run("xdotool", {"getwindowgeometry", id}).out.contains("Geometry: " + size))
            return id;
    return {};
}

QString property(const XServer& x, const QString& id, const QString& name) {
    return x.run("xprop", {"-id", id, name}).out;
}

QString position(const XServer& x, const QString& id) {
    const QString geometry = x.run("xdotool", {"getwindowgeometry", id}).out;
    return geometry.section("Position: ", 1).section(' ', 0, 0);
}

// Asks the window manager to minimise the window, then to move it: once the
// move shows, the manager has dealt with the first request too.
void tryToMinimise(const XServer& x, const QString& id) {
    const QString before = position(x, id);
    x.run("xdotool", {"windowminimize", id});
    x.run("xdotool", {"windowmove", id, "137", "91"});
    EXPECT_TRUE(waitFor([&] { return position(x, id) != before; })) << id.toStdString();
}

// The window asks for neither function (Motif hints, which most managers
// follow); openbox offers minimising anyway, so the window undoes it.
void expectNoMinimiseOrMaximise(const XServer& x, const QString& id, const char* which) {
    const QString hints = property(x, id, "_MOTIF_WM_HINTS");
    bool ok = false;
    const uint functions = hints.section(" = ", 1).section(',', 1, 1).trimmed().toUInt(&ok, 16);
    ASSERT_TRUE(ok) << which << ": " << hints.toStdString();
    EXPECT_EQ(functions & 0x8u, 0u) << which << ": minimise asked for";
    EXPECT_EQ(functions & 0x10u, 0u) << which << ": maximise asked for";
    EXPECT_FALSE(property(x, id, "_NET_WM_ALLOWED_ACTIONS").contains("MAXIMIZE")) << which;
    tryToMinimise(x, id);
    EXPECT_TRUE(waitFor([&] {
        return property(x, id, "WM_STATE").contains("Normal") &&
               !property(x, id, "_NET_WM_STATE").contains("HIDDEN");
    })) << which;
}

// Centred by the frame, not by the client area alone, which would put the
// window half a title bar too high.
void expectCentredOnTheScreen(const XServer& x, const QString& id, const char* which) {
    QRect outer;
    waitFor([&] { return (outer = x.frameRect(id.toULong())).height() > 0; });
    EXPECT_NEAR(outer.center().x(), 1920 / 2, 1) << which;
    EXPECT_NEAR(outer.center().y(), 1080 / 2, 1) << which << " at " << outer.y();
}

QString activeWindow(const XServer& x) {
    return x.run("xdotool", {"getactivewindow"}).out.trimmed();
}

} // namespace

TEST(WindowStates, SaveAndErrorWindowCannotBeMinimisedAndComeForwardWhenShown) {
    QTemporaryDir home;
    XServer x;
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.startWindowManager());
    Windows program(x, home.path());

    ASSERT_FALSE(program.run("saveas").isEmpty());
    QString save;
    ASSERT_TRUE(waitFor([&] { return !(save = windowOfSize(x, "329x126")).isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return activeWindow(x) == save; }));
    expectCentredOnTheScreen(x, save, "save window");
    expectNoMinimiseOrMaximise(x, save, "save window");

    // The folder is gone: the error window comes forward and is the active one.
    ASSERT_FALSE(program.run("missing").isEmpty());
    QString errors;
    ASSERT_TRUE(waitFor([&] { return !(errors = windowOfSize(x, "409x165")).isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return activeWindow(x) == errors; }));
    expectCentredOnTheScreen(x, errors, "error window");
    expectNoMinimiseOrMaximise(x, errors, "error window");

    // "Speichern unter" again while the error window has the focus.
    ASSERT_FALSE(program.run("saveas").isEmpty());
    EXPECT_TRUE(waitFor([&] { return activeWindow(x) == save; }));
    EXPECT_TRUE(property(x, save, "WM_STATE").contains("Normal"));

    // The user sees the error window, so a save with the upload switch on
    // turns it off (the window says why).
    EXPECT_TRUE(program.run("upload").contains("upload off"));
}

namespace {

struct Dialog {
    const char* name;
    const char* open;  // the probe's command that shows it
    const char* close; // and the one that closes it, as its close box does
    const char* size;
    const char* probeName; // how the probe's "where" calls it
    bool busy;             // shown with both cores kept busy
};

class DialogPlaces : public ::testing::TestWithParam<DesktopKind> {};

// Shown again and again, each window comes back where its frame was when it
// was closed: centred the first time, and where the user moved it later.
// The main window crept up by its title bar at every show on mutter and
// marco until it was placed before each map; these must not either.
TEST_P(DialogPlaces, ShownAgainWhereItWas) {
    QTemporaryDir home;
    XServer x(1920, 1080);
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    DesktopSession session(x, GetParam());
    ASSERT_TRUE(session.start()) << session.failure().toStdString();
    Windows program(x, home.path());
    for (const Dialog& dialog :
         {Dialog{"save window", "saveas", "closesave", "329x126", "save", false},
          Dialog{"error window", "missing", "closeerror", "409x165", "error", true}}) {
        std::unique_ptr<CpuLoad> load;
        if (dialog.busy)
            load = std::make_unique<CpuLoad>(2);
        QRect last;
        for (int show = 0; show < 4; ++show) {
            SCOPED_TRACE(testing::Message() << dialog.name << " show " << show);
            ASSERT_FALSE(program.run(dialog.open).isEmpty());
            QString id;
            ASSERT_TRUE(waitFor([&] { return !(id = windowOfSize(x, dialog.size)).isEmpty(); }));
            QRect frame;
            if (show == 0) {
                // Framed once the manager has told its frame, and still.
                QRect before;
                ASSERT_TRUE(waitFor([&] {
                    before = frame;
                    frame = x.frameRect(id.toULong());
                    return frame.height() > x.clientRect(id.toULong()).height() && frame == before;
                }));
                EXPECT_NEAR(frame.center().x(), 1920 / 2, 1);
            } else {
                EXPECT_TRUE(
                    waitFor([&] { return (frame = x.frameRect(id.toULong())) == last; }, 3000))
                    << "frame at " << frame.x() << ',' << frame.y() << ", was at " << last.x()
                    << ',' << last.y();
            }
            last = frame;
            if (show == 2) {
                // The user moves it; that is where it comes back next time.
                x.run("xdotool", {"windowmove", id, "137", "91"});
                ASSERT_TRUE(waitFor([&] { return (last = x.frameRect(id.toULong())) != frame; }));
                // Closed at once, before the program has heard of the move,
                // it would be right to bring it back where it knew it to be.
                const QPoint client = x.clientRect(id.toULong()).topLeft();
                const QString told =
                    QString("%1 at %2,%3\n").arg(dialog.probeName).arg(client.x()).arg(client.y());
                ASSERT_TRUE(waitFor([&] { return program.run("where").contains(told); }));
            }
            ASSERT_FALSE(program.run(dialog.close).isEmpty());
            ASSERT_TRUE(waitFor([&] { return windowOfSize(x, dialog.size).isEmpty(); }));
        }
    }
}

const DesktopKind kDialogDesktops[] = {
    {"Mutter", WindowManagerKind::Mutter, PanelKind::Tint2, CompositorKind::Own},
    {"KWin", WindowManagerKind::KWin, PanelKind::Tint2, CompositorKind::Own},
    {"Xfwm4", WindowManagerKind::Xfwm4, PanelKind::Xfce4, CompositorKind::Own},
    {"Marco", WindowManagerKind::Marco, PanelKind::Tint2, CompositorKind::Own},
    {"Fluxbox", WindowManagerKind::Fluxbox, PanelKind::Own, CompositorKind::Off},
    {"IceWM", WindowManagerKind::IceWM, PanelKind::Own, CompositorKind::Off},
    {"Openbox", WindowManagerKind::Openbox, PanelKind::Tint2, CompositorKind::Off},
};

INSTANTIATE_TEST_SUITE_P(X11, DialogPlaces, ::testing::ValuesIn(kDialogDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
