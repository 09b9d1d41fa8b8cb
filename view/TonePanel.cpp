#include "view/TonePanel.h"

#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatSlider.h"
#include "controls/ImageView.h"
#include "controls/ObjectNames.h"
#include "controls/RingPanel.h"

#include <utility>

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
    slider_ = new controls::FlatSlider(p);
    slider_->setGeometry(278, 12, 249, 21);
    slider_->setLow(-255);
    slider_->setHigh(255);
    slider_->setPosition(1);
    slider_->setColor(gfx::clGray);
    slider_->setColorSlider(gfx::clBtnFace);
    slider_->setColorBorder(gfx::clBtnFace);
    slider_->setColorTrack(gfx::clHighlight);
    slider_->setHoverEffect(0);
    slider_->setTracked(false);
    slider_->setSliderWidth(20);
    slider_->setIndicators(2);
    slider_->setBodyInset(5);
    slider_->setTrackInset(1);
    connect(slider_, &controls::FlatSlider::valueChanged, this,
            bildfang::guarded([this](int pos) { onSliderMoved(pos); }));
    slider_->setAccessibleName(QStringLiteral("Tonwert"));

    brightnessBox_ =
        modeBox(p, {278, 41, 81, 20}, QStringLiteral("Helligkeit"), true, gfx::clBlack);
    intensityBox_ = modeBox(p, {366, 41, 81, 20}, QStringLiteral("Intensität"), false, -1);
    gammaBox_ = modeBox(p, {454, 41, 73, 20}, QStringLiteral("Gamma"), false, -1);
    // Run before a click toggles the box and again after every toggle: the
    // first run, with the old state, says "Neutral" however the box ends.
    const std::pair<FlatCheckBox*, void (TonePanel::*)()> boxes[] = {
        {brightnessBox_, &TonePanel::onBrightnessClicked},
        {intensityBox_, &TonePanel::onIntensityClicked},
        {gammaBox_, &TonePanel::onGammaClicked}};
    for (const auto& [box, handler] : boxes) {
        const auto run = bildfang::guarded([this, handler = handler] { (this->*handler)(); });
        connect(box, &FlatCheckBox::clicked, this, run);
        connect(box, &FlatCheckBox::toggled, this, run);
    }

    valueLabel_ =
        controls::newFlatButton(p, {369, 68, 67, 20}, QString(), gfx::arial(13, gfx::clBlack));
    valueLabel_->setGroup(1);
    valueLabel_->setAccessibleName(QStringLiteral("Wert"));
    valueLabel_->setExclusive(true);
    controls::nameObjects({{slider_, "slider"},
                           {brightnessBox_, "brightnessBox"},
                           {intensityBox_, "intensityBox"},
                           {gammaBox_, "gammaBox"},
                           {valueLabel_, "valueLabel"}});
}

tone::Mode TonePanel::mode() const {
    if (intensityBox_->checked())
        return tone::Mode::Intensity;
    if (gammaBox_->checked())
        return tone::Mode::Gamma;
    return tone::Mode::Brightness;
}

void TonePanel::onSliderMoved(std::int32_t position) {
    const tone::Mode m = mode();
    // Always from the drawn picture, never from the last preview, so steps
    // do not pile up.
    // The preview view lets go of the preview's pixels first, so the step
    // writes them in place instead of copying 33 MB at 4K.
    parts_.previewView->setPicture(gfx::Bitmap());
    tone::adjustInto(parts_.snippetView->picture(), m, position, state_.workPicture);
    valueLabel_->setCaption(tone::percentLabel(m, position, valueLabel_->caption()));
    parts_.previewView->setGeometry(parts_.snippetView->geometry());
    parts_.previewView->setPicture(state_.workPicture);
    parts_.previewView->show();
}

void TonePanel::setSlider(tone::Mode m) {
    const tone::SliderSetting s = tone::sliderSettingFor(m);
    slider_->setLow(s.low);
    slider_->setHigh(s.high);
    slider_->setPosition(s.position);
}

// A mode change puts the slider back to the new mode's start: a preview of
// the old mode would be taken by copy and save without matching the controls.
void TonePanel::dropPreview() {
    parts_.previewView->hide();
}

void TonePanel::onBrightnessClicked() {
    setSlider(tone::Mode::Brightness);
    intensityBox_->setChecked(false);
    gammaBox_->setChecked(false);
    // Unticking brightness falls back to intensity.
    if (!brightnessBox_->checked()) {
        intensityBox_->setChecked(true);
        setSlider(tone::Mode::Intensity);
        valueLabel_->setCaption(kNeutral);
    }
    dropPreview();
}

void TonePanel::onModeBoxClicked(FlatCheckBox* box, FlatCheckBox* other) {
    setSlider(tone::Mode::Intensity);
    brightnessBox_->setChecked(false);
    other->setChecked(false);
    if (!box->checked()) {
        // Unticking intensity or gamma falls back to brightness.
        brightnessBox_->setChecked(true);
        setSlider(tone::Mode::Brightness);
        box->setChecked(false);
        other->setChecked(false);
    }
    valueLabel_->setCaption(kNeutral);
    dropPreview();
}

void TonePanel::onIntensityClicked() {
    onModeBoxClicked(intensityBox_, gammaBox_);
}

void TonePanel::onGammaClicked() {
    onModeBoxClicked(gammaBox_, intensityBox_);
}

void TonePanel::resetSlider() {
    setSlider(brightnessBox_->checked() ? tone::Mode::Brightness : tone::Mode::Intensity);
    valueLabel_->setCaption(kNeutral);
}

void TonePanel::resetLabel() {
    if (slider_->position() == 1)
        valueLabel_->setCaption(kNeutral);
}
