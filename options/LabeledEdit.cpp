/*
 * Builds a line edit with grey text and a white label above it. Both are children of the same
 * parent, so the label's place is worked out from the field's.
 */
#include "options/LabeledEdit.h"

#include "gfx/Fonts.h"

#include <QLabel>

LabeledEdit::LabeledEdit(const QString& label, const QRect& geometry, QWidget* parent)
    : QLineEdit(parent), editLabel(new QLabel(label, parent)) {
    setGeometry(geometry);
    setFixedHeight(geometry.height());
    setFont(gfx::toQFont(gfx::arial(13, gfx::clGray)));
    QPalette text = palette();
    text.setColor(QPalette::Text, gfx::toQColor(gfx::clGray));
    setPalette(text);

    editLabel->setFont(gfx::toQFont(gfx::arial(12, gfx::clWhite)));
    QPalette caption = editLabel->palette();
    caption.setColor(QPalette::WindowText, gfx::toQColor(gfx::clWhite));
    editLabel->setPalette(caption);
    // A field at y 26 puts the label at 26 - 3 - 15 = 8.
    editLabel->setGeometry(geometry.x(), geometry.y() - kLabelHeight - kLabelSpacing,
                           geometry.width(), kLabelHeight);
    editLabel->setBuddy(this);
}
