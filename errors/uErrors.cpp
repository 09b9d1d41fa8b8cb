#include "errors/uErrors.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmErrors::TfrmErrors() {
    setWindowTitle(QStringLiteral("Fehler"));
    auto* layout = new QVBoxLayout(this);
    labelBeschreibung = new QLabel(this);
    lbErrors = new QPlainTextEdit(this);
    lbErrors->setReadOnly(true);
    layout->addWidget(labelBeschreibung);
    layout->addWidget(lbErrors);
}
