#pragma once
// Keeps a control at a fixed distance from the edges of its parent that it is
// anchored to, as the parent is resized. A control anchored to both opposite
// edges stretches; one anchored to neither keeps its place.
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace controls {

class Anchors : public QObject {
public:
    explicit Anchors(QWidget* control);

    Qt::Edges edges() const { return edges_; }
    void setEdges(Qt::Edges edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchParent();
    void remember();
    void follow();

    QWidget* control_;
    QPointer<QWidget> parent_;
    Qt::Edges edges_ = Qt::LeftEdge | Qt::TopEdge;
    QMargins distance_; // to each edge of the parent
    bool following_ = false;
};

} // namespace controls
