// The real program under Xvfb, driven with xdotool as a user would drive it.
#include "support/Bildfang.h"
#include "support/XServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Starts Bildfang, cuts `region` (device pixels) and reads the viewer's picture back.
void cutAndCheck(XServer& x, const QRect& region, const QStringList& env = {}) {
    Bildfang app(x, env);
    const QString viewer = app.cut(region);
    ASSERT_FALSE(viewer.isEmpty());
    EXPECT_FALSE(app.overlayUp());
    const QImage picture = app.copyFromViewer(viewer);
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, region), 0);
}

} // namespace

TEST(CaptureRoad, CutsThePatternUnderTheSelectionWithoutACompositor) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    cutAndCheck(x, QRect(300, 200, 200, 150));
}

TEST(CaptureRoad, CutsThePatternUnderTheSelectionWithACompositor) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    ASSERT_TRUE(x.startCompositor());
    cutAndCheck(x, QRect(300, 200, 200, 150));
}

TEST(CaptureRoad, CutsDevicePixelsAtScaleFactorTwo) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    cutAndCheck(x, QRect(300, 200, 200, 150), {"QT_SCALE_FACTOR=2"});
}

TEST(CaptureRoad, CutsOnTheSecondOfTwoMonitors) {
    XServer x(3840, 1080);
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.setMonitors({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}));
    x.paintPattern();
    cutAndCheck(x, QRect(2300, 300, 240, 160));
}

TEST(CaptureRoad, NeuAbbrechenAndEnde) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    // The main window's place: 9 pixels from the right edge, top 356 at 1080.
    const QPoint main(1920 - 249 - 9, 356);
    app.click(main.x() + 88 + 36, main.y() + 8 + 20); // Abbrechen
    ASSERT_TRUE(waitFor([&] { return !app.overlayUp(); }));
    EXPECT_TRUE(app.mainUp());
    app.click(main.x() + 8 + 36, main.y() + 8 + 20); // Neu
    ASSERT_TRUE(waitFor([&] { return app.overlayUp(); }));
    app.click(1920 - 30, 1080 - 10); // Ende
    EXPECT_TRUE(app.ended());
}

// The copy taken at the start serves the first capture only: "Neu" after the
// screen has changed cuts from the screen as it is then.
TEST(CaptureRoad, NeuCutsTheScreenAsItIsThenNotTheCopyFromTheStart) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    const QPoint main(1920 - 249 - 9, 356);
    app.click(main.x() + 88 + 36, main.y() + 8 + 20); // Abbrechen
    ASSERT_TRUE(waitFor([&] { return !app.overlayUp(); }));
    ASSERT_EQ(x.run("xsetroot", {"-solid", "#123456"}).code, 0);
    app.click(main.x() + 8 + 36, main.y() + 8 + 20); // Neu
    const QRect region(300, 200, 200, 150);
    const QString viewer = app.cut(region);
    ASSERT_FALSE(viewer.isEmpty());
    const QImage picture = app.copyFromViewer(viewer);
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(picture.pixel(199, 149), qRgb(0x12, 0x34, 0x56));
}

TEST(CaptureRoad, ExportHandsThePictureToThePaintProgram) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    // The installation's settings sit beside the program: put a copy of it
    // where they name the stand-in paint program.
    QTemporaryDir install;
    const QString program = install.filePath("bildfang");
    ASSERT_TRUE(QFile::copy(builtProgram("bildfang"), program));
    QFile ini(install.filePath("install.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Paint]\r\nProgram=" + builtProgram("bildfang-paste-target") +
               "\r\nWindowClass=BildfangPasteTarget\r\nWaitMs=10000\r\n")
                  .toLocal8Bit());
    ini.close();
    const QString out = install.filePath("pasted.png");

    Bildfang app(x, {"BILDFANG_PASTE_CLASS=BildfangPasteTarget", "BILDFANG_PASTE_OUT=" + out},
                 program);
    const QRect region(250, 150, 180, 120);
    const QString viewer = app.cut(region);
    ASSERT_FALSE(viewer.isEmpty());
    app.keyInViewer(viewer, "ctrl+e");
    // Read once the paste target has written all of it.
    QImage pasted;
    ASSERT_TRUE(waitFor([&] { return (pasted = QImage(out)).size() == region.size(); }, 15000));
    ASSERT_EQ(pasted.size(), region.size());
    EXPECT_EQ(mismatches(pasted, region), 0);
}

TEST(SettingsRoad, SavedTimeStampOptionStampsTheNextRunsCapture) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    QTemporaryDir home;
    const QString settingsFile = home.filePath(".config/Bildfang/Settings/Settings.ini");
    {
        Bildfang app(x, {"HOME=" + home.path()});
        ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
        const QPoint main(1920 - 249 - 9, 356);
        app.click(main.x() + 168 + 36, main.y() + 28); // Optionen
        ASSERT_TRUE(waitFor([&] { return !app.windows("^Optionen$").isEmpty(); }));
        // At 1080 pixels the options window sits at the left edge, level with the main window.
        const QPoint options(10, 356);
        app.click(options.x() + 16 + 8 + 28, options.y() + 242 + 29 + 28); // save settings: yes
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(settingsFile); }));
        app.click(options.x() + 16 + 11, options.y() + 83 + 11); // time stamp
        QThread::msleep(1800); // the save buttons come up after 1.5 s
        app.click(options.x() + 16 + 8 + 84,
                  options.y() + 242 + 17 + 10); // Einstellungen speichern
        ASSERT_TRUE(waitFor([&] { return app.windows("^Optionen$").isEmpty(); }));
        app.click(1920 - 30, 1080 - 10); // Ende
        ASSERT_TRUE(app.ended());
    }
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("cbTimeStamp=1")) << saved.toStdString();

    Bildfang app(x, {"HOME=" + home.path()});
    const QRect region(300, 300, 320, 120);
    const QString viewer = app.cut(region);
    ASSERT_FALSE(viewer.isEmpty());
    const QImage picture = app.copyFromViewer(viewer);
    ASSERT_EQ(picture.size(), region.size());
    // The stamp sits in the bottom-right corner; the rest is the screen.
    EXPECT_EQ(mismatches(picture.copy(0, 0, 320, 60), region.adjusted(0, 0, 0, -60)), 0);
    EXPECT_GT(mismatches(picture.copy(160, 60, 160, 60), QRect(460, 360, 160, 60)), 20);
}

TEST(WindowManager, MainWindowKeepsItsPlaceAndACutWorks) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    ASSERT_TRUE(x.startWindowManager());
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainUp(); }));
    QString main;
    for (const QString& id : app.windows("^Bildfang$"))
        main = id;
    // The frame around the client area, as the window manager reports it.
    const QString extents = x.run("xprop", {"-id", main, "_NET_FRAME_EXTENTS"}).out;
    const QStringList parts = extents.section('=', 1).split(',', Qt::SkipEmptyParts);
    ASSERT_EQ(parts.size(), 4) << extents.toStdString();
    const int left = parts[0].trimmed().toInt(), right = parts[1].trimmed().toInt();
    const int top = parts[2].trimmed().toInt();
    // xwininfo, not xdotool: xdotool counts a reparented window's frame twice.
    const QString info = x.run("xwininfo", {"-id", main}).out;
    auto field = [&](const char* name) {
        const int at = info.indexOf(QLatin1String(name));
        return at < 0 ? -1 : info.mid(at + int(strlen(name))).section('\n', 0, 0).trimmed().toInt();
    };
    EXPECT_EQ(field("Absolute upper-left X:") - left, 1920 - (249 + left + right) - 9);
    EXPECT_EQ(field("Absolute upper-left Y:") - top, 356);

    const QRect region(300, 200, 200, 150);
    const QString viewer = app.cut(region);
    ASSERT_FALSE(viewer.isEmpty());
    const QImage picture = app.copyFromViewer(viewer);
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, region), 0);
}

// The options window loads the settings after the overlay is up; a box about
// a bad file must come above the overlay, not beneath it where nobody can
// answer it, and the capture goes on once it is answered.
TEST(SettingsRoad, ABadSettingsFileIsSaidAboveTheOverlay) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    ASSERT_TRUE(x.startWindowManager());
    QTemporaryDir home;
    const QString settingsFile = home.filePath(".config/Bildfang/Settings/Settings.ini");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).path()));
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[MainSettings]\r\nBorderColor=kaputt\r\n");
    file.close();

    Bildfang app(x, {"HOME=" + home.path()});
    // The box is the "Bildfang" window that is not the main window.
    QString box;
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && !(box = app.viewer()).isEmpty(); }));
    const QString overlay = app.windows("^Bildfang - Ausschnitt").value(0);
    // Bottom to top, as the window manager stacks them.
    QStringList stacking;
    for (const QString& id : x.run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"})
                                 .out.section('#', 1)
                                 .split(',', Qt::SkipEmptyParts))
        stacking << QString::number(id.trimmed().toULong(nullptr, 16));
    ASSERT_TRUE(stacking.contains(overlay)) << stacking.join(' ').toStdString();
    EXPECT_GT(stacking.indexOf(box), stacking.indexOf(overlay)) << stacking.join(' ').toStdString();

    app.xdo({"windowfocus", "--sync", box});
    app.xdo({"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return app.mainUp() && app.overlayUp(); }));
}

// The TLS libraries serve only the upload and the stored password: a start
// that shows the overlay has neither mapped.
TEST(CaptureRoad, StartsWithoutTheTlsLibraries) {
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    Bildfang app(x);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp(); }, 20000));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(app.process().processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Core")) << "not the program's map";
    EXPECT_FALSE(mapped.contains("libssl")) << mapped.constData();
    EXPECT_FALSE(mapped.contains("libcrypto")) << mapped.constData();
}
