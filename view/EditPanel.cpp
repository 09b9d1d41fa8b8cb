#include "view/EditPanel.h"

#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/ImageView.h"
#include "controls/ObjectNames.h"
#include "controls/RingPanel.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "settings/WindowSettings.h"
#include "view/TonePanel.h"

#include <QFrame>
#include <QSpinBox>

#include <cmath>
#include <cstring>
#include <utility>

using controls::FlatButton;

namespace {

const QString kPen = QStringLiteral("Stift");
// Wingdings captions of the tool buttons: a square, a circle, a pencil.
const QString kSquareGlyph = QStringLiteral("\u00A8");
const QString kCircleGlyph = QStringLiteral("\u00A1");
const QString kPencilGlyph = QStringLiteral("!");
const gfx::ColorValue kChosenFace = 0xB1B1B1;

// Every button of the panel is exclusive within its group, so that a tool
// switch pressed in releases the tool that was in.
FlatButton* groupButton(QWidget* parent, const QRect& bounds, const QString& caption,
                        const gfx::Font& captionFont, std::int32_t group, bool isSwitch) {
    FlatButton* b = controls::newFlatButton(parent, bounds, caption, captionFont);
    b->setGroup(group);
    b->setExclusive(true);
    b->setSwitch(isSwitch);
    return b;
}

settings::IniFile settingsFile() {
    return settings::IniFile(settings::currentSettingsFile());
}

} // namespace

EditPanel::EditPanel(const ViewerParts& parts)
    : QObject(parts.window), parts_(parts), state_(*parts.state) {
    controls::RingPanel* p = parts_.editFrame;
    p->setGeometry(315, 1, 646, 136);
    p->setColor(gfx::clBtnFace);
    p->setCaptionPosition(controls::Align::Top);
    p->setCaptionColor(gfx::clHighlight);
    p->setOverlay(false);
    p->setCaptionFont(gfx::arial(16, gfx::clBlack));

    const QString wingdings = QStringLiteral("Wingdings");
    const QString webdings = QStringLiteral("Webdings");
    auto symbolFont = [](const QString& name, int height) {
        return gfx::Font{name, height, gfx::clBlack};
    };
    rectangleButton_ =
        groupButton(p, {8, 11, 40, 40}, kSquareGlyph, symbolFont(wingdings, 35), 0, true);
    rectangleButton_->setColor(gfx::clSilver);
    rectangleButton_->setColorBorder(gfx::clSilver);
    rectangleButton_->setColorActive(gfx::clMaroon);
    ellipseButton_ =
        groupButton(p, {53, 11, 40, 40}, kCircleGlyph, symbolFont(wingdings, 35), 0, true);
    ellipseButton_->setColor(gfx::clBtnFace);
    ellipseButton_->setColorBorder(gfx::clSilver);
    ellipseButton_->setColorActive(0x0080FF);
    penButton_ = groupButton(p, {98, 11, 40, 40}, kPencilGlyph, symbolFont(wingdings, 32), 0, true);
    penButton_->setColor(gfx::clBtnFace);
    penButton_->setColorBorder(gfx::clSilver);
    penButton_->setColorActive(gfx::clHighlight);

    penWidthBox_ = new QSpinBox(p);
    penWidthBox_->setGeometry(150, 14, 57, 34);
    penWidthBox_->setRange(1, 20);
    penWidthBox_->setValue(2);
    penWidthBox_->setFont(gfx::toQFont(gfx::Font{QStringLiteral("Lucida Sans"), 21, gfx::clBlack}));

    colorButton_ = groupButton(p, {210, 13, 57, 34}, QStringLiteral("Farbe"),
                               gfx::arial(11, gfx::clBlack), 1, false);

    divider_ = new QFrame(p);
    divider_->setGeometry(271, 11, 3, 75);
    divider_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    divider_->setAutoFillBackground(true);
    QPalette dark = divider_->palette();
    dark.setColor(QPalette::Window, gfx::toQColor(0x3A3A3A));
    divider_->setPalette(dark);

    undoButton_ = groupButton(p, {8, 56, 40, 32}, QStringLiteral("\u00E7"),
                              symbolFont(wingdings, 21), 0, false);
    redoButton_ = groupButton(p, {53, 56, 40, 32}, QStringLiteral("\u00E8"),
                              symbolFont(wingdings, 21), 0, false);
    for (FlatButton* b : {undoButton_, redoButton_}) {
        b->setColor(gfx::clBtnFace);
        b->setColorBorder(gfx::clBtnFace);
        b->hide();
    }
    restoreButton_ = groupButton(p, {98, 56, 106, 32}, QStringLiteral("Wiederherstellen"),
                                 gfx::arial(13, gfx::clBlack), 0, false);
    foldButton_ =
        groupButton(p, {217, 61, 45, 20}, QStringLiteral("6"), symbolFont(webdings, 16), 1, false);
    closeButton_ =
        groupButton(p, {542, 10, 25, 25}, QStringLiteral("r"), symbolFont(webdings, 19), 0, false);
    closeButton_->setColor(gfx::clSilver);
    closeButton_->setColorBorder(gfx::clSilver);
    // The symbol buttons say what they do, not their glyph.
    rectangleButton_->setAccessibleName(QStringLiteral("Rechteck"));
    ellipseButton_->setAccessibleName(QStringLiteral("Ellipse"));
    penButton_->setAccessibleName(kPen);
    undoButton_->setAccessibleName(QStringLiteral("Rückgängig"));
    redoButton_->setAccessibleName(QStringLiteral("Wiederholen"));
    foldButton_->setAccessibleName(QStringLiteral("Leiste verschieben"));
    closeButton_->setAccessibleName(QStringLiteral("Bearbeiten schließen"));
    penWidthBox_->setAccessibleName(QStringLiteral("Stiftbreite"));

    controls::nameObjects({{rectangleButton_, "rectangleButton"},
                           {ellipseButton_, "ellipseButton"},
                           {penButton_, "penButton"},
                           {penWidthBox_, "penWidthBox"},
                           {colorButton_, "colorButton"},
                           {divider_, "divider"},
                           {undoButton_, "undoButton"},
                           {redoButton_, "redoButton"},
                           {restoreButton_, "restoreButton"},
                           {foldButton_, "foldButton"},
                           {closeButton_, "closeButton"}});

    using bildfang::guarded;
    const std::pair<FlatButton*, EditTool> tools[] = {{rectangleButton_, EditTool::Rectangle},
                                                      {ellipseButton_, EditTool::Ellipse},
                                                      {penButton_, EditTool::Pen}};
    for (const auto& [button, tool] : tools)
        connect(button, &FlatButton::clicked, this,
                guarded([this, button = button, tool = tool] { onToolClicked(button, tool); }));
    connect(colorButton_, &FlatButton::clicked, this, guarded([this] { onColorClicked(); }));
    connect(undoButton_, &FlatButton::clicked, this, guarded([this] { stepBack(); }));
    connect(redoButton_, &FlatButton::clicked, this, guarded([this] { stepForward(); }));
    connect(restoreButton_, &FlatButton::clicked, this, guarded([this] { restoreOriginal(); }));
    connect(foldButton_, &FlatButton::clicked, this, guarded([this] { onFoldClicked(); }));
    connect(closeButton_, &FlatButton::clicked, this, guarded([this] { onCloseClicked(); }));

    connect(parts_.snippetView, &ImageView::pressed, this,
            guarded([this](const MouseArgs& a) { onPress(a); }));
    connect(parts_.snippetView, &ImageView::moved, this,
            guarded([this](const MouseArgs& a) { onMove(a); }));
    connect(parts_.snippetView, &ImageView::released, this,
            guarded([this](const MouseArgs& a) { onRelease(a); }));
    connect(parts_.previewView, &ImageView::pressed, this,
            guarded([this](const MouseArgs& a) { onPreviewPress(a); }));
}

gfx::Bitmap& EditPanel::picture() {
    return parts_.snippetView->picture();
}

gfx::Bitmap& EditPanel::strokeBase() {
    return state_.strokeBase;
}

QPoint EditPanel::pixelAt(const MouseArgs& args) const {
    return args.devicePos;
}

void EditPanel::openPanel() {
    controls::RingPanel* p = parts_.editFrame;
    p->resize(576, 95);
    p->move(parts_.clientArea->width() / 2 - 576 / 2, p->y());
    p->show();
    p->raise();
    if (parts_.window->frameGeometry().top() == 0)
        p->move(p->x(), 1);
    state_.editMode = true;
    parts_.allowResizing(false);
    state_.toolActive = true;
    // Whatever the buttons show from before, the panel opens with the
    // rectangle tool in hand, and its button the one switched in.
    selectTool(rectangleButton_, EditTool::Rectangle);
    rectangleButton_->setSwitchedIn(true);
    rectangleButton_->setColor(kChosenFace);
    if (history.count() == 0) {
        undoButton_->hide();
        redoButton_->hide();
    }
    const settings::IniFile ini = settingsFile();
    // A stored colour that is no colour throws here: the panel is open and
    // the tool chosen, and the pen keeps what it had.
    const settings::PenSettings stored = settings::readPenSettings(ini);
    colorButton_->setColor(stored.color);
    pen.color = stored.color;
    penWidthBox_->setValue(stored.size);
}

void EditPanel::selectTool(FlatButton* b, EditTool tool) {
    b->setColor(gfx::clBtnFace);
    b->setColorActive(kChosenFace);
    b->setExclusive(true);
    currentTool = tool;
    if (tool != EditTool::Rectangle)
        rectangleButton_->setColor(gfx::clBtnFace);
    state_.toolActive = true;
    parts_.snippetView->setCursor(Qt::CrossCursor);
    syncStrokeBase(kWholePicture);
}

void EditPanel::onToolClicked(FlatButton* b, EditTool tool) {
    // The button switches itself only after this runs: inactive means the
    // click chooses its tool.
    if (!b->active()) {
        selectTool(b, tool);
        return;
    }
    b->setExclusive(false);
    currentTool = EditTool::None;
    state_.drawing = false;
    state_.toolActive = false;
    parts_.snippetView->setCursor(Qt::ArrowCursor);
    syncStrokeBase(kWholePicture);
}

void EditPanel::onColorClicked() {
    if (!colorDialog.execute(parts_.window))
        return;
    colorButton_->setColor(colorDialog.Color);
    pen.color = colorDialog.Color;
    settings::IniFile ini = settingsFile();
    settings::writePenSettings(ini, {colorDialog.Color, penWidthBox_->value()});
}

void EditPanel::onCloseClicked() {
    parts_.editFrame->hide();
    parts_.editFrame->resize(0, 0);
    parts_.allowResizing(true);
    state_.editMode = false;
    state_.toolActive = false;
    state_.drawing = false;
    for (QWidget* w : {parts_.window, static_cast<QWidget*>(parts_.snippetView),
                       static_cast<QWidget*>(parts_.previewView)})
        w->setCursor(Qt::ArrowCursor);
}

void EditPanel::onFoldClicked() {
    controls::RingPanel* p = parts_.editFrame;
    const int windowTop = parts_.window->frameGeometry().top();
    const int clientHeight = parts_.clientArea->height();
    const QRect image = parts_.snippetView->geometry();
    if (windowTop == 0) {
        if (p->y() < clientHeight / 2) {
            p->move(p->x(), clientHeight - p->height() - 5);
            foldButton_->setCaption(QStringLiteral("5"));
        } else {
            p->move(p->x(), 0);
            foldButton_->setCaption(QStringLiteral("6"));
        }
    } else if (windowTop > 0) {
        if (clientHeight / 2 > p->y()) {
            p->move(p->x(), image.top() + image.height() - p->height());
            foldButton_->setCaption(QStringLiteral("5"));
        } else if (clientHeight / 2 < p->y()) {
            p->move(p->x(), image.top());
            foldButton_->setCaption(QStringLiteral("6"));
        }
    }
}

void EditPanel::showPicture(const gfx::Bitmap& state) {
    parts_.snippetView->setPicture(state);
    syncStrokeBase(kWholePicture);
}

void EditPanel::stepBack() {
    const gfx::Bitmap& state = history.stepBack();
    if (history.count() > 0) {
        showPicture(state);
    } else {
        undoButton_->hide();
        showPicture(state_.originalPicture);
    }
    if (history.canStepForward())
        redoButton_->show();
}

void EditPanel::stepBackByKey() {
    if (state_.editMode && parts_.editFrame->isVisible() && undoButton_->isVisible())
        undoButton_->click();
}

void EditPanel::stepForwardByKey() {
    if (state_.editMode && parts_.editFrame->isVisible() && redoButton_->isVisible())
        redoButton_->click();
}

void EditPanel::stepForward() {
    showPicture(history.stepForward());
    undoButton_->show();
    if (!history.canStepForward())
        redoButton_->hide();
}

void EditPanel::restoreOriginal() {
    parts_.previewView->hide();
    parts_.snippetView->show();
    parts_.snippetView->setPicture(state_.originalPicture);
    parts_.snippetView->repaint();
    state_.drawing = false;
    state_.toolActive = true;
    history.reset(state_.originalPicture);
    redoButton_->hide();
    undoButton_->hide();
    syncStrokeBase(kWholePicture);
    emit restored();
}

void EditPanel::snippetArrived() {
    // States of an earlier snippet have nothing to do with this one, and may
    // not even have its size.
    history.reset(state_.originalPicture);
    undoButton_->hide();
    redoButton_->hide();
    state_.drawing = false;
    // The stroke base follows when the panel opens: the capture's way to the
    // viewer stays free of picture copies.
}

namespace {

// The pixels of `area` from one picture into another of the same size and format.
void copyPixels(QImage& to, const QImage& from, const QRect& area) {
    const QRect part = area & to.rect();
    const int pixelBytes = to.depth() / 8;
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(to.scanLine(y) + part.left() * pixelBytes,
                    from.constScanLine(y) + part.left() * pixelBytes,
                    static_cast<std::size_t>(part.width()) * pixelBytes);
}

} // namespace

bool EditPanel::baseFitsPicture() {
    const gfx::Bitmap& base = strokeBase();
    const gfx::Bitmap& shown = picture();
    return base.width() == shown.width() && base.height() == shown.height() &&
           base.depth() == shown.depth() && base.image().format() == shown.image().format() &&
           base.image().constBits() != shown.image().constBits();
}

void EditPanel::syncStrokeBase(const QRect& area) {
    gfx::Bitmap& shown = picture();
    // Both pictures keep pixels of their own: a stroke's first move must not
    // have to allocate and copy a whole picture (on a large snippet that
    // takes long enough for the moves behind it to be lost).
    shown.image().bits();
    if (!baseFitsPicture()) {
        strokeBase() = shown;
        strokeBase().image() = shown.image().copy();
        return;
    }
    copyPixels(strokeBase().image(), shown.image(), area);
}

void EditPanel::redrawFromBase(const QRect& area) {
    const gfx::Bitmap& base = strokeBase();
    gfx::Bitmap& shown = picture();
    if (baseFitsPicture()) {
        // Only the pixels the last shape covered: copying the whole base at
        // every move would cost a full picture per move on a large snippet.
        copyPixels(shown.image(), base.image(), area);
    } else {
        gfx::Canvas canvas(shown);
        canvas.draw(0, 0, base);
    }
}

const QRect EditPanel::kWholePicture(0, 0, 1 << 20, 1 << 20);

QRect EditPanel::strokeArea(const QPoint& a, const QPoint& b) const {
    // Wide pens are centred on the path and have round ends.
    const int margin = pen.width / 2 + 2;
    return QRect(a, b).normalized().adjusted(-margin, -margin, margin, margin);
}

void EditPanel::onPress(const MouseArgs& args) {
    if (state_.editMode)
        parts_.editFrame->hide();
    // Another button pressed during a stroke must not start a second one: the
    // half-drawn shape would be taken into the base and stay in the picture.
    if (!state_.toolActive || state_.drawing)
        return;
    const QPoint at = pixelAt(args);
    if (currentTool == EditTool::Rectangle || currentTool == EditTool::Ellipse ||
        currentTool == EditTool::Pen) {
        strokeButton_ = args.button;
        shapeArea_ = freehandArea_ = QRect();
        anchor = at;
        // Also with Ctrl held: letting go of Ctrl before the first move then
        // draws free hand from here, not from where an earlier stroke ended.
        penPos = at;
        pen.width = penWidthBox_->value();
        // The base is the picture as the stroke finds it; it is kept so
        // between strokes, and only made afresh when it no longer fits.
        if (!baseFitsPicture())
            syncStrokeBase(kWholePicture);
        else if (!picture().image().isDetached())
            // The picture's pixels are shared (a copy on the clipboard holds
            // them), so drawing would copy them all at the first move; the
            // base holds the same pixels in a buffer of its own.
            std::swap(picture().image(), strokeBase().image());
        strokeTouched_ = QRect();
        state_.drawing = true;
    }
}

void EditPanel::onMove(const MouseArgs& args) {
    if (!state_.toolActive || !state_.drawing)
        return;
    const QPoint at = pixelAt(args);
    const bool straight = currentTool == EditTool::Pen && platform::current().ctrlHeld();
    QRect changed;
    if (currentTool == EditTool::Rectangle || currentTool == EditTool::Ellipse || straight) {
        // A straight line replaces whatever this stroke drew before it.
        changed = shapeArea_ | freehandArea_;
        redrawFromBase(changed);
        freehandArea_ = QRect();
        shapeArea_ = strokeArea(anchor, at);
        changed |= shapeArea_;
    } else {
        changed = strokeArea(penPos, at);
        freehandArea_ |= changed;
    }
    gfx::Canvas canvas(picture());
    canvas.pen = pen;
    canvas.brush.style = gfx::BrushStyle::Clear;
    if (currentTool == EditTool::Rectangle) {
        canvas.rectangle(anchor.x(), anchor.y(), at.x(), at.y());
    } else if (currentTool == EditTool::Ellipse) {
        canvas.ellipse(anchor.x(), anchor.y(), at.x(), at.y());
    } else if (straight) {
        canvas.moveTo(anchor.x(), anchor.y());
        canvas.lineTo(at.x(), at.y());
        penPos = at;
    } else if (currentTool == EditTool::Pen) {
        // The anchor follows free hand, so Ctrl pressed now starts a straight
        // line here.
        anchor = at;
        canvas.moveTo(penPos.x(), penPos.y());
        canvas.lineTo(at.x(), at.y());
        penPos = at;
    }
    strokeTouched_ |= changed;
    parts_.snippetView->updatePixels(changed);
}

void EditPanel::onRelease(const MouseArgs& args) {
    // The release of a button pressed during the stroke does not end it.
    if (state_.drawing && args.button != Qt::NoButton && strokeButton_ != Qt::NoButton &&
        args.button != strokeButton_)
        return;
    if (state_.editMode)
        parts_.editFrame->show();
    if (!state_.toolActive)
        return;
    state_.drawing = false;
    syncStrokeBase(strokeTouched_);
    redoButton_->hide();
    // Past the last state the stroke stays in the picture unrecorded.
    if (history.record(picture()))
        undoButton_->show();
}

void EditPanel::onPreviewPress(const MouseArgs&) {
    if (parts_.editFrame->isVisible())
        parts_.previewView->hide();
}
