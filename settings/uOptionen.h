#pragma once
// Placeholder until the options window lands: holds the option state the
// capture reads, at its initial values.
#include "capture/CaptureOptions.h"

#include <QWidget>

class TfrmOptionen : public QWidget {
    Q_OBJECT
public:
    TfrmOptionen() {
        setWindowTitle(QStringLiteral("Optionen"));
        resize(345, 400);
    }
    CaptureOptions captureOptionsStub;
};
