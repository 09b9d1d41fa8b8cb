#pragma once
// The save window: writes the viewer's current picture under a typed name, in
// a chosen format, into the target folder; folds out a folder chooser whose
// choice can be stored; with the upload switch on, also sends the file to the
// image host and shows the link that comes back.
#include "save/Upload.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QThread;
class QTimer;
class QTreeView;
namespace controls {
class XButton;
class XCheckbox;
class XPanel;
} // namespace controls

class TfrmBildSpeichern : public QWidget {
    Q_OBJECT
public:
    TfrmBildSpeichern();
    ~TfrmBildSpeichern() override;

    static constexpr int kFoldedHeight = 126;

    controls::XPanel* P1;
    QLineEdit* tfDateiName;
    QComboBox* cbDateiTyp;
    controls::XCheckbox* cbShareOn;
    controls::XButton* btnSaveDirectory;
    controls::XButton* pnPfad; // its caption is the target path
    controls::XButton* XButton1;
    controls::XButton* pnURL; // its caption is the last upload's link
    controls::XButton* btnInternet;
    controls::XPanel* P2;
    controls::XButton* btnScissor;
    QLabel* imgScissor;
    controls::XButton* btnSave;
    controls::XButton* btnAbbrechen;
    controls::XPanel* pPath;
    QLabel* Label1;
    controls::XButton* btnCloseEditPath;
    QTreeView* ShellTreeView1;
    controls::XButton* btnSavePath;
    controls::XButton* btnOk;
    controls::XButton* btnAbortPath;
    QTimer* Timer2;

    QString chosenFolder; // the last folder clicked in the tree, with its separator
    int unfoldHeight = 225;
    QString desktopFolder; // with its trailing separator; empty when unknown
    QString pathErrorMessage;

    QString targetPath() const;
    QString selectedType() const;
    // The folder selected in the tree, without a trailing separator (except "/").
    QString selectedFolder() const;
    // Selects a folder in the tree as a click would, without running the click rule.
    void selectFolder(const QString& folder);
    // Reads the folders again; a vanished selection falls back to its nearest existing parent.
    void refreshFolderTree();

    void btnSaveclick();
    // False when nothing was written: the folder is gone (the error window says so).
    bool BildSpeichern();
    void tfDateiNameChange();
    void tfDateiNameKeyPress();
    void cbDateiTypChange();
    void btnAbbrechenclick();
    void btnScissorclick();
    void btnInternetclick();
    void Timer2Timer();
    void btnSaveDirectoryclick();
    void FoldDown();
    void FoldUp();
    void WMCNRButtonDown();
    void btnCloseEditPathclick();
    void ShellTreeView1Click();
    void btnSavePathclick();
    void btnAbortPathclick();

    // Starts sending the file at the target path; the outcome arrives on this
    // window's thread later.
    void startUpload();
    void ProcessReply(const QString& reply, const QString& file, const QString& type);
    int uploadsRunning() const { return static_cast<int>(uploads_.size()); }

signals:
    void uploadFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    void setClientHeight(int height);
    void setTarget(const QString& path);
    QString settingsFile() const;
    void uploadDone(QThread* thread, const upload::Outcome& outcome, const QString& file,
                    const QString& type);

    QFileSystemModel* folders_ = nullptr;
    std::atomic_bool cancelUploads_{false};
    std::vector<QThread*> uploads_;
    bool placed_ = false;
};
