#pragma once
// Font names as the windows give them, resolved to fonts this system has, and
// the symbol-font captions drawn as their Unicode equivalents.
#include "gfx/Color.h"

#include <QFont>
#include <QString>

namespace gfx {

struct Font {
    QString name = QStringLiteral("Arial");
    int height = 11; // character height in pixels
    ColorValue color = clWindowText;
    bool bold = false;
    bool italic = false;

    // Points at the 96 dots per inch that window layouts assume.
    static int heightForPoints(int points);
    int points() const;
};

// Nearly every caption and label of the windows is Arial; only the size, the
// colour and the weight vary.
Font arial(int height, ColorValue color = clWindowText, bool bold = false);

// The family to ask Qt for: "Arial" is Liberation Sans, the old bitmap fonts are
// the default sans, the symbol fonts are DejaVu Sans.
QString resolveFamily(const QString& name);
bool isSymbolFont(const QString& name);
// Text in a symbol font turned into the characters DejaVu Sans draws the same way.
QString translateSymbols(const QString& fontName, const QString& text);

// Drawn without antialiasing and with full hinting, for crisp, evenly spaced letters.
QFont toQFont(const Font& font);

} // namespace gfx
