/*
 * Records how far a control lies from its parent's edges and restores those distances when the
 * parent is resized. An event filter on both widgets drives this: a move or resize of the control
 * from elsewhere records, a resize of the parent applies. A change of parent moves the filter over
 * and records afresh.
 */
#include "controls/Anchors.h"

#include <QEvent>

namespace controls {

Anchors::Anchors(QWidget* control) : QObject(control), control_(control) {
    control_->installEventFilter(this);
    watchParent();
}

void Anchors::setEdges(Qt::Edges edges) {
    edges_ = edges;
    remember();
}

void Anchors::watchParent() {
    if (parent_)
        parent_->removeEventFilter(this);
    parent_ = control_->parentWidget();
    if (parent_)
        parent_->installEventFilter(this);
    remember();
}

void Anchors::remember() {
    if (!parent_)
        return;
    const QRect g = control_->geometry();
    // Right and bottom come from position plus size, as QRect::right() is one less: x 10 and width
    // 80 in a parent 100 wide leave 10.
    distance_ = QMargins(g.left(), g.top(), parent_->width() - g.x() - g.width(),
                         parent_->height() - g.y() - g.height());
}

void Anchors::follow() {
    QRect g = control_->geometry();
    const QSize outer = parent_->size();
    if (edges_ & Qt::RightEdge) {
        if (edges_ & Qt::LeftEdge)
            g.setWidth(std::max(0, outer.width() - distance_.left() - distance_.right()));
        else
            g.moveLeft(outer.width() - distance_.right() - g.width());
    }
    if (edges_ & Qt::BottomEdge) {
        if (edges_ & Qt::TopEdge)
            g.setHeight(std::max(0, outer.height() - distance_.top() - distance_.bottom()));
        else
            g.moveTop(outer.height() - distance_.bottom() - g.height());
    }
    // setGeometry can send move and resize events back into eventFilter. Without the flag a width
    // clamped to 0 in a tiny parent would be recorded as the new distance, and the control would
    // not grow back.
    following_ = true;
    control_->setGeometry(g);
    following_ = false;
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        if (event->type() == QEvent::ParentChange)
            watchParent();
        else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !following_)
            remember();
    } else if (watched == parent_ && event->type() == QEvent::Resize) {
        follow();
    }
    return false;
}

} // namespace controls
