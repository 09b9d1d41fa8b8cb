// End-to-end tests drive other processes; they need Qt's core only.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    // The tests look at other programs' windows, which come and go while
    // they look: a window gone is an answer, not a reason to exit.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return RUN_ALL_TESTS();
}
