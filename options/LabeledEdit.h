#pragma once
// A text field with its label above it, which moves and hides with it.
#include <QLineEdit>

class QLabel;

class LabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kLabelHeight = 15;
    static constexpr int kLabelSpacing = 3;

    LabeledEdit(const QString& label, const QRect& geometry, QWidget* parent);
    QLabel* editLabel;
};
