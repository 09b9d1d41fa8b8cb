#include "capture/CaptureOverlay.h"

#include "base/Errors.h"
#include "capture/CaptureRules.h"
#include "capture/LastRegion.h"
#include "capture/MaskSurface.h"
#include "capture/ScreenPane.h"
#include "capture/StampClock.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "gfx/Canvas.h"
#include "platform/Platform.h"
#include "platform/ProgramEnd.h"
#include "platform/posix/Poll.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QThread>

#include <cmath>

namespace {

QRect scaled(const QRect& r, double ratio) {
    return QRect(static_cast<int>(std::lround(r.x() * ratio)),
                 static_cast<int>(std::lround(r.y() * ratio)),
                 static_cast<int>(std::lround(r.width() * ratio)),
                 static_cast<int>(std::lround(r.height() * ratio)));
}

} // namespace

// Not in any window of ours, nor in anything they fade to.
const QColor kProofColour(219, 191, 36);
constexpr int kOwnColourGraceMs = 200;
constexpr int kCopyBoundMs = 3000;

const char* const kScreenNotReadyMessage =
    "Der Bildschirm zeigt das Auswahlfenster noch: der Compositor hat es nicht rechtzeitig "
    "entfernt. Es wurde nichts ausgeschnitten; bitte mit \"Neu\" noch einmal versuchen.";

CaptureOverlay::CaptureOverlay(const settings::Options& options, bool showAtStart)
    : options_(options) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Bildfang - Ausschnitt wählen"));
    const bool translucent = platform::current().compositingManagerRunning();
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    QFont windowFont(gfx::resolveFamily(QStringLiteral("MS Sans Serif")));
    windowFont.setPixelSize(11);
    setFont(windowFont);

    surface_ = new MaskSurface(this, translucent);
    surface_->setObjectName(QStringLiteral("surface"));
    // The window's place on the desktop is ours to say, not the compositor's
    // to report, where each screen has a window: positions count from the
    // screen it covers.
    const bool perScreen = platform::current().overlayPerScreen();
    const auto onDesktop = [this, perScreen](void (CaptureOverlay::*handler)(const MouseArgs&)) {
        return bildfang::guarded([this, perScreen, handler](const MouseArgs& a) {
            if (!perScreen) {
                (this->*handler)(a);
                return;
            }
            MouseArgs moved = a;
            moved.screenPos = area_.topLeft() + a.pos;
            moved.screenDevicePos =
                scaled(QRect(area_.topLeft(), QSize()), platform::current().devicePixelRatio())
                    .topLeft() +
                a.devicePos;
            (this->*handler)(moved);
        });
    };
    connect(surface_, &MaskSurface::pressed, this, onDesktop(&CaptureOverlay::onPress));
    connect(surface_, &MaskSurface::moved, this, onDesktop(&CaptureOverlay::onMove));
    connect(surface_, &MaskSurface::released, this, onDesktop(&CaptureOverlay::onRelease));

    // coverDesktop moves it to the primary screen's bottom-right corner.
    endButton_ =
        controls::newFlatButton(this, {0, 0, 61, 21}, QStringLiteral("Ende"), gfx::arial(11));
    endButton_->setObjectName(QStringLiteral("endButton"));
    connect(endButton_, &controls::FlatButton::clicked, this, &CaptureOverlay::quitRequested);
    // Esc puts the overlay away, as "Abbrechen" and Alt+F4 do.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    setFocusPolicy(Qt::ClickFocus);

    coverDesktop();
    if (!showAtStart)
        return;
    // Designed visible: the overlay covers the desktop as soon as it exists.
    if (!translucent) {
        try {
            takeStillCopy(std::nullopt);
        } catch (...) {
            // Nothing to show or cut from: the overlay stays away, and the box says why.
            bildfang::showErrorBox(bildfang::describeCurrentException());
            return;
        }
    }
    show();
    // The server maps it while the rest of the program is made.
    platform::current().sendQueuedRequests();
    if (translucent)
        platform::current().prepareScreenCopy();
}

CaptureOverlay::~CaptureOverlay() = default;

void CaptureOverlay::coverDesktop() {
    const platform::Platform& p = platform::current();
    desktop_ = p.virtualDesktop();
    const QRect primary = p.primaryScreenGeometry();
    if (p.overlayPerScreen()) {
        area_ = primary;
        coverEachScreen();
    } else {
        area_ = desktop_;
        setGeometry(area_);
    }
    surface_->setGeometry(0, 0, area_.width(), area_.height());
    endButton_->move(area_.width() - endButton_->width(),
                     primary.bottom() + 1 - area_.top() - endButton_->height());
}

void CaptureOverlay::coverEachScreen() {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen()) {
            coverScreen(this, screen, screen->geometry());
            continue;
        }
        auto pane = std::make_unique<ScreenPane>(screen, screen->geometry());
        pane->setFont(font());
        connect(pane.get(), &ScreenPane::pressed, this,
                bildfang::guarded([this](const MouseArgs& a) { onPress(a); }));
        connect(pane.get(), &ScreenPane::moved, this,
                bildfang::guarded([this](const MouseArgs& a) { onMove(a); }));
        connect(pane.get(), &ScreenPane::released, this,
                bildfang::guarded([this](const MouseArgs& a) { onRelease(a); }));
        connect(pane.get(), &ScreenPane::escapePressed, this, &QWidget::close);
        panes_.push_back(std::move(pane));
    }
}

QRect CaptureOverlay::desktopDevice() const {
    return scaled(desktop_, platform::current().devicePixelRatio());
}

QRect CaptureOverlay::toLogical(const QRect& deviceRect) const {
    const double ratio = platform::current().devicePixelRatio();
    const QPoint topLeft(static_cast<int>(std::floor(deviceRect.left() / ratio)),
                         static_cast<int>(std::floor(deviceRect.top() / ratio)));
    const QPoint end(static_cast<int>(std::ceil((deviceRect.right() + 1) / ratio)),
                     static_cast<int>(std::ceil((deviceRect.bottom() + 1) / ratio)));
    return QRect(topLeft, end - QPoint(1, 1));
}

QRect CaptureOverlay::toSurface(const QRect& screenRect) const {
    return screenRect.translated(-desktop_.topLeft());
}

QImage CaptureOverlay::copyUnder(const QRect& area) const {
    const double ratio = platform::current().devicePixelRatio();
    QImage copy = area == desktop_ ? screenCopy.image()
                                   : screenCopy.image().copy(scaled(toSurface(area), ratio));
    copy.setDevicePixelRatio(ratio);
    return copy;
}

QWidget* CaptureOverlay::windowOn(const QScreen* screen) {
    for (auto& pane : panes_)
        if (screen && pane->screen() == screen)
            return pane.get();
    return this;
}

void CaptureOverlay::showEvent(QShowEvent* event) {
    // Sent before the window is mapped, at every show of ours: over panels
    // and docks, and no taskbar entry of its own.
    if (!event->spontaneous()) {
        platform::current().markAsOverlay(winId());
        // The overlay keeps the keyboard itself as it comes up: Space or
        // Enter must not press "Ende", which Tab reaches all the same.
        setFocus(Qt::OtherFocusReason);
    }
    QWidget::showEvent(event);
    for (auto& pane : panes_)
        pane->show();
}

void CaptureOverlay::hideEvent(QHideEvent* event) {
    for (auto& pane : panes_)
        pane->hide();
    QWidget::hideEvent(event);
}

bool CaptureOverlay::needsStillCopy() const {
    return !surface_->translucent() && !isVisible();
}

void CaptureOverlay::takeStillCopy(std::optional<std::vector<platform::WindowId>> leaving) {
    if (leaving)
        platform::current().waitForRepaint(*leaving);
    screenCopy = platform::current().grabScreen();
    surface_->setScreenCopy(copyUnder(area_));
    for (auto& pane : panes_)
        pane->surface()->setScreenCopy(copyUnder(pane->area()));
}

void CaptureOverlay::showForCapture() {
    show();
    endButton_->show();
    for (auto& pane : panes_)
        pane->surface()->wipe();
    if (surface_->translucent())
        platform::current().prepareScreenCopy();
}

void CaptureOverlay::wipe() {
    surface_->wipe();
}

void CaptureOverlay::onPress(const MouseArgs& args) {
    endButton_->hide();
    emit dragStarted();
    // Only a press with the left button alone starts a drag; anything else
    // must not cut between the points of an earlier drag.
    dragging_ = args.leftAlone();
    if (dragging_)
        dragStart = dragEnd = args.screenDevicePos;
}

void CaptureOverlay::onMove(const MouseArgs& args) {
    if (!args.leftAlone())
        return;
    dragEnd = args.screenDevicePos;
    const QRect selection = toLogical(selectionRect(dragStart, dragEnd));
    const auto frame = options_.state().frameColor;
    surface_->setSelection(selection.translated(-area_.topLeft()), frame);
    for (auto& pane : panes_)
        pane->surface()->setSelection(selection.translated(-pane->area().topLeft()), frame);
}

void CaptureOverlay::onRelease(const MouseArgs&) {
    const QRect selection = selectionRect(dragStart, dragEnd);
    const bool wasDragging = dragging_;
    dragging_ = false;
    if (!wasDragging || selection.isEmpty()) {
        endButton_->show();
        emit captureAbandoned();
        return;
    }
    cut(selection);
}

void CaptureOverlay::cut(const QRect& selection) {
    platform::Platform& p = platform::current();
    const double ratio = p.devicePixelRatio();
    const QRect onCopy = selection.translated(-desktopDevice().topLeft());
    if (surface_->translucent()) {
        // The overlay stays up until the copy is taken: mutter and KWin
        // animate a window's going from its last picture, and nothing tells
        // when that ends. It first shows a colour of its own over the whole
        // selection, until the screen shows that in full: then nothing else
        // is drawn there, not even a window of ours hidden just now (the main
        // window at the press, the viewer at "Neu ausschneiden") that the
        // compositor still fades out. Bounded short: where a window not ours
        // (a panel) lies above the overlay the colour never shows, and the
        // proofs that follow stand on their own.
        surface_->cover(toLogical(selection).translated(-area_.topLeft()), kProofColour);
        surface_->repaint();
        // On a fractional scale the edge pixels are only partly covered.
        const bool whole = ratio == std::floor(ratio);
        p.waitForScreenColour(whole ? onCopy : onCopy.adjusted(1, 1, -1, -1), kProofColour.rgb(),
                              1500);
        // Then it shows nothing there; the compositor draws that in one frame.
        surface_->clear();
        surface_->repaint();
        if (!p.waitForComposedScreen(onCopy)) {
            hide();
            giveUpCut();
            throw bildfang::Error(kScreenNotReadyMessage);
        }
        // Only the selection is read: composing the whole desktop for the
        // copy would cost the server far more than the cut needs. A copy
        // that still holds the colour in a whole row or column was read
        // before the compositor drew the overlay's empty picture.
        QElapsedTimer waited;
        waited.start();
        const bool clear = platform::pollUntil(
            [&] {
                screenCopy = p.grabScreenArea(onCopy);
                const ColourLeft left = colourLeftIn(screenCopy.image(), kProofColour.rgb());
                // Scattered pixels of that colour may be the screen's own.
                return left == ColourLeft::None ||
                       (left == ColourLeft::Scattered && waited.elapsed() >= kOwnColourGraceMs);
            },
            kCopyBoundMs);
        if (!clear) {
            hide();
            giveUpCut();
            throw bildfang::Error(kScreenNotReadyMessage);
        }
        snippet = screenCopy;
    } else {
        snippet = screenCopy.copy(onCopy);
    }
    endButton_->hide();
    // For --last-region, in a later run too; a cut does not fail for it.
    if (!writeLastRegion(lastRegionFile(), onCopy))
        qWarning("Bildfang: das Rechteck des Ausschnitts wurde nicht gespeichert (%s)",
                 qPrintable(lastRegionFile()));
    handOn(snippet, QSize(static_cast<int>(std::lround(selection.width() / ratio)),
                          static_cast<int>(std::lround(selection.height() / ratio))));
}

void CaptureOverlay::passOn(const gfx::Bitmap& picture) {
    const double ratio = platform::current().devicePixelRatio();
    snippet = picture;
    handOn(picture, QSize(static_cast<int>(std::lround(picture.width() / ratio)),
                          static_cast<int>(std::lround(picture.height() / ratio))));
}

void CaptureOverlay::handOn(const gfx::Bitmap& picture, const QSize& logical) {
    platform::Platform& p = platform::current();
    const settings::OptionState options = options_.state();
    Snippet result{picture, picture, logical, desktop_};
    // A bad stamp colour goes to the error box, but the snippet reaches the
    // viewer and the clipboard all the same.
    std::exception_ptr stampFailure;
    try {
        stampTime(result.shown, options);
    } catch (...) {
        stampFailure = std::current_exception();
    }
    // On the clipboard while the overlay still has the keyboard focus: GNOME
    // and KDE take a selection only from the program that has it, and the
    // viewer gets it later.
    if (options.clipboard)
        p.setClipboardImage(result.shown.image());
    hide();
    emit snippetCut(result);
    if (stampFailure)
        std::rethrow_exception(stampFailure);
}

void CaptureOverlay::giveUpCut() {
    endButton_->hide();
    emit captureAbandoned();
}

void CaptureOverlay::stampTime(gfx::Bitmap& picture, const settings::OptionState& options) {
    if (!options.timestamp)
        return;
    gfx::Canvas canvas(picture);
    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.font.name = options.stamp.name;
    canvas.font.height =
        static_cast<int>(std::lround(gfx::Font::heightForPoints(options.stamp.points()) *
                                     platform::current().devicePixelRatio()));
    canvas.font.color = gfx::StringToColor(options.stamp.color);
    const QString text = stampText(stampClock());
    const QPoint at = stampPosition(QSize(picture.width(), picture.height()),
                                    QSize(canvas.textWidth(text), canvas.textHeight(text)));
    canvas.textOut(at.x(), at.y(), text);
}

void CaptureOverlay::closeEvent(QCloseEvent* event) {
    if (platform::programEnding()) {
        event->accept();
        return;
    }
    // Alt+F4 on the overlay puts it away like "Abbrechen"; it does not end the program.
    event->ignore();
    dragging_ = false;
    hide();
    emit captureAbandoned();
}
