// Covers the screen with the test pattern, for desktops whose background a
// test cannot set (KWin without Plasma's shell draws none). Prints "shown"
// once the compositor has been handed the first frame.
#include "support/Pattern.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class PatternWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        const qreal ratio = devicePixelRatio();
        QImage pattern(size() * ratio, QImage::Format_RGB32);
        for (int y = 0; y < pattern.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pattern.scanLine(y));
            for (int x = 0; x < pattern.width(); ++x)
                row[x] = patternPixel(0, x, y);
        }
        pattern.setDevicePixelRatio(ratio);
        QPainter(this).drawImage(0, 0, pattern);
        if (!told_) {
            told_ = true;
            std::printf("shown\n");
            std::fflush(stdout);
        }
    }

private:
    bool told_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    PatternWindow window;
    window.setTitle(QStringLiteral("Muster"));
    window.showFullScreen();
    return app.exec();
}
