#pragma once
// The program's end, as one process-wide fact: the owner of the windows ends
// the event loop, and windows that wait for something (another program's
// window, a closing overlay) ask whether the end has come.
namespace platform {

// Stops the event loop after the current event. Nothing is saved on the way out.
void endProgram();
bool programEnding();
// For tests that start the program more than once in a process.
void resetProgramEnding();

} // namespace platform
