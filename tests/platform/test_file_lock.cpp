/*
 * Checks how taking a lock file behaves when it is free, held elsewhere or blocked by something
 * that is not a plain file. The lock is tried in the constructor, and its result is then read from
 * held() and busy(): busy means the wait ran out on another holder, while both are false when the
 * path cannot serve as a lock. Elapsed times tell a real wait from an immediate answer, so each
 * upper limit leaves room for a slow machine.
 */
#include "platform/posix/FileLock.h"
#include "support/LockHolder.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/stat.h>

using namespace std::chrono_literals;
using platform::FileLock;

TEST(FileLock, AnotherProcessesLockIsWaitedForOnlyUpToTheBound) {
    TempDir tmp;
    const QString lockFile = tmp.file(".Settings.ini.lock");
    LockHolder other(lockFile);
    ASSERT_TRUE(other.held());

    QElapsedTimer clock;
    clock.start();
    {
        const FileLock lock(lockFile, 400ms);
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(lock.busy());
    }
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 2000);

    // Let go during the wait, it is taken at once, well before the bound.
    std::future<bool> taken = std::async(std::launch::async, [&] {
        const FileLock lock(lockFile, 20s);
        return lock.held() && !lock.busy();
    });
    // Timed from the release, so thread start-up before it does not count. If the thread first
    // tries the lock after the release, it finds it free and the result is the same.
    clock.restart();
    other.release();
    EXPECT_TRUE(taken.get());
    EXPECT_LT(clock.elapsed(), 5000);
}

// A window that must be repainted while the user-interface thread waits for a
// lock is repainted: a frozen window looks like a hung program.
TEST(FileLock, WindowsGoOnPaintingWhileTheUserInterfaceWaits) {
    TempDir tmp;
    const QString lockFile = tmp.file(".Settings.ini.lock");
    LockHolder other(lockFile);
    ASSERT_TRUE(other.held());

    struct Counted : QWidget {
        int paints = 0;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::Paint)
                ++paints;
            return QWidget::event(e);
        }
    } window;
    window.resize(100, 100);
    window.show();
    QTimer damage;
    QObject::connect(&damage, &QTimer::timeout, &window, [&] { window.update(); });
    damage.start(50);
    // Lets the first paint of the shown window happen before the count is taken, so only paints
    // made during the wait are measured.
    QCoreApplication::processEvents();
    const int before = window.paints;

    QElapsedTimer clock;
    clock.start();
    {
        const FileLock lock(lockFile, 600ms);
        EXPECT_TRUE(lock.busy());
    }
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_LT(clock.elapsed(), 2000);
    // A 50 ms timer fits about 12 times into the 600 ms wait; asking for 3 allows for merged
    // updates and a busy machine.
    EXPECT_GE(window.paints - before, 3);
}

TEST(FileLock, WhatStandsInTheLockFilesPlaceIsNotFollowedNorWaitedOn) {
    TempDir tmp;
    const QString target = tmp.file("elsewhere");
    QFile existing(tmp.file("existing"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("kept");
    existing.close();
    // The target is never created, so an open that followed this link with O_CREAT would make it,
    // which the check after the loop would see.
    ASSERT_TRUE(QFile::link(target, tmp.file("dangling.lock")));
    ASSERT_TRUE(QFile::link(tmp.file("existing"), tmp.file("link.lock")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.file("fifo.lock")).constData(), 0600), 0);

    for (const char* name : {"dangling.lock", "link.lock", "fifo.lock"}) {
        QElapsedTimer clock;
        clock.start();
        const FileLock lock(tmp.file(name), 5s);
        EXPECT_FALSE(lock.held()) << name;
        EXPECT_FALSE(lock.busy()) << name;
        // With a bound of 5 s, an answer within one second shows that the lock gave up without
        // waiting. A FIFO opened for one direction alone would otherwise block until someone
        // opened its other end.
        EXPECT_LT(clock.elapsed(), 1000) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(target)) << "a dangling link made a file where it points";
    EXPECT_TRUE(QFileInfo(tmp.file("dangling.lock")).isSymLink());
    QFile kept(tmp.file("existing"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");

    // A plain lock file is made, for the user alone, and taken.
    const FileLock fresh(tmp.file("fresh.lock"));
    EXPECT_TRUE(fresh.held());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(tmp.file("fresh.lock")).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask keeps the group and other bits: 0600 gives 0, while 0644 would leave 044.
    EXPECT_EQ(st.st_mode & 0077, 0u);
}
