#include "view/EditPanel.h"

#include "app/Windows.h"
#include "capture/uMask.h"
#include "controls/FlatButton.h"
#include "controls/_Panel.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "settings/WindowSettings.h"
#include "view/ImageView.h"
#include "view/TonePanel.h"
#include "view/uView.h"

#include <QFrame>
#include <QSpinBox>

#include <cmath>

using controls::XButton;

namespace {

const QString kRectangle = QStringLiteral("Viereck");
const QString kEllipse = QStringLiteral("Kreis");
const QString kPen = QStringLiteral("Stift");
// Wingdings captions of the tool buttons: a square, a circle, a pencil.
const QString kSquareGlyph = QStringLiteral("\u00A8");
const QString kCircleGlyph = QStringLiteral("\u00A1");
const QString kPencilGlyph = QStringLiteral("!");
const gfx::TColor kChosenFace = 0xB1B1B1;

// Every button of the panel is exclusive within its group, so that a tool
// switch pressed in releases the tool that was in.
XButton* groupButton(QWidget* parent, const QRect& bounds, const QString& caption,
                     const gfx::Font& captionFont, std::int32_t group, bool isSwitch) {
    XButton* b = controls::newFlatButton(parent, bounds, caption, captionFont);
    b->setGroup(group);
    b->setExclusive(true);
    b->setSwitch(isSwitch);
    return b;
}

settings::IniFile settingsFile() {
    return settings::IniFile(
        settings::settingsFilePath(settings::defaultProductFolderName(), settings::defaultSettingsFolderName()));
}

} // namespace

EditPanel::EditPanel(TfrmView& view) : QObject(&view), view_(view) {
    controls::XPanel* p = view.pEdit;
    p->setGeometry(315, 1, 646, 136);
    p->setColor(gfx::clBtnFace);
    p->setCaptionPosition(controls::TCapPos::pTop);
    p->setCaptionColor(gfx::clHighlight);
    p->setOverlay(false);
    p->setCaptionFont(gfx::arial(16, gfx::clBlack));

    const QString wingdings = QStringLiteral("Wingdings");
    const QString webdings = QStringLiteral("Webdings");
    auto symbolFont = [](const QString& name, int height) {
        return gfx::Font{name, height, gfx::clBlack};
    };
    btnSquare = groupButton(p, {8, 11, 40, 40}, kSquareGlyph, symbolFont(wingdings, 35), 0, true);
    btnSquare->setColor(gfx::clSilver);
    btnSquare->setColorBorder(gfx::clSilver);
    btnSquare->setColorActive(gfx::clMaroon);
    XButton3 = groupButton(p, {53, 11, 40, 40}, kCircleGlyph, symbolFont(wingdings, 35), 0, true);
    XButton3->setColor(gfx::clBtnFace);
    XButton3->setColorBorder(gfx::clSilver);
    XButton3->setColorActive(0x0080FF);
    XButton1 = groupButton(p, {98, 11, 40, 40}, kPencilGlyph, symbolFont(wingdings, 32), 0, true);
    XButton1->setColor(gfx::clBtnFace);
    XButton1->setColorBorder(gfx::clSilver);
    XButton1->setColorActive(gfx::clHighlight);

    penW = new QSpinBox(p);
    penW->setGeometry(150, 14, 57, 34);
    penW->setRange(1, 20);
    penW->setValue(2);
    penW->setFont(gfx::toQFont(gfx::Font{QStringLiteral("Lucida Sans"), 21, gfx::clBlack}));

    btnColor = groupButton(p, {210, 13, 57, 34}, QStringLiteral("Farbe"),
                           gfx::arial(11, gfx::clBlack), 1, false);

    pnDarkLine = new QFrame(p);
    pnDarkLine->setGeometry(271, 11, 3, 75);
    pnDarkLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnDarkLine->setAutoFillBackground(true);
    QPalette dark = pnDarkLine->palette();
    dark.setColor(QPalette::Window, gfx::toQColor(0x3A3A3A));
    pnDarkLine->setPalette(dark);

    btnPrev = groupButton(p, {8, 56, 40, 32}, QStringLiteral("\u00E7"), symbolFont(wingdings, 21),
                          0, false);
    btnNext = groupButton(p, {53, 56, 40, 32}, QStringLiteral("\u00E8"), symbolFont(wingdings, 21),
                          0, false);
    for (XButton* b : {btnPrev, btnNext}) {
        b->setColor(gfx::clBtnFace);
        b->setColorBorder(gfx::clBtnFace);
        b->hide();
    }
    btnReload = groupButton(p, {98, 56, 106, 32}, QStringLiteral("Wiederherstellen"),
                            gfx::arial(13, gfx::clBlack), 0, false);
    btnFold =
        groupButton(p, {217, 61, 45, 20}, QStringLiteral("6"), symbolFont(webdings, 16), 1, false);
    btnCloseEdit =
        groupButton(p, {542, 10, 25, 25}, QStringLiteral("r"), symbolFont(webdings, 19), 0, false);
    btnCloseEdit->setColor(gfx::clSilver);
    btnCloseEdit->setColorBorder(gfx::clSilver);

    for (XButton* b : {btnSquare, XButton3, XButton1})
        b->setOnclick([this](QObject* sender) { btnSquareclick(sender); });
    btnColor->setOnclick([this](QObject* sender) { btnColorclick(sender); });
    btnPrev->setOnclick([this](QObject* sender) { btnPrevclick(sender); });
    btnNext->setOnclick([this](QObject* sender) { btnNextclick(sender); });
    btnReload->setOnclick([this](QObject* sender) { btnReloadclick(sender); });
    btnFold->setOnclick([this](QObject* sender) { btnFoldclick(sender); });
    btnCloseEdit->setOnclick([this](QObject* sender) { btnCloseEditclick(sender); });

    view.imgSnippet->onMouseDown = [this](const MouseArgs& a) { imgSnippetMouseDown(a); };
    view.imgSnippet->onMouseMove = [this](const MouseArgs& a) { imgSnippetMouseMove(a); };
    view.imgSnippet->onMouseUp = [this](const MouseArgs& a) { imgSnippetMouseUp(a); };
    view.imgOverlay->onMouseDown = [this](const MouseArgs& a) { imgOverlayMouseDown(a); };
}

gfx::Bitmap& EditPanel::picture() { return view_.imgSnippet->picture(); }

// The capture's snippet bitmap doubles as the picture from before the
// stroke in progress.
gfx::Bitmap& EditPanel::strokeBase() { return frmMask->SnippetBitmap; }

QPoint EditPanel::pixelAt(const MouseArgs& args) const {
    const double ratio = screenRatio();
    return {static_cast<int>(std::floor(args.pos.x() * ratio)), static_cast<int>(std::floor(args.pos.y() * ratio))};
}

void EditPanel::open() {
    controls::XPanel* p = view_.pEdit;
    p->resize(576, 95);
    p->move(view_.client->width() / 2 - 576 / 2, p->y());
    p->show();
    p->raise();
    if (view_.frameGeometry().top() == 0)
        p->move(p->x(), 1);
    view_.editMode = true;
    view_.setSizeable(false);
    view_.toolActive = true;
    // Whatever the buttons show from before, the panel opens with the
    // rectangle tool in hand.
    selectTool(btnSquare);
    btnSquare->setColor(kChosenFace);
    if (history.count() == 0) {
        btnPrev->hide();
        btnNext->hide();
    }
    const settings::IniFile ini = settingsFile();
    // A stored colour that is no colour throws here: the panel is open and
    // the tool chosen, and the pen keeps what it had.
    const settings::PenSettings stored = settings::readPenSettings(ini);
    btnColor->setColor(stored.color);
    pen.color = stored.color;
    penW->setValue(stored.size);
}

void EditPanel::selectTool(XButton* b) {
    b->setColor(gfx::clBtnFace);
    b->setColorActive(kChosenFace);
    b->setExclusive(true);
    const QString caption = b->caption();
    if (caption == kSquareGlyph) {
        currentTool = kRectangle;
    } else if (caption == kCircleGlyph) {
        currentTool = kEllipse;
        btnSquare->setColor(gfx::clBtnFace);
    } else if (caption == kPencilGlyph) {
        currentTool = kPen;
        btnSquare->setColor(gfx::clBtnFace);
    }
    view_.toolActive = true;
    view_.imgSnippet->setCursor(Qt::CrossCursor);
    strokeBase() = picture();
}

void EditPanel::btnSquareclick(QObject* sender) {
    auto* b = qobject_cast<XButton*>(sender);
    if (!b)
        return;
    // The button switches itself only after this runs: inactive means the
    // click chooses its tool.
    if (!b->active()) {
        selectTool(b);
        return;
    }
    b->setExclusive(false);
    currentTool.clear();
    view_.drawing = false;
    view_.toolActive = false;
    view_.imgSnippet->setCursor(Qt::ArrowCursor);
    strokeBase() = picture();
}

void EditPanel::btnColorclick(QObject*) {
    if (!ColorDialog1.Execute(&view_))
        return;
    btnColor->setColor(ColorDialog1.Color);
    pen.color = ColorDialog1.Color;
    settings::IniFile ini = settingsFile();
    settings::writePenSettings(ini, {ColorDialog1.Color, penW->value()});
}

void EditPanel::btnCloseEditclick(QObject*) {
    view_.pEdit->hide();
    view_.pEdit->resize(0, 0);
    view_.setSizeable(true);
    view_.editMode = false;
    view_.toolActive = false;
    view_.drawing = false;
    for (QWidget* w : {static_cast<QWidget*>(&view_), static_cast<QWidget*>(view_.imgSnippet),
                       static_cast<QWidget*>(view_.imgOverlay)})
        w->setCursor(Qt::ArrowCursor);
}

void EditPanel::btnFoldclick(QObject*) {
    controls::XPanel* p = view_.pEdit;
    const int windowTop = view_.frameGeometry().top();
    const int clientHeight = view_.client->height();
    const QRect image = view_.imgSnippet->geometry();
    if (windowTop == 0) {
        if (p->y() < clientHeight / 2) {
            p->move(p->x(), clientHeight - p->height() - 5);
            btnFold->setCaption(QStringLiteral("5"));
        } else {
            p->move(p->x(), 0);
            btnFold->setCaption(QStringLiteral("6"));
        }
    } else if (windowTop > 0) {
        if (clientHeight / 2 > p->y()) {
            p->move(p->x(), image.top() + image.height() - p->height());
            btnFold->setCaption(QStringLiteral("5"));
        } else if (clientHeight / 2 < p->y()) {
            p->move(p->x(), image.top());
            btnFold->setCaption(QStringLiteral("6"));
        }
    }
}

void EditPanel::showPicture(const gfx::Bitmap& state) {
    view_.imgSnippet->setPicture(state);
    strokeBase() = picture();
}

void EditPanel::btnPrevclick(QObject*) {
    const gfx::Bitmap& state = history.stepBack();
    if (history.count() > 0) {
        showPicture(state);
    } else {
        btnPrev->hide();
        showPicture(view_.restoreBitmap);
    }
    if (history.canStepForward())
        btnNext->show();
}

void EditPanel::btnNextclick(QObject*) {
    showPicture(history.stepForward());
    btnPrev->show();
    if (!history.canStepForward())
        btnNext->hide();
}

void EditPanel::btnReloadclick(QObject*) {
    view_.imgOverlay->hide();
    view_.imgSnippet->show();
    view_.imgSnippet->setPicture(view_.restoreBitmap);
    view_.imgSnippet->repaint();
    view_.drawing = false;
    view_.toolActive = true;
    history.reset(view_.restoreBitmap);
    btnNext->hide();
    btnPrev->hide();
    strokeBase() = picture();
    view_.tone->resetSlider();
}

void EditPanel::snippetArrived() {
    // States of an earlier snippet have nothing to do with this one, and may
    // not even have its size.
    history.reset(view_.restoreBitmap);
    btnPrev->hide();
    btnNext->hide();
    view_.drawing = false;
}

void EditPanel::redrawFromBase() {
    const gfx::Bitmap& base = strokeBase();
    gfx::Bitmap& shown = picture();
    if (base.width() == shown.width() && base.height() == shown.height() && base.depth() == shown.depth()) {
        shown = base;
    } else {
        gfx::Canvas canvas(shown);
        canvas.Draw(0, 0, base);
    }
}

void EditPanel::imgSnippetMouseDown(const MouseArgs& args) {
    if (view_.editMode)
        view_.pEdit->hide();
    if (!view_.toolActive)
        return;
    const QPoint at = pixelAt(args);
    if (currentTool == kRectangle || currentTool == kEllipse || currentTool == kPen) {
        anchor = at;
        // Also with Ctrl held: letting go of Ctrl before the first move then
        // draws free hand from here, not from where an earlier stroke ended.
        penPos = at;
        pen.width = penW->value();
        // The base is the picture as the stroke finds it: after a new capture
        // that is the snippet with its date stamp, which the capture's own
        // copy lacks.
        strokeBase() = picture();
        view_.drawing = true;
    }
}

void EditPanel::imgSnippetMouseMove(const MouseArgs& args) {
    if (!view_.toolActive || !view_.drawing)
        return;
    const QPoint at = pixelAt(args);
    const bool straight = currentTool == kPen && platform::current().ctrlHeld();
    if (currentTool == kRectangle || currentTool == kEllipse || straight)
        redrawFromBase();
    gfx::Canvas canvas(picture());
    canvas.pen = pen;
    canvas.brush.style = gfx::BrushStyle::Clear;
    if (currentTool == kRectangle) {
        canvas.Rectangle(anchor.x(), anchor.y(), at.x(), at.y());
    } else if (currentTool == kEllipse) {
        canvas.Ellipse(anchor.x(), anchor.y(), at.x(), at.y());
    } else if (straight) {
        canvas.MoveTo(anchor.x(), anchor.y());
        canvas.LineTo(at.x(), at.y());
        penPos = at;
    } else if (currentTool == kPen) {
        // The anchor follows free hand, so Ctrl pressed now starts a straight
        // line here.
        anchor = at;
        canvas.MoveTo(penPos.x(), penPos.y());
        canvas.LineTo(at.x(), at.y());
        penPos = at;
    }
    view_.imgSnippet->update();
}

void EditPanel::imgSnippetMouseUp(const MouseArgs&) {
    if (view_.editMode)
        view_.pEdit->show();
    if (!view_.toolActive)
        return;
    view_.drawing = false;
    strokeBase() = picture();
    btnNext->hide();
    // Past the last state the stroke stays in the picture unrecorded.
    if (history.record(picture()))
        btnPrev->show();
}

void EditPanel::imgOverlayMouseDown(const MouseArgs&) {
    if (view_.pEdit->isVisible())
        view_.imgOverlay->hide();
}
