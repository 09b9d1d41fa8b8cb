#pragma once
// The upload commands of the command line: adding a definition (also when a
// file manager opens a .sxcu file with us), listing the targets, and
// uploading a picture without any window. The exit code says how it went.
#include "app/CommandLine.h"

// --add-uploader FILE: prints the name, or why the definition is refused.
int addUploaderCommand(const cli::Request& request);
// A .sxcu file opened with Bildfang: added as above, said in a window.
int openUploaderCommand(int& argc, char** argv, const cli::Request& request);
int listUploadersCommand(int& argc, char** argv);
// --upload FILE [--uploader NAME]: the link on standard output and on the
// clipboard, kept after the end.
int uploadCommand(int& argc, char** argv, const cli::Request& request);
