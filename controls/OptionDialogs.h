#pragma once
// The colour and font dialogs of the options window and the edit panel. Each
// opens with what it last returned, not with the value currently in use, and
// keeps it when cancelled.
#include "gfx/Fonts.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace controls {

// Qt's own dialog texts in German, loaded once for the whole program.
void useGermanDialogTexts();

class ColorDialog {
public:
    gfx::ColorValue Color = gfx::clBlack;
    // True when the user confirmed; Color then holds the choice.
    bool execute(QWidget* parent);
    // Stands in for the user in tests: receives what the dialog shows.
    std::function<std::optional<gfx::ColorValue>(gfx::ColorValue shown)> answer;
};

class FontDialog {
public:
    gfx::Font Font{QStringLiteral("Arial"), 13, gfx::clRed};
    bool execute(QWidget* parent);
    std::function<std::optional<gfx::Font>(const gfx::Font& shown)> answer;
};

} // namespace controls
