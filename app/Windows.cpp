#include "app/Windows.h"

#include "app/uMain.h"
#include "capture/uMask.h"
#include "errors/uErrors.h"
#include "save/uSpeichern.h"
#include "settings/uOptionen.h"
#include "view/uView.h"

#include <QCoreApplication>

TfrmMain* frmMain = nullptr;
TfrmErrors* frmErrors = nullptr;
TfrmOptionen* frmOptionen = nullptr;
TfrmMask* frmMask = nullptr;
TfrmView* frmView = nullptr;
TfrmBildSpeichern* frmBildSpeichern = nullptr;

namespace {
bool g_ending = false;
}

void createWindows() {
    frmMain = new TfrmMain;
    frmErrors = new TfrmErrors;
    frmOptionen = new TfrmOptionen;
    frmMask = new TfrmMask;
    frmView = new TfrmView;
    frmBildSpeichern = new TfrmBildSpeichern;
}

void showMainWindow() {
    frmMain->show();
    frmMain->raise();
    frmMain->activateWindow();
}

void destroyWindows() {
    // Reverse order: later windows may refer to earlier ones while they go.
    delete frmBildSpeichern;
    delete frmView;
    delete frmMask;
    delete frmOptionen;
    delete frmErrors;
    delete frmMain;
    frmBildSpeichern = nullptr;
    frmView = nullptr;
    frmMask = nullptr;
    frmOptionen = nullptr;
    frmErrors = nullptr;
    frmMain = nullptr;
}

void endProgram() {
    g_ending = true;
    // exit, not quit: quit first asks every window to close, and may be refused.
    QCoreApplication::exit(0);
}

bool programEnding() { return g_ending; }

void resetProgramEnding() { g_ending = false; }
