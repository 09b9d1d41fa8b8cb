#pragma once
// A capture mode with --output or --clipboard: the picture is taken, written
// and put on the clipboard without any window, and without the running
// program (if any) knowing; the exit code says how it went.
#include "app/CommandLine.h"

// Makes the application itself; `request` has a mode and an output option.
int captureWithoutWindows(int& argc, char** argv, const cli::Request& request);
