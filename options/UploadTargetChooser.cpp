/*
 * Shows one upload target at a time and lets the user cycle through the list. refresh() pulls the
 * names from a process-wide source, choices() turns them into an ordered list, step() moves within
 * it, and showChosen() brings caption and arrows in line with the result. An empty chosen_ stands
 * for the installation's host. Only step() emits chosenChanged; setChosen() and refresh() change
 * the display silently.
 */
#include "options/UploadTargetChooser.h"

#include "controls/FlatButton.h"
#include "gfx/Fonts.h"

#include <QLabel>

namespace settings {

namespace {

// Built on first use, so it does not depend on the order in which other files' statics are set up.
UploadTargetSource& source() {
    static UploadTargetSource s;
    return s;
}

constexpr gfx::ColorValue kButtonGrey = gfx::rgb(134, 134, 134);

} // namespace

void setUploadTargetSource(UploadTargetSource s) {
    source() = std::move(s);
}

UploadTargetChooser::UploadTargetChooser(QWidget* parent, const QRect& place) : QWidget(parent) {
    setGeometry(place);
    heading = new QLabel(QStringLiteral("Hochladen zu:"), this);
    heading->setFont(gfx::toQFont(gfx::arial(12, gfx::clWhite)));
    QPalette caption = heading->palette();
    caption.setColor(QPalette::WindowText, gfx::toQColor(gfx::clWhite));
    heading->setPalette(caption);
    heading->setGeometry(0, 0, place.width(), 15);

    const gfx::Font font = gfx::arial(11);
    const int row = 18;
    const int arrow = 22;
    previousButton = controls::newFlatButton(this, {0, row, arrow, 22}, QStringLiteral("<"), font,
                                             kButtonGrey, kButtonGrey);
    // With a width of 200 the name starts at 24 and is 152 wide, so it ends at 176, two pixels
    // short of the next arrow at 178.
    nameButton =
        controls::newFlatButton(this, {arrow + 2, row, place.width() - 2 * (arrow + 2), 22},
                                QString(), font, gfx::clWhite, kButtonGrey);
    nextButton = controls::newFlatButton(this, {place.width() - arrow, row, arrow, 22},
                                         QStringLiteral(">"), font, kButtonGrey, kButtonGrey);
    previousButton->setObjectName(QStringLiteral("previousTargetButton"));
    nameButton->setObjectName(QStringLiteral("targetNameButton"));
    nextButton->setObjectName(QStringLiteral("nextTargetButton"));
    previousButton->setAccessibleName(QStringLiteral("Voriges Upload-Ziel"));
    nextButton->setAccessibleName(QStringLiteral("Nächstes Upload-Ziel"));
    nameButton->setAccessibleName(QStringLiteral("Upload-Ziel"));
    connect(previousButton, &controls::FlatButton::clicked, this, [this] { step(-1); });
    connect(nextButton, &controls::FlatButton::clicked, this, [this] { step(1); });
    connect(nameButton, &controls::FlatButton::clicked, this, [this] { step(1); });
    // The folders are read when the panel opens, not while the program starts.
    showChosen();
}

void UploadTargetChooser::refresh() {
    names_ = source() ? source()() : UploadTargetNames{};
    showChosen();
}

QStringList UploadTargetChooser::choices() const {
    // The empty entry keeps the list from ever being empty, so step() can divide by its size.
    QStringList all{QString()};
    all += names_.others;
    // A stored choice whose definition is gone stays until another is chosen.
    if (!chosen_.isEmpty() && !names_.others.contains(chosen_))
        all += chosen_;
    return all;
}

void UploadTargetChooser::setChosen(const QString& name) {
    // names_ holds what the last refresh() read, so the host's own name is recognised only after
    // one.
    chosen_ = name == names_.builtIn ? QString() : name;
    showChosen();
}

void UploadTargetChooser::step(int by) {
    const QStringList all = choices();
    const qsizetype at = all.indexOf(chosen_);
    // C++ remainders keep the sign, hence the added size: from 0 by -1 among 3 entries, -1 % 3 + 3
    // gives 2, the last one.
    chosen_ = all.value(((at + by) % all.size() + all.size()) % all.size());
    showChosen();
    emit chosenChanged(chosen_);
}

void UploadTargetChooser::showChosen() {
    QString caption = chosen_;
    if (chosen_.isEmpty())
        caption = names_.builtIn.isEmpty() ? QStringLiteral("eingebauter Dienst") : names_.builtIn;
    else if (!names_.others.contains(chosen_))
        caption = QStringLiteral("%1 (fehlt)").arg(chosen_);
    nameButton->setCaption(caption);
    // A missing chosen name counts as an entry, so the arrows can still leave it when no
    // definition is left.
    const bool several = choices().size() > 1;
    previousButton->setEnabled(several);
    nextButton->setEnabled(several);
}

} // namespace settings
