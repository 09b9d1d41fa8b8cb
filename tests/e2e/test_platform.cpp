#include "support/Bildfang.h"
#include "support/DesktopSession.h"
#include "support/XServer.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Counts pixels of a screen copy that differ from the pattern at the same place.
long mismatches(const QImage& image) {
    long bad = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (XServer::patternAt(x, y) & 0xFFFFFF))
                ++bad;
    return bad;
}

QImage grab(XServer& x, const QString& method = {}, const QStringList& env = {}) {
    QTemporaryDir dir;
    const QString out = dir.filePath("grab.png");
    QStringList args{"grab", out};
    if (!method.isEmpty())
        args << method;
    const auto result = x.run(builtProgram("bildfang-probe"), args, 20000, env);
    EXPECT_EQ(result.code, 0) << result.err.toStdString();
    return QImage(out);
}

} // namespace

TEST(ScreenCopy, EqualsThePatternOnTheRootWindow) {
    struct Case {
        int w, h;
        const char* method;
        QStringList env;
    } cases[] = {{1920, 1080, "", {}},
                 {1920, 1080, "getimage", {}},
                 {3840, 2160, "shm", {}},
                 // Logical pixels are twice the size; the copy is still in device pixels.
                 {1920, 1080, "", {"QT_SCALE_FACTOR=2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.method << " "
                                        << c.env.join(' ').toStdString());
        XServer x(c.w, c.h);
        ASSERT_TRUE(x.ok());
        x.paintPattern();
        const QImage image = grab(x, c.method, c.env);
        ASSERT_EQ(image.size(), QSize(c.w, c.h));
        EXPECT_EQ(mismatches(image), 0);
    }
}

TEST(ScreenCopy, CoversTwoRandRMonitors) {
    XServer x(3840, 1080);
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.setMonitors({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}));
    x.paintPattern();
    const auto screens = x.run(builtProgram("bildfang-probe"), {"screens"});
    EXPECT_EQ(screens.out.count("screen "), 2) << screens.out.toStdString();
    EXPECT_TRUE(screens.out.contains("virtual 0 0 3840 1080")) << screens.out.toStdString();
    const QImage image = grab(x);
    ASSERT_EQ(image.size(), QSize(3840, 1080));
    EXPECT_EQ(mismatches(image), 0);
}

TEST(ScreenCopy, IncludesATallerSecondMonitor) {
    XServer x(3000, 1920);
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.setMonitors({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1080, 1920)}));
    x.paintPattern();
    const QImage image = grab(x);
    ASSERT_EQ(image.size(), QSize(3000, 1920));
    EXPECT_EQ(mismatches(image), 0);
}

TEST(Taskbar, FollowsTheWorkAreaOnTheRootWindow) {
    struct Case {
        std::vector<long> workArea;
        const char* expected;
    } cases[] = {
        {{0, 0, 1920, 1040}, "40"},
        {{0, 40, 1920, 1040}, "40"},
        {{}, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        XServer x;
        ASSERT_TRUE(x.ok());
        if (!c.workArea.empty())
            x.setRootCardinals("_NET_WORKAREA", c.workArea);
        const auto result = x.run(builtProgram("bildfang-probe"), {"taskbar"});
        EXPECT_EQ(result.out.trimmed(), c.expected) << result.err.toStdString();
    }
}

TEST(Compositing, IsSeenWhenAManagerRuns) {
    XServer x;
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(x.run(builtProgram("bildfang-probe"), {"compositing"}).out.trimmed(), "no");
    ASSERT_TRUE(x.startCompositor());
    EXPECT_EQ(x.run(builtProgram("bildfang-probe"), {"compositing"}).out.trimmed(), "yes");
}

TEST(PasteIntoOtherWindow, FindsItByClassAndDeliversTheClipboardImage) {
    XServer x;
    ASSERT_TRUE(x.ok());
    QTemporaryDir dir;
    QImage picture(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int xx = 0; xx < picture.width(); ++xx)
            picture.setPixel(xx, y, qRgb(xx * 6, y * 11, 200));
    ASSERT_TRUE(picture.save(dir.filePath("in.png")));
    QProcess* target = x.start(builtProgram("bildfang-paste-target"),
                               {"BildfangPasteTarget", dir.filePath("out.png")});
    // Wait for its window to be mapped before looking for it.
    for (int i = 0; i < 100; ++i) {
        if (x.run("xdotool", {"search", "--class", "BildfangPasteTarget"}).code == 0)
            break;
        QThread::msleep(50);
    }
    const auto result = x.run(builtProgram("bildfang-probe"),
                              {"paste", "BildfangPasteTarget", dir.filePath("in.png")});
    ASSERT_TRUE(target->waitForFinished(10000)) << result.out.toStdString();
    const QImage pasted(dir.filePath("out.png"));
    ASSERT_EQ(pasted.size(), picture.size());
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), picture);
}

TEST(WindowManager, OneThatIsGoneIsNotBelievedOrWaitedFor) {
    XServer x;
    ASSERT_TRUE(x.ok());
    const QString probe = builtProgram("bildfang-probe");
    QProcess* manager = x.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(waitFor([&] { return x.run(probe, {"frame"}).out.startsWith("manager yes"); }));
    // Killed, as a crash would end it: its check property stays on the root,
    // naming a window that is gone.
    manager->kill();
    manager->waitForFinished();
    ASSERT_TRUE(x.run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out.contains("window id"));
    // No manager, so no frame: known at once, not after waiting for an answer.
    EXPECT_EQ(x.run(probe, {"frame"}).out.trimmed(), "manager no frame 0 0 0 0");
}

// Whether a manager tells a window's frame before the window is shown is
// asked once per manager: asking fluxbox, which never answers, costs a wait
// at every start, so the answer is kept on the root with the manager's check
// window, and a later start believes it.
TEST(WindowManager, WhetherFramesAreToldIsAskedOncePerManager) {
    const struct {
        DesktopKind desktop;
        const char* told;
    } cases[] = {
        {{"Fluxbox", WindowManagerKind::Fluxbox, PanelKind::Own, CompositorKind::Off}, "told no"},
        {{"Openbox", WindowManagerKind::Openbox, PanelKind::Tint2, CompositorKind::Off},
         "told yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop.name);
        XServer x;
        ASSERT_TRUE(x.ok());
        x.paintPattern();
        DesktopSession desktop(x, c.desktop);
        ASSERT_TRUE(desktop.start()) << desktop.failure().toStdString();
        const QString probe = builtProgram("bildfang-probe");
        EXPECT_EQ(x.run(probe, {"told"}).out.trimmed(), c.told);
        const QString manager = QString::number(desktop.checkWindow());
        const QString kept = x.run("xprop", {"-root", "_BILDFANG_FRAMES_TOLD"}).out;
        EXPECT_TRUE(kept.contains(manager + ", " + (QString(c.told) == "told yes" ? "1" : "0")))
            << kept.toStdString();
        // The kept answer, turned round, is what a later start goes by.
        const QString turned = manager + (QString(c.told) == "told yes" ? ",0" : ",1");
        x.run("xprop", {"-root", "-f", "_BILDFANG_FRAMES_TOLD", "32c", "-set",
                        "_BILDFANG_FRAMES_TOLD", turned});
        EXPECT_NE(x.run(probe, {"told"}).out.trimmed(), c.told);
        // One kept for a manager that has since gone is not believed.
        x.run("xprop", {"-root", "-f", "_BILDFANG_FRAMES_TOLD", "32c", "-set",
                        "_BILDFANG_FRAMES_TOLD", "12345," + turned.section(',', 1)});
        EXPECT_EQ(x.run(probe, {"told"}).out.trimmed(), c.told);
    }
}

// A Wayland session whose compositor Qt cannot reach (or whose Wayland
// plugin is missing) still brings the program up, through X11, and says so.
TEST(WaylandFallback, ComesUpOnX11WithAGermanNotice) {
    XServer x;
    ASSERT_TRUE(x.ok());
    QTemporaryDir runtime;
    Bildfang app(x, {"WAYLAND_DISPLAY=wayland-nobody", "XDG_RUNTIME_DIR=" + runtime.path()});
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    EXPECT_FALSE(app.ended(0));
    EXPECT_TRUE(waitFor(
        [&] { return QString::fromStdString(app.said()).contains("läuft über X11"); }, 5000))
        << app.said();
}
