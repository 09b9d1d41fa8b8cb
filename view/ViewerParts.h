#pragma once
// What the viewer's edit and tone halves work on: its widgets and the state
// they share with it. The viewer owns all of it and hands it to both halves,
// so neither needs to know the window itself.
#include "gfx/Bitmap.h"

#include <functional>

class QWidget;
class ImageView;
namespace controls {
class RingPanel;
}

struct EditState {
    bool editMode = false;
    bool toolActive = false;
    bool drawing = false;
    gfx::Bitmap originalPicture; // the snippet as cut, for "Wiederherstellen"
    // The picture before the stroke in progress; rectangles and ellipses are
    // drawn afresh over it at each move.
    gfx::Bitmap strokeBase;
    gfx::Bitmap workPicture; // the tone preview
};

struct ViewerParts {
    QWidget* window = nullptr;
    QWidget* clientArea = nullptr;
    ImageView* snippetView = nullptr;
    ImageView* previewView = nullptr;
    controls::RingPanel* editFrame = nullptr;
    EditState* state = nullptr;
    // The border: sizeable, or fixed at the present size while the edit panel is open.
    std::function<void(bool)> allowResizing;
};
