#pragma once
// The save window; created hidden at start.
#include <QWidget>

class TfrmBildSpeichern : public QWidget {
    Q_OBJECT
public:
    TfrmBildSpeichern();
};
