#pragma once
// The viewer's edit panel, tone half: three mode boxes that act as radio
// buttons, the slider and the value label. Every slider step computes the
// preview afresh from the snippet with its drawings, into the one preview
// buffer the viewer keeps for the snippet, and shows it above it.
#include "view/ToneTable.h"
#include "view/ViewerParts.h"

#include <QObject>

#include <cstdint>

namespace controls {
class FlatButton;
class FlatCheckBox;
class FlatSlider;
} // namespace controls

class TonePanel : public QObject {
    Q_OBJECT
public:
    explicit TonePanel(const ViewerParts& parts);

    tone::Mode mode() const;

    void onSliderMoved(std::int32_t position);
    void onBrightnessClicked();
    void onIntensityClicked();
    void onGammaClicked();
    // "Wiederherstellen": the slider back to the start of the ticked mode.
    void resetSlider();
    // A new snippet, or none: the value label says "Neutral" if the slider
    // stands at its start.
    void resetLabel();

private:
    void setSlider(tone::Mode mode);
    // Shared by the intensity and gamma boxes.
    void onModeBoxClicked(controls::FlatCheckBox* box, controls::FlatCheckBox* other);
    void dropPreview();

    ViewerParts parts_;
    EditState& state_;
    controls::FlatSlider* slider_;
    controls::FlatCheckBox* brightnessBox_;
    controls::FlatCheckBox* intensityBox_;
    controls::FlatCheckBox* gammaBox_;
    controls::FlatButton* valueLabel_; // a label, no click
};
