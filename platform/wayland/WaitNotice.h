#pragma once
// A small window that says what the program waits for while the desktop
// keeps it waiting (its question whether we may take screenshots). Drawn
// with Qt's GUI module alone: the platform layer knows no widgets.
#include <QString>

#include <memory>

class QRasterWindow;

namespace platform {

class WaitNoticeWindow {
public:
    WaitNoticeWindow();
    ~WaitNoticeWindow();
    // Shows `text`; an empty text takes the window away.
    void say(const QString& text);

private:
    std::unique_ptr<QRasterWindow> window_;
};

} // namespace platform
