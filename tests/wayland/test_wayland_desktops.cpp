// The program on the Wayland desktops most people have: KDE Plasma's KWin and
// GNOME Shell, each headless with its own desktop portal. What must hold on
// every one: a cut exact against the pattern and on the clipboard at the
// release, the pointer never in the picture, no screenshot left behind in the
// pictures or home folder; on GNOME, the question whether we may take
// screenshots at all, and its refusal.
#include "support/Bildfang.h"
#include "support/WaylandDesktop.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString kCopyFailed = QStringLiteral("Der Bildschirm konnte nicht kopiert werden");
const QString kAsking = QStringLiteral("Die Arbeitsfläche fragt, ob Bildfang Bildschirmfotos");

// Every picture file below the folders, by path, one a line.
std::string pictureFiles(const QStringList& folders) {
    QStringList found;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {"*.png", "*.jpg", "*.jpeg", "*.bmp"}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
    }
    return found.join('\n').toStdString();
}

// Two cuts in a row: the first where nothing rests, the second taken with the
// pointer resting in the middle of what is then cut. Each must be on the
// clipboard at the release, without a key pressed, and exact.
void cutsTwiceWithThePointerRestingInside(WaylandDesktop& desktop, Bildfang& app) {
    const QRect first(300, 200, 200, 150);
    ASSERT_TRUE(app.cut(first)) << app.errorOutput().toStdString();
    QImage picture = desktop.clipboardImage();
    ASSERT_EQ(picture.size(), first.size());
    EXPECT_EQ(mismatches(picture, 0, first.topLeft()), 0);

    // The pointer rests where the next cut lies while the next copy is taken.
    const QRect second(520, 420, 240, 170);
    app.move(second.center());
    app.key({"ctrl", "n"}); // "&Neu ausschneiden" in the viewer
    ASSERT_TRUE(app.cut(second)) << app.errorOutput().toStdString();
    picture = desktop.clipboardImage();
    ASSERT_EQ(picture.size(), second.size());
    EXPECT_EQ(mismatches(picture, 0, second.topLeft()), 0) << "the pointer is in the picture";
}

} // namespace

TEST(WaylandPlasma, CutExactOnTheClipboardAtTheReleaseNoPointerNoFileLeft) {
    WaylandDesktop desktop(DesktopKind::Kde);
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    const std::string before = pictureFiles({desktop.home(), QStringLiteral("/tmp")});
    Bildfang app(desktop);
    cutsTwiceWithThePointerRestingInside(desktop, app);
    EXPECT_EQ(pictureFiles({desktop.home(), app.home(), QStringLiteral("/tmp")}), before);
    EXPECT_FALSE(app.errorOutput().contains(kCopyFailed)) << app.errorOutput().toStdString();
}

// The answer to GNOME's question, stored as its dialog stores it, for tests
// about what comes after the question.
bool storeAnswer(WaylandDesktop& desktop, const QString& answer) {
    return desktop
               .run("gdbus",
                    {"call", "--session", "--dest", "org.freedesktop.impl.portal.PermissionStore",
                     "--object-path", "/org/freedesktop/impl/portal/PermissionStore", "--method",
                     "org.freedesktop.impl.portal.PermissionStore.SetPermission", "screenshot",
                     "true", "screenshot", "", "['" + answer + "']"})
               .code == 0;
}

TEST(WaylandGnome, AllowedCutsExactOnTheClipboardAtTheReleaseNoPointerNoFileLeft) {
    WaylandDesktop desktop(DesktopKind::Gnome);
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    ASSERT_TRUE(storeAnswer(desktop, "yes"));
    const std::string before = pictureFiles({desktop.home(), QStringLiteral("/tmp")});
    Bildfang app(desktop);
    cutsTwiceWithThePointerRestingInside(desktop, app);
    // GNOME's portal writes Screenshot.png, Screenshot-1.png, ... into the
    // desktop's pictures or home folder: each is gone again.
    EXPECT_EQ(pictureFiles({desktop.home(), app.home(), QStringLiteral("/tmp")}), before);
    EXPECT_FALSE(app.errorOutput().contains(kCopyFailed)) << app.errorOutput().toStdString();
    EXPECT_FALSE(app.errorOutput().contains(kAsking));
}

TEST(WaylandGnome, AskedFirstAndRefusedSaysSoAndHowToChangeIt) {
    WaylandDesktop desktop(DesktopKind::Gnome);
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Bildfang app(desktop);
    // Nothing stored yet: GNOME asks, and the program says what it waits for.
    ASSERT_TRUE(waitFor([&] { return app.errorOutput().contains(kAsking); }, 30000))
        << app.errorOutput().toStdString();
    app.key({"Escape"}); // "Deny"
    ASSERT_TRUE(waitFor([&] { return app.errorOutput().contains(kCopyFailed); }));
    const QString said = app.errorOutput();
    EXPECT_TRUE(said.contains("die Erlaubnis für Bildschirmfotos verweigert"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("DeletePermission screenshot screenshot ''")) << said.toStdString();
    EXPECT_FALSE(app.overlayUp());
}

TEST(WaylandGnome, AskedFirstAllowedThenCutsAndIsNotAskedAgain) {
    WaylandDesktop desktop(DesktopKind::Gnome);
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    Bildfang app(desktop);
    ASSERT_TRUE(waitFor([&] { return app.errorOutput().contains(kAsking); }, 30000))
        << app.errorOutput().toStdString();
    // Longer than the 20 s the portal is given for a copy: reading the
    // question does not count against it.
    EXPECT_FALSE(waitFor([&] { return app.errorOutput().contains(kCopyFailed); }, 22000))
        << app.errorOutput().toStdString();
    app.key({"Tab"}); // from "Deny", which has the focus, to "Allow"
    app.key({"Return"});
    const QRect region(300, 200, 200, 150);
    ASSERT_TRUE(app.cut(region)) << app.errorOutput().toStdString();
    EXPECT_EQ(mismatches(desktop.clipboardImage(), 0, region.topLeft()), 0);
    EXPECT_EQ(app.errorOutput().count(kAsking), 1);
}
