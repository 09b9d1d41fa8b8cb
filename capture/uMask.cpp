#include "capture/uMask.h"

#include "app/ErrorBox.h"
#include "app/Windows.h"
#include "app/uCodes.h"
#include "app/uMain.h"
#include "capture/CaptureOptions.h"
#include "capture/CaptureRules.h"
#include "capture/MaskSurface.h"
#include "controls/FlatButton.h"
#include "gfx/Canvas.h"
#include "platform/Platform.h"
#include "save/uSpeichern.h"
#include "view/EditPanel.h"
#include "settings/uOptionen.h"
#include "view/uView.h"

#include <QCloseEvent>
#include <QDateTime>

#include <cmath>

namespace {

QRect scaled(const QRect& r, double ratio) {
    return QRect(static_cast<int>(std::lround(r.x() * ratio)),
                 static_cast<int>(std::lround(r.y() * ratio)),
                 static_cast<int>(std::lround(r.width() * ratio)),
                 static_cast<int>(std::lround(r.height() * ratio)));
}

} // namespace

TfrmMask::TfrmMask() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Bildfang - Ausschnitt wählen"));
    const bool translucent = platform::current().compositingManagerRunning();
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    QFont windowFont(gfx::resolveFamily(QStringLiteral("MS Sans Serif")));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    imgMask = new MaskSurface(this, translucent);
    imgMask->onMouseDown = [this](const MouseArgs& a) { imgMaskMouseDown(a); };
    imgMask->onMouseMove = [this](const MouseArgs& a) { imgMaskMouseMove(a); };
    imgMask->onMouseUp = [this](const MouseArgs& a) { imgMaskMouseUp(a); };

    // FormCreate moves it to the primary screen's bottom-right corner.
    btnEnde = controls::newFlatButton(this, {0, 0, 61, 21}, QStringLiteral("Ende"), gfx::arial(11));
    btnEnde->setOnclick([this](QObject* s) { btnEndeclick(s); });

    FormCreate();
    // Designed visible: the overlay covers the desktop as soon as it exists.
    if (!translucent)
        takeStillCopy();
    show();
}

void TfrmMask::FormCreate() {
    const platform::Platform& p = platform::current();
    desktop_ = p.virtualDesktop();
    setGeometry(desktop_);
    imgMask->setGeometry(0, 0, desktop_.width(), desktop_.height());
    const QRect primary = p.primaryScreenGeometry();
    btnEnde->move(desktop_.width() - btnEnde->width(),
                  primary.bottom() + 1 - desktop_.top() - btnEnde->height());
}

QRect TfrmMask::toSurface(const QRect& screenRect) const {
    return screenRect.translated(-desktop_.topLeft());
}

void TfrmMask::takeStillCopy() {
    platform::current().waitForRepaint();
    CaptureScreen(ScreenBitmap);
    QImage copy = ScreenBitmap.image();
    copy.setDevicePixelRatio(platform::current().devicePixelRatio());
    imgMask->setScreenCopy(copy);
}

void TfrmMask::Neu() {
    frmView->hide();
    frmOptionen->hide();
    frmBildSpeichern->hide();
    if (!imgMask->translucent() && !isVisible()) {
        // The copy the overlay will show and cut from must not hold our own windows.
        frmMain->hide();
        takeStillCopy();
    }
    frmMain->show();
    show();
    btnEnde->show();
    frmView->imgOverlay->hide();
    frmMain->raise();
    imgMask->wipe();
}

void TfrmMask::imgMaskMouseDown(const MouseArgs& args) {
    btnEnde->hide();
    frmMain->hide();
    frmOptionen->hide();
    // Only a press with the left button alone starts a drag; anything else
    // must not cut between the points of an earlier drag.
    dragging_ = args.leftAlone();
    if (dragging_)
        StartPoint = EndPoint = args.screenPos;
}

void TfrmMask::imgMaskMouseMove(const MouseArgs& args) {
    if (!args.leftAlone())
        return;
    EndPoint = args.screenPos;
    imgMask->setSelection(toSurface(selectionRect(StartPoint, EndPoint)),
                          captureOptions().frameColor);
}

void TfrmMask::imgMaskMouseUp(const MouseArgs&) {
    const QRect selection = selectionRect(StartPoint, EndPoint);
    const bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging || selection.isEmpty()) {
        btnEnde->show();
        frmMain->show();
        return;
    }
    cut(selection);
}

void TfrmMask::cut(const QRect& selection) {
    platform::Platform& p = platform::current();
    const double ratio = p.devicePixelRatio();
    if (imgMask->translucent()) {
        // The overlay must be off the screen, and the compositor done with it,
        // before the copy.
        hide();
        p.waitForRepaint();
        CaptureScreen(ScreenBitmap);
    } else {
        hide();
    }
    frmView->show();
    SnippetBitmap = ScreenBitmap.copy(scaled(toSurface(selection), ratio));
    frmView->imgSnippet->setPictureSize(SnippetBitmap.image().size());
    btnEnde->hide();

    ViewerInputs in;
    in.snippet = selection.size(); // logical pixels, like the screen sizes it is compared with
    in.desktop = desktop_.size();
    in.primary = p.primaryScreenSize();
    in.taskbar = GetTaskbarHeight();
    in.chrome = frmView->chrome();
    in.minimumOuter = frmView->minimumOuterSize();
    frmView->setOuterGeometry(viewerOuterRect(in));
    frmView->FormResize();

    frmView->imgSnippet->setPicture(SnippetBitmap);
    frmView->restoreBitmap = frmView->imgSnippet->picture();
    // A bad stamp colour goes to the error box, but the snippet is in the
    // viewer already and still reaches the clipboard.
    std::exception_ptr stampFailure;
    try {
        stampTime();
    } catch (...) {
        stampFailure = std::current_exception();
    }
    frmView->edit->snippetArrived();
    if (captureOptions().clipboard)
        p.setClipboardImage(frmView->imgSnippet->picture().image());
    if (stampFailure)
        std::rethrow_exception(stampFailure);
}

void TfrmMask::stampTime() {
    const CaptureOptions options = captureOptions();
    if (!options.timestamp)
        return;
    gfx::Bitmap& picture = frmView->imgSnippet->picture();
    gfx::Canvas canvas(picture);
    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.font.name = options.stampFontName;
    canvas.font.height = static_cast<int>(std::lround(
        gfx::Font::heightForPoints(options.stampFontSize) * platform::current().devicePixelRatio()));
    canvas.font.color = gfx::StringToColor(options.stampFontColor);
    const QString text = stampText(stampClock());
    const QPoint at = stampPosition(QSize(picture.width(), picture.height()),
                                    QSize(canvas.TextWidth(text), canvas.TextHeight(text)));
    canvas.TextOut(at.x(), at.y(), text);
    frmView->imgSnippet->update();
}

void TfrmMask::btnEndeclick(QObject*) { endProgram(); }

void TfrmMask::closeEvent(QCloseEvent* event) {
    if (programEnding()) {
        event->accept();
        return;
    }
    // Alt+F4 on the overlay puts it away like "Abbrechen"; it does not end the program.
    event->ignore();
    hide();
    frmMain->show();
}
