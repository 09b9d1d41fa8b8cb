#include "view/TonePanel.h"

#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatSlider.h"
#include "controls/ImageView.h"
#include "controls/RingPanel.h"

using controls::FlatCheckBox;

namespace {

const QString kNeutral = QStringLiteral("Neutral");

FlatCheckBox* modeBox(QWidget* parent, const QRect& bounds, const QString& caption, bool checked,
                      gfx::ColorValue border) {
    auto* box = new FlatCheckBox(parent);
    box->setGeometry(bounds);
    box->setCaption(caption);
    box->setChecked(checked);
    box->setColorBorder(border);
    box->setColor(gfx::clBtnFace);
    box->setColorChecked(0x00FF80);
    box->setFontHoverColor(gfx::clBlack);
    box->setHoverEffect(0);
    box->setChar('a');
    box->setCharSet(controls::SymbolSet::Webdings);
    box->setCaptionFont(gfx::arial(13, gfx::clBlack));
    return box;
}

} // namespace

TonePanel::TonePanel(const ViewerParts& parts)
    : QObject(parts.window), parts_(parts), state_(*parts.state) {
    QWidget* p = parts_.editFrame;
    slider = new controls::FlatSlider(p);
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
    slider->setOnChange([this](QObject* sender, std::int32_t pos) { onSliderMoved(sender, pos); });
    slider->setAccessibleName(QStringLiteral("Tonwert"));

    brightnessBox = modeBox(p, {278, 41, 81, 20}, QStringLiteral("Helligkeit"), true, gfx::clBlack);
    intensityBox = modeBox(p, {366, 41, 81, 20}, QStringLiteral("Intensität"), false, -1);
    gammaBox = modeBox(p, {454, 41, 73, 20}, QStringLiteral("Gamma"), false, -1);
    brightnessBox->setOnClick([this](QObject* sender) { onBrightnessClicked(sender); });
    intensityBox->setOnClick([this](QObject* sender) { onIntensityClicked(sender); });
    gammaBox->setOnClick([this](QObject* sender) { onGammaClicked(sender); });

    valueLabel =
        controls::newFlatButton(p, {369, 68, 67, 20}, QString(), gfx::arial(13, gfx::clBlack));
    valueLabel->setGroup(1);
    valueLabel->setAccessibleName(QStringLiteral("Wert"));
    valueLabel->setExclusive(true);
}

tone::Mode TonePanel::mode() const {
    if (intensityBox->checked())
        return tone::Mode::Intensity;
    if (gammaBox->checked())
        return tone::Mode::Gamma;
    return tone::Mode::Brightness;
}

void TonePanel::onSliderMoved(QObject*, std::int32_t position) {
    const tone::Mode m = mode();
    // Always from the drawn picture, never from the last preview, so steps
    // do not pile up.
    // The preview view lets go of the preview's pixels first, so the step
    // writes them in place instead of copying 33 MB at 4K.
    parts_.previewView->setPicture(gfx::Bitmap());
    tone::adjustInto(parts_.snippetView->picture(), m, position, state_.workPicture);
    valueLabel->setCaption(tone::percentLabel(m, position, valueLabel->caption()));
    parts_.previewView->setGeometry(parts_.snippetView->geometry());
    parts_.previewView->setPicture(state_.workPicture);
    parts_.previewView->show();
}

void TonePanel::setSlider(tone::Mode m) {
    const tone::SliderSetting s = tone::sliderSettingFor(m);
    slider->setLow(s.low);
    slider->setHigh(s.high);
    slider->setPosition(s.position);
}

// A mode change puts the slider back to the new mode's start: a preview of
// the old mode would be taken by copy and save without matching the controls.
void TonePanel::dropPreview() {
    parts_.previewView->hide();
}

void TonePanel::onBrightnessClicked(QObject*) {
    setSlider(tone::Mode::Brightness);
    intensityBox->setChecked(false);
    gammaBox->setChecked(false);
    // Unticking brightness falls back to intensity.
    if (!brightnessBox->checked()) {
        intensityBox->setChecked(true);
        setSlider(tone::Mode::Intensity);
        valueLabel->setCaption(kNeutral);
    }
    dropPreview();
}

void TonePanel::onModeBoxClicked(FlatCheckBox* box, FlatCheckBox* other) {
    setSlider(tone::Mode::Intensity);
    brightnessBox->setChecked(false);
    other->setChecked(false);
    if (!box->checked()) {
        // Unticking intensity or gamma falls back to brightness.
        brightnessBox->setChecked(true);
        setSlider(tone::Mode::Brightness);
        box->setChecked(false);
        other->setChecked(false);
    }
    valueLabel->setCaption(kNeutral);
    dropPreview();
}

void TonePanel::onIntensityClicked(QObject*) {
    onModeBoxClicked(intensityBox, gammaBox);
}

void TonePanel::onGammaClicked(QObject*) {
    onModeBoxClicked(gammaBox, intensityBox);
}

void TonePanel::resetSlider() {
    setSlider(brightnessBox->checked() ? tone::Mode::Brightness : tone::Mode::Intensity);
    valueLabel->setCaption(kNeutral);
}
