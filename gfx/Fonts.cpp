#include "gfx/Fonts.h"

#include <cmath>

namespace gfx {

namespace {

struct Glyph {
    const char* font;
    char16_t symbol;
    char16_t unicode;
};

constexpr Glyph kGlyphs[] = {
    {"Wingdings", u'\u00A8', u'\u25A1'}, // empty square
    {"Wingdings", u'\u00A1', u'\u25CB'}, // circle
    {"Wingdings", u'!', u'\u270E'},      // pencil
    {"Wingdings", u'\u00E7', u'\u21E6'}, // arrow left
    {"Wingdings", u'\u00E8', u'\u21E8'}, // arrow right
    {"Webdings", u'6', u'\u25BC'},       // triangle down
    {"Webdings", u'5', u'\u25B2'},       // triangle up
    {"Webdings", u'r', u'\u2715'},       // cross
    {"Webdings", u'a', u'\u2713'},       // tick
    {"Webdings", u'\u00FC', u'\u2197'},  // arrow up right
};

} // namespace

int Font::heightForPoints(int points) {
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

int Font::points() const {
    return static_cast<int>(std::lround(height * 72.0 / 96.0));
}

Font arial(int height, ColorValue color, bool bold) {
    return Font{QStringLiteral("Arial"), height, color, bold};
}

bool isSymbolFont(const QString& name) {
    return name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0;
}

QString resolveFamily(const QString& name) {
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Lucida Sans"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Sans");
    if (isSymbolFont(name))
        return QStringLiteral("DejaVu Sans");
    return name;
}

QString translateSymbols(const QString& fontName, const QString& text) {
    if (!isSymbolFont(fontName))
        return text;
    QString out = text;
    for (QChar& ch : out)
        for (const Glyph& g : kGlyphs)
            if (ch.unicode() == g.symbol &&
                fontName.compare(QLatin1String(g.font), Qt::CaseInsensitive) == 0) {
                ch = QChar(g.unicode);
                break;
            }
    return out;
}

QFont toQFont(const Font& font) {
    QFont f(resolveFamily(font.name));
    f.setPixelSize(std::max(1, font.height));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setStyleStrategy(QFont::NoAntialias);
    // Without antialiasing, the system's usual slight hinting leaves letters
    // on fractional places that round into each other ("rn" read as "m") or
    // apart ("Abb rechen"); full hinting puts every glyph on whole pixels.
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace gfx
