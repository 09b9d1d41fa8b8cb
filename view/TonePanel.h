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
public:
    explicit TonePanel(const ViewerParts& parts);

    controls::FlatSlider* slider;
    controls::FlatCheckBox* brightnessBox;
    controls::FlatCheckBox* intensityBox;
    controls::FlatCheckBox* gammaBox;
    controls::FlatButton* valueLabel; // a label, no click

    tone::Mode mode() const;

    void onSliderMoved(QObject* sender, std::int32_t position);
    void onBrightnessClicked(QObject* sender);
    void onIntensityClicked(QObject* sender);
    void onGammaClicked(QObject* sender);
    // "Wiederherstellen": the slider back to the start of the ticked mode.
    void resetSlider();

private:
    void setSlider(tone::Mode mode);
    // Shared by the intensity and gamma boxes.
    void onModeBoxClicked(controls::FlatCheckBox* box, controls::FlatCheckBox* other);
    void dropPreview();

    ViewerParts parts_;
    EditState& state_;
};
