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

TEST(ComposedScreen, ACompositorThatRepaintsLateIsWaitedFor) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    QProcess* compositor = x.startCompositor();
    ASSERT_TRUE(compositor);
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    const QRect region(400, 300, 320, 200);
    press(app, region);
    // Frozen with the overlay on the screen: a copy taken now would hold it.
    ::kill(pid_t(compositor->processId()), SIGSTOP);
    app.xdo({"mouseup", "1"});
    EXPECT_FALSE(waitFor([&] { return !app.viewer().isEmpty(); }, 700));
    ::kill(pid_t(compositor->processId()), SIGCONT);
    QString viewer;
    ASSERT_TRUE(waitFor([&] { return !(viewer = app.viewer()).isEmpty(); }));
    const QImage picture = app.copyFromViewer(viewer);
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, region), 0);
}

TEST(ComposedScreen, ACompositorThatNeverRepaintsEndsInTheErrorAndNoPicture) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    QProcess* compositor = x.startCompositor();
    ASSERT_TRUE(compositor);
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    press(app, QRect(400, 300, 320, 200));
    ::kill(pid_t(compositor->processId()), SIGSTOP);
    app.xdo({"mouseup", "1"});
    ASSERT_TRUE(waitFor([&] { return dialogShown(x, app); }, 15000));
    ::kill(pid_t(compositor->processId()), SIGCONT);
    EXPECT_FALSE(app.overlayUp());
    EXPECT_TRUE(app.mainUp()); // back for another try
    EXPECT_TRUE(app.clipboardImage().isNull());
    // The only other window of ours is the message: no viewer.
    for (const QString& id : app.windows("^Bildfang$"))
        if (id != app.mainWindow())
            EXPECT_TRUE(x.run("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).out.contains("DIALOG"));
}
