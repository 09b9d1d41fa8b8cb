// The desktops people run: with and without a window manager and a
// compositing manager, two monitors with the primary on the right, a dock
// panel, a scaled screen. In each the windows land where they belong from
// their first show on, a cut is exact, and "Neu" leaves the main window
// within reach above the overlay.
#include "support/Bildfang.h"
#include "support/XServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

enum class Layout { OneScreen, PrimaryOnTheRight, Dock, ScaleTwo };

struct Desktop {
    const char* name;
    bool windowManager;
    bool compositor;
    Layout layout;
};

std::ostream& operator<<(std::ostream& out, const Desktop& d) {
    return out << d.name;
}

constexpr int kDockHeight = 40;
constexpr QRgb kDockColour = 0xFF0000C8;

// The device pixels each side of a window may be off when the screen is
// scaled: a frame of odd device pixels has no exact logical size.
int slack(int scale) {
    return scale - 1;
}

class Desktops : public ::testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        const Desktop& d = GetParam();
        const bool twoMonitors = d.layout == Layout::PrimaryOnTheRight;
        x = std::make_unique<XServer>(twoMonitors ? 3840 : 1920, 1080);
        ASSERT_TRUE(x->ok());
        if (twoMonitors)
            ASSERT_TRUE(x->setMonitors({QRect(1920, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}));
        x->paintPattern();
        if (d.windowManager)
            ASSERT_TRUE(x->startWindowManager());
        if (d.layout == Layout::Dock)
            ASSERT_TRUE(x->startDock(kDockHeight, kDockColour));
        if (d.compositor)
            ASSERT_TRUE(x->startCompositor());
        primary = twoMonitors ? QRect(1920, 0, 1920, 1080) : QRect(0, 0, 1920, 1080);
        available = d.layout == Layout::Dock ? primary.adjusted(0, 0, 0, -kDockHeight) : primary;
        QStringList env;
        if (d.layout == Layout::ScaleTwo)
            env << "QT_SCALE_FACTOR=2";
        app = std::make_unique<Bildfang>(*x, env);
        s = app->scale();
    }

    unsigned long id(const QString& window) const { return window.toULong(); }
    // A click as a user makes it: the pointer first, then the button.
    void clickAt(const QPoint& at) const {
        app->xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        app->xdo({"click", "1"});
    }
    // A point on one of the main window's buttons, 73 x 41 from (left, 8).
    QPoint mainButton(int left) const {
        const QRect client = x->clientRect(id(app->mainWindow()));
        return client.topLeft() + QPoint((left + 36) * s, (8 + 20) * s);
    }
    QString waitForWindow(const QString& title) const {
        QStringList found;
        waitFor([&] { return !(found = app->windows(title)).isEmpty(); });
        return found.value(0);
    }

    std::unique_ptr<XServer> x;
    std::unique_ptr<Bildfang> app;
    QRect primary;   // device pixels
    QRect available; // what the dock leaves
    int s = 1;
};

TEST_P(Desktops, WindowsLandInPlaceAndCutsAreExact) {
    ASSERT_TRUE(waitFor([&] { return app->overlayUp() && app->mainUp(); }));

    // The main window, as first seen: 9 pixels from the primary screen's right edge.
    const QRect main = x->frameRect(id(app->mainWindow()));
    EXPECT_NEAR(main.right(), primary.right() - 9 * s, slack(s)) << main.x() << ',' << main.y();
    EXPECT_NEAR(main.top(), primary.top() + 356 * s, slack(s));

    // The overlay covers the dock, and has no taskbar entry of its own.
    const QString overlay = app->windows("^Bildfang - Ausschnitt").value(0);
    if (GetParam().layout == Layout::Dock)
        EXPECT_TRUE(waitFor([&] { return x->pixel(500, 1080 - 10) != kDockColour; }));
    if (GetParam().windowManager)
        EXPECT_TRUE(x->run("xprop", {"-id", overlay, "_NET_WM_STATE"})
                        .out.contains("_NET_WM_STATE_SKIP_TASKBAR"));

    // "Optionen" at its place on the first press: at the primary's left edge,
    // level with the main window, unless that would leave the screen.
    clickAt(mainButton(168));
    const QString options = waitForWindow("^Optionen$");
    ASSERT_FALSE(options.isEmpty());
    QRect placed;
    ASSERT_TRUE(waitFor([&] { return (placed = x->frameRect(id(options))).width() > 1; }));
    EXPECT_NEAR(placed.left(), primary.left() + 10 * s, slack(s));
    EXPECT_NEAR(placed.top(), std::min(main.top(), available.bottom() + 1 - placed.height()),
                slack(s));
    EXPECT_LE(placed.bottom(), available.bottom());

    // "Neu" leaves the main window above the overlay: "Abbrechen" is the
    // next thing a click reaches.
    for (int round = 0; round < 2; ++round) {
        clickAt(mainButton(88)); // Abbrechen
        ASSERT_TRUE(waitFor([&] { return !app->overlayUp(); }, 5000)) << "round " << round;
        clickAt(mainButton(8)); // Neu
        ASSERT_TRUE(waitFor([&] { return app->overlayUp(); }, 5000));
    }

    // A cut starting at an odd device pixel takes exactly the pixels under the drag.
    const QRect region(primary.left() + 301, 201, 400, 300);
    app->drag(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
    QString viewer;
    ASSERT_TRUE(waitFor([&] { return !(viewer = app->viewer()).isEmpty(); }));
    const QImage picture = app->copyFromViewer(viewer);
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, region), 0)
        << "first pixel " << std::hex << picture.pixel(0, 0) << " expected "
        << XServer::patternAt(region.x(), region.y());

    // The viewer, centred on the primary screen at its minimum width.
    const QRect shown = x->frameRect(id(viewer));
    EXPECT_NEAR(shown.width(), 600 * s, 2 * slack(s));
    EXPECT_NEAR(shown.left(), primary.left() + (primary.width() - shown.width()) / 2, slack(s) + 1);
    EXPECT_NEAR(shown.top(), primary.top() + (primary.height() - shown.height()) / 2, slack(s) + 1);

    // Its smallest size is 600 x 240 with its own frame, whatever frame the main window has.
    const QString hints = x->run("xprop", {"-id", viewer, "WM_NORMAL_HINTS"}).out;
    const QRegularExpression minimum("minimum size: (\\d+) by (\\d+)");
    const auto found = minimum.match(hints);
    ASSERT_TRUE(found.hasMatch()) << hints.toStdString();
    const QSize frame = shown.size() - x->clientRect(id(viewer)).size();
    EXPECT_NEAR(found.captured(1).toInt() + frame.width(), 600 * s, 2 * slack(s));
    EXPECT_NEAR(found.captured(2).toInt() + frame.height(), 240 * s, 2 * slack(s));
}

TEST_P(Desktops, AViewerAsTallAsTheScreenStopsAtThePanel) {
    if (GetParam().layout != Layout::Dock)
        GTEST_SKIP() << "only with a panel";
    ASSERT_TRUE(waitFor([&] { return app->overlayUp() && app->mainUp(); }));
    // The whole screen but the last row and column: 1919 x 1079.
    app->drag({0, 0}, {1919, 1079});
    QString viewer;
    ASSERT_TRUE(waitFor([&] { return !(viewer = app->viewer()).isEmpty(); }));
    // Shrunk to 1535 x 863, then the tall rule: top 0, outer height 1040, width 1727.
    EXPECT_EQ(x->frameRect(id(viewer)), QRect(960 - 863, 0, 1727, 1040));
}

const Desktop kDesktops[] = {
    {"Bare", false, false, Layout::OneScreen},
    {"Openbox", true, false, Layout::OneScreen},
    {"OpenboxXcompmgr", true, true, Layout::OneScreen},
    {"Xcompmgr", false, true, Layout::OneScreen},
    {"BarePrimaryRight", false, false, Layout::PrimaryOnTheRight},
    {"OpenboxPrimaryRight", true, false, Layout::PrimaryOnTheRight},
    {"XcompmgrPrimaryRight", false, true, Layout::PrimaryOnTheRight},
    {"OpenboxDock", true, false, Layout::Dock},
    {"OpenboxXcompmgrDock", true, true, Layout::Dock},
    {"BareScaleTwo", false, false, Layout::ScaleTwo},
    {"OpenboxScaleTwo", true, false, Layout::ScaleTwo},
    {"OpenboxXcompmgrScaleTwo", true, true, Layout::ScaleTwo},
};

INSTANTIATE_TEST_SUITE_P(Matrix, Desktops, ::testing::ValuesIn(kDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
