#pragma once
// Qt's font dialog with a list of sixteen colours under it, so a time-stamp
// font is chosen together with its colour.
#include "gfx/Fonts.h"

#include <QDialog>

class QComboBox;
class QFontDialog;

namespace controls {

class FontColorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontColorDialog(const gfx::Font& shown, QWidget* parent = nullptr);
    // Name, size and colour as chosen; the rest of `shown` unchanged.
    gfx::Font chosenFont() const;

    // The colours to choose from, with their German names.
    struct Choice {
        gfx::ColorValue color;
        const char* name;
    };
    static const QVector<Choice>& choices();

    QFontDialog* fonts() const { return fonts_; }
    QComboBox* colors() const { return colors_; }

private:
    gfx::Font shown_;
    QFontDialog* fonts_;
    QComboBox* colors_;
};

} // namespace controls
