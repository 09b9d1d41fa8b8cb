/*
 * Starts the program under test inside a WaylandDesktop and plays its user. Pointer moves, clicks
 * and key codes become text lines that go through command(), either to GNOME's input session or
 * down a pipe to a helper program, and command() waits for the answer before the next line is
 * sent. What the program did is read from outside: from sway's window list, or elsewhere from
 * screenshots and the clipboard. The processes and the GNOME session belong to the desktop, which
 * must therefore outlive this object.
 */
#include "support/Bildfang.h"

#include <QFile>
#include <QHash>
#include <QThread>
#include <gtest/gtest.h>

Bildfang::Bildfang(WaylandDesktop& desktop, const QStringList& env, const QString& program)
    : desktop_(desktop), outputs_(desktop.layout().width() > 1920 ? 2 : 1) {
    // A keyboard held on the seat the whole time: keys from a short-lived
    // client before it would be lost.
    if (desktop.kind() == DesktopKind::Sway)
        desktop_.start("wtype", {"-s", "2000000000"});
    // Later entries replace earlier ones in the environment, so a test that passes its own HOME in
    // `env` overrides the temporary folder.
    process_ = desktop_.start(program.isEmpty() ? builtProgram("bildfang") : program, {},
                              QStringList{"HOME=" + home_.path()} + env);
    if (desktop.kind() == DesktopKind::Gnome) {
        gnomeInput_ = desktop.gnomeInput();
        return;
    }
    // Started piped, because command() reads the answers from the program's standard output; sent
    // to a file, they would never arrive there.
    pointer_ =
        desktop_.start(builtProgram(desktop.kind() == DesktopKind::Kde ? "bildfang-wl-fakeinput"
                                                                       : "bildfang-wl-pointer"),
                       {}, {}, true);
    pointer_->waitForReadyRead(5000);
    // Takes the greeting out of the pipe, or command() would read it as the answer to the first
    // move.
    pointer_->readLine(); // "ready"
}

Bildfang::~Bildfang() {
    if (!::testing::Test::HasFailure())
        return;
    // Null when no test is running, for instance when the object is destroyed after the test has
    // ended.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QFile log(QStringLiteral(BILDFANG_WAYLAND_DIR "/%1-bildfang.log")
                  .arg(test ? test->name() : "failed"));
    if (log.open(QIODevice::WriteOnly))
        log.write(errorOutput().toLocal8Bit());
}

bool Bildfang::overlayUp() const {
    if (desktop_.kind() == DesktopKind::Sway)
        return overlays().size() == outputs_;
    // Where the compositor names no windows, the screen shows it: the
    // pattern's blue is dark on the left, the overlay's faded sheet light.
    const QImage shot = desktop_.screenshot();
    if (shot.isNull())
        return false;
    // The pattern's blue is (x / 256) * 16 + y / 256 on the first output, so the three probes hold
    // 33, 2 and 48 without the overlay. All three must reach 150, so a light window over just one
    // of them does not count.
    for (const QPoint& probe : {QPoint(700, 500), QPoint(200, 700), QPoint(900, 100)})
        if (qBlue(shot.pixel(probe)) < 150)
            return false;
    return true;
}

void Bildfang::key(const QStringList& names) {
    // Linux input codes of the keys the tests press.
    static const QHash<QString, int> codes{{"ctrl", 29},  {"x", 45},  {"n", 49},
                                           {"e", 18},     {"c", 46},  {"Return", 28},
                                           {"Escape", 1}, {"Tab", 15}};
    // Pressed in the order given and released in reverse: {"ctrl", "n"} sends 29 down, 49 down, 49
    // up, 29 up, so the modifier is held for as long as the letter. A name must be in the table
    // above, since value() gives 0 for others.
    for (const QString& name : names)
        command(QStringLiteral("key %1 down").arg(codes.value(name)));
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        command(QStringLiteral("key %1 up").arg(codes.value(*it)));
}

std::vector<ShownWindow> Bildfang::overlays() const {
    std::vector<ShownWindow> found;
    for (const ShownWindow& w : desktop_.windows())
        if (w.title == QStringLiteral("Bildfang - Ausschnitt wählen"))
            found.push_back(w);
    return found;
}

std::optional<ShownWindow> Bildfang::mainWindow() const {
    // The main window and the viewer share a title, so size alone tells them apart: exactly 249×98
    // here, a width of at least 400 in viewer(). A changed main window layout needs a new size
    // here.
    for (const ShownWindow& w : desktop_.windows())
        if (w.title == "Bildfang" && w.rect.size() == QSize(249, 98))
            return w;
    return std::nullopt;
}

std::optional<ShownWindow> Bildfang::viewer() const {
    for (const ShownWindow& w : desktop_.windows())
        if (w.title == "Bildfang" && w.rect.width() >= 400)
            return w;
    return std::nullopt;
}

bool Bildfang::command(const QString& line) {
    if (gnomeInput_) {
        const bool done = gnomeInput_->command(line);
        EXPECT_TRUE(done) << line.toStdString() << ": " << gnomeInput_->error().toStdString();
        return done;
    }
    pointer_->write(line.toUtf8() + '\n');
    // waitForReadyRead() may return with only part of a line, hence the loop until a whole one is
    // there. The 5 s apply to each wait, not to the whole answer.
    while (!pointer_->canReadLine())
        if (!pointer_->waitForReadyRead(5000)) {
            ADD_FAILURE() << "the pointer did not answer " << line.toStdString();
            return false;
        }
    const QByteArray answer = pointer_->readLine();
    // EXPECT_TRUE marks the test as failed but lets it run on; move(), press() and key() rely on
    // that and pass no result back.
    EXPECT_TRUE(answer.startsWith("ok")) << line.toStdString() << ": " << answer.toStdString();
    return answer.startsWith("ok");
}

void Bildfang::move(const QPoint& to) {
    const QRect layout = desktop_.layout();
    // The layout's size goes along with the target. GnomeInput reads only the first two numbers.
    command(QStringLiteral("move %1 %2 %3 %4")
                .arg(to.x())
                .arg(to.y())
                .arg(layout.width())
                .arg(layout.height()));
}

void Bildfang::press(bool down) {
    command(down ? "down" : "up");
}

void Bildfang::click(const QPoint& at) {
    move(at);
    QThread::msleep(100);
    press(true);
    press(false);
}

bool Bildfang::clickUntil(const QPoint& at, const std::function<bool()>& done) {
    // Up to five clicks, each given 3 s to take effect. A slow reaction is met by another click,
    // so the target must bear being clicked twice.
    for (int attempt = 0; attempt < 5; ++attempt) {
        click(at);
        if (waitFor(done, 3000))
            return true;
    }
    return false;
}

void Bildfang::drag(const QPoint& from, const QPoint& to) {
    move(from);
    QThread::msleep(100);
    press(true);
    QThread::msleep(100);
    // A stop halfway gives the program a motion with the button held before the last one: from (0,
    // 0) to (300, 200) it passes (150, 100).
    move((from + to) / 2);
    QThread::msleep(100);
    move(to);
    QThread::msleep(200);
    press(false);
}

void Bildfang::keys(const QStringList& wtypeArgs) {
    desktop_.run("wtype", wtypeArgs);
}

bool Bildfang::cut(const QRect& region) {
    if (desktop_.kind() != DesktopKind::Sway)
        return cutUntilOnClipboard(region);
    if (!waitFor([&] { return overlayUp() && mainWindow(); }))
        return false;
    // A press lost while the compositor settles a window just mapped cuts
    // nothing; the program then waits for the next drag, as for a user.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The end point is left + width and top + height. QRect::bottomRight() would be one pixel
        // short: for x = 50 and width 100 it gives 149, not 150.
        drag(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
        if (waitFor([&] { return viewer().has_value(); }, 4000))
            return true;
    }
    return false;
}

bool Bildfang::cutUntilOnClipboard(const QRect& region) {
    if (!waitFor([&] { return overlayUp(); }))
        return false;
    // With two outputs the picture is expected at the higher scale, 2, so a logical region of
    // 300×200 must arrive as 600×400.
    const QSize device = region.size() * (outputs_ == 2 ? 2 : 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        drag(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
        if (waitFor([&] { return desktop_.clipboardImage().size() == device; }, 6000))
            return true;
    }
    return false;
}

bool Bildfang::ended(int ms) {
    // waitForFinished() also returns false when the process has already ended, so the state is
    // asked before the wait and once more after it.
    return process_->state() == QProcess::NotRunning || process_->waitForFinished(ms) ||
           process_->state() == QProcess::NotRunning;
}

QString Bildfang::errorOutput() const {
    return desktop_.errorLog(process_);
}

// Alpha is masked off, so only the colours count. `at` is in the output's own pixels, not logical
// ones. A null image has no pixels to differ and gives 0, so a test must check the size as well.
long mismatches(const QImage& image, int output, const QPoint& at) {
    long bad = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) !=
                (WaylandDesktop::patternAt(output, at.x() + x, at.y() + y) & 0xFFFFFF))
                ++bad;
    return bad;
}
