#pragma once
// The viewer's edit panel, tone half: three mode boxes that act as radio
// buttons, the slider and the value label. Every slider step computes the
// preview afresh from the snippet with its drawings and shows it above it.
#include "view/ToneTable.h"

#include <QObject>

#include <cstdint>

class TfrmView;
namespace controls {
class XButton;
class XCheckbox;
class XSlider;
} // namespace controls

class TonePanel : public QObject {
public:
    explicit TonePanel(TfrmView& view);

    controls::XSlider* slider;
    controls::XCheckbox* cbHelligkeit;
    controls::XCheckbox* cbIntensitaet;
    controls::XCheckbox* cbGamma;
    controls::XButton* pValue; // a label, no click

    tone::Mode mode() const;

    void sliderChange(QObject* sender, std::int32_t position);
    void cbHelligkeitClick(QObject* sender);
    void cbIntensitaetClick(QObject* sender);
    void cbGammaClick(QObject* sender);
    // "Wiederherstellen": the slider back to the start of the ticked mode.
    void resetSlider();

private:
    void setSlider(tone::Mode mode);
    // Shared by the intensity and gamma boxes.
    void modeBoxClick(controls::XCheckbox* box, controls::XCheckbox* other);
    void dropPreview();

    TfrmView& view_;
};
