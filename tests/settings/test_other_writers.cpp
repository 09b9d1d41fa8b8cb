/*
 * Checks that settings and picture files stay whole when other processes write them, die while
 * writing or hold the lock. The first two tests start the SETTINGS_WRITER program as a child
 * process and judge it by the files it leaves. The loop writer puts a round number into each file,
 * and settingsRound and pictureRound recover that number only if all parts of the file agree. The
 * third test holds the lock itself and measures how long a write waits before giving up.
 */
#include "FileHelpers.h"
#include "WriterRounds.h"
#include "base/Errors.h"
#include "platform/posix/AtomicFile.h"
#include "platform/posix/FileLock.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "support/LockHolder.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

using settings::IniFile;

namespace {

// Waits, with a bound, until the child says it has written one whole round.
bool waitForReady(QProcess& child) {
    QElapsedTimer clock;
    clock.start();
    QByteArray said;
    while (!said.contains("ready") && clock.elapsed() < 20000) {
        // Each wait gets only what remains of the 20 seconds, so output arriving in small pieces
        // cannot stretch the limit. The pieces are collected in one buffer because "ready" may be
        // split between two reads.
        if (!child.waitForReadyRead(20000 - static_cast<int>(clock.elapsed())))
            return false;
        said += child.readAllStandardOutput();
    }
    return said.contains("ready");
}

// The round whose whole settings file is there, or -1 for a torn or mixed one.
int settingsRound(const QString& file) {
    const IniFile ini(file);
    const int round = ini.readInteger("Loop", "n", -1);
    // The two fallbacks differ on purpose. A file cut off after "n=5" gives -2 for "end", which
    // cannot equal 5, and a file without either key is already caught by the -1.
    if (round < 0 || ini.readInteger("Loop", "end", -2) != round)
        return -1;
    // Round 0 is the file seeded by the test, which has no padding; later rounds must carry
    // exactly the padding that belongs to their number.
    if (round > 0 && ini.readString("Loop", "pad", QString()) != roundPadding(round))
        return -1;
    return round;
}

// The round whose whole picture is there, or -1.
int pictureRound(const QString& file) {
    const QImage picture(file);
    if (picture.isNull())
        return -1;
    const QColor first = picture.pixelColor(0, 0);
    // The first pixel names the round, and the round then dictates the width. A picture mixed from
    // two rounds fails on its size or on a pixel of another colour.
    const int round = roundOfColor(first);
    if (picture.width() != roundPictureWidth(round) || picture.height() != 48)
        return -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) != first)
                return -1;
    return round;
}

} // namespace

TEST(OtherWriters, TwoProcessesWritingDifferentKeysKeepBothChanges) {
    TempDir tmp;
    const QString file = tmp.file("Settings.ini");
    ASSERT_TRUE(writeBytes(file, "[Race]\r\n"));
    constexpr int kKeys = 40;
    QProcess first, second;
    first.start(SETTINGS_WRITER, {"keys", file, "a", QString::number(kKeys)});
    // Both children run at once on the same file. Saving one key rewrites a file that holds the
    // other's keys too, so a writer working from an old copy would drop them; "<lost>" marks such
    // a key.
    second.start(SETTINGS_WRITER, {"keys", file, "b", QString::number(kKeys)});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    const IniFile ini(file);
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < kKeys; ++i)
            EXPECT_EQ(ini.readString("Race", prefix + QString::number(i), "<lost>"),
                      QString::number(i))
                << prefix << i;
}

TEST(OtherWriters, AWriterKilledAtAnyMomentLeavesWholeFilesAndNextStartNoTemporary) {
    TempDir tmp;
    const QString settingsFile = tmp.file("Settings.ini");
    const QString pictureFile = tmp.file("Bild.png");
    ASSERT_TRUE(writeBytes(settingsFile, "[Loop]\r\nn=0\r\nend=0\r\n"));
    // The fixed seed repeats the same delays, up to 40 ms, on each test run, but where the writer
    // is at that moment still depends on scheduling.
    std::mt19937 random(20260612);
    std::uniform_int_distribution<int> killAfterUs(0, 40000);
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        child.start(SETTINGS_WRITER, {"loop", tmp.path()});
        ASSERT_TRUE(waitForReady(child)) << child.readAllStandardError().toStdString();
        // The random moment of the kill; the writer is known to be in its loop.
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        // On Unix this sends SIGKILL, so the child cannot tidy up: a half-written temporary may
        // stay behind, while the two real files must still hold a whole round of at least 1.
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_GE(settingsRound(settingsFile), 1);
        EXPECT_GE(pictureRound(pictureFile), 1);
    }
    // The next start, once the temporaries are old enough that nobody can
    // still be writing them, clears the settings folder of them.
    platform::removeStaleTemporaries(
        tmp.path(), std::chrono::system_clock::now() + settings::kStaleTemporaryAge,
        settings::kStaleTemporaryAge);
    QStringList left =
        QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    // The lock file is meant to stay; only temporaries are removed. Sorting puts the dot before
    // the capital letters, which gives this order.
    EXPECT_EQ(left, (QStringList{".Settings.ini.lock", "Bild.png", "Settings.ini"}));
}

TEST(OtherWriters, AWriterThatKeepsTheLockIsWaitedForBoundedAndNothingIsWritten) {
    TempDir tmp;
    const QString file = tmp.file("Settings.ini");
    const QByteArray before = "[MainSettings]\r\nPenSize=3\r\n";
    ASSERT_TRUE(writeBytes(file, before));
    LockHolder stuck(tmp.file(".Settings.ini.lock"));
    ASSERT_TRUE(stuck.held());

    QElapsedTimer clock;
    clock.start();
    try {
        // The lock is held by LockHolder, so this must end in a FileError that names both the
        // settings file and the lock file.
        IniFile(file).writeInteger("MainSettings", "PenSize", 9);
        ADD_FAILURE() << "written past another writer's lock";
    } catch (const bildfang::FileError& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.contains("\"" + file + "\"")) << e.what();
        EXPECT_TRUE(message.contains(tmp.file(".Settings.ini.lock"))) << e.what();
        EXPECT_TRUE(message.contains("nicht gespeichert")) << e.what();
    }
    // The lower bound shows that the writer really waited for the lock, the upper one that it gave
    // up within 1.5 seconds after the allowed wait.
    EXPECT_GE(clock.elapsed(), platform::kLockWait.count());
    EXPECT_LT(clock.elapsed(), platform::kLockWait.count() + 1500);
    EXPECT_EQ(readBytes(file), before);
    // A refused write must not leave a temporary next to the settings file.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".Settings.ini.lock", "Settings.ini"}));

    // Once it lets go, the next write goes through.
    stuck.release();
    IniFile(file).writeInteger("MainSettings", "PenSize", 9);
    EXPECT_EQ(readBytes(file), "[MainSettings]\r\nPenSize=9\r\n");
}
