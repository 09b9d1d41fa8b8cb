#pragma once
// The flat button: a shaded face drawn row by row, a caption and a picture
// placed on a 3 x 3 grid, and optional switch behaviour within a group of
// sibling buttons. Tab reaches it and Space or Enter presses it; a dotted
// mark inside the edge shows the keyboard focus once the keyboard is used.
#include "controls/ColorMath.h"
#include "gfx/Bitmap.h"
#include "gfx/Fonts.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>

namespace controls {

class FlatButton : public QWidget {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent = nullptr);

    // Brightness added to every face row while the mouse is over the button
    // (clamped to -128..127).
    std::int8_t hoverEffect() const { return hoverEffect_; }
    void setHoverEffect(int value);

    QString caption() const { return caption_; }
    void setCaption(const QString& text);
    Align captionPosition() const { return captionPosition_; }
    void setCaptionPosition(Align pos);

    gfx::ColorValue color() const { return color_; }
    void setColor(gfx::ColorValue c);
    gfx::ColorValue colorBorder() const { return colorBorder_; }
    void setColorBorder(gfx::ColorValue c);
    gfx::ColorValue colorActive() const { return colorActive_; }
    void setColorActive(gfx::ColorValue c);
    gfx::ColorValue fontHoverColor() const { return fontHoverColor_; }
    void setFontHoverColor(gfx::ColorValue c);

    std::int32_t group() const { return group_; }
    void setGroup(std::int32_t g) { group_ = g; }
    // Applies to every flat button of the same parent and group, this one included.
    bool exclusive() const { return exclusive_; }
    void setExclusive(bool on);
    bool isSwitch() const { return switch_; }
    void setSwitch(bool on);
    bool active() const { return active_; }
    // Puts a switch in, and the others of its exclusive group out, as a click
    // on it would (without running its handler); or puts it out.
    void setSwitchedIn(bool in);

    // The picture is copied and drawn with its bottom-left colour left out.
    const gfx::Bitmap& bitmap() const { return bitmap_; }
    void setBitmap(const gfx::Bitmap& picture);
    Align bitmapPosition() const { return bitmapPosition_; }
    void setBitmapPosition(Align pos);

    const gfx::Font& captionFont() const { return font_; }
    void setCaptionFont(const gfx::Font& font);

    // Reports a click as a click would, and nothing else: no repaint, no
    // switching, even while the button is disabled.
    void click();
    // What a left click does: reports the click, then switches. Space and
    // Enter, and assistive technology, press a button this way.
    void press();

    bool mouseInside() const { return mouseInside_; }
    bool pressed() const { return pressed_; }

    // The face as paintEvent shows it, one pixel per pixel.
    QImage render() const;

signals:
    // A left click (released on the button), a press key or click(); a
    // switch still shows its state from before the click.
    void clicked();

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
    // The press ends and the switches follow, after the click was reported.
    void finishPress();
    gfx::ColorValue rowColor(int ring, int y, int shade) const;
    void releaseSwitches();

    std::int8_t hoverEffect_ = 32;
    QString caption_;
    Align captionPosition_ = Align::Center;
    gfx::ColorValue color_ = gfx::clBtnFace;
    gfx::ColorValue colorBorder_ = gfx::clBtnFace;
    gfx::ColorValue colorActive_ = gfx::clHighlight;
    gfx::ColorValue fontHoverColor_ = gfx::clBlack;
    std::int32_t group_ = 0;
    bool exclusive_ = false;
    bool switch_ = false;
    bool active_ = false;
    gfx::Bitmap bitmap_;
    Align bitmapPosition_ = Align::TopLeft;
    gfx::Font font_;

    bool mouseInside_ = false;
    bool pressed_ = false;
    // A click needs the left button both pressed and released on the button.
    bool leftDown_ = false;
    // The focus came, or was used, by the keyboard: only then is it marked.
    bool keyboardFocus_ = false;
};

// The button most windows build: placed, captioned, in one face and border
// colour, everything else as a new FlatButton has it. A window that wants a
// group, a switch or another highlight sets that on the result.
FlatButton* newFlatButton(QWidget* parent, const QRect& place, const QString& caption,
                          const gfx::Font& font, gfx::ColorValue color = gfx::clBtnFace,
                          gfx::ColorValue border = gfx::clBtnFace);

} // namespace controls
