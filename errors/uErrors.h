#pragma once
// The error window; created hidden at start.
#include <QWidget>

class QLabel;
class QPlainTextEdit;

class TfrmErrors : public QWidget {
    Q_OBJECT
public:
    TfrmErrors();

    QLabel* labelBeschreibung;
    QPlainTextEdit* lbErrors;
};
