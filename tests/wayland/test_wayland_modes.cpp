// The capture modes in a Wayland session: the compositor's whole desktop,
// then cut to the screen or rectangle asked for; the active window refused.
#include "support/Bildfang.h"
#include "support/WaylandDesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// `bildfang ARGS` in the session under a home of the test's own, through a
// shell so that the home and a pipe can be given.
WaylandDesktop::Result bildfang(const WaylandDesktop& desktop, const QString& home,
                                const QString& args) {
    // The shell puts the two words after the script into $0 and $1, so the home and the program
    // path stay whole whatever they hold. args becomes part of the script: the shell splits it and
    // acts on a pipe in it, so a path in it must hold no blanks or shell characters.
    return desktop.run("sh", {"-c", "HOME=\"$0\" \"$1\" " + args, home, builtProgram("bildfang")});
}

// An unreadable file gives a null picture of size 0x0, which the callers' size checks catch.
QImage written(const QString& file) {
    QImage picture(file);
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(WaylandModes, EachModeOnOneOutputAndWhatIsRefused) {
    WaylandDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    QTemporaryDir home;
    const QString file = home.filePath("shot.png");
    struct Case {
        const char* args;
        QRect area;
    };
    // The last region ends on the output's last pixel: 1917 + 3 = 1920 and 1078 + 2 = 1080.
    const Case cases[] = {
        {"--full", QRect(0, 0, 1920, 1080)},
        {"--screen", QRect(0, 0, 1920, 1080)},
        {"--region 200x150+300+200", QRect(300, 200, 200, 150)},
        {"--region 3x2+1917+1078", QRect(1917, 1078, 3, 2)},
    };
    for (const Case& c : cases) {
        // The first two cases expect the same picture, so a file left by one would satisfy the
        // pixel check of the next.
        QFile::remove(file);
        const auto r = bildfang(desktop, home.path(), QString(c.args) + " --output " + file);
        EXPECT_EQ(r.code, 0) << c.args << ": " << r.err.toStdString();
        const QImage picture = written(file);
        ASSERT_EQ(picture.size(), c.area.size()) << c.args;
        EXPECT_EQ(mismatches(picture, 0, c.area.topLeft()), 0) << c.args;
    }

    const auto window = bildfang(desktop, home.path(), "--window --output " + file);
    EXPECT_EQ(window.code, 1);
    EXPECT_TRUE(window.err.contains("Wayland")) << window.err.toStdString();
    // Well formed, but 1910 + 20 = 1930 reaches past the output's 1920 pixels: code 1, as for the
    // refused window.
    const auto bad = bildfang(desktop, home.path(), "--region 20x20+1910+0 --output " + file);
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains("20x20+1910+0")) << bad.err.toStdString();
    // A size without an offset is no region at all, which has its own code, 2.
    const auto geometry = bildfang(desktop, home.path(), "--region 20x20 --output " + file);
    EXPECT_EQ(geometry.code, 2);
    EXPECT_TRUE(geometry.err.contains("20x20")) << geometry.err.toStdString();
}

TEST(WaylandModes, StandardOutputAndTheClipboardAfterTheEnd) {
    WaylandDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    QTemporaryDir home;
    // The code of a pipe is that of its last command, convert, so a failure of the program shows
    // only through what convert could read.
    const auto piped = bildfang(desktop, home.path(),
                                "--region 320x240+640+480 --output - | "
                                "convert png:- bmp:" +
                                    home.filePath("read.bmp"));
    EXPECT_EQ(piped.code, 0) << piped.err.toStdString();
    const QImage read = written(home.filePath("read.bmp"));
    ASSERT_EQ(read.size(), QSize(320, 240));
    EXPECT_EQ(mismatches(read, 0, QPoint(640, 480)), 0);

    const auto copied = bildfang(desktop, home.path(), "--region 90x70+10+20 --clipboard");
    EXPECT_EQ(copied.code, 0) << copied.err.toStdString();
    QImage held;
    // The picture compared is the one from the try that had the right size, not a second read of
    // the clipboard.
    ASSERT_TRUE(waitFor([&] { return (held = desktop.clipboardImage()).size() == QSize(90, 70); }));
    EXPECT_EQ(mismatches(held.convertToFormat(QImage::Format_RGB32), 0, QPoint(10, 20)), 0);
}

TEST(WaylandModes, SecondOutputAtScaleTwoAndTheLastRegionAfterACut) {
    WaylandDesktop desktop(true);
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    // Desktop pixels are those of the whole-desktop copy: the layout at the
    // highest scale, 5760×2160 here.
    QTemporaryDir home;
    const QString file = home.filePath("shot.png");
    auto r = bildfang(desktop, home.path(), "--full --output " + file);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(written(file).size(), QSize(5760, 2160));
    // The second output starts at 1920 in the layout, at 1920 * 2 = 3840 in desktop pixels, so
    // 4200 lies 360 pixels into it.
    r = bildfang(desktop, home.path(), "--region 400x300+4200+200 --output " + file);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QImage picture = written(file);
    ASSERT_EQ(picture.size(), QSize(400, 300));
    EXPECT_EQ(mismatches(picture, 1, QPoint(4200 - 3840, 200)), 0);

    // A cut on the second output, then its rectangle again from a new process.
    const QRect second(2100, 100, 200, 150);
    Bildfang app(desktop);
    ASSERT_TRUE(app.cut(second)) << app.errorOutput().toStdString();
    app.keys({"-M", "ctrl", "x", "-m", "ctrl"}); // "&Beenden"
    ASSERT_TRUE(app.ended());
    // The cut was made under app.home(), so this run gets that home. Its pixels are those of the
    // region above: (2100 - 1920) * 2 = 360 across, 200 down, 400x300 in size.
    r = bildfang(desktop, app.home(), "--last-region --output " + file);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    picture = written(file);
    ASSERT_EQ(picture.size(), second.size() * 2);
    EXPECT_EQ(mismatches(picture, 1, QPoint((second.x() - 1920) * 2, second.y() * 2)), 0);
}
