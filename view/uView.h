#pragma once
// The viewer: shows the snippet centred in its client area and runs the
// commands on it: edit, copy, export to the paint program, new capture,
// options, about, quit.
#include "gfx/Bitmap.h"
#include "gfx/Fonts.h"

#include <QMainWindow>

class EditPanel;
class ImageView;
class TonePanel;
class QAction;
class QMenu;
class QTimer;
namespace controls {
class XButton;
class XPanel;
} // namespace controls

class TfrmView : public QMainWindow {
    Q_OBJECT
public:
    TfrmView();

    QWidget* client; // the client area below the menu bar
    ImageView* imgSnippet;
    ImageView* imgOverlay;
    controls::XButton* btnCopyright;
    controls::XButton* btnVersion;
    controls::XButton* btnDownload;
    controls::XButton* btnFacebook;
    controls::XPanel* pEdit;
    // pEdit's drawing tools and history, and its tone controls.
    EditPanel* edit;
    TonePanel* tone;
    QTimer* Timer1;
    QTimer* Timer2;

    QMenu* Datei1;
    QAction* Speichernunter1;
    QAction* Ende1;
    QAction* Bearbeiten1;
    QAction* Kopieren1;
    QAction* Neuausschneiden1;
    QAction* Exportieren1;
    QAction* Optionen1;
    QAction* Beenden1;
    QAction* Info1;

    bool editMode = false;
    bool toolActive = false;
    bool drawing = false;
    gfx::Bitmap restoreBitmap;
    gfx::Bitmap workBitmap;
    // The font the options window's "Aa" gave the snippet's canvas; text drawn
    // on the snippet uses it, over a clear brush.
    gfx::Font snippetFont;

    // The preview while it shows, else the snippet with its drawings.
    const gfx::Bitmap& currentPicture() const;

    void Kopieren1Click();
    void Info1Click();
    void Exportieren1Click();
    void PaintEinfuegen();
    void Neuausschneiden1Click();
    void Optionen1Click();
    // Shows the save window with the stored folder (else the desktop), "Snippet" and its type.
    void Speichernunter1Click();
    void Beenden1Click();
    void URLaufrufen(const QString& address);
    void Timer1Timer();
    void Timer2Timer();
    void imgSnippetDblClick();
    void FormResize();

    // Outer size minus client size: the frame and the menu bar.
    QSize chrome() const;
    QSize minimumOuterSize() const { return {600, 240}; }
    void setOuterGeometry(const QRect& outer);
    // The border: sizeable, or fixed at the present size while the edit panel is open.
    void setSizeable(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildMenu();
    void applyMinimumSize();
    void putCurrentPictureOnClipboard();
};
