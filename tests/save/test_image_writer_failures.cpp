// A save that fails must say so and must not cost the user the file that was
// there before; one that succeeds replaces it without a question.
#include "Pictures.h"
#include "Printing.h"
#include "base/Errors.h"
#include "save/ImageWriter.h"
#include "support/Mounts.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using gfx::Bitmap;
using gfx::PixelDepth;

namespace {

// Lets a test run the same steps over all three formats. The format name doubles as the word an
// error message must contain and as the name of a folder to mount.
struct Writer {
    const char* format;
    void (*save)(const Bitmap&, const QString&);
    const char* name;
};

// The order matters: the encoder error test picks PNG and JPEG by index.
const Writer writers[] = {{"BMP", writeBmp, "Snippet.bmp"},
                          {"PNG", writePng, "Snippet.png"},
                          {"JPEG", writeJpeg, "Snippet.jpg"}};

// Hidden and System are included so that a dot-named temporary file or a dangling link shows up
// too. QDir sorts by name by default, which is why the expected lists are alphabetical and not in
// the order of the writers.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // The marker text keeps a lost file apart from one that was emptied.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    // The mask removes the file type bits: 0100640 becomes 0640. A file that cannot be examined
    // gives 0, which matches none of the expected modes.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// Runs the save and returns the message it threw; fails the test if it did not.
std::string failureOf(const Writer& w, const Bitmap& picture, const QString& path) {
    // Only FileError counts as a proper refusal. Another exception type passes through and fails
    // the test.
    try {
        w.save(picture, path);
    } catch (const bildfang::FileError& e) {
        return e.what();
    }
    ADD_FAILURE() << w.format << " to " << path.toStdString() << " did not throw";
    return {};
}

} // namespace

TEST(PictureConvert, ReplacesAnExistingFileAndKeepsItsPermissions) {
    TempDir tmp;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.format);
        const QString path = tmp.file(w.name);
        // The old content is no picture, so an image that reads back as 9 x 4 can only come from
        // the new save.
        writeFile(path, QByteArray(200000, 'x'));
        // 0640 differs from the 0644 that a new file gets under the common umask 022, so a file
        // made afresh without copying the mode would be noticed.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

        w.save(pattern(9, 4, PixelDepth::Bits24), path);
        EXPECT_EQ(QImage(path).size(), QSize(9, 4));
        EXPECT_EQ(modeOf(path), 0640u);
    }
    // One entry per writer: a successful save leaves no temporary file behind.
    EXPECT_EQ(entries(tmp.path()), QStringList({"Snippet.bmp", "Snippet.jpg", "Snippet.png"}));
}

TEST(PictureConvert, NewFileGetsTheUsualPermissions) {
    TempDir tmp;
    // The umask belongs to the whole process, so it is fixed for this one save and then put back.
    // With 022, the usual 0666 for new files becomes 0644.
    const mode_t old = ::umask(022);
    writePng(pattern(2, 2, PixelDepth::Bits32), tmp.file("a.png"));
    ::umask(old);
    // Not the owner-only mode of a temporary file.
    EXPECT_EQ(modeOf(tmp.file("a.png")), 0644u);
}

TEST(PictureConvert, SavingThroughALinkWritesWhereItPoints) {
    const struct {
        const char* what;
        const char* linkTo; // relative to the test folder's "links" folder
        bool existing;
    } cases[] = {
        {"existing picture", "../real.png", true},
        // A link made for a picture not saved yet stays a link.
        {"dangling, relative", "../real.png", false},
        {"dangling, absolute", "", false},
        {"dangling, through a second link", "second.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps the real.png of an earlier case from giving a dangling
        // link something to point at.
        TempDir tmp;
        QDir().mkpath(tmp.file("links"));
        const QString real = tmp.file("real.png");
        if (c.existing)
            writeFile(real, "old");
        const QString link = tmp.file("links/link.png");
        // An empty linkTo stands for the absolute path of real.png, which is known only once the
        // case has its folder.
        const QByteArray to = *c.linkTo ? QByteArray(c.linkTo) : QFile::encodeName(real);
        ASSERT_EQ(::symlink(to.constData(), QFile::encodeName(link).constData()), 0);
        // Builds the chain link.png to second.png to ../real.png. Both targets are relative to the
        // "links" folder, where both links lie.
        if (QByteArray(c.linkTo) == "second.png")
            ASSERT_EQ(::symlink("../real.png",
                                QFile::encodeName(tmp.file("links/second.png")).constData()),
                      0);
        writePng(pattern(4, 4, PixelDepth::Bits32), link);
        // Both checks are needed: a save that replaced the link with a plain file would fail here,
        // and one that wrote elsewhere would fail on the size of real.png.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QImage(real).size(), QSize(4, 4));
    }
}

TEST(PictureConvert, FolderThatDoesNotExistRaisesAndLeavesNoFile) {
    TempDir tmp;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.format);
        const QString path = tmp.file(QStringLiteral("fehlt/") + w.name);
        const std::string message = failureOf(w, pattern(3, 3, PixelDepth::Bits32), path);
        EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find(w.format), std::string::npos) << message;
    }
    // The missing folder must not have been created on the way either.
    EXPECT_EQ(entries(tmp.path()), QStringList());
}

TEST(PictureConvert, FullDiskRaisesAndKeepsTheEarlierFile) {
    TempDir tmp;
    // Noise does not compress: every format needs far more than the 64 KiB.
    const Bitmap big = noise(400, 300);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.format);
        RefusingFolder full(tmp.file(w.format), RefusingFolder::Kind::Full, 64);
        // The skip ends the whole test, so the remaining formats are not tried.
        if (!full.ready())
            GTEST_SKIP() << "cannot mount a small tmpfs here";
        const QString path = full.path() + "/" + w.name;
        writeFile(path, "the earlier picture");

        // As a BMP at 32 bits the picture needs 400 * 300 * 4 = 480000 bytes for its pixels alone,
        // against 65536 on the disk.
        const std::string message = failureOf(w, big, path);
        EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
        // The system's own wording is fetched with strerror, since it can vary with the C library
        // and locale.
        EXPECT_NE(message.find("kein Platz mehr auf dem Datenträger (" +
                               std::string(std::strerror(ENOSPC)) + ")"),
                  std::string::npos)
            << message;
        EXPECT_EQ(readAll(path), "the earlier picture");
        // A partly written file must be gone as well, or it would go on filling the disk.
        EXPECT_EQ(entries(full.path()), QStringList({w.name}));
    }
}

TEST(PictureConvert, ReadOnlyFolderRaisesAndKeepsTheEarlierFile) {
    TempDir tmp;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.format);
        RefusingFolder folder(tmp.file(w.format), RefusingFolder::Kind::Full, 256);
        if (!folder.ready())
            GTEST_SKIP() << "cannot make a read-only folder here";
        const QString path = folder.path() + "/" + w.name;
        writeFile(path, "the earlier picture");
        // The earlier picture has to be in place before this call, because writes after it are
        // expected to fail.
        folder.makeRefusing();

        // The messages are dropped on purpose: failureOf itself fails the test when nothing is
        // thrown. The first save would replace a file, the second would create one.
        failureOf(w, pattern(3, 3, PixelDepth::Bits24), path);
        failureOf(w, pattern(3, 3, PixelDepth::Bits24), folder.path() + "/Neu");
        EXPECT_EQ(readAll(path), "the earlier picture");
        EXPECT_EQ(entries(folder.path()), QStringList({w.name}));
    }
}

TEST(PictureConvert, EncoderErrorRaisesAndKeepsTheEarlierFile) {
    TempDir tmp;
    // Wider than either format allows: JPEG stops at 65500 pixels, PNG
    // (as libpng and most readers take it) at a million.
    const struct {
        const Writer& writer;
        int width;
        const char* says;
    } cases[] = {{writers[2], 65501, "65500"}, {writers[1], 1000001, "IHDR"}};
    // Each width is one past its limit, and the message must hold the text in says: the limit
    // itself for JPEG, the name of the header chunk for PNG.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer.format);
        const QString path = tmp.file(c.writer.name);
        writeFile(path, "the earlier picture");
        // A single row keeps even the widest picture at about 4 MB; its pixel values do not matter
        // here.
        const std::string message =
            failureOf(c.writer, Bitmap(c.width, 1, PixelDepth::Bits32), path);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(readAll(path), "the earlier picture");
    }
    EXPECT_EQ(entries(tmp.path()), QStringList({"Snippet.jpg", "Snippet.png"}));
}

TEST(PictureConvert, EmptyPictureRaisesBeforeTouchingTheFolder) {
    TempDir tmp;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.format);
        failureOf(w, Bitmap(), tmp.file(w.name));
    }
    // Not even an empty file may appear, so the picture has to be refused before a file is left in
    // the folder.
    EXPECT_EQ(entries(tmp.path()), QStringList());
}
