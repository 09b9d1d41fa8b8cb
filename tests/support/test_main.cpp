// Every unit test runs with Qt's offscreen platform and the fake desktop.
#include "tests/support/fake/FakePlatform.h"

#include "app/Application.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The program's own application, so a handler's failure reaches the error box.
    bildfang::Application app(argc, argv);
    // Every cut keeps its rectangle in the state folder: the tests' own, not the user's.
    QTemporaryDir state;
    setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    // Every upload is recorded, and definitions are looked for: here, not in the user's folders.
    QTemporaryDir data, config;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    platform::installFake();
    return RUN_ALL_TESTS();
}
