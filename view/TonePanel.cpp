#include "view/TonePanel.h"

#include "controls/FlatButton.h"
#include "controls/_Checkbox.h"
#include "controls/_Panel.h"
#include "controls/_Slider.h"
#include "view/ImageView.h"
#include "view/uView.h"

using controls::XCheckbox;

namespace {

const QString kNeutral = QStringLiteral("Neutral");

XCheckbox* modeBox(QWidget* parent, const QRect& bounds, const QString& caption, bool checked,
                   gfx::TColor border) {
    auto* box = new XCheckbox(parent);
    box->setGeometry(bounds);
    box->setCaption(caption);
    box->setChecked(checked);
    box->setColorBorder(border);
    box->setColor(gfx::clBtnFace);
    box->setColorChecked(0x00FF80);
    box->setFontHoverColor(gfx::clBlack);
    box->setHoverEffect(0);
    box->setChar('a');
    box->setCharSet(controls::TCharSet::Webdings);
    box->setCaptionFont(gfx::arial(13, gfx::clBlack));
    return box;
}

} // namespace

TonePanel::TonePanel(TfrmView& view) : QObject(&view), view_(view) {
    QWidget* p = view.pEdit;
    slider = new controls::XSlider(p);
    slider->setGeometry(278, 12, 249, 21);
    slider->setLow(-255);
    slider->setHigh(255);
    slider->setPosition(1);
    slider->setColor(gfx::clGray);
    slider->setColorSlider(gfx::clBtnFace);
    slider->setColorBorder(gfx::clBtnFace);
    slider->setColorTrack(gfx::clHighlight);
    slider->setHoverEffect(0);
    slider->setTracked(false);
    slider->setSliderWidth(20);
    slider->setIndicators(2);
    slider->setBodyInset(5);
    slider->setTrackInset(1);
    slider->setOnChange([this](QObject* sender, std::int32_t pos) { sliderChange(sender, pos); });

    cbHelligkeit = modeBox(p, {278, 41, 81, 20}, QStringLiteral("Helligkeit"), true, gfx::clBlack);
    cbIntensitaet = modeBox(p, {366, 41, 81, 20}, QStringLiteral("Intensität"), false, -1);
    cbGamma = modeBox(p, {454, 41, 73, 20}, QStringLiteral("Gamma"), false, -1);
    cbHelligkeit->setOnClick([this](QObject* sender) { cbHelligkeitClick(sender); });
    cbIntensitaet->setOnClick([this](QObject* sender) { cbIntensitaetClick(sender); });
    cbGamma->setOnClick([this](QObject* sender) { cbGammaClick(sender); });

    pValue = controls::newFlatButton(p, {369, 68, 67, 20}, QString(), gfx::arial(13, gfx::clBlack));
    pValue->setGroup(1);
    pValue->setExclusive(true);
}

tone::Mode TonePanel::mode() const {
    if (cbIntensitaet->checked())
        return tone::Mode::Intensity;
    if (cbGamma->checked())
        return tone::Mode::Gamma;
    return tone::Mode::Brightness;
}

void TonePanel::sliderChange(QObject*, std::int32_t position) {
    const tone::Mode m = mode();
    // Always from the drawn picture, never from the last preview, so steps
    // do not pile up.
    view_.workBitmap = tone::adjusted(view_.imgSnippet->picture(), m, position);
    pValue->setCaption(tone::percentLabel(m, position, pValue->caption()));
    view_.imgOverlay->setGeometry(view_.imgSnippet->geometry());
    view_.imgOverlay->setPicture(view_.workBitmap);
    view_.imgOverlay->show();
}

void TonePanel::setSlider(tone::Mode m) {
    const tone::SliderSetting s = tone::sliderSettingFor(m);
    slider->setLow(s.low);
    slider->setHigh(s.high);
    slider->setPosition(s.position);
}

// A mode change puts the slider back to the new mode's start: a preview of
// the old mode would be taken by copy and save without matching the controls.
void TonePanel::dropPreview() { view_.imgOverlay->hide(); }

void TonePanel::cbHelligkeitClick(QObject*) {
    setSlider(tone::Mode::Brightness);
    cbIntensitaet->setChecked(false);
    cbGamma->setChecked(false);
    // Unticking brightness falls back to intensity.
    if (!cbHelligkeit->checked()) {
        cbIntensitaet->setChecked(true);
        setSlider(tone::Mode::Intensity);
        pValue->setCaption(kNeutral);
    }
    dropPreview();
}

void TonePanel::modeBoxClick(XCheckbox* box, XCheckbox* other) {
    setSlider(tone::Mode::Intensity);
    cbHelligkeit->setChecked(false);
    other->setChecked(false);
    if (!box->checked()) {
        // Unticking intensity or gamma falls back to brightness.
        cbHelligkeit->setChecked(true);
        setSlider(tone::Mode::Brightness);
        box->setChecked(false);
        other->setChecked(false);
    }
    pValue->setCaption(kNeutral);
    dropPreview();
}

void TonePanel::cbIntensitaetClick(QObject*) { modeBoxClick(cbIntensitaet, cbGamma); }

void TonePanel::cbGammaClick(QObject*) { modeBoxClick(cbGamma, cbIntensitaet); }

void TonePanel::resetSlider() {
    setSlider(cbHelligkeit->checked() ? tone::Mode::Brightness : tone::Mode::Intensity);
    pValue->setCaption(kNeutral);
}
