/*
 * Drives the viewer through its menu actions, buttons and double click and checks what arrives at
 * a fake platform: clipboard, opened addresses, started programs, activated windows and pastes.
 * Each test first builds a ViewerProgram, whose constructor makes a small capture, and then works
 * on the global frmView. That capture has already written to the clipboard once, so write counts
 * start at 1, not 0. Timed displays are checked by letting the event loop run for real
 * milliseconds.
 */
#include "app/Windows.h"
#include "capture/uMask.h"
#include "controls/_Button.h"
#include "controls/_Panel.h"
#include "support/Program.h"
#include "view/ImageView.h"
#include "view/uView.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A viewer holding a 40 x 30 snippet cut at (10, 10).
struct ViewerProgram : Program {
    ViewerProgram() { drag({10, 10}, {50, 40}); }
};

gfx::Bitmap solid(int w, int h, gfx::TColor c) {
    gfx::Bitmap b(w, h);
    b.image().fill(gfx::toQColor(c));
    return b;
}

} // namespace

TEST(ViewerCopy, PutsTheCurrentPictureOnTheClipboardWithAConfirmation) {
    ViewerProgram program;
    frmView->Kopieren1->trigger();
    EXPECT_EQ(program.fake.clipboardImage(), frmView->imgSnippet->picture().image());
    EXPECT_TRUE(frmView->btnCopyright->isVisibleTo(frmView));
    EXPECT_EQ(frmView->btnCopyright->caption(), "Bild wurde kopiert");
    // 150 ms past the confirmation's one second.
    runEventsFor(1150);
    EXPECT_FALSE(frmView->btnCopyright->isVisibleTo(frmView));
    // The button is also part of the about display, so the confirmation must not leave its text
    // behind.
    EXPECT_NE(frmView->btnCopyright->caption(), "Bild wurde kopiert");

    // With the tone preview showing, the preview is the current picture.
    frmView->imgOverlay->setPicture(solid(40, 30, gfx::clRed));
    frmView->imgOverlay->show();
    frmView->Kopieren1->trigger();
    EXPECT_EQ(program.fake.clipboardImage(), frmView->imgOverlay->picture().image());
}

TEST(ViewerCopy, AFailingClipboardReachesTheErrorBox) {
    ViewerProgram program;
    // Set only after the capture, whose own copy goes to the same clipboard; the single error box
    // then belongs to Kopieren1.
    program.fake.clipboardFails = true;
    frmView->Kopieren1->trigger();
    EXPECT_EQ(program.errorBoxes.size(), 1);
}

TEST(ViewerAbout, ShowsForTwoSecondsAndACopyInsideIt) {
    ViewerProgram program;
    frmView->Info1->trigger();
    for (auto* b : {frmView->btnCopyright, frmView->btnVersion, frmView->btnDownload, frmView->btnFacebook})
        EXPECT_TRUE(b->isVisibleTo(frmView));
    // Counted from the first Info1, the copy comes at 500 ms and its confirmation ends at 1500;
    // the checks run at 1650 and 2150. A restart at 500 would keep the buttons up until 2500 and
    // fail the last check.
    runEventsFor(500);
    frmView->Info1->trigger(); // does not restart the two seconds
    frmView->Kopieren1->trigger();
    runEventsFor(1150);
    // The copy's confirmation went after its second; the others stay.
    EXPECT_FALSE(frmView->btnCopyright->isVisibleTo(frmView));
    EXPECT_TRUE(frmView->btnVersion->isVisibleTo(frmView));
    runEventsFor(500);
    for (auto* b : {frmView->btnCopyright, frmView->btnVersion, frmView->btnDownload, frmView->btnFacebook})
        EXPECT_FALSE(b->isVisibleTo(frmView));
}

TEST(ViewerAbout, ButtonsOpenTheirPages) {
    ViewerProgram program;
    frmView->btnDownload->Click();
    frmView->btnFacebook->Click();
    EXPECT_EQ(program.fake.openedUrls.size(), 2);
}

TEST(ViewerDoubleClick, CopiesOnlyWhileTheEditPanelIsHidden) {
    ViewerProgram program;
    frmView->pEdit->show();
    frmView->imgSnippetDblClick();
    EXPECT_EQ(program.fake.clipboardWrites, 1); // only the capture's own copy
    frmView->pEdit->hide();
    frmView->imgSnippetDblClick();
    EXPECT_EQ(program.fake.clipboardWrites, 2);
}

TEST(ViewerExport, PastesTheCurrentPictureIntoThePaintProgram) {
    ViewerProgram program;
    // Gives the export a window to find, so it need not wait out its bound; the same id has to
    // turn up in activated.
    program.fake.windows["kolourpaint"] = 77;
    frmView->Exportieren1->trigger();
    EXPECT_EQ(program.fake.startedPrograms, QStringList{"kolourpaint"});
    EXPECT_EQ(program.fake.activated, QVector<platform::WindowId>{77});
    EXPECT_EQ(program.fake.pastes, 1);
    EXPECT_EQ(program.fake.clipboardImage(), frmView->imgSnippet->picture().image());
}

TEST(ViewerExport, TheWaitForItsWindowEndsAtItsBoundOrAtQuit) {
    ViewerProgram program;
    QElapsedTimer timer;
    timer.start();
    frmView->Exportieren1->trigger(); // no such window: 300 ms bound in the test
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(program.fake.pastes, 0);

    timer.restart();
    // Queued before the export, because trigger() returns only when the wait is over. The wait has
    // to keep handling events for this to fire.
    QTimer::singleShot(50, [] { frmView->Beenden1->trigger(); });
    frmView->Exportieren1->trigger();
    EXPECT_LT(timer.elapsed(), 250);
    EXPECT_TRUE(programEnding());
}

TEST(ViewerResize, KeepsThePictureCentredAndHasAMinimumSize) {
    ViewerProgram program;
    frmView->resize(900, 500);
    QCoreApplication::processEvents();
    const QSize client = frmView->client->size();
    // Half of the 40 x 30 picture is 20 x 15: in a client area 900 wide it starts at 430.
    EXPECT_EQ(frmView->imgSnippet->pos(), QPoint(client.width() / 2 - 20, client.height() / 2 - 15));
    frmView->resize(100, 100);
    EXPECT_EQ(frmView->frameGeometry().size(), QSize(600, 240));
}

TEST(ViewerNew, StartsACaptureAndClosesTheEditPanel) {
    ViewerProgram program;
    frmView->pEdit->show();
    frmView->editMode = frmView->toolActive = frmView->drawing = true;
    frmView->Neuausschneiden1->trigger();
    EXPECT_FALSE(frmView->isVisible());
    EXPECT_TRUE(frmMask->isVisible());
    // isVisible() would be false for a child of the hidden viewer in any case; isVisibleTo() tells
    // whether the panel itself was closed.
    EXPECT_FALSE(frmView->pEdit->isVisibleTo(frmView));
    EXPECT_FALSE(frmView->editMode || frmView->toolActive || frmView->drawing);
}

TEST(ViewerMenu, CaptionsAndShortcuts) {
    ViewerProgram program;
    struct Item {
        QAction* action;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {frmView->Speichernunter1, "Speichern unter", ""},
        {frmView->Ende1, "Beenden", ""},
        {frmView->Bearbeiten1, "&Bearbeiten", "Ctrl+B"},
        {frmView->Kopieren1, "&Kopieren", "Ctrl+C"},
        {frmView->Neuausschneiden1, "&Neu ausschneiden", "Ctrl+N"},
        {frmView->Exportieren1, "Exportieren (Paint)", "Ctrl+E"},
        {frmView->Optionen1, "&Optionen", "Ctrl+O"},
        {frmView->Beenden1, "&Beenden", "Ctrl+X"},
        {frmView->Info1, QT_TR_NOOP("Info ©"), ""},
    };
    for (const Item& item : items) {
        EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
        // toString() gives the portable form, so the key names do not depend on the system's
        // language; an action without a shortcut gives an empty string.
        EXPECT_EQ(item.action->shortcut().toString(), item.shortcut);
    }
    EXPECT_EQ(frmView->Datei1->title(), "&Datei");
}
