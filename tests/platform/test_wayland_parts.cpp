// The Wayland platform's rules that need no compositor: which session to
// talk to, how the portal's picture lies on the layout, how its file is read
// and when it is removed, what its answers say, how KWin's raw picture is read.
#include "base/Errors.h"
#include "platform/Session.h"
#include "platform/wayland/ClipboardKeeper.h"
#include "platform/wayland/KWinScreenshot.h"
#include "platform/wayland/LayoutPicture.h"
#include "platform/wayland/PortalFile.h"
#include "platform/wayland/WaylandPlatform.h"
#include "platform/wayland/PortalScreenshot.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

TEST(PortalFile, RemovedOnlyWhenProvablyWrittenForOurRequest) {
    const qint64 sent = 1'000'000'000'000;
    platform::PortalFileFacts ours;
    ours.plainFile = ours.ours = ours.singleName = ours.sameAsRead = true;
    ours.bornNs = sent + 5;
    ours.modifiedNs = sent + 9;
    const auto with = [&](auto change) {
        platform::PortalFileFacts facts = ours;
        change(facts);
        return facts;
    };
    using F = platform::PortalFileFacts;
    const struct {
        const char* what;
        F facts;
        bool shared;
        bool removed;
    } cases[] = {
        {"written for the request", ours, false, true},
        {"created in the very tick of the request", with([&](F& f) { f.bornNs = sent; }), false,
         true},
        {"a link, a folder or a device", with([](F& f) { f.plainFile = false; }), false, false},
        {"another user's", with([](F& f) { f.ours = false; }), false, false},
        {"with a second name elsewhere", with([](F& f) { f.singleName = false; }), false, false},
        {"replaced after it was read", with([](F& f) { f.sameAsRead = false; }), false, false},
        {"older than the request", with([&](F& f) { f.bornNs = f.modifiedNs = sent - 1; }), false,
         false},
        {"the user's file, rewritten since", with([&](F& f) { f.bornNs = sent - 1; }), false,
         false},
        {"the one name a portal rewrites in /tmp", with([&](F& f) { f.bornNs = sent - 1; }), true,
         true},
        {"old in /tmp too", with([&](F& f) { f.bornNs = f.modifiedNs = sent - 1; }), true, false},
        {"no creation time kept, written since", with([](F& f) { f.bornNs.reset(); }), false,
         true},
        {"no creation time kept, older",
         with([&](F& f) { f.bornNs.reset(); f.modifiedNs = sent - 1; }), false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::portalFileIsOurs(c.facts, sent, c.shared), c.removed) << c.what;
}

TEST(PortalFile, ThePictureIsReadAndOnlyAFreshPlainFileOfOursGoes) {
    TempDir pictures, elsewhere;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The user's own file of the same kind, there before the request.
    ASSERT_TRUE(picture.save(pictures.file("old.png")));
    ASSERT_TRUE(picture.save(elsewhere.file("target.png")));
    ASSERT_TRUE(QFile::link(elsewhere.file("target.png"), pictures.file("link.png")));
    ASSERT_EQ(::link(QFile::encodeName(elsewhere.file("target.png")).constData(),
                     QFile::encodeName(pictures.file("hard.png")).constData()),
              0);
    QThread::msleep(20); // past the file clock's tick
    const qint64 sent = platform::requestClockNs();
    ASSERT_TRUE(picture.save(pictures.file("Screenshot.png")));

    EXPECT_EQ(platform::readPortalPicture(uriOf(pictures.file("Screenshot.png")), sent, {})
                  .convertToFormat(QImage::Format_RGB32),
              picture);
    EXPECT_FALSE(QFile::exists(pictures.file("Screenshot.png")));
    EXPECT_FALSE(platform::readPortalPicture(uriOf(pictures.file("old.png")), sent, {}).isNull());
    EXPECT_TRUE(QFile::exists(pictures.file("old.png")));
    EXPECT_FALSE(platform::readPortalPicture(uriOf(pictures.file("hard.png")), sent, {}).isNull());
    EXPECT_TRUE(QFile::exists(pictures.file("hard.png")));
    EXPECT_THROW(platform::readPortalPicture(uriOf(pictures.file("link.png")), sent, {}),
                 bildfang::Error);
    EXPECT_TRUE(QFile::exists(elsewhere.file("target.png")));
    EXPECT_TRUE(QFileInfo(pictures.file("link.png")).isSymLink());
}

TEST(PortalFile, WhatIsNotOurPlainPictureFileIsAGermanError) {
    TempDir dir;
    QFile text(dir.file("note.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("fifo.png")).constData(), 0600), 0);

    for (const QString& uri :
         {uriOf(dir.file("missing.png")), uriOf(dir.file("note.png")), uriOf(dir.file("fifo.png")),
          uriOf(dir.path()), QStringLiteral("https://example.org/shot.png")}) {
        try {
            platform::readPortalPicture(uri, 0, {});
            ADD_FAILURE() << "no error for " << uri.toStdString();
        } catch (const bildfang::Error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                "Der Bildschirm konnte nicht kopiert werden: "))
                << e.what();
        }
    }
}

TEST(PortalAnswer, PermissionQuestionAndFailuresSayWhatHappened) {
    using P = platform::ScreenshotPermission;
    EXPECT_EQ(platform::permissionFrom({}), P::Unset);
    EXPECT_EQ(platform::permissionFrom({{"org.gnome.Snapshot", {"yes"}}}), P::Unset);
    EXPECT_EQ(platform::permissionFrom({{"", {"yes"}}}), P::Granted);
    EXPECT_EQ(platform::permissionFrom({{"", {"no"}}}), P::Denied);

    // Only GNOME's portal asks first, and only until it has an answer.
    EXPECT_TRUE(platform::desktopAsksFirst(P::Unset, "GNOME"));
    EXPECT_TRUE(platform::desktopAsksFirst(P::Unknown, "ubuntu:GNOME"));
    EXPECT_FALSE(platform::desktopAsksFirst(P::Granted, "GNOME"));
    EXPECT_FALSE(platform::desktopAsksFirst(P::Denied, "GNOME"));
    EXPECT_FALSE(platform::desktopAsksFirst(P::Unset, "KDE"));
    EXPECT_FALSE(platform::desktopAsksFirst(P::Unset, "sway"));

    const QString refused = platform::portalFailureText(2, P::Denied, "GNOME");
    EXPECT_TRUE(refused.contains("verweigert")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("DeletePermission screenshot screenshot ''"));
    // KDE without OpenGL compositing breaks the copy off: no refusal anyone made.
    const QString kde = platform::portalFailureText(1, P::Unset, "KDE");
    EXPECT_TRUE(kde.startsWith("die Arbeitsfläche hat das Bildschirmfoto abgebrochen"))
        << kde.toStdString();
    EXPECT_TRUE(kde.contains("OpenGL"));
    EXPECT_FALSE(kde.contains("abgelehnt"));
    EXPECT_FALSE(platform::portalFailureText(1, P::Unset, "sway").contains("OpenGL"));
    EXPECT_EQ(platform::portalFailureText(2, P::Granted, "GNOME"),
              "das Desktop-Portal konnte kein Bildschirmfoto machen.");
}

TEST(KWinPicture, RawPixelsAsKWinDescribesThem) {
    QImage source(3, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgb(10, 20, 30));
    source.setPixel(2, 1, qRgb(1, 2, 3));
    const QByteArray pixels(reinterpret_cast<const char*>(source.constBits()),
                            source.sizeInBytes());
    QVariantMap results{{"type", "raw"},
                        {"width", 3u},
                        {"height", 2u},
                        {"stride", static_cast<uint>(source.bytesPerLine())},
                        {"format", static_cast<uint>(source.format())}};
    EXPECT_EQ(platform::kwinPicture(results, pixels), source);

    EXPECT_TRUE(platform::kwinPicture(results, pixels.left(pixels.size() - 1)).isNull());
    QVariantMap png = results;
    png["type"] = "png";
    EXPECT_TRUE(platform::kwinPicture(png, pixels).isNull());
    QVariantMap bogus = results;
    bogus["format"] = 9999u;
    EXPECT_TRUE(platform::kwinPicture(bogus, pixels).isNull());
}

TEST(ClipboardOffer, OfferedAgainAtTheNextFocusUnlessAnotherCopyTookItsPlace) {
    const struct {
        bool hadFocus, stillOurs, otherCopy, again;
    } cases[] = {
        {true, true, false, false},  // taken with the focus
        {false, true, false, true},  // the desktop may have ignored it
        {true, false, false, true},  // taken back, nothing in its place (KWin at the overlay's end)
        {false, false, true, false}, // another program copied meanwhile
        {true, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::offerAgain(c.hadFocus, c.stillOurs, c.otherCopy), c.again)
            << c.hadFocus << c.stillOurs << c.otherCopy;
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
