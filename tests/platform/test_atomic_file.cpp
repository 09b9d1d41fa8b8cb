/*
 * Checks that an atomic write stays out of sight in its folder until it is committed. One write is
 * dropped half-way, with the folder listed before and after its destructor runs. A second on the
 * same path is committed and must then be the folder's only entry, with its full content.
 */
#include "platform/posix/AtomicFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

TEST(AtomicFileTemporary, HasNoNameUntilItIsCompleteAndLeavesNoneWhenDropped) {
    TempDir tmp;
    // O_TMPFILE depends on the file system, so the probe opens its file in the very folder under
    // test.
    const int probe = ::open(QFile::encodeName(tmp.path()), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "this file system has no unnamed files";
    ::close(probe);
    const QString target = tmp.file("Bild.png");
    {
        platform::AtomicFile file(target);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file.write("half", 4));
        // A program killed now leaves nothing in the folder.
        EXPECT_EQ(
            QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{});
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
    platform::AtomicFile file(target);
    ASSERT_TRUE(file.write("whole", 5));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Bild.png"});
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "whole");
}
