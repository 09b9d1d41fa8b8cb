// Keys and strokes through the real X server: focus, event order and timing
// that handler calls in unit tests cannot show.
#include "support/Bildfang.h"
#include "support/XServer.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

#include <memory>

namespace {

QImage rootShot(const XServer& x, const QString& folder) {
    const QString file = folder + "/root.png";
    x.run("import", {"-window", "root", file});
    return QImage(file);
}

QRect windowRect(const XServer& x, const QString& id) {
    const QString out = x.run("xdotool", {"getwindowgeometry", id}).out;
    const QString position = out.section("Position: ", 1).section(' ', 0, 0);
    const QString size = out.section("Geometry: ", 1).section('\n', 0, 0).trimmed();
    return QRect(position.section(',', 0, 0).toInt(), position.section(',', 1, 1).toInt(),
                 size.section('x', 0, 0).toInt(), size.section('x', 1, 1).toInt());
}

// Puts text on the clipboard, so a picture there afterwards was put there anew.
QString str(int v) {
    return QString::number(v);
}

// A program with a snippet of `region` in the viewer, and where the viewer shows it.
struct ViewerRoad {
    ViewerRoad(XServer& x, const QRect& region, const QStringList& env = {})
        : x(x), app(x, env), region(region) {
        viewer = app.cut(region);
        if (viewer.isEmpty())
            return;
        // The snippet shows once the viewer has painted it.
        waitFor([&] {
            const QRect window = windowRect(x, viewer);
            snippetAt = shownAt(rootShot(x, shots.path()), region, window);
            return snippetAt.x() >= 0;
        });
    }
    bool ready() const { return !viewer.isEmpty() && snippetAt.x() >= 0; }
    // A screen point over the snippet, from a snippet pixel.
    QPoint on(int px, int py) const { return snippetAt + QPoint(px, py); }
    // The edit panel sits at the top of the client area, centred on it.
    QPoint editPanel() const { return snippetAt + QPoint(region.width() / 2 - 288, 1); }
    void focusViewer() const { app.xdo({"windowfocus", "--sync", viewer}); }
    void key(const QString& name) const { app.xdo({"key", name}); }
    // Ctrl+C and the picture it put on the clipboard.
    QImage copy() const {
        return app.copiedPicture([this] { key("ctrl+c"); });
    }

    XServer& x;
    QTemporaryDir shots;
    Bildfang app;
    QRect region;
    QString viewer;
    QPoint snippetAt{-1, -1};
};

const QRect kRegion(200, 150, 700, 400); // fits the screen: the client area is the snippet

// A patterned screen with kRegion cut into the viewer, and the viewer focused.
class ViewerOnPattern : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok());
        x.paintPattern();
        road = std::make_unique<ViewerRoad>(x, kRegion);
        ASSERT_TRUE(road->ready());
        road->focusViewer();
    }

    XServer x;
    std::unique_ptr<ViewerRoad> road;
};

class ViewerKeys : public ViewerOnPattern {};
class ViewerStrokes : public ViewerOnPattern {};

} // namespace

TEST_F(ViewerKeys, CtrlCAndCtrlXWorkAfterThePenWidthFieldHadTheFocus) {
    road->key("ctrl+b");
    // Into the pen width field, and a digit typed there.
    const QPoint field = road->editPanel() + QPoint(150 + 28, 14 + 17);
    road->app.click(field.x(), field.y());
    road->key("3");
    const QImage picture = road->copy();
    ASSERT_EQ(picture.size(), kRegion.size());
    EXPECT_EQ(mismatches(picture, kRegion), 0);
    road->key("ctrl+x");
    EXPECT_TRUE(road->app.ended());
}

TEST_F(ViewerKeys, AltBTwiceKeepsTheProgramWithTheEditPanelOpen) {
    road->key("alt+b");
    road->key("alt+b");
    EXPECT_FALSE(road->app.ended(1500));
    // The panel is open with the rectangle in hand: a drag draws.
    road->app.drag(road->on(100, 200), road->on(300, 350));
    road->focusViewer();
    const QImage picture = road->copy();
    ASSERT_EQ(picture.size(), kRegion.size());
    EXPECT_GT(mismatches(picture, kRegion), 300);
}

TEST_F(ViewerStrokes, AStrokeBegunRightAfterAnotherIsDrawn) {
    road->key("ctrl+b");
    const QPoint a = road->on(100, 200), b = road->on(200, 260), c = road->on(420, 380);
    // Within Qt's double-click time, the second press at the first release's spot.
    road->app.xdo({"mousemove", str(a.x()), str(a.y()), "mousedown", "1", "mousemove", str(b.x()),
                   str(b.y()), "mouseup", "1", "sleep", "0.1", "mousedown", "1", "mousemove",
                   str(c.x()), str(c.y()), "mouseup", "1"});
    road->focusViewer();
    const QImage picture = road->copy();
    ASSERT_EQ(picture.size(), kRegion.size());
    // The second rectangle's far edges, from (200, 260) to (420, 380).
    const QRect bottomEdge(300, 379, 1, 1), rightEdge(419, 320, 1, 1);
    for (const QRect& edge : {bottomEdge, rightEdge})
        EXPECT_GT(mismatches(picture.copy(edge), edge.translated(kRegion.topLeft())), 0)
            << edge.x() << "," << edge.y();
}

TEST(FastPenStrokes, AZigZagOnAFullHdSnippetKeepsEveryCorner) {
    XServer x(2560, 1600);
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    QTemporaryDir home;
    const QString settings = home.filePath(".config/Bildfang/Settings");
    ASSERT_TRUE(QDir().mkpath(settings));
    QFile file(settings + "/Settings.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[MainSettings]\r\nPenColor=clRed\r\nPenSize=1\r\n");
    file.close();
    const QRect region(20, 20, 1920, 1080);
    ViewerRoad road(x, region, {"HOME=" + home.path()});
    ASSERT_TRUE(road.ready());
    road.focusViewer();
    road.key("ctrl+b");
    const QPoint pen = road.editPanel() + QPoint(98 + 20, 11 + 20);
    road.app.click(pen.x(), pen.y());

    // 150 corners at 500 moves a second, below the edit panel. With both
    // cores saturated by other work a move can still go missing before the
    // program sees it; one of three strokes must keep every corner.
    QStringList lost;
    QString rate;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int top = 150 + 300 * attempt, bottom = top + 250;
        QStringList stroke{"stroke", "1500"};
        QVector<QPoint> corners;
        for (int i = 0; i < 150; ++i)
            corners << QPoint(200 + 10 * i, i % 2 == 0 ? top : bottom);
        for (const QPoint& corner : corners) {
            const QPoint at = road.on(corner.x(), corner.y());
            stroke << str(at.x()) << str(at.y());
        }
        const auto sent = x.run(builtProgram("bildfang-probe"), stroke);
        ASSERT_EQ(sent.code, 0) << sent.err.toStdString();
        rate = sent.out.trimmed();
        road.focusViewer();
        const QImage picture = road.copy();
        ASSERT_EQ(picture.size(), region.size());
        // A line leaves out its last pixel, so the final corner is not drawn.
        lost.clear();
        for (int i = 0; i + 1 < corners.size(); ++i)
            if ((picture.pixel(corners[i]) & 0xFFFFFF) != 0xFF0000)
                lost << QString::number(i);
        if (lost.isEmpty())
            break;
    }
    std::printf("zig-zag: %s moves a second\n", qPrintable(rate));
    EXPECT_TRUE(lost.isEmpty()) << "corners lost: " << lost.join(' ').toStdString();
}

TEST(EscapeKey, PutsTheOverlayAwayAndClosesTheOptionsWindow) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    const QString overlay = app.windows("^Bildfang - Ausschnitt").value(0);
    app.xdo({"windowfocus", "--sync", overlay});
    app.xdo({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return !app.overlayUp(); }));
    EXPECT_TRUE(app.mainUp());

    const QPoint main(1920 - 249 - 9, 356);
    app.click(main.x() + 168 + 36, main.y() + 28); // Optionen
    ASSERT_TRUE(waitFor([&] { return !app.windows("^Optionen$").isEmpty(); }));
    app.xdo({"windowfocus", "--sync", app.windows("^Optionen$").value(0)});
    app.xdo({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return app.windows("^Optionen$").isEmpty(); }));
    EXPECT_FALSE(app.ended(500));
}

TEST(EscapeKey, ClosesTheSaveWindow) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    Bildfang app(x);
    const QString viewer = app.cut(QRect(300, 200, 200, 150));
    ASSERT_FALSE(viewer.isEmpty());
    app.xdo({"windowfocus", "--sync", viewer, "key", "alt+d", "Return"}); // "Speichern unter"
    ASSERT_TRUE(waitFor([&] { return !app.windows("^ $").isEmpty(); }));
    app.xdo({"windowfocus", "--sync", app.windows("^ $").value(0)});
    app.xdo({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return app.windows("^ $").isEmpty(); }));
    EXPECT_FALSE(app.viewer().isEmpty());
}

TEST_F(ViewerStrokes, CtrlZUndoesAStrokeAndCtrlYAndCtrlShiftZRedoIt) {
    road->key("ctrl+b");
    road->app.drag(road->on(100, 120), road->on(300, 280));
    road->focusViewer();
    const QImage drawn = road->copy();
    ASSERT_EQ(drawn.size(), kRegion.size());
    ASSERT_GT(mismatches(drawn, kRegion), 300);

    for (const char* redo : {"ctrl+y", "ctrl+shift+z"}) {
        road->key("ctrl+z");
        EXPECT_EQ(mismatches(road->copy(), kRegion), 0) << redo;
        road->key(redo);
        EXPECT_EQ(road->copy(), drawn) << redo;
    }
}

// At start one of our windows has the keyboard focus under a window manager
// as a user meets it (the main window, or the overlay where the manager keeps
// a full-screen window above its panels only while it is active): Esc puts
// the capture away, and Tab and Space reach and press the main window's
// buttons, over the overlay and without it.
TEST(KeyboardOnly, EscAtStartCancelsAndTabAndSpacePressOptionen) {
    XServer x;
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.startWindowManager());
    x.paintPattern();
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    const QString overlay = app.windows("^Bildfang - Ausschnitt").value(0);
    auto focused = [&] { return x.run("xdotool", {"getwindowfocus", "-f"}).out.trimmed(); };
    ASSERT_TRUE(waitFor([&] { return focused() == overlay || focused() == app.mainWindow(); }))
        << "none of our windows had the focus";

    // "Neu" has the focus as the window comes up; "Optionen" is two Tabs on.
    app.xdo({"key", "Tab", "Tab", "space"});
    ASSERT_TRUE(waitFor([&] { return !app.windows("^Optionen$").isEmpty(); }));
    EXPECT_TRUE(app.overlayUp());
    app.xdo({"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return !app.overlayUp(); }));
    EXPECT_TRUE(app.mainUp());

    // Without the overlay the main window has the keys.
    const QString main = app.mainWindow();
    ASSERT_TRUE(waitFor([&] { return focused() == main; }))
        << "the main window never had the focus";
    app.xdo({"key", "shift+Tab", "shift+Tab", "space"}); // "Neu", from "Optionen"
    EXPECT_TRUE(waitFor([&] { return app.overlayUp(); }));
}
