/*
 * Holds the state of the overlay's picture (sheet, selection, cover colour, cleared flag) and
 * paints from it. The setters only change that state and mark the affected region dirty;
 * paintEvent later hands each dirty rectangle to paintArea, which either writes translucent pixels
 * or blends over the stored screen copy. Mouse events leave as signals, so the drag itself is
 * tracked elsewhere.
 */
#include "capture/MaskSurface.h"

#include "capture/CaptureRules.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

QRegion selectionFootprint(const QRect& selection) {
    return selection.isEmpty() ? QRegion() : QRegion(selection);
}

MaskSurface::MaskSurface(QWidget* parent, bool translucent)
    : QWidget(parent), translucent_(translucent) {
    // Without translucency paintArea fills every pixel it is given, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent, !translucent);
    setCursor(Qt::CrossCursor);
}

void MaskSurface::setScreenCopy(const QImage& copy) {
    screenCopy_ = copy;
    update();
}

void MaskSurface::wipe() {
    const QRect old = selection_;
    selection_ = QRect();
    // In these states the whole widget may be out of date. Otherwise only the old selection
    // differs from the plain sheet, and without one nothing is repainted.
    if (!sheetShown_ || cleared_ || !covered_.isEmpty()) {
        cleared_ = false;
        covered_ = QRegion();
        sheetShown_ = true;
        update();
    } else if (!old.isEmpty()) {
        update(old);
    }
}

void MaskSurface::clear() {
    cleared_ = true;
    // Only what was covered is read from the screen: the rest may keep the
    // sheet until the window goes, and costs nothing to repaint.
    const QRegion dirty = covered_.isEmpty() ? QRegion(rect()) : covered_;
    covered_ = QRegion();
    update(dirty);
}

void MaskSurface::cover(const QRegion& area, const QColor& colour) {
    covered_ = area;
    coverColour_ = colour;
    update(area);
}

void MaskSurface::setSelection(const QRect& selection, gfx::ColorValue frame) {
    // Both places are dirty: the old one gets its sheet back, the new one is cut out.
    QRegion dirty = selectionFootprint(selection_) + selectionFootprint(selection);
    if (!sheetShown_) {
        sheetShown_ = true;
        dirty = rect();
    } else if (frame != frame_) {
        dirty += selectionFootprint(selection_);
    }
    selection_ = selection;
    frame_ = frame;
    update(dirty);
}

QColor MaskSurface::sheetColor() const {
    QColor c = gfx::toQColor(sheetShown_ ? gfx::clWhite : gfx::clBtnFace);
    c.setAlpha(kMaskAlpha);
    return c;
}

void MaskSurface::paintArea(QPainter& painter, const QRect& area) const {
    QColor frame = gfx::toQColor(frame_);
    frame.setAlpha(kMaskAlpha);
    if (translucent_) {
        // The window's pixels themselves carry the alpha; the compositor blends.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (cleared_) {
            painter.fillRect(area, Qt::transparent);
            return;
        }
        painter.fillRect(area, sheetColor());
        if (!selection_.isEmpty()) {
            painter.fillRect(selection_.intersected(area), Qt::transparent);
            // The edge rectangles below are not cut to the area, so the clip keeps them inside it.
            painter.setClipRect(area);
            for (const QRect& edge :
                 QRegion(selection_) - QRegion(selection_.adjusted(1, 1, -1, -1)))
                painter.fillRect(edge, frame);
            painter.setClipping(false);
        }
        // Drawn last, so the cover hides sheet, selection and outline alike.
        for (const QRect& part : covered_.intersected(area))
            painter.fillRect(part, coverColour_);
        return;
    }
    // No compositor: blend the sheet over the copy ourselves.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (screenCopy_.isNull())
        painter.fillRect(area, Qt::black);
    else
        painter.drawImage(area, screenCopy_,
                          QRectF(QPointF(area.topLeft()) * screenCopy_.devicePixelRatio(),
                                 QSizeF(area.size()) * screenCopy_.devicePixelRatio()));
    // The sheet spares only the inside. A 10x10 selection has an 8x8 inside and 36 edge pixels;
    // one up to 2 pixels wide is all edge.
    const QRegion faded = QRegion(area) - QRegion(selection_.adjusted(1, 1, -1, -1));
    for (const QRect& part : faded)
        painter.fillRect(part, sheetColor());
    if (!selection_.isEmpty()) {
        const QRegion edges =
            (QRegion(selection_) - QRegion(selection_.adjusted(1, 1, -1, -1))).intersected(area);
        // The edge already carries the sheet, so the copy is drawn there afresh before the frame
        // colour is blended on. At a pixel ratio of 2, an edge starting at (10, 20) reads the copy
        // from (20, 40).
        for (const QRect& edge : edges) {
            // The outline is the frame colour at the sheet's opacity over the screen.
            painter.drawImage(edge, screenCopy_,
                              QRectF(QPointF(edge.topLeft()) * screenCopy_.devicePixelRatio(),
                                     QSizeF(edge.size()) * screenCopy_.devicePixelRatio()));
            painter.fillRect(edge, frame);
        }
    }
}

void MaskSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const QRect& area : event->region())
        paintArea(painter, area);
}

void MaskSurface::mousePressEvent(QMouseEvent* event) {
    emit pressed(mouseArgsOf(event));
}

void MaskSurface::mouseMoveEvent(QMouseEvent* event) {
    emit moved(mouseArgsOf(event));
}

void MaskSurface::mouseReleaseEvent(QMouseEvent* event) {
    emit released(mouseArgsOf(event));
}
