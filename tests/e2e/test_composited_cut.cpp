// Cuts under a compositing manager: the copy waits for proof that the
// compositor has taken the overlay off the screen, however long it takes,
// and ends in a clear message when the proof never comes.
#include "support/Bildfang.h"
#include "support/XServer.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Keeps both cores busy while it lives.
class BusyMachine {
public:
    BusyMachine() {
        for (auto& p : burners_) {
            p = std::make_unique<QProcess>();
            p->setStandardOutputFile(QProcess::nullDevice());
            p->start("yes", {});
            p->waitForStarted();
        }
    }
    ~BusyMachine() {
        for (auto& p : burners_) {
            p->kill();
            p->waitForFinished();
        }
    }

private:
    std::unique_ptr<QProcess> burners_[2];
};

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

} // namespace

TEST(ComposedScreen, TwentyCutsInARowOnABusyMachineAreExact) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    ASSERT_TRUE(x.startWindowManager());
    ASSERT_TRUE(x.startCompositor());
    BusyMachine busy;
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
        ASSERT_EQ(picture.size(), region.size());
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
