#include "platform/ProgramEnd.h"

#include <QCoreApplication>

namespace platform {
namespace {
bool g_ending = false;
}

void endProgram() {
    g_ending = true;
    // exit, not quit: quit first asks every window to close, and may be refused.
    QCoreApplication::exit(0);
}

bool programEnding() {
    return g_ending;
}

void resetProgramEnding() {
    g_ending = false;
}

} // namespace platform
