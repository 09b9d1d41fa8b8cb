// The real program under Xvfb: a folder whose name is outside Latin-1 chosen
// in the save window's folder chooser and stored; after a restart, a save
// lands in it.
#include "support/XServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

namespace {

// The folder tree's place in the unfolded save window.
constexpr int kTreeLeft = 8;
constexpr int kTreeTop = 48;
constexpr int kTreeWidth = 313;
constexpr int kTreeBottom = 190;
// Where the selected row is probed, left of the scroll bar.
constexpr int kProbeX = kTreeLeft + 240;

class Session {
public:
    Session(XServer& x, const QString& home)
        : x_(x), process_(x_.start(builtProgram("bildfang"), {}, {"HOME=" + home})) {}
    // The program ends as a kill would end it: nothing is saved on the way out.
    ~Session() {
        process_->kill();
        process_->waitForFinished(10000);
    }

    QStringList windows(const QString& title) const {
        return x_.run("xdotool", {"search", "--onlyvisible", "--name", title})
            .out.split('\n', Qt::SkipEmptyParts);
    }
    void xdo(const QStringList& args) const { x_.run("xdotool", args); }
    QString geometry(const QString& window) const {
        return x_.run("xdotool", {"getwindowgeometry", window}).out;
    }
    void clickIn(const QString& window, int x, int y) const {
        xdo({"mousemove", "--window", window, QString::number(x), QString::number(y), "click",
             "1"});
    }

    // Cuts a rectangle and opens the save window with "Speichern unter" from
    // the viewer's menu; the save window's id, or empty.
    QString openSaveWindow() const {
        if (!waitFor([&] { return !windows("^Bildfang - Ausschnitt").isEmpty(); }))
            return {};
        // A drag that starts before the overlay takes the pointer goes to the
        // root window and cuts nothing; nothing outside shows when it is
        // ready, so the drag is repeated until the viewer comes.
        QString viewer;
        for (int attempt = 0; attempt < 5 && viewer.isEmpty(); ++attempt) {
            xdo({"mousemove", "300", "300", "mousedown", "1", "mousemove", "400", "380",
                 "mousemove", "500", "450", "mouseup", "1"});
            waitFor(
                [&] {
                    for (const QString& id : windows("^Bildfang$"))
                        if (!geometry(id).contains("249x98"))
                            viewer = id;
                    return !viewer.isEmpty();
                },
                3000);
        }
        if (viewer.isEmpty())
            return {};
        xdo({"windowfocus", "--sync", viewer, "key", "alt+d", "Return"});
        QString save;
        waitFor([&] {
            const QStringList found = windows("^ $");
            save = found.isEmpty() ? QString() : found.front();
            return !save.isEmpty();
        });
        return save;
    }

    // The middle of the selected row of the folder tree, in window coordinates.
    std::optional<int> selectedRowY(const QString& window) const {
        XImage* image = XGetImage(x_.display(), window.toULong(), kProbeX, kTreeTop, 1,
                                  kTreeBottom - kTreeTop, AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        // The longest run of the selection's blue; names in black or grey
        // that reach this far are no selection.
        int bestFirst = -1, bestLength = 0, first = -1;
        for (int y = 0; y <= image->height; ++y) {
            const unsigned long pixel = y < image->height ? XGetPixel(image, 0, y) : 0;
            const bool blue = (pixel & 0xFF) > 150 && ((pixel >> 16) & 0xFF) < 120;
            if (blue && first < 0)
                first = y;
            if (!blue && first >= 0) {
                if (y - first > bestLength) {
                    bestFirst = first;
                    bestLength = y - first;
                }
                first = -1;
            }
        }
        XDestroyImage(image);
        if (bestLength < 8) // a row, not a line
            return std::nullopt;
        return kTreeTop + bestFirst + bestLength / 2;
    }

    // The selected row once it has stayed in one place for a while: the tree
    // reads folders in the background and moves rows as they come in.
    std::optional<int> settledSelectedRowY(const QString& window) const {
        std::optional<int> last;
        int same = 0;
        waitFor([&] {
            const std::optional<int> now = selectedRowY(window);
            same = now && now == last ? same + 1 : 0;
            last = now;
            return same >= 8;
        });
        return same >= 8 ? last : std::nullopt;
    }

private:
    XServer& x_;
    QProcess* process_;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FolderNames, AFolderInCyrillicIsStoredAndAfterARestartASaveLandsInIt) {
    QTemporaryDir home;
    const QString folder = home.filePath(QString::fromUtf8("Снимки €"));
    const QString settings = home.filePath(".config/Bildfang/Settings/Settings.ini");
    ASSERT_TRUE(QDir().mkpath(home.filePath("Desktop")));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    ASSERT_TRUE(QFile(settings).open(QIODevice::WriteOnly)); // saving is on

    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    // The two letters typed below get keys of their own before the program
    // starts. Otherwise xdotool maps them only while it types, and a busy
    // program reads the keyboard map after it has been put back.
    ASSERT_EQ(x.run("xmodmap", {"-e", "keycode 93 = Cyrillic_es Cyrillic_ES", "-e",
                                "keycode 97 = Cyrillic_en Cyrillic_EN"})
                  .code,
              0);
    {
        Session first(x, home.path());
        const QString save = first.openSaveWindow();
        ASSERT_FALSE(save.isEmpty());
        // "Speicherort:" unfolds the chooser.
        first.clickIn(save, 48, 46);
        ASSERT_TRUE(waitFor([&] { return first.geometry(save).contains("329x225"); }));
        // A click in the tree gives it the keyboard; typing the name's start
        // selects our folder, and a click on it chooses it.
        const std::optional<int> any = first.settledSelectedRowY(save);
        ASSERT_TRUE(any);
        first.clickIn(save, kProbeX, *any);
        first.xdo({"type", QString::fromUtf8("Сн")});
        const std::optional<int> ours = first.settledSelectedRowY(save);
        ASSERT_TRUE(ours);
        first.clickIn(save, kProbeX, *ours);
        first.clickIn(save, 122, 210); // "Speichern" in the chooser
        ASSERT_TRUE(waitFor([&] {
            return readAll(settings).contains("teilPfad=" + folder.toUtf8() + "/\r\n");
        })) << readAll(settings).toStdString();
    }
    Session second(x, home.path());
    const QString save = second.openSaveWindow();
    ASSERT_FALSE(save.isEmpty());
    second.clickIn(save, 178, 106); // "Speichern"
    const QString file = folder + "/Snippet.jpg";
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).isFile(); }));
    EXPECT_TRUE(waitFor([&] { return !QImage(file).isNull(); }));
}

TEST(FolderChooser, AFolderReachedWithTheKeyboardIsTheOneSavedTo) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath("Desktop")));
    ASSERT_TRUE(QDir().mkpath(home.filePath("Xablage")));
    XServer x;
    ASSERT_TRUE(x.ok());
    x.paintPattern();
    Session session(x, home.path());
    const QString save = session.openSaveWindow();
    ASSERT_FALSE(save.isEmpty());
    session.clickIn(save, 48, 46); // "Speicherort:" unfolds the chooser
    ASSERT_TRUE(waitFor([&] { return session.geometry(save).contains("329x225"); }));
    // A click on the selected row (the desktop) gives the tree the keyboard;
    // typing moves the selection to a sibling, and only the keys choose it.
    const std::optional<int> desktop = session.settledSelectedRowY(save);
    ASSERT_TRUE(desktop);
    session.clickIn(save, kProbeX, *desktop);
    session.xdo({"type", "Xa"});
    const std::optional<int> pictures = session.settledSelectedRowY(save);
    ASSERT_TRUE(pictures);
    ASSERT_NE(*pictures, *desktop);
    session.clickIn(save, 196, 210); // "Ok"
    ASSERT_TRUE(waitFor([&] { return session.geometry(save).contains("329x126"); }));
    session.clickIn(save, 178, 106); // "Speichern"
    const QString file = home.filePath("Xablage/Snippet.jpg");
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).isFile(); }));
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Desktop/Snippet.jpg")));
}
