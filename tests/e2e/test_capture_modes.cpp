// The capture modes from the command line: each against the position-coded
// pattern, to a file, to standard output, to the clipboard and the viewer,
// with and without a running program.
#include "support/Bildfang.h"
#include "support/XServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A private home, state and runtime folder, as one user's.
struct User {
    // Both folders are deleted with the User, so it is declared before the Bildfang that uses them
    // and outlives that program.
    QTemporaryDir home;
    QTemporaryDir runtime;
    QStringList env() const {
        return {"HOME=" + home.path(), "XDG_RUNTIME_DIR=" + runtime.path(),
                "XDG_STATE_HOME=" + home.path() + "/state"};
    }
};

struct Capture {
    XServer::Result result;
    QImage picture;
};

// Runs `bildfang ARGS --output FILE` and reads the file.
Capture captureToFile(const XServer& x, const User& user, QStringList args,
                      const QString& name = "shot.png", const QStringList& extraEnv = {}) {
    const QString file = user.home.filePath(name);
    // A file left by an earlier call under the same name would pass for this call's picture if the
    // program wrote nothing. With it gone, a failed run gives a null picture, whose size matches
    // no expected one.
    QFile::remove(file);
    args << "--output" << file;
    Capture c;
    c.result = x.run(builtProgram("bildfang"), args, 20000, user.env() + extraEnv);
    c.picture = QImage(file);
    return c;
}

// `device` is the place on the screen the picture should come from, so a picture of the right size
// taken a pixel off still fails. ASSERT leaves only this helper, not the calling test: in a loop
// the remaining cases still run.
void expectPattern(const Capture& c, const QRect& device, const std::string& what) {
    EXPECT_EQ(c.result.code, 0) << what << ": " << c.result.err.toStdString();
    ASSERT_EQ(c.picture.size(), device.size()) << what;
    EXPECT_EQ(mismatches(c.picture, device), 0) << what;
}

} // namespace

// The expected rectangles are device pixels, the same at either scale. At scale 2 the region
// 201x151+301+201 has odd numbers throughout: halved to logical pixels, 301 would be 150.5, so
// rounding on the way would show as a wrong size or shifted pixels. 7x5+1913+1075 ends exactly at
// 1920 and 1080, the last rectangle of that size that still fits.
TEST(CaptureModes, EachModeGivesTheScreensDevicePixels) {
    struct Case {
        const char* name;
        QStringList args;
        QStringList env;
        QRect device;
        QString file = "shot.png";
    };
    // One case a row.
    // clang-format off
    const Case cases[] = {
        {"whole desktop", {"--full"}, {}, QRect(0, 0, 1920, 1080)},
        {"whole desktop at scale 2", {"--full"}, {"QT_SCALE_FACTOR=2"}, QRect(0, 0, 1920, 1080)},
        {"region", {"--region", "200x150+300+200"}, {}, QRect(300, 200, 200, 150)},
        {"region of odd pixels at scale 2", {"--region=201x151+301+201"}, {"QT_SCALE_FACTOR=2"},
         QRect(301, 201, 201, 151)},
        {"region touching the far corner", {"--region", "7x5+1913+1075"}, {},
         QRect(1913, 1075, 7, 5)},
        {"screen", {"--screen"}, {}, QRect(0, 0, 1920, 1080)},
        {"as BMP", {"--region", "64x48+1000+900"}, {}, QRect(1000, 900, 64, 48), "shot.bmp"},
    };
    // clang-format on
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    User user;
    for (const Case& c : cases)
        expectPattern(captureToFile(x, user, c.args, c.file, c.env), c.device, c.name);

    // JPEG is lossy, so the pixels cannot be held against the pattern exactly; exit code and size
    // are all that is checked.
    const Capture jpeg = captureToFile(x, user, {"--region", "64x48+8+8"}, "shot.jpg");
    EXPECT_EQ(jpeg.result.code, 0);
    EXPECT_EQ(jpeg.picture.size(), QSize(64, 48));
}

// The monitor at x 1920 is listed first, so neither the list order nor the origin gives away which
// screen is meant; the pointer has to decide. The region 300x200+1800+800 ends at x 2100 and so
// takes 120 columns from the left monitor and 180 from the right.
TEST(CaptureModes, ScreenUnderThePointerWithThePrimaryNotAtTheOrigin) {
    XServer x(3840, 1080);
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.setMonitors({QRect(1920, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}));
    x.paintPattern();
    User user;
    for (const QStringList& env : {QStringList{}, QStringList{"QT_SCALE_FACTOR=2"}}) {
        const std::string scale = env.isEmpty() ? "scale 1" : "scale 2";
        // Without --sync the capture could start before the pointer has arrived and pick the other
        // screen.
        x.run("xdotool", {"mousemove", "--sync", "500", "500"});
        expectPattern(captureToFile(x, user, {"--screen"}, "shot.png", env),
                      QRect(0, 0, 1920, 1080), "left screen, " + scale);
        x.run("xdotool", {"mousemove", "--sync", "3000", "100"});
        expectPattern(captureToFile(x, user, {"--screen"}, "shot.png", env),
                      QRect(1920, 0, 1920, 1080), "primary on the right, " + scale);
        expectPattern(captureToFile(x, user, {"--full"}, "shot.png", env), QRect(0, 0, 3840, 1080),
                      "both, " + scale);
        expectPattern(captureToFile(x, user, {"--region", "300x200+1800+800"}, "shot.png", env),
                      QRect(1800, 800, 300, 200), "across both, " + scale);
    }
}

TEST(CaptureModes, ActiveWindowWithItsFrameOnlyWhenAsked) {
    for (const bool manager : {false, true}) {
        const std::string desktop = manager ? "openbox" : "no window manager";
        XServer x;
        ASSERT_TRUE(x.ok());
        x.paintPattern();
        if (manager) {
            ASSERT_TRUE(x.startWindowManager());
        }
        // The window's content is not the pattern, so the captures below are compared with the
        // test's own grab of the same rectangle.
        x.start("xmessage", {"-geometry", "300x100+200+150", "Fenster"});
        QString window;
        // The search prints one id a line and nothing until the window is mapped; the first line
        // is taken.
        ASSERT_TRUE(waitFor([&] {
            window = x.run("xdotool", {"search", "--onlyvisible", "--class", "xmessage"})
                         .out.section('\n', 0, 0);
            return !window.isEmpty();
        }));
        // windowactivate relies on a window manager, while windowfocus sets the input focus
        // directly. Both are sent and their results ignored, so the same steps serve either round.
        x.run("xdotool", {"windowactivate", "--sync", window});
        x.run("xdotool", {"windowfocus", "--sync", window});
        const unsigned long id = window.toULong();
        User user;

        const QRect client = x.clientRect(id);
        const Capture inner = captureToFile(x, user, {"--window", "--no-frame"});
        EXPECT_EQ(inner.result.code, 0) << desktop << inner.result.err.toStdString();
        EXPECT_EQ(inner.picture.size(), client.size()) << desktop;
        // QImage counts pictures of different formats as unequal even when they look the same, so
        // both sides are brought to RGB32 first.
        EXPECT_EQ(inner.picture.convertToFormat(QImage::Format_RGB32),
                  x.grab(client).convertToFormat(QImage::Format_RGB32))
            << desktop;

        const Capture framed = captureToFile(x, user, {"--window"});
        EXPECT_EQ(framed.result.code, 0) << desktop << framed.result.err.toStdString();
        const QRect frame = x.frameRect(id);
        if (manager) {
            // If the frame were no taller than the client area, the comparison below could not
            // tell a framed capture from an unframed one.
            EXPECT_GT(frame.height(), client.height()) << "openbox draws a title bar";
            ASSERT_EQ(framed.picture.size(), frame.size());
            EXPECT_EQ(framed.picture.convertToFormat(QImage::Format_RGB32),
                      x.grab(frame).convertToFormat(QImage::Format_RGB32));
        } else {
            // No frame but the window's own one-pixel border.
            EXPECT_EQ(framed.picture.size(), client.size() + QSize(2, 2));
        }
    }
}

TEST(CaptureModes, LastRegionInANewProcessAfterACut) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    User user;
    // The home is new, so no region is stored yet: a well-formed request that cannot be met, hence
    // code 1 and not 2.
    const Capture none = captureToFile(x, user, {"--last-region"});
    EXPECT_EQ(none.result.code, 1);
    EXPECT_TRUE(none.result.err.contains("no cut yet")) << none.result.err.toStdString();

    const QRect region(300, 200, 211, 157);
    {
        // The block makes sure the first program has ended before the last region is asked for.
        // The new process can then know the rectangle only from what was kept outside the first
        // one.
        Bildfang app(x, user.env());
        const QString viewer = app.cut(region);
        ASSERT_FALSE(viewer.isEmpty());
        app.keyInViewer(viewer, "ctrl+x"); // "&Beenden"
        ASSERT_TRUE(app.ended());
    }
    expectPattern(captureToFile(x, user, {"--last-region"}), region, "the last cut's rectangle");
}

TEST(CaptureModes, StandardOutputIntoAnImageReader) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    User user;
    const QString bmp = user.home.filePath("read.bmp");
    // The shell takes the first argument after the script as $0 and the next as $1, so neither
    // path needs quoting inside the script. The pipe's exit code is that of convert: a failing
    // capture shows up through convert finding no PNG to read.
    const XServer::Result piped =
        x.run("sh",
              {"-c", "\"$0\" --region 320x240+640+480 --output - | convert png:- bmp:\"$1\"",
               builtProgram("bildfang"), bmp},
              20000, user.env());
    EXPECT_EQ(piped.code, 0) << piped.err.toStdString();
    const QImage read(bmp);
    ASSERT_EQ(read.size(), QSize(320, 240));
    EXPECT_EQ(mismatches(read, QRect(640, 480, 320, 240)), 0);
}

// Code 2 is for requests wrong in themselves, such as a malformed rectangle or an unknown file
// ending. Code 1 is for well-formed ones that the desktop or the disk cannot meet: 10x10+1915+0
// would reach x 1925 on a desktop 1920 wide.
TEST(CaptureModes, BadRequestsExitWithTheirCodeAndReason) {
    XServer x;
    ASSERT_TRUE(x.ok());
    User user;
    struct Case {
        QStringList args;
        int code;
        QString said;
    };
    // One case a row.
    // clang-format off
    const Case cases[] = {
        {{"--region", "200x150"}, 2, "'200x150' is not a rectangle WxH+X+Y"},
        {{"--region", "0x5+1+1", "--output", "a.png"}, 2, "'0x5+1+1' is not a rectangle"},
        {{"--full", "--output", "a.gif"}, 2, "must end in .png, .jpg or .bmp"},
        {{"--region", "10x10+1915+0", "--output", "a.png"}, 1,
         "the rectangle 10x10+1915+0 does not lie on the desktop whole"},
        {{"--full", "--output", "/nonexistent/folder/a.png"}, 1, "could not be written"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // LANG is fixed because the expected texts are the English ones.
        const XServer::Result r =
            x.run(builtProgram("bildfang"), c.args, 20000, user.env() + QStringList{"LANG=C"});
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_TRUE(x.visibleWindows("Bildfang").isEmpty());
    }
    // The language changes the reason's wording but not the exit code.
    const XServer::Result german = x.run(builtProgram("bildfang"), {"--region", "10x"}, 20000,
                                         user.env() + QStringList{"LANG=de_DE.UTF-8"});
    EXPECT_EQ(german.code, 2);
    EXPECT_TRUE(german.err.contains("ist kein Rechteck")) << german.err.toStdString();
}

TEST(CaptureModes, ToTheViewerAndTheClipboardStartedOrRunning) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    User user;
    const QRect first(100, 100, 180, 120);
    Bildfang app(x, user.env(), {}, {"--region", "180x120+100+100"});
    QString viewer;
    ASSERT_TRUE(waitFor([&] { return !(viewer = app.viewer()).isEmpty(); }));
    EXPECT_FALSE(app.overlayUp());
    QImage held;
    // The picture may reach the clipboard later than the viewer appears, so its size is polled;
    // the assignment keeps the last picture read for the comparison below.
    ASSERT_TRUE(waitFor([&] { return (held = app.clipboardImage()).size() == first.size(); }));
    EXPECT_EQ(mismatches(held, first), 0);

    // A second start hands its mode to the running program and ends.
    const QRect second(1500, 50, 140, 90);
    const XServer::Result handed =
        x.run(builtProgram("bildfang"), {"--region", "140x90+1500+50"}, 20000, user.env());
    EXPECT_EQ(handed.code, 0) << handed.err.toStdString();
    // The second region is 140x90 and the first 180x120, so the size alone tells the new picture
    // from the one still held from before.
    ASSERT_TRUE(waitFor([&] { return (held = app.clipboardImage()).size() == second.size(); }));
    EXPECT_EQ(mismatches(held, second), 0);
    EXPECT_FALSE(app.process().state() == QProcess::NotRunning);
}

TEST(CaptureModes, AFileCaptureLeavesARunningCaptureAlone) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    User user;
    Bildfang app(x, user.env());
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    // Only the size is checked, because the running program's overlay covers the screen at this
    // moment and the pixels need not be the plain pattern.
    const Capture taken = captureToFile(x, user, {"--region", "100x100+10+10"});
    EXPECT_EQ(taken.result.code, 0) << taken.result.err.toStdString();
    EXPECT_EQ(taken.picture.size(), QSize(100, 100));
    // The overlay is still up and still cuts exactly.
    EXPECT_TRUE(app.overlayUp());
    // The cut goes through the program that was already waiting, so exact pixels here show that
    // the other process has not disturbed it.
    const QRect region(300, 200, 200, 150);
    const QString viewer = app.cut(region);
    ASSERT_FALSE(viewer.isEmpty());
    const QImage picture = app.copyFromViewer(viewer);
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, region), 0);
}
