#pragma once
// The viewer: shows the snippet centred in its client area and runs the
// commands on it: edit, copy, export to the paint program; new capture,
// options, save and quit it asks for.
#include "gfx/Bitmap.h"
#include "gfx/Fonts.h"
#include "settings/InstallSettings.h"
#include "view/ScrollRule.h"
#include "view/ViewerParts.h"

#include <QMainWindow>
#include <QMargins>

class EditPanel;
class ImageView;
class TonePanel;
class QAction;
class QMenu;
class QScrollBar;
class QTimer;
namespace controls {
class FlatButton;
class RingPanel;
} // namespace controls

class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(const InstallSettings& install);

    // Shared with the edit and tone halves.
    EditState editState;
    // The font the options window's "Aa" gave the snippet's canvas; text drawn
    // on the snippet uses it, over a clear brush.
    gfx::Font snippetFont;

    // A new snippet: `shown` in the view (with its time stamp), `cut` as the
    // original the history starts from.
    void setSnippet(const gfx::Bitmap& cut, const gfx::Bitmap& shown);
    // The preview while it shows, else the snippet with its drawings.
    const gfx::Bitmap& currentPicture() const;

    void copyPicture();
    void showAbout();
    void exportToPaint();
    void pasteIntoPaint();
    void startNewCapture();
    void openAddress(const QString& address);
    void hideAbout();
    void hideCopyConfirmation();
    void onDoubleClick();
    // Centres the picture, with scroll bars where it overhangs the client area.
    void centreSnippet();
    // Before a snippet arrives: the view takes its size (device pixels), and
    // the tone preview of the last one goes.
    void prepareSnippetView(const QSize& devicePixels);
    void hidePreview();

    // Outer size minus client size: the frame and the menu bar.
    QSize chrome() const;
    QSize minimumOuterSize() const { return {600, 240}; }
    void setOuterGeometry(const QRect& outer);
    // The border: sizeable, or fixed at the present size while the edit panel is open.
    void setSizeable(bool on);

signals:
    void newCaptureRequested();
    void optionsRequested();
    void saveAsRequested();
    void quitRequested();
    // Once shown, the window manager's frame is not the one it was placed by.
    void frameDiffers();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placePictures();
    void resetState();
    void buildMenu();
    void applyMinimumSize();
    void checkFrame();
    void putCurrentPictureOnClipboard();

    const InstallSettings& install_;
    ScrollLayout scroll_;
    // The frame the last placement assumed.
    QMargins placedFrame_;
    QWidget* clientArea_; // below the menu bar
    ImageView* snippetView_;
    ImageView* previewView_;
    // Shown when the picture overhangs the client area.
    QScrollBar* horizontalBar_;
    QScrollBar* verticalBar_;
    controls::FlatButton* noticeButton_;
    controls::FlatButton* versionButton_;
    controls::FlatButton* downloadButton_;
    controls::FlatButton* socialButton_;
    controls::RingPanel* editFrame_;
    // editFrame's drawing tools and history, and its tone controls.
    EditPanel* editPanel_;
    TonePanel* tonePanel_;
    QTimer* aboutTimer_;
    QTimer* copyConfirmationTimer_;
    QMenu* fileMenu_;
    QAction* saveAsAction_;
    QAction* fileQuitAction_;
    QAction* editAction_;
    QAction* copyAction_;
    QAction* newCaptureAction_;
    QAction* exportAction_;
    QAction* optionsAction_;
    QAction* quitAction_;
    QAction* aboutAction_;
    QAction* undoAction_;
    QAction* redoAction_;
};
