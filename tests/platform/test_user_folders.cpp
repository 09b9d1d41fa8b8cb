/*
 * Checks how the user's configuration and data folders are found. The first test passes the
 * variable and both homes straight to xdgBaseFolder, so its cases need no environment; the second
 * goes through configHome and dataHome, which take them from the process. That environment is
 * shared with the tests that run afterwards, so the second test changes it back at its end.
 */
#include "platform/posix/UserFolders.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(UserFolders, FollowTheXdgRules) {
    struct Case {
        const char* name;
        QString xdg, envHome, accountHome, expected;
    } cases[] = {
        {"an absolute variable wins", "/data/conf", "/home/u", "/home/acct", "/data/conf"},
        {"an unset variable gives the home's folder", "", "/home/u", "/home/acct",
         "/home/u/.config"},
        {"a relative variable is ignored", "conf", "/home/u", "/home/acct", "/home/u/.config"},
        {"without HOME the account's home", "", "", "/home/acct", "/home/acct/.config"},
        {"a relative HOME is no home", "", "u", "/home/acct", "/home/acct/.config"},
        {"without any home, nothing", "rel", "", "", ""},
        {"the root's own home is a home", "", "/", "", "/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::xdgBaseFolder(c.xdg, c.envHome, c.accountHome, ".config"), c.expected);
    }
}

TEST(UserFolders, ComeFromTheEnvironment) {
    const QByteArray home = qgetenv("HOME");
    qputenv("XDG_CONFIG_HOME", "relative/conf");
    qputenv("XDG_DATA_HOME", "/data/share");
    qputenv("HOME", "/home/tester");
    EXPECT_EQ(platform::configHome(), "/home/tester/.config");
    EXPECT_EQ(platform::dataHome(), "/data/share");
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    // The password database's home of this account, never the root's ".config"
    // unless that is the account's home.
    const QString config = platform::configHome();
    // Which answer comes depends on the account database of the machine that runs the test, so
    // both are accepted: nothing when no home is known, else an absolute path.
    EXPECT_TRUE(config.isEmpty() || (config.endsWith("/.config") && config.startsWith('/')))
        << config.toStdString();
    qputenv("HOME", home);
    qunsetenv("XDG_DATA_HOME");
}
