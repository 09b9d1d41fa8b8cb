#pragma once
// The viewer's edit panel, drawing half: the tool buttons, pen width and
// colour, the history buttons, and the strokes on the snippet. The tone half
// lives in TonePanel; both put their controls on the viewer's pEdit.
#include "gfx/Canvas.h"
#include "settings/OptionDialogs.h"
#include "view/EditHistory.h"

#include <QObject>
#include <QPoint>
#include <QString>

class QFrame;
class QSpinBox;
class TfrmView;
struct MouseArgs;
namespace controls {
class XButton;
}

class EditPanel : public QObject {
public:
    explicit EditPanel(TfrmView& view);

    controls::XButton* btnSquare;    // rectangle
    controls::XButton* XButton3;     // ellipse
    controls::XButton* XButton1;     // pen
    QSpinBox* penW;
    controls::XButton* btnColor;
    QFrame* pnDarkLine;
    controls::XButton* btnPrev;
    controls::XButton* btnNext;
    controls::XButton* btnReload;
    controls::XButton* btnFold;
    controls::XButton* btnCloseEdit;
    settings::ColorDialog ColorDialog1;

    // "Viereck", "Kreis", "Stift" or empty.
    QString currentTool;
    QPoint anchor;
    // Colour and width of the strokes; the width is taken from penW as each
    // stroke begins.
    gfx::Pen pen;
    // Where the pen's next free-hand line starts, in picture pixels.
    QPoint penPos;
    EditHistory history;

    int historyCount() const { return history.count(); }

    // "&Bearbeiten".
    void open();
    void btnSquareclick(QObject* sender);
    void btnColorclick(QObject* sender);
    void btnCloseEditclick(QObject* sender);
    void btnFoldclick(QObject* sender);
    void btnPrevclick(QObject* sender);
    void btnNextclick(QObject* sender);
    void btnReloadclick(QObject* sender);
    void imgSnippetMouseDown(const MouseArgs& args);
    void imgSnippetMouseMove(const MouseArgs& args);
    void imgSnippetMouseUp(const MouseArgs& args);
    void imgOverlayMouseDown(const MouseArgs& args);
    // A new snippet is in the viewer: the history starts over from it.
    void snippetArrived();

private:
    gfx::Bitmap& picture();
    gfx::Bitmap& strokeBase();
    // Picture pixel under a mouse position of the image control.
    QPoint pixelAt(const MouseArgs& args) const;
    void redrawFromBase();
    void showPicture(const gfx::Bitmap& state);
    void selectTool(controls::XButton* button);

    TfrmView& view_;
};
