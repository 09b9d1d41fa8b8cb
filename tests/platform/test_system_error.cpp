// Failed system calls in the user's language, the system's words kept.
#include "platform/posix/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(SystemErrorText, CommonCausesInGermanWithTheRawTextInBrackets) {
    const struct {
        int error;
        const char* german;
    } cases[] = {
        {ENOSPC, "kein Platz mehr auf dem Datenträger"},
        {EROFS, "der Datenträger ist schreibgeschützt"},
        {EACCES, "Zugriff verweigert"},
        {EPERM, "Zugriff verweigert"},
        {ENAMETOOLONG, "der Name ist zu lang"},
        {ENOENT, "der Ordner oder die Datei existiert nicht"},
        {ENOTDIR, "der Ordner oder die Datei existiert nicht"},
        {EXDEV, "Systemfehler"}, // no sentence of its own: still says what the system said
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::systemErrorText(c.error),
                  QString::fromUtf8(c.german) + " (" +
                      QString::fromLocal8Bit(std::strerror(c.error)) + ")")
            << c.error;
}
