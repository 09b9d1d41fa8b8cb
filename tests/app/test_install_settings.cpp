/*
 * Writes small INI files into a temporary folder and checks what readInstallSettings makes of
 * them. A usable value replaces the default; a missing key, a number that cannot be read or a
 * missing file leaves the default of InstallSettings{} standing.
 */
#include "settings/InstallSettings.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
QString writeIni(const TempDir& dir, const QByteArray& text) {
    const QString path = dir.file("install.ini");
    QFile f(path);
    // WriteOnly also empties an existing file, so a second call for the same folder replaces the
    // earlier text.
    f.open(QIODevice::WriteOnly);
    f.write(text);
    // f closes and flushes as it goes out of scope, so the caller can read the path at once.
    return path;
}
} // namespace

TEST(InstallSettings, ReadsWhatIsThereAndKeepsDefaultsForTheRest) {
    TempDir dir;
    const InstallSettings s = readInstallSettings(writeIni(
        dir, "[Paint]\r\nProgram=mypaint\r\nWindowClass=MyPaint\r\nWaitMs=2500\r\n"
             "[Upload]\r\nHost=127.0.0.1:8443\r\nTlsLibraries=libssl.so.3;libcrypto.so.3\r\n"
             "TotalTimeout=5\r\nLowSpeedLimit=0\r\n"));
    EXPECT_EQ(s.paintProgram, "mypaint");
    EXPECT_EQ(s.paintWindowClass, "MyPaint");
    EXPECT_EQ(s.paintWaitMs, 2500);
    EXPECT_EQ(s.uploadHost, "127.0.0.1:8443");
    EXPECT_EQ(s.tlsLibraries, (QStringList{"libssl.so.3", "libcrypto.so.3"}));
    EXPECT_EQ(s.uploadPath, InstallSettings{}.uploadPath);
    EXPECT_TRUE(s.apiKey.isEmpty());
    EXPECT_EQ(s.totalTimeoutSeconds, 5);
    EXPECT_EQ(s.lowSpeedBytes, 1); // no limit would let a stalled upload hang on
    EXPECT_EQ(InstallSettings{}.totalTimeoutSeconds, 60);
}

TEST(InstallSettings, BrokenOrMissingFilesGiveTheDefaults) {
    TempDir dir;
    const InstallSettings defaults;
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    for (const QByteArray& junk : {QByteArray("\x00\xff\x13garbage\n=\n[", 14),
                                   QByteArray("[Paint]\nWaitMs=viel\nProgram\n")}) {
        const InstallSettings s = readInstallSettings(writeIni(dir, junk));
        EXPECT_EQ(s.paintWaitMs, defaults.paintWaitMs);
        EXPECT_EQ(s.paintProgram, defaults.paintProgram);
    }
    EXPECT_EQ(readInstallSettings(dir.file("none.ini")).uploadHost, defaults.uploadHost);
}
