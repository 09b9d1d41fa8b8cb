#pragma once
// The viewer's edit panel, drawing half: the tool buttons, pen width and
// colour, the history buttons, and the strokes on the snippet. The tone half
// lives in TonePanel; both put their controls on the viewer's editFrame.
#include "controls/OptionDialogs.h"
#include "gfx/Canvas.h"
#include "view/EditHistory.h"
#include "view/ViewerParts.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QFrame;
class QSpinBox;
struct MouseArgs;
namespace controls {
class FlatButton;
}

// The drawing tool in hand.
enum class EditTool { None, Rectangle, Ellipse, Pen };

class EditPanel : public QObject {
    Q_OBJECT
public:
    explicit EditPanel(const ViewerParts& parts);

    controls::ColorDialog colorDialog;

    EditTool currentTool = EditTool::None;
    QPoint anchor;
    // Colour and width of the strokes; the width is taken from penWidthBox as each
    // stroke begins.
    gfx::Pen pen;
    // Where the pen's next free-hand line starts, in picture pixels.
    QPoint penPos;
    EditHistory history;

    int historyCount() const { return history.count(); }

    // "&Bearbeiten".
    void openPanel();
    // The button's switch state is still the one from before the click.
    void onToolClicked(controls::FlatButton* button, EditTool tool);
    void onColorClicked();
    void onCloseClicked();
    void onFoldClicked();
    void stepBack();
    void stepForward();
    // Ctrl+Z and Ctrl+Y: what the arrow buttons do, while the panel is open
    // and the button shows. The tool in hand stays in hand.
    void stepBackByKey();
    void stepForwardByKey();
    void restoreOriginal();
    void onPress(const MouseArgs& args);
    void onMove(const MouseArgs& args);
    void onRelease(const MouseArgs& args);
    void onPreviewPress(const MouseArgs& args);
    // A new snippet is in the viewer: the history starts over from it.
    void snippetArrived();

signals:
    // "Wiederherstellen": the tone slider goes back as well; the viewer wires it.
    void restored();

private:
    gfx::Bitmap& picture();
    gfx::Bitmap& strokeBase();
    // Picture pixel under a mouse position of the image control.
    QPoint pixelAt(const MouseArgs& args) const;
    static const QRect kWholePicture;
    // Whether the stroke base has the picture's size and format, in pixels of its own.
    bool baseFitsPicture();
    // Makes the stroke base equal the picture in `area`.
    void syncStrokeBase(const QRect& area);
    // Puts the base's pixels back in `area`, where the last shape was drawn.
    void redrawFromBase(const QRect& area);
    // Picture pixels a stroke between two points can touch.
    QRect strokeArea(const QPoint& a, const QPoint& b) const;
    void showPicture(const gfx::Bitmap& state);
    void selectTool(controls::FlatButton* button, EditTool tool);

    Qt::MouseButton strokeButton_ = Qt::NoButton; // the button the stroke began with
    QRect shapeArea_;     // where the rectangle, ellipse or straight line now shows
    QRect freehandArea_;  // what the pen drew free hand since then
    QRect strokeTouched_; // everything the stroke in progress changed
    ViewerParts parts_;
    EditState& state_;
    controls::FlatButton* rectangleButton_; // rectangle
    controls::FlatButton* ellipseButton_;   // ellipse
    controls::FlatButton* penButton_;       // pen
    QSpinBox* penWidthBox_;
    controls::FlatButton* colorButton_;
    QFrame* divider_;
    controls::FlatButton* undoButton_;
    controls::FlatButton* redoButton_;
    controls::FlatButton* restoreButton_;
    controls::FlatButton* foldButton_;
    controls::FlatButton* closeButton_;
};
