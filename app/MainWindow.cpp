#include "app/MainWindow.h"

#include "app/Placement.h"
#include "controls/FlatButton.h"
#include "controls/ObjectNames.h"
#include "controls/RingPanel.h"
#include "controls/WindowFrame.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>

MainWindow::MainWindow() {
    setWindowTitle(QStringLiteral("Bildfang"));
    // Customised: a fixed window with system menu and minimise, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont windowFont(gfx::resolveFamily(QStringLiteral("MS Sans Serif")));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    move(kMainDesignLeft, kMainDesignTop);

    panel_ = new controls::RingPanel(this);
    panel_->setGeometry(0, 0, 249, 98);
    panel_->setColor(14211288);
    panel_->setCaptionColor(gfx::clSilver);
    panel_->setCaptionPosition(controls::Align::Top);
    panel_->setOverlay(false);

    newCaptureButton_ =
        controls::newFlatButton(panel_, {8, 8, 73, 41}, QStringLiteral("Neu"), gfx::arial(13));
    cancelCaptureButton_ = controls::newFlatButton(panel_, {88, 8, 73, 41},
                                                   QStringLiteral("Abbrechen"), gfx::arial(13));
    optionsButton_ = controls::newFlatButton(panel_, {168, 8, 73, 41}, QStringLiteral("Optionen"),
                                             gfx::arial(13));
    using controls::FlatButton;
    connect(newCaptureButton_, &FlatButton::clicked, this, &MainWindow::newCaptureRequested);
    connect(cancelCaptureButton_, &FlatButton::clicked, this, &MainWindow::cancelCaptureRequested);
    connect(optionsButton_, &FlatButton::clicked, this, &MainWindow::optionsRequested);

    hintLabel_ = new QLabel(
        QStringLiteral("Wählen Sie mit dem Cursor den auszuschneidenden Bereich aus"), panel_);
    hintLabel_->setGeometry(8, 56, 189, 32);
    QFont labelFont(gfx::resolveFamily(QStringLiteral("Arial")));
    labelFont.setPixelSize(13);
    labelFont.setHintingPreference(QFont::PreferFullHinting);
    hintLabel_->setFont(labelFont);
    hintLabel_->setWordWrap(true);
    hintLabel_->setAttribute(Qt::WA_TranslucentBackground);
    hintLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    controls::nameObjects({{panel_, "panel"},
                           {newCaptureButton_, "newCaptureButton"},
                           {cancelCaptureButton_, "cancelCaptureButton"},
                           {optionsButton_, "optionsButton"},
                           {hintLabel_, "hintLabel"}});

    setFixedSize(panel_->width(), panel_->height());
    if (!platform::current().framesKnownBeforeMap())
        // Before the native window is made: it is then made asking the
        // manager to put its frame's corner where it is moved to.
        move(mainWindowPlace(platform::current().primaryScreenGeometry(), width()));
    placeOnScreen();
}

void MainWindow::placeOnScreen() {
    const QSize outer = size() + frameExtra(this);
    const QPoint place =
        mainWindowPlace(platform::current().primaryScreenGeometry(), outer.width());
    moveFrameTo(this, keptInside(QRect(place, outer), platform::primaryAvailableArea()).topLeft());
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The left edge depends on the frame's width. A manager that tells it
    // before the map (most) has it used then, and placing the window again
    // once framed changes nothing; one that does not would make the window
    // jump sideways, so there the guess stands.
    if (!placedWithFrame_) {
        placedWithFrame_ = true;
        if (platform::current().framesKnownBeforeMap())
            whenFramed(this, [](QWidget* w) { static_cast<MainWindow*>(w)->placeOnScreen(); });
        return;
    }
    // Shown again (after a cut, or "Abbrechen"), before the map, by the
    // frame it had, which is known now. Left to itself, Qt maps the window
    // where it thinks the client was, and managers read that differently
    // (mutter and marco put the frame there): the window crept up by its
    // title bar at each capture.
    placeOnScreen();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit quitRequested();
}
