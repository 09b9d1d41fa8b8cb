#pragma once
// The save window: the name, the format and the target folder of the
// picture it is given; folds out a folder chooser whose choice can be
// stored; with the upload switch on, also has the file sent to the image
// host and shows the link that comes back. The work is the export's; the
// window asks for it and shows what it reports.
#include "gfx/Bitmap.h"
#include "save/Export.h"
#include "settings/InstallSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class FolderTreeModel;
class QLabel;
class QLineEdit;
class QTimer;
class QTreeView;
namespace controls {
class FlatButton;
class FlatCheckBox;
class RingPanel;
} // namespace controls

class SaveWindow : public QWidget {
    Q_OBJECT
public:
    // What the window reads at the moment it needs it, from outside itself.
    struct Sources {
        // The picture a save writes: the one shown at the moment of the save.
        std::function<const gfx::Bitmap&()> picture;
        // Whether the error window shows; an upload does not go while it does.
        std::function<bool()> errorsShown;
    };

    SaveWindow(const InstallSettings& install, Export& exporter, Sources sources);

    static constexpr int kFoldedHeight = 126;
    // The link field while an upload is under way.
    inline static const QString kUploadingText = QStringLiteral("wird hochgeladen …");

    QString chosenFolder; // the last folder clicked in the tree, with its separator
    int unfoldHeight = 225;
    QString desktopFolder; // with its trailing separator; empty when unknown
    QString pathErrorMessage;

    // What a save writes to; the window shows it and builds it from the
    // name, the type and the folder chosen.
    QString targetPath() const { return target_; }
    QString selectedType() const;
    FileType selectedFileType() const;
    // The folder selected in the tree, without a trailing separator (except "/").
    QString selectedFolder() const;
    // The selected folder when the user can see it selected (its branch open); else empty.
    QString visibleSelectedFolder() const;
    // Selects a folder in the tree as a click would, without running the click rule.
    void selectFolder(const QString& folder);
    // "Speichern unter": shows the window with the stored folder (else the
    // desktop), "Snippet" and the chosen type.
    void openForSaveAs();
    // Reads the folders again (the tree never follows the disk by itself); a
    // vanished selection falls back to its nearest existing parent, revealed.
    void refreshFolderTree();

    void onSaveClicked();
    // A new snippet is shown: the files the last one wrote are no longer its
    // own, and replacing one of them is asked again.
    void forgetWrittenFiles() { writtenBySnippet_.clear(); }
    // Has the export write the picture; false when nothing is written: the
    // folder is gone (the error window says so). A file the shown snippet did
    // not write itself is replaced only if the user says so ("Nein" writes
    // nothing and is no failure). The outcome (an error box, or the upload)
    // follows on this window's thread.
    bool writePicture(bool thenUpload);
    // A save under way; the save button says so meanwhile and takes no click.
    bool saving() const { return export_.saving(); }
    void onFileNameEdited();
    void onFileNameEntered();
    void onFileTypeChanged();
    void onCancelClicked();
    void onOpenLinkClicked();
    void endSavedFlash();
    void openFolderChooser();
    void hideTargetRows();
    void showTargetRows();
    void unfoldChooser();
    void closeFolderChooser();
    void onFolderChosen();
    void storeChosenFolder();
    void cancelFolderChooser();

    int uploadsRunning() const { return export_.uploadsRunning(); }

signals:
    void newCaptureRequested();
    // The target folder is gone; `message` says so to the user.
    void folderMissing(const QString& message);
    // Before an upload: the TLS library files that are missing (none: all there).
    void uploadLibrariesChecked(const QStringList& missing);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void resetFields();
    void buildControls();
    void setClientHeight(int height);
    void setTarget(const QString& path);
    QString settingsFile() const;
    void connectExport();
    void onSaved(const QString& file, FileType type);
    void startUpload(const QString& file, FileType type);

    const InstallSettings& install_;
    Export& export_;
    Sources sources_;
    FolderTreeModel* folders_ = nullptr;
    QString target_;
    bool uploadAfterSave_ = false;   // the save under way is to be uploaded
    QString lastLink_;               // what the link field shows once no upload is under way
    QSet<QString> writtenBySnippet_; // absolute paths
    bool placed_ = false;
    bool selectingByCode_ = false;
    controls::RingPanel* targetPanel_;
    QLineEdit* fileNameField_;
    QComboBox* fileTypeBox_;
    controls::FlatCheckBox* uploadBox_;
    controls::FlatButton* chooseFolderButton_;
    controls::FlatButton* pathField_; // shows the target path
    controls::FlatButton* linkCaption_;
    controls::FlatButton* linkField_; // its caption is the last upload's link
    controls::FlatButton* openLinkButton_;
    controls::RingPanel* actionPanel_;
    controls::FlatButton* newCaptureButton_;
    QLabel* scissorGlyph_;
    controls::FlatButton* saveButton_;
    controls::FlatButton* cancelButton_;
    controls::RingPanel* folderChooser_;
    QLabel* chooserHint_;
    controls::FlatButton* closeChooserButton_;
    QTreeView* folderTree_;
    controls::FlatButton* storeFolderButton_;
    controls::FlatButton* chooserOkButton_;
    controls::FlatButton* chooserCancelButton_;
    QTimer* savedFlashTimer_;
};
