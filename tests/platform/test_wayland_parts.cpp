// The Wayland platform's rules that need no compositor: which session to
// talk to, how the portal's picture lies on the layout, how its file is read.
#include "base/Errors.h"
#include "platform/Session.h"
#include "platform/wayland/ClipboardKeeper.h"
#include "platform/wayland/LayoutPicture.h"
#include "platform/wayland/PortalScreenshot.h"
#include "support/TempDir.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using platform::Session;

namespace {

QProcessEnvironment envOf(const QStringList& pairs) {
    QProcessEnvironment env;
    for (const QString& pair : pairs)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return env;
}

QString uriOf(const QString& path) {
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

TEST(Session, ChosenFromTheEnvironmentAndForcedByBildfangPlatform) {
    const struct {
        QStringList env;
        Session session;
    } cases[] = {
        {{}, Session::X11},
        {{"DISPLAY=:0"}, Session::X11},
        {{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}, Session::Wayland},
        {{"XDG_SESSION_TYPE=wayland"}, Session::Wayland},
        {{"XDG_SESSION_TYPE=x11", "DISPLAY=:0"}, Session::X11},
        {{"WAYLAND_DISPLAY=wayland-0", "BILDFANG_PLATFORM=x11"}, Session::X11},
        {{"DISPLAY=:0", "BILDFANG_PLATFORM=Wayland"}, Session::Wayland},
        {{"WAYLAND_DISPLAY=wayland-0", "BILDFANG_PLATFORM=bogus"}, Session::Wayland},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::sessionFrom(envOf(c.env)), c.session) << c.env.join(' ').toStdString();
}

TEST(Session, QtsOwnChoiceStandsUnlessBildfangPlatformForcesOne) {
    const char* plain[] = {"bildfang"};
    const char* withSwitch[] = {"bildfang", "-platform", "offscreen"};
    EXPECT_EQ(platform::qtPluginFor(Session::Wayland, envOf({}), 1, plain), "wayland");
    EXPECT_EQ(platform::qtPluginFor(Session::X11, envOf({}), 1, plain), "xcb");
    EXPECT_EQ(platform::qtPluginFor(Session::X11, envOf({"QT_QPA_PLATFORM=offscreen"}), 1, plain),
              "");
    EXPECT_EQ(platform::qtPluginFor(Session::Wayland, envOf({}), 3, withSwitch), "");
    EXPECT_EQ(platform::qtPluginFor(Session::Wayland,
                                    envOf({"QT_QPA_PLATFORM=xcb", "BILDFANG_PLATFORM=wayland"}), 1,
                                    plain),
              "wayland");
}

TEST(LayoutPicture, ThePicturesOwnSizeGivesTheScale) {
    // Mixed scale factors: a 2880×1080 layout drawn at scale 2.
    QImage picture(5760, 2160, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixel(3840 + 10, 20, qRgb(1, 2, 3)); // second screen, logical (1925, 10)
    const platform::LayoutPicture laid = platform::layOut(picture, QRect(0, 0, 2880, 1080));
    EXPECT_DOUBLE_EQ(laid.scale, 2.0);
    ASSERT_EQ(laid.bitmap.image().size(), picture.size());
    EXPECT_EQ(laid.bitmap.image().pixel(3850, 20), qRgb(1, 2, 3));

    // A height that does not follow the width's scale is stretched to it.
    const platform::LayoutPicture odd =
        platform::layOut(QImage(1920, 1000, QImage::Format_RGB32), QRect(0, 0, 1920, 1080));
    EXPECT_DOUBLE_EQ(odd.scale, 1.0);
    EXPECT_EQ(odd.bitmap.image().size(), QSize(1920, 1080));
}

TEST(PortalPicture, ReadOnceAndRemovedFromASharedFolderOnly) {
    TempDir shared, own;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (const TempDir* dir : {&shared, &own})
        ASSERT_TRUE(picture.save(dir->file("shot.png")));

    const QImage fromShared =
        platform::readPortalPicture(uriOf(shared.file("shot.png")), {shared.path()});
    EXPECT_EQ(fromShared.convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_FALSE(QFile::exists(shared.file("shot.png")));

    EXPECT_FALSE(
        platform::readPortalPicture(uriOf(own.file("shot.png")), {shared.path()}).isNull());
    EXPECT_TRUE(QFile::exists(own.file("shot.png")));
}

TEST(PortalPicture, WhatIsNotOurPlainPictureFileIsAGermanError) {
    TempDir dir;
    QFile text(dir.file("note.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();
    ASSERT_TRUE(QImage(2, 2, QImage::Format_RGB32).save(dir.file("real.png")));
    ASSERT_TRUE(QFile::link(dir.file("real.png"), dir.file("link.png")));

    for (const QString& uri :
         {uriOf(dir.file("missing.png")), uriOf(dir.file("note.png")), uriOf(dir.file("link.png")),
          QStringLiteral("https://example.org/shot.png")}) {
        try {
            platform::readPortalPicture(uri, {});
            ADD_FAILURE() << "no error for " << uri.toStdString();
        } catch (const bildfang::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                "Der Bildschirm konnte nicht kopiert werden: "))
                << e.what();
        }
    }
}

TEST(ClipboardKeeper, HandsOnThePictureAsPngElseTheText) {
    QMimeData both;
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    both.setImageData(picture);
    both.setText("Link");
    const platform::KeptContent kept = platform::contentToKeep(&both);
    EXPECT_EQ(kept.type, "image/png");
    EXPECT_EQ(QImage::fromData(kept.bytes, "PNG").convertToFormat(QImage::Format_RGB32), picture);

    QMimeData text;
    text.setText("https://example.org/ä");
    const platform::KeptContent link = platform::contentToKeep(&text);
    EXPECT_EQ(link.type, "text/plain;charset=utf-8");
    EXPECT_EQ(QString::fromUtf8(link.bytes), "https://example.org/ä");

    EXPECT_TRUE(platform::contentToKeep(nullptr).type.isEmpty());
}
