#pragma once
// The container behind every window's content: a face of fine horizontal
// stripes with a darkened four-pixel edge and an optional caption band.
#include "controls/Anchors.h"
#include "controls/ColorMath.h"
#include "gfx/Fonts.h"

#include <QImage>
#include <QWidget>

#include <array>

namespace controls {

class RingPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWaveCount = 20;
    using WaveSteps = std::array<float, kWaveCount>;

    explicit RingPanel(QWidget* parent = nullptr);

    gfx::ColorValue color() const { return color_; }
    void setColor(gfx::ColorValue c);
    Align captionPosition() const { return captionPosition_; }
    void setCaptionPosition(Align pos);
    // Base colour of the rows behind the caption.
    gfx::ColorValue captionColor() const { return captionColor_; }
    void setCaptionColor(gfx::ColorValue c);
    // Kept for the windows that set it; the face does not depend on it.
    bool overlay() const { return overlay_; }
    void setOverlay(bool on);

    const gfx::Font& captionFont() const { return font_; }
    void setCaptionFont(const gfx::Font& font);
    QString caption() const { return caption_; }
    void setCaption(const QString& text);

    Qt::Edges anchors() const { return anchors_->edges(); }
    void setAnchors(Qt::Edges edges) { anchors_->setEdges(edges); }

    // Each panel draws its own stripe pattern, drawn at random when it is made;
    // tests fix it.
    const WaveSteps& waveSteps() const { return waveSteps_; }
    void setWaveSteps(const WaveSteps& steps);

    QImage render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    gfx::ColorValue color_ = gfx::clBtnFace;
    Align captionPosition_ = Align::Top;
    gfx::ColorValue captionColor_ = gfx::clHighlight;
    bool overlay_ = false;
    gfx::Font font_;
    QString caption_;
    Anchors* anchors_;
    WaveSteps waveSteps_{};
};

} // namespace controls
