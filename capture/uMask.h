#pragma once
// The capture overlay: covers the whole virtual desktop; the user drags a
// rectangle with the left button, and at the release the rectangle is cut out
// of a screen copy and handed to the viewer.
#include "gfx/Bitmap.h"
#include "view/ImageView.h"

#include <QWidget>

class MaskSurface;
namespace controls {
class XButton;
}

class TfrmMask : public QWidget {
    Q_OBJECT
public:
    TfrmMask();

    MaskSurface* imgMask;
    controls::XButton* btnEnde;

    gfx::Bitmap ScreenBitmap;  // the screen copy of the last cut
    gfx::Bitmap SnippetBitmap; // the last cut, without time stamp
    QPoint StartPoint;         // screen positions, logical pixels
    QPoint EndPoint;

    // Starts a capture: the other windows go, the overlay comes up wiped.
    void Neu();
    void imgMaskMouseDown(const MouseArgs& args);
    void imgMaskMouseMove(const MouseArgs& args);
    void imgMaskMouseUp(const MouseArgs& args);
    void btnEndeclick(QObject* sender);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // Without a compositing manager the overlay shows a copy taken just before
    // it comes up, and cuts from that copy.
    void takeStillCopy();
    void cut(const QRect& selection);
    void stampTime();
    QRect toSurface(const QRect& screenRect) const;

    QRect desktop_;       // virtual desktop, logical
    bool dragging_ = false; // a press with the left button alone began this drag
};
