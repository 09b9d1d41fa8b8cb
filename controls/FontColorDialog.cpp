/*
 * Lets the user pick a font and a colour in one dialog: Qt's font dialog, embedded as a plain
 * widget, above a colour list and a row of buttons. The constructor fills both from the font
 * passed in, and chosenFont reads them back into a copy of it. It reads the widgets as they stand,
 * so the caller has to check that the dialog was accepted.
 */
#include "controls/FontColorDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace controls {

const QVector<FontColorDialog::Choice>& FontColorDialog::choices() {
    static const QVector<Choice> list = {
        {gfx::clBlack, "Schwarz"}, {gfx::clMaroon, "Dunkelrot"}, {gfx::clGreen, "Grün"},
        {gfx::clOlive, "Oliv"},    {gfx::clNavy, "Marineblau"},  {gfx::clPurple, "Violett"},
        {gfx::clTeal, "Blaugrün"}, {gfx::clGray, "Grau"},        {gfx::clSilver, "Silber"},
        {gfx::clRed, "Rot"},       {gfx::clLime, "Hellgrün"},    {gfx::clYellow, "Gelb"},
        {gfx::clBlue, "Blau"},     {gfx::clFuchsia, "Fuchsie"},  {gfx::clAqua, "Aqua"},
        {gfx::clWhite, "Weiß"},
    };
    return list;
}

FontColorDialog::FontColorDialog(const gfx::Font& shown, QWidget* parent)
    : QDialog(parent), shown_(shown), fonts_(new QFontDialog(this)), colors_(new QComboBox(this)) {
    setWindowTitle(QFontDialog::tr("Select Font"));
    // The button box below ends the dialog, so the embedded one shows no buttons. A native font
    // dialog could not sit in the layout, and the Qt::Widget flag keeps this one from opening as
    // its own window.
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setWindowFlags(Qt::Widget);
    QFont font(gfx::resolveFamily(shown.name));
    font.setPointSize(std::max(1, shown.points()));
    fonts_->setCurrentFont(font);

    bool known = false;
    for (const Choice& choice : choices()) {
        QPixmap swatch(16, 12);
        swatch.fill(gfx::toQColor(choice.color));
        colors_->addItem(QIcon(swatch), QString::fromUtf8(choice.name), choice.color);
        known = known || choice.color == shown.color;
    }
    // A colour outside the list still opens as it is.
    if (!known) {
        QPixmap swatch(16, 12);
        swatch.fill(gfx::toQColor(shown.color));
        colors_->addItem(QIcon(swatch), gfx::ColorToString(shown.color), shown.color);
    }
    // The entry added for an unlisted colour makes sure of a match; at index -1 chosenFont would
    // read colour 0.
    colors_->setCurrentIndex(colors_->findData(shown.color));

    auto* colorLabel = new QLabel(QStringLiteral("&Farbe:"), this);
    colorLabel->setBuddy(colors_);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(colors_);
    colorRow->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

gfx::Font FontColorDialog::chosenFont() const {
    const QFont font = fonts_->currentFont();
    // Starting from the shown font keeps the fields that are not set below.
    gfx::Font chosen = shown_;
    chosen.name = font.family();
    // pointSizeF is -1 for a font sized in pixels; the shown size then stays. The height is made
    // from whole points, so 10.5 counts as 11.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : shown_.points();
    chosen.height = gfx::Font::heightForPoints(static_cast<int>(std::lround(points)));
    chosen.color = static_cast<gfx::ColorValue>(colors_->currentData().toInt());
    return chosen;
}

} // namespace controls
