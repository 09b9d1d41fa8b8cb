// bildfang-gallery DIR: writes one PNG per control face into DIR, each exactly
// the control's size, so the faces can be looked at without running the program.
// Pixels a control leaves unpainted (its parent would show there) are transparent.
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatSlider.h"
#include "controls/RingPanel.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>

#include <cstdio>
#include <functional>
#include <vector>

using namespace controls;

namespace {

// Hands a made-up event straight to a widget that is never shown. sendEvent() returns only after
// the widget has handled it, so several calls act in the order written and are done before
// render() is called.
void send(QWidget* w, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(QPoint(w->width() / 2, w->height() / 2)); // a whole pixel
    if (type == QEvent::Enter) {
        QEnterEvent e(at, at, at);
        QCoreApplication::sendEvent(w, &e);
    } else if (type == QEvent::Leave) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    } else {
        // Qt's `buttons` describes the state after the event: a press includes its own button, a
        // release no longer does.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
        QMouseEvent e(type, at, at, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

// `setUp` runs after the resize and before the drawing, so events it sends through send() hit the
// centre of the final size, (50, 10) for 101 by 21.
QImage button(QSize size, const std::function<void(FlatButton&)>& setUp) {
    FlatButton b;
    b.resize(size);
    setUp(b);
    return b.render();
}

// The two slider pictures differ only in `tracked`. Position 100 lies 355 steps into a range of
// 510, about 70 percent of the way.
QImage slider(bool tracked) {
    FlatSlider s;
    s.resize(249, 21);
    s.setLow(-255);
    s.setHigh(255);
    s.setPosition(100);
    s.setSliderWidth(20);
    s.setIndicators(2);
    s.setColor(gfx::clGray);
    s.setTracked(tracked);
    return s.render();
}

QImage checkbox(bool checked) {
    FlatCheckBox c;
    c.resize(233, 22);
    c.setChecked(checked);
    return c.render();
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, as the constructor picks the platform plugin. With
    // the offscreen one the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication has taken its own options out of argc and argv, so an option such
    // as -style does not count as an argument here.
    if (argc != 2) {
        std::fprintf(stderr, "usage: bildfang-gallery DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent directories as well, and succeeds when the directory is already
    // there.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "bildfang-gallery: cannot create %s\n", argv[1]);
        return 1;
    }

    const QSize standard(101, 21);
    const std::vector<std::pair<const char*, QImage>> faces = {
        {"button-normal.png", button(standard, [](FlatButton&) {})},
        {"button-hover.png", button(standard, [](FlatButton& b) { send(&b, QEvent::Enter); })},
        {"button-pressed.png", button(standard,
                                      [](FlatButton& b) {
                                          send(&b, QEvent::Enter);
                                          send(&b, QEvent::MouseButtonPress);
                                      })},
        {"button-active.png", button(standard,
                                     [](FlatButton& b) {
                                         // Switch mode is set before the click. The closing Leave
                                         // takes the pointer away, so the picture shows what
                                         // remains after the whole sequence rather than a button
                                         // under the pointer.
                                         b.setSwitch(true);
                                         send(&b, QEvent::Enter);
                                         send(&b, QEvent::MouseButtonPress);
                                         send(&b, QEvent::MouseButtonRelease);
                                         send(&b, QEvent::Leave);
                                     })},
        {"button-orange.png", button({40, 40},
                                     [](FlatButton& b) {
                                         b.setColor(0x0080FF);
                                         b.setColorBorder(gfx::clSilver);
                                     })},
        {"button-caption.png", button({73, 41},
                                      [](FlatButton& b) {
                                          b.setCaptionFont(gfx::arial(13));
                                          b.setCaption(QStringLiteral("Abbrechen"));
                                      })},
        {"checkbox-checked.png", checkbox(true)},
        {"checkbox-unchecked.png", checkbox(false)},
        {"slider.png", slider(false)},
        {"slider-tracked.png", slider(true)},
    };

    RingPanel plain;
    RingPanel::WaveSteps steps;
    // Equal fixed steps replace the random ones, so the stripes of panel.png are the same on each
    // run. The panel keeps its constructor's size, 301 by 201.
    steps.fill(0.1f);
    plain.setWaveSteps(steps);

    // Keeps the random steps from its constructor, so the stripes behind this caption vary from
    // run to run.
    RingPanel captioned;
    captioned.resize(233, 95);
    captioned.setCaption(QStringLiteral("Einstellungen"));
    captioned.setColor(gfx::rgb(75, 75, 75));
    captioned.setCaptionColor(gfx::clGray);
    captioned.setCaptionPosition(Align::Top);

    std::vector<std::pair<const char*, QImage>> all = faces;
    all.push_back({"panel.png", plain.render()});
    all.push_back({"panel-caption.png", captioned.render()});

    int failed = 0;
    // A picture that cannot be written does not stop the others: each failure is printed, the loop
    // goes on, and the exit status is 1 however many failed.
    for (const auto& [name, image] : all)
        if (!image.save(dir.filePath(QString::fromLatin1(name)), "PNG")) {
            std::fprintf(stderr, "bildfang-gallery: cannot write %s\n", name);
            ++failed;
        }
    return failed ? 1 : 0;
}
