#pragma once
// The choice of the upload target in the upload settings: the installation's
// host or one of the definitions found, stepped through with two arrow
// buttons in the look of the other flat controls. The names come from the
// owner of the windows (the options know nothing of uploading).
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
namespace controls {
class FlatButton;
}

namespace settings {

struct UploadTargetNames {
    QString builtIn;    // the installation's host, stored as no name
    QStringList others; // the definitions' names, in the order shown
};
using UploadTargetSource = std::function<UploadTargetNames()>;

// The list every chooser reads when refreshed; set once at start.
void setUploadTargetSource(UploadTargetSource source);

class UploadTargetChooser : public QWidget {
    Q_OBJECT
public:
    // Reads no names yet: the owner refreshes it before it is shown.
    UploadTargetChooser(QWidget* parent, const QRect& place);

    // Reads the names again; the chosen one stays chosen, also when it is gone.
    void refresh();
    void setChosen(const QString& name); // empty: the installation's host
    QString chosen() const { return chosen_; }
    // The names in order, the installation's host first (as an empty name).
    QStringList choices() const;

signals:
    // The user stepped to another target.
    void chosenChanged(const QString& name);

private:
    QLabel* heading;
    controls::FlatButton* previousButton;
    controls::FlatButton* nameButton; // its caption is the chosen target
    controls::FlatButton* nextButton;

    void step(int by);
    void showChosen();

    UploadTargetNames names_;
    QString chosen_;
};

} // namespace settings
