/*
 * Shows one text in a small window of fixed width, on screen before the call returns. The window
 * is made at the first text that is not empty, reused for later ones and merely hidden by an empty
 * one. Each call measures the text anew and sets the height to fit.
 */
#include "platform/wayland/WaitNotice.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

namespace platform {

namespace {

constexpr int kMargin = 16;
constexpr int kWidth = 460;

class NoticeWindow : public QRasterWindow {
public:
    QString text;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor(255, 255, 225));
        painter.setPen(QColor(160, 160, 160));
        // A one-pixel outline reaches one pixel past the rectangle's size, so the rectangle is
        // made one smaller to keep the right and bottom edges inside.
        painter.drawRect(QRect(QPoint(), size()).adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(), size()).adjusted(kMargin, kMargin, -kMargin, -kMargin),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text);
    }
};

} // namespace

// Defined here because deleting window_ needs the whole QRasterWindow, which the header only
// declares.
WaitNoticeWindow::WaitNoticeWindow() = default;
WaitNoticeWindow::~WaitNoticeWindow() = default;

void WaitNoticeWindow::say(const QString& text) {
    if (text.isEmpty()) {
        if (window_)
            window_->hide();
        return;
    }
    if (!window_)
        window_ = std::make_unique<NoticeWindow>();
    auto* notice = static_cast<NoticeWindow*>(window_.get());
    notice->text = text;
    notice->setTitle(QStringLiteral("Bildfang"));
    // Only the width limits the text: 460 less two margins of 16 leaves 428 pixels a line.
    const QFontMetrics metrics(QGuiApplication::font());
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, kWidth - 2 * kMargin, 10000), Qt::TextWordWrap, text);
    notice->resize(kWidth, needed.height() + 2 * kMargin);
    notice->show();
    notice->update();
    // Shown now, while the program waits with user input held back.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform
