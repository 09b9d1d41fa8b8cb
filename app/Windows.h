#pragma once
// The six windows, each created once at start in this order and kept until
// the program ends. Windows reach each other only through these instances.
class TfrmMain;
class TfrmErrors;
class TfrmOptionen;
class TfrmMask;
class TfrmView;
class TfrmBildSpeichern;

extern TfrmMain* frmMain;
extern TfrmErrors* frmErrors;
extern TfrmOptionen* frmOptionen;
extern TfrmMask* frmMask;
extern TfrmView* frmView;
extern TfrmBildSpeichern* frmBildSpeichern;

// Creates the windows in order, each running its creation handler; the
// overlay shows itself as it is made.
void createWindows();
// Shows the main window above the overlay, as the message loop does at start.
void showMainWindow();
void destroyWindows();

// Tells the application to end: the event loop stops after the current event.
// Nothing is saved on the way out.
void endProgram();
bool programEnding();
// For tests that start the program more than once in a process.
void resetProgramEnding();
