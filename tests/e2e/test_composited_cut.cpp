// Cuts under a compositing manager: the copy waits for proof that the
// compositor has taken the overlay off the screen, however long it takes,
// and ends in a clear message when the proof never comes.
#include "support/Bildfang.h"
#include "support/DesktopSession.h"
#include "support/XServer.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

namespace {

// A dialog of ours is shown: the error box.
bool dialogShown(const XServer& x, const Bildfang& app) {
    for (const QString& id : app.windows("^Bildfang$"))
        if (x.run("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).out.contains("DIALOG"))
            return true;
    return false;
}

void press(const Bildfang& app, const QRect& region) {
    app.xdo({"mousemove", "--sync", QString::number(region.x()), QString::number(region.y())});
    app.xdo({"mousedown", "1"});
    app.xdo({"mousemove", "--sync", QString::number(region.right() + 1),
             QString::number(region.bottom() + 1)});
}

// What the overlay must look like over the pattern while `selection` is
// dragged: the white sheet at 180/255 outside it, the screen itself inside.
// Sampled at a few places off the selection's outline and the corners.
bool overlayLooksRight(const XServer& x, const QRect& selection) {
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
               std::abs(qBlue(a) - qBlue(b)) <= 3;
    };
    const auto sheetOver = [](QRgb p) {
        const auto c = [](int v) { return (255 * 180 + v * 75 + 127) / 255; };
        return qRgb(c(qRed(p)), c(qGreen(p)), c(qBlue(p)));
    };
    for (const QPoint at : {selection.center(), selection.topLeft() + QPoint(3, 3),
                            selection.bottomRight() - QPoint(3, 3)})
        if (!near(x.pixel(at.x(), at.y()), XServer::patternAt(at.x(), at.y())))
            return false;
    for (const QPoint at : {selection.topLeft() - QPoint(20, 20),
                            selection.bottomRight() + QPoint(20, 20), QPoint(960, 40)})
        if (!near(x.pixel(at.x(), at.y()), sheetOver(XServer::patternAt(at.x(), at.y()))))
            return false;
    return true;
}

// When the screen does not show the overlay right: what the overlay itself
// holds at the same places, to tell a compositor that shows an old picture
// of it from an overlay that did not draw.
std::string overlayAgainstScreen(const XServer& x, const Bildfang& app, const QRect& selection) {
    const QStringList overlays = app.windows("^Bildfang - Ausschnitt");
    std::ostringstream out;
    out << overlays.size() << " overlay window(s) viewable";
    for (const QPoint at : {selection.center(), selection.topLeft() - QPoint(20, 20)}) {
        out << "; at " << at.x() << "," << at.y() << " screen " << std::hex
            << (x.pixel(at.x(), at.y()) & 0xFFFFFF) << " pattern "
            << (XServer::patternAt(at.x(), at.y()) & 0xFFFFFF);
        for (const QString& id : overlays)
            out << " overlay " << x.windowPixel(id.toULong(), at.x(), at.y());
        out << std::dec;
    }
    return out.str();
}

} // namespace

class CompositingDesktop : public ::testing::TestWithParam<DesktopKind> {};

// Cuts in a row with "Neu ausschneiden" between them, first on an idle
// machine, then with both cores busy: each exact through the clipboard, and
// the overlay faded outside the selection and clear within while dragging.
TEST_P(CompositingDesktop, CutsInARowAreExactAndTheOverlayLooksRight) {
    // Known gap: mutter under Xvfb at times goes on showing an old picture
    // of the overlay for seconds (none at all after its first show, or the
    // proof colour after the overlay painted the place clear): the drag
    // shows no selection, and a cut then is given up after the bound.
    if (std::string(GetParam().name) == "Mutter" &&
        qEnvironmentVariableIsEmpty("BILDFANG_E2E_UNSTEADY"))
        GTEST_SKIP() << "known gap: unsteady on mutter; BILDFANG_E2E_UNSTEADY=1 runs it";
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    DesktopSession session(x, GetParam());
    ASSERT_TRUE(session.start()) << session.failure().toStdString();
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }, 20000));
    QString viewer;
    QRect viewerFrame;
    std::unique_ptr<CpuLoad> busy;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        if (i == 3)
            busy = std::make_unique<CpuLoad>(2);
        if (i > 0) {
            viewerFrame = x.frameRect(viewer.toULong());
            app.keyInViewer(viewer, "ctrl+n"); // "Neu ausschneiden"
            ASSERT_TRUE(
                waitFor([&] { return app.overlayUp() && app.mainUp() && app.viewer().isEmpty(); }));
        }
        // Over the main window's place and over the last viewer's, let go at
        // once: the window hidden at the press or at "Neu ausschneiden" may
        // still be on its way off the screen. The drag ends one pixel beyond
        // the region.
        const QRect reachable(0, 0, 1919, 1079);
        QRect region(150 + 90 * i, 120 + 60 * i, 300 - 20 * i, 200 + 10 * i);
        const bool overOurWindow = i == 2 || i == 4 || i == 5;
        if (i == 2 || i == 5)
            region = x.frameRect(app.mainWindow().toULong()).adjusted(-40, -30, 40, 30) & reachable;
        else if (i == 4)
            region = viewerFrame.adjusted(-10, -10, 10, 10) & reachable;
        press(app, region);
        if (!overOurWindow) {
            EXPECT_TRUE(waitFor([&] { return overlayLooksRight(x, region); }, 5000))
                << overlayAgainstScreen(x, app, region);
        }
        app.xdo({"mouseup", "1"});
        ASSERT_TRUE(waitFor([&] { return !(viewer = app.viewer()).isEmpty(); }));
        const QImage picture = app.copyFromViewer(viewer);
        ASSERT_EQ(picture.size(), region.size()) << app.said();
        EXPECT_EQ(mismatches(picture, region), 0);
    }
}

// The compositing managers people run, each with the panel its test desktop has.
const DesktopKind kCompositingDesktops[] = {
    {"Mutter", WindowManagerKind::Mutter, PanelKind::Tint2, CompositorKind::Own},
    {"KWin", WindowManagerKind::KWin, PanelKind::Tint2, CompositorKind::Own},
    {"Xfwm4Compositor", WindowManagerKind::Xfwm4, PanelKind::Tint2, CompositorKind::Own},
    {"Xfwm4PicomXrender", WindowManagerKind::Xfwm4, PanelKind::Tint2, CompositorKind::PicomXrender},
    {"Xfwm4PicomGlx", WindowManagerKind::Xfwm4, PanelKind::Tint2, CompositorKind::PicomGlx},
    {"MarcoComposite", WindowManagerKind::Marco, PanelKind::Tint2, CompositorKind::Own},
};

INSTANTIATE_TEST_SUITE_P(X11, CompositingDesktop, ::testing::ValuesIn(kCompositingDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComposedScreen, TwentyCutsInARowOnABusyMachineAreExact) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    ASSERT_TRUE(x.startWindowManager());
    ASSERT_TRUE(x.startCompositor());
    CpuLoad busy(2);
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    QString viewer;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            app.keyInViewer(viewer, "ctrl+n"); // "Neu ausschneiden"
            ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.viewer().isEmpty(); }));
        }
        const QRect region(100 + 37 * i, 80 + 23 * i, 200 + 7 * i, 120 + 5 * i);
        press(app, region);
        app.xdo({"mouseup", "1"});
        ASSERT_TRUE(waitFor([&] { return !(viewer = app.viewer()).isEmpty(); }));
        const QImage picture = app.copyFromViewer(viewer);
        ASSERT_EQ(picture.size(), region.size()) << app.said();
        EXPECT_EQ(mismatches(picture, region), 0);
    }
}

// Bildfang up under xcompmgr; `releaseFrozen` drags over a region and lets
// go of the button while the compositor is stopped, so the screen keeps
// showing the overlay until `thaw`.
class FrozenCompositor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok());
        x.paintPattern();
        compositor = x.startCompositor();
        ASSERT_TRUE(compositor);
        app = std::make_unique<Bildfang>(x);
        ASSERT_TRUE(waitFor([&] { return app->overlayUp() && app->mainUp(); }));
    }
    void releaseFrozen(const QRect& region) {
        press(*app, region);
        ::kill(pid_t(compositor->processId()), SIGSTOP);
        app->xdo({"mouseup", "1"});
    }
    void thaw() { ::kill(pid_t(compositor->processId()), SIGCONT); }

    XServer x;
    QProcess* compositor = nullptr;
    std::unique_ptr<Bildfang> app;
};

TEST_F(FrozenCompositor, ACompositorThatRepaintsLateIsWaitedFor) {
    const QRect region(400, 300, 320, 200);
    releaseFrozen(region);
    // A copy taken now would hold the overlay.
    EXPECT_FALSE(waitFor([&] { return !app->viewer().isEmpty(); }, 700));
    thaw();
    QString viewer;
    ASSERT_TRUE(waitFor([&] { return !(viewer = app->viewer()).isEmpty(); }));
    const QImage picture = app->copyFromViewer(viewer);
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, region), 0);
}

TEST_F(FrozenCompositor, ACompositorThatNeverRepaintsEndsInTheErrorAndNoPicture) {
    releaseFrozen(QRect(400, 300, 320, 200));
    ASSERT_TRUE(waitFor([&] { return dialogShown(x, *app); }, 15000));
    thaw();
    EXPECT_FALSE(app->overlayUp());
    EXPECT_TRUE(app->mainUp()); // back for another try
    EXPECT_TRUE(app->clipboardImage().isNull());
    // The only other window of ours is the message: no viewer.
    for (const QString& id : app->windows("^Bildfang$")) {
        if (id != app->mainWindow()) {
            EXPECT_TRUE(x.run("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).out.contains("DIALOG"));
        }
    }
}
