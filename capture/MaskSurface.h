#pragma once
// The overlay's picture (surface): a faded sheet over the screen with the
// selection cut into it. With a compositing manager the sheet is translucent
// and the live screen shows through; without one it is painted over the
// screen copy taken when the overlay came up, to the same effect.
#include "controls/ImageView.h"
#include "gfx/Color.h"

#include <QImage>
#include <QWidget>

class MaskSurface : public QWidget {
    Q_OBJECT
public:
    MaskSurface(QWidget* parent, bool translucent);

    bool translucent() const { return translucent_; }
    // The screen copy to fade (device pixels); only used without compositing.
    void setScreenCopy(const QImage& copy);
    // Paints the white sheet over everything: no selection.
    void wipe();
    // Shows nothing at all, until the next wipe: with a compositing manager
    // the screen under the overlay is read while the overlay is still up.
    // Repaints only what cover() covered, if anything.
    void clear();
    bool cleared() const { return cleared_; }
    // Shows `area` opaque in `colour`, until the next clear or wipe.
    void cover(const QRegion& area, const QColor& colour);
    QRegion covered() const { return covered_; }
    // The selection in this widget's coordinates (empty for none), outlined in
    // `frame`. Repaints only what changed.
    void setSelection(const QRect& selection, gfx::ColorValue frame);
    QRect selection() const { return selection_; }

    // Paints `area` as the screen would show it into `target` (for tests and
    // benchmarks; `target` covers the widget at the screen's pixel ratio).
    void paintArea(QPainter& painter, const QRect& area) const;

signals:
    void pressed(const MouseArgs& args);
    void moved(const MouseArgs& args);
    void released(const MouseArgs& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor sheetColor() const;

    bool translucent_;
    bool sheetShown_ = false; // before the first wipe the window colour shows
    bool cleared_ = false;
    QRegion covered_;
    QColor coverColour_;
    QImage screenCopy_;
    QRect selection_;
    gfx::ColorValue frame_ = gfx::clSilver;
};

// The outline and inside of a selection as the drawing rules give them: the
// outline on the rectangle's edge pixels, the inside within.
QRegion selectionFootprint(const QRect& selection);
