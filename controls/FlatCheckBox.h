#pragma once
// The check box: a shaded square at the left with a symbol-font glyph when
// checked, its caption to the right. Tab reaches it and Space or Enter
// toggles it; a dotted mark shows the keyboard focus once the keyboard is used.
#include "controls/ColorMath.h"
#include "gfx/Fonts.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace controls {

// The numbering is part of stored forms; keep the order.
enum class SymbolSet { Webdings, Wingdings };

class FlatCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit FlatCheckBox(QWidget* parent = nullptr);

    gfx::ColorValue color() const { return color_; }
    void setColor(gfx::ColorValue c);
    // Kept for the windows that set it; the outline is always black.
    gfx::ColorValue colorBorder() const { return colorBorder_; }
    void setColorBorder(gfx::ColorValue c);
    void setColorChecked(gfx::ColorValue c);
    void setFontHoverColor(gfx::ColorValue c);
    // Brightness added to the box while the mouse is over it (clamped to -128..127).
    std::int8_t hoverEffect() const { return hoverEffect_; }
    void setHoverEffect(int value);

    // The glyph in the symbol font, as a Latin-1 character ('a' is the tick in Webdings).
    void setChar(char c);
    void setCharSet(SymbolSet set);

    bool checked() const { return checked_; }
    void setChecked(bool on);
    QString caption() const { return caption_; }
    void setCaption(const QString& text);
    const gfx::Font& captionFont() const { return font_; }
    void setCaptionFont(const gfx::Font& font);

    // What a left click does: clicked before the toggle, toggled after it.
    // Space and Enter, and assistive technology, press the box this way.
    void press();

    bool pressed() const { return pressed_; }
    std::int8_t hoverShade() const { return hoverShade_; }

    // The control as paintEvent shows it; what it leaves unpainted is transparent.
    QImage render() const;

signals:
    // A left click released on the box, before it toggles: Checked still
    // holds the old state.
    void clicked();
    // After every toggle by the user (a left click, another button, a release
    // outside the box, a press key), with the new state; setChecked is silent.
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void toggle();

    gfx::ColorValue color_ = gfx::clBtnFace;
    gfx::ColorValue colorBorder_ = gfx::clBlack;
    gfx::ColorValue colorChecked_ = gfx::rgb(128, 255, 0);
    gfx::ColorValue fontHoverColor_ = gfx::clBlack;
    std::int8_t hoverEffect_ = 0;
    char char_ = 'a';
    SymbolSet charSet_ = SymbolSet::Webdings;
    bool checked_ = true;
    QString caption_;
    gfx::Font font_;

    bool pressed_ = false;
    std::int8_t hoverShade_ = 0;
    bool leftDown_ = false;
    bool keyboardFocus_ = false;
};

} // namespace controls
