// The program in a Wayland session: sway on the headless backend, the screen
// copied through the compositor's screencopy, cuts read back through the
// clipboard.
#include "support/Bildfang.h"
#include "support/WaylandDesktop.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kCopyFailed = QStringLiteral("Der Bildschirm konnte nicht kopiert werden");

} // namespace

TEST(WaylandCapture, CutsThePatternExactlyAndThePictureOutlivesTheProgram) {
    WaylandDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Bildfang app(desktop);
    const QRect region(300, 200, 200, 150);
    ASSERT_TRUE(app.cut(region)) << app.errorOutput().toStdString();
    // Native Wayland windows: the Wayland platform on Qt's wayland plugin.
    EXPECT_EQ(app.viewer()->shell, "xdg_shell");
    EXPECT_TRUE(app.overlays().empty());
    const QImage picture = desktop.clipboardImage();
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, 0, region.topLeft()), 0);

    app.keys({"-M", "ctrl", "x", "-m", "ctrl"}); // "&Beenden"
    ASSERT_TRUE(app.ended());
    const QImage kept = desktop.clipboardImage();
    ASSERT_EQ(kept.size(), region.size());
    EXPECT_EQ(mismatches(kept, 0, region.topLeft()), 0);
}

TEST(WaylandCapture, AbbrechenNeuAndEnde) {
    WaylandDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Bildfang app(desktop);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainWindow(); }));
    const ShownWindow overlay = app.overlays().front();
    EXPECT_TRUE(overlay.fullscreen);
    EXPECT_EQ(overlay.rect, desktop.layout());
    const QPoint main = app.mainWindow()->rect.topLeft();

    ASSERT_TRUE(app.clickUntil(main + QPoint(88 + 36, 8 + 20), // Abbrechen
                               [&] { return app.overlays().empty(); }));
    EXPECT_TRUE(app.mainWindow());
    ASSERT_TRUE(
        app.clickUntil(main + QPoint(8 + 36, 8 + 20), [&] { return app.overlayUp(); })); // Neu
    // The new copy was taken with the main window out of the way (right of
    // "Neu", where the pointer may still show in it).
    const QRect region(main.x() + 80, main.y() - 10, 190, 120);
    ASSERT_TRUE(app.cut(region));
    const QImage picture = desktop.clipboardImage();
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, 0, region.topLeft()), 0);

    app.keys({"-M", "ctrl", "n", "-m", "ctrl"}); // "&Neu ausschneiden" in the viewer
    ASSERT_TRUE(waitFor([&] { return app.overlayUp(); }));
    EXPECT_TRUE(app.clickUntil(QPoint(1920 - 30, 1080 - 10), [&] { return app.ended(0); })); // Ende
}

TEST(WaylandCapture, TwoOutputsOneAtScaleTwo) {
    WaylandDesktop desktop(true);
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Bildfang app(desktop);
    ASSERT_TRUE(waitFor([&] { return app.overlayUp() && app.mainWindow(); }));
    std::vector<QRect> covered;
    for (const ShownWindow& w : app.overlays())
        covered.push_back(w.rect);
    EXPECT_TRUE(std::count(covered.begin(), covered.end(), QRect(0, 0, 1920, 1080)) == 1 &&
                std::count(covered.begin(), covered.end(), QRect(1920, 0, 960, 540)) == 1);

    // On the second output: its own pixels, two for every logical one.
    const QRect second(2100, 100, 200, 150);
    ASSERT_TRUE(app.cut(second));
    QImage picture = desktop.clipboardImage();
    ASSERT_EQ(picture.size(), second.size() * 2);
    EXPECT_EQ(mismatches(picture, 1, QPoint((second.x() - 1920) * 2, second.y() * 2)), 0);

    // Across both, at the second output's scale: there its own pixels, on
    // the first each pixel as a block of 2×2, up to the seam exactly.
    app.keys({"-M", "ctrl", "n", "-m", "ctrl"});
    ASSERT_TRUE(waitFor([&] { return app.overlayUp(); }));
    const QRect across(1800, 300, 240, 180);
    ASSERT_TRUE(app.cut(across));
    picture = desktop.clipboardImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), across.size() * 2);
    const int seam = (1920 - across.x()) * 2;
    EXPECT_EQ(mismatches(picture.copy(seam, 0, picture.width() - seam, picture.height()), 1,
                         QPoint(0, across.y() * 2)),
              0);
    long blocksWrong = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < seam; ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) !=
                (WaylandDesktop::patternAt(0, across.x() + x / 2, across.y() + y / 2) & 0xFFFFFF))
                ++blocksWrong;
    EXPECT_EQ(blocksWrong, 0);
}

TEST(WaylandCapture, AnOutputTurnedUpsideDownIsCopiedAsItShows) {
    // The compositor hands over the output's pixels as they are scanned
    // out, turned; the background is drawn upright all the same.
    WaylandDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    ASSERT_EQ(desktop.run("swaymsg", {"output HEADLESS-1 transform 180"}).code, 0);
    ASSERT_TRUE(waitFor([&] {
        const QImage shot = desktop.screenshot();
        return !shot.isNull() && shot.pixel(700, 500) == WaylandDesktop::patternAt(0, 700, 500);
    }));
    Bildfang app(desktop);
    const QRect region(250, 700, 220, 130);
    ASSERT_TRUE(app.cut(region)) << app.errorOutput().toStdString();
    const QImage picture = desktop.clipboardImage();
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, 0, region.topLeft()), 0);
}

TEST(WaylandCapture, WithoutAPortalTheCompositorsOwnCopyServes) {
    // sway offers screencopy: the copy needs no portal, and two captures
    // in a row each take a fresh one.
    WaylandDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.stopPortal());
    Bildfang app(desktop);
    const QRect region(1400, 150, 160, 90);
    ASSERT_TRUE(app.cut(region)) << app.errorOutput().toStdString();
    QImage picture = desktop.clipboardImage();
    ASSERT_EQ(picture.size(), region.size());
    EXPECT_EQ(mismatches(picture, 0, region.topLeft()), 0);

    app.keys({"-M", "ctrl", "n", "-m", "ctrl"}); // "&Neu ausschneiden"
    const QRect next(10, 950, 300, 80);
    ASSERT_TRUE(app.cut(next));
    picture = desktop.clipboardImage();
    ASSERT_EQ(picture.size(), next.size());
    EXPECT_EQ(mismatches(picture, 0, next.topLeft()), 0);
    EXPECT_FALSE(app.errorOutput().contains(kCopyFailed));
}

TEST(WaylandCapture, ExportOpensThePictureInThePaintProgram) {
    WaylandDesktop desktop;
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    // The installation's settings sit beside the program: a copy of it whose
    // paint program keeps the file it is given.
    QTemporaryDir install;
    const QString program = install.filePath("bildfang");
    ASSERT_TRUE(QFile::copy(builtProgram("bildfang"), program));
    const QString paint = install.filePath("paint");
    const QString out = install.filePath("opened.png");
    QFile script(paint);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\ncp \"$1\" '" + out + "'\n").toLocal8Bit());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile ini(install.filePath("install.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Paint]\r\nProgram=" + paint + "\r\n").toLocal8Bit());
    ini.close();

    Bildfang app(desktop, {}, program);
    const QRect region(250, 150, 180, 120);
    ASSERT_TRUE(app.cut(region));
    app.keys({"-M", "ctrl", "e", "-m", "ctrl"}); // "Exportieren"
    ASSERT_TRUE(waitFor([&] { return QFileInfo(out).size() > 0; }));
    const QImage opened(out);
    ASSERT_EQ(opened.size(), region.size());
    EXPECT_EQ(mismatches(opened, 0, region.topLeft()), 0);
}
