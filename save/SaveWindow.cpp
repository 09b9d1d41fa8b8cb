/*
 * Builds the save window and leads a picture from the fields to the disk and, if wanted, to an
 * upload. The target path is the central state: name, type and folder changes each compose it anew
 * and hand it to setTarget. A click on save goes through onSaveClicked and writePicture to the
 * Export object, whose signals come back to onSaved and the link field. The folder chooser lies
 * over the same window, which grows and shrinks for it; its choice changes the target at once but
 * reaches the settings file only through storeChosenFolder.
 */
#include "save/SaveWindow.h"

#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/ObjectNames.h"
#include "controls/QuestionBox.h"
#include "controls/RingPanel.h"
#include "controls/WindowFrame.h"
#include "platform/Platform.h"
#include "save/FolderTree.h"
#include "save/TargetPath.h"
#include "save/TlsLibraries.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "settings/WindowSettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <iterator>

using controls::FlatButton;
using controls::newFlatButton;

namespace {

constexpr gfx::ColorValue kDarkGrey = gfx::rgb(75, 75, 75);
constexpr gfx::ColorValue kButtonGrey = gfx::rgb(134, 134, 134);
constexpr gfx::ColorValue kOrange = gfx::rgb(255, 128, 0);
constexpr gfx::ColorValue kScissorFace = gfx::rgb(40, 40, 40);
constexpr gfx::ColorValue kChooserGrey = gfx::rgb(216, 216, 216);
constexpr gfx::ColorValue kGreen = gfx::rgb(0, 128, 0);
constexpr int kTreeTop = 48;
// Space below the tree for the row of buttons. A chooser 225 high gives the tree 225 - 48 - 30 =
// 147.
constexpr int kTreeBottomRoom = 30;

controls::RingPanel* panel(QWidget* parent, const QRect& place, gfx::ColorValue color,
                           gfx::ColorValue captionColor) {
    auto* p = new controls::RingPanel(parent);
    p->setGeometry(place);
    p->setColor(color);
    p->setCaptionColor(captionColor);
    p->setCaptionPosition(controls::Align::Top);
    p->setOverlay(false);
    return p;
}

// Sets both roles because a line edit draws with Text and a label with WindowText.
void setTextColor(QWidget* w, gfx::ColorValue color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Text, gfx::toQColor(color));
    palette.setColor(QPalette::WindowText, gfx::toQColor(color));
    w->setPalette(palette);
}

} // namespace

SaveWindow::SaveWindow(const InstallSettings& install, Export& exporter, Sources sources)
    : QWidget(nullptr, closeBoxOnlyFlags()), install_(install), export_(exporter),
      sources_(std::move(sources)) {
    // Closing only hides it; it must not end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Esc does what the close box does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    refuseMinimising(this);
    setWindowTitle(QStringLiteral(" "));
    // Has to come first: resetFields reads the panels' heights and sets the type box and the tree,
    // and the handlers connected in between use the button and the link field.
    buildControls();
    connectExport();
    resetFields();
}

void SaveWindow::connectExport() {
    // Only the caption changes; the button can still be clicked, and onSaveClicked ignores the
    // click while a save is under way.
    connect(&export_, &Export::savingChanged, this, [this](bool saving) {
        saveButton_->setCaption(saving ? QStringLiteral("Speichert …")
                                       : QStringLiteral("Speichern"));
    });
    connect(&export_, &Export::saved, this,
            bildfang::guarded([this](const QString& file, FileType type) { onSaved(file, type); }));
    connect(&export_, &Export::failed, this,
            [](const QString& message) { bildfang::showErrorBox(message); });
    // The field shows the last link again (or the new one) once nothing is under way.
    connect(&export_, &Export::uploadsChanged, this, [this](int running) {
        if (running == 0)
            linkField_->setCaption(lastLink_);
    });
    // Works in either order of the two signals. If the count is still above 0, the link is only
    // remembered and uploadsChanged shows it on reaching 0; if it is 0 already, the link is shown
    // here. With several uploads running, the one that reports last wins.
    connect(&export_, &Export::uploaded, this, [this](const QString& link) {
        lastLink_ = link;
        if (export_.uploadsRunning() == 0)
            linkField_->setCaption(link);
    });
}

// Creates the controls first, gives them their starting content, and connects them last.
void SaveWindow::buildControls() {
    const gfx::Font text13 = gfx::arial(13, gfx::clBlack);
    const gfx::Font bold11 = gfx::arial(11, gfx::clWindowText, true);

    targetPanel_ = panel(this, {0, 0, 329, 86}, kDarkGrey, gfx::rgb(240, 240, 240));
    fileNameField_ = new QLineEdit(targetPanel_);
    fileNameField_->setGeometry(8, 9, 121, 21);
    fileNameField_->setFont(gfx::toQFont(text13));
    QPalette white = fileNameField_->palette();
    white.setColor(QPalette::Base, Qt::white);
    fileNameField_->setPalette(white);
    setTextColor(fileNameField_, gfx::clBlack);
    fileTypeBox_ = new QComboBox(targetPanel_);
    fileTypeBox_->setGeometry(135, 8, 81, 24);
    fileTypeBox_->setFont(gfx::toQFont(text13));
    // The visible text is the extension that selectedType puts into the path, and the attached
    // number is the FileType that selectedFileType hands to the export. The order matters too, as
    // resetFields selects by position.
    for (const FileType type : {FileType::Bmp, FileType::Jpeg, FileType::Png})
        fileTypeBox_->addItem(extensionOf(type), static_cast<int>(type));
    uploadBox_ = new controls::FlatCheckBox(targetPanel_);
    uploadBox_->setGeometry(224, 9, 97, 22);
    uploadBox_->setCaption(QStringLiteral("  Hochladen"));
    uploadBox_->setCaptionFont(gfx::arial(13, gfx::clWhite));
    uploadBox_->setChar('a');
    uploadBox_->setCharSet(controls::SymbolSet::Webdings);
    uploadBox_->setColorChecked(gfx::rgb(128, 255, 0));
    uploadBox_->setColorBorder(gfx::clBlack);
    uploadBox_->setChecked(false);
    chooseFolderButton_ =
        newFlatButton(targetPanel_, {8, 36, 81, 20}, QStringLiteral("Speicherort:"), bold11,
                      kButtonGrey, kButtonGrey);
    pathField_ =
        newFlatButton(targetPanel_, {88, 36, 233, 20}, QString(), bold11, kButtonGrey, kButtonGrey);
    linkCaption_ = newFlatButton(targetPanel_, {8, 55, 81, 24}, QStringLiteral("Bildlink:"), bold11,
                                 kButtonGrey, kButtonGrey);
    linkField_ =
        newFlatButton(targetPanel_, {88, 55, 201, 24}, QString(), bold11, kButtonGrey, kButtonGrey);
    openLinkButton_ =
        newFlatButton(targetPanel_, {288, 55, 33, 24}, QStringLiteral("ü"),
                      gfx::Font{QStringLiteral("Webdings"), 16}, kButtonGrey, kButtonGrey);

    // Named by their role: their captions are a folder, a link or a symbol.
    pathField_->setAccessibleName(QStringLiteral("Speicherort"));
    linkField_->setAccessibleName(QStringLiteral("Bildlink"));
    openLinkButton_->setAccessibleName(QStringLiteral("Bildlink im Browser öffnen"));
    fileNameField_->setAccessibleName(QStringLiteral("Dateiname"));
    fileTypeBox_->setAccessibleName(QStringLiteral("Dateityp"));

    // Begins at 85 although the panel above is 86 high, so the two share one row of pixels;
    // resetFields takes that row off the window's height.
    actionPanel_ = panel(this, {0, 85, 329, 41}, kDarkGrey, gfx::clGray);
    newCaptureButton_ =
        newFlatButton(actionPanel_, {8, 7, 81, 28}, QStringLiteral("Neu"),
                      gfx::arial(11, gfx::clWhite, true), kScissorFace, kScissorFace);
    newCaptureButton_->setFontHoverColor(gfx::clWhite);
    // A scissors glyph over the button's left end; clicks fall through to the button.
    scissorGlyph_ = new QLabel(QString(QChar(0x2702)), actionPanel_);
    scissorGlyph_->setGeometry(8, 4, 28, 29);
    scissorGlyph_->setAlignment(Qt::AlignCenter);
    QFont scissorFont(gfx::resolveFamily(QStringLiteral("Webdings")));
    scissorFont.setPixelSize(18);
    scissorGlyph_->setFont(scissorFont);
    setTextColor(scissorGlyph_, gfx::clWhite);
    scissorGlyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
    saveButton_ = newFlatButton(actionPanel_, {134, 11, 88, 20}, QStringLiteral("Speichern"),
                                bold11, kOrange, kOrange);
    cancelButton_ = newFlatButton(actionPanel_, {226, 11, 95, 20}, QStringLiteral("Abbrechen"),
                                  bold11, kButtonGrey, kButtonGrey);

    // Created after the two panels and as wide as they are; it stays hidden until unfoldChooser
    // shows and raises it.
    folderChooser_ = panel(this, {0, 0, 329, kFoldedHeight}, kChooserGrey, gfx::clGray);
    folderChooser_->hide();
    chooserHint_ = new QLabel(
        QStringLiteral("Wählen Sie hier einen Pfad, in dem Ihre Bilder gespeichert werden."),
        folderChooser_);
    chooserHint_->setGeometry(8, 8, 269, 32);
    chooserHint_->setWordWrap(true);
    chooserHint_->setFont(gfx::toQFont(text13));
    setTextColor(chooserHint_, gfx::clBlack);
    chooserHint_->setAttribute(Qt::WA_TranslucentBackground);
    closeChooserButton_ =
        newFlatButton(folderChooser_, {296, 8, 25, 25}, QStringLiteral("r"),
                      gfx::Font{QStringLiteral("Webdings"), 19}, gfx::clSilver, gfx::clSilver);
    closeChooserButton_->setAccessibleName(QStringLiteral("Ordnerwahl schließen"));

    folders_ = new FolderTreeModel(this);
    folderTree_ = new QTreeView(folderChooser_);
    folderTree_->setGeometry(8, kTreeTop, 313, 65);
    folderTree_->setModel(folders_);
    folderTree_->setHeaderHidden(true);
    folderTree_->setIndentation(19);
    folderTree_->setRootIsDecorated(false);
    folderTree_->setFont(gfx::toQFont(gfx::arial(11)));
    // Hidden until unfoldChooser has given it its height.
    folderTree_->hide();
    // The folder chosen is the tree's current one, however it became current:
    // a click, the arrow keys, typing its name.
    connect(folderTree_, &QTreeView::clicked, this,
            [this] { bildfang::runGuarded([this] { onFolderChosen(); }); });
    // Has to follow setModel, which creates the selection model; setting another model later would
    // lose this connection. A click on a new row arrives here and through clicked, which is
    // harmless because both compose the same path. The flag keeps selections made by selectFolder
    // and refreshFolderTree from changing the target.
    connect(folderTree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!selectingByCode_)
            bildfang::runGuarded([this] { onFolderChosen(); });
    });

    storeFolderButton_ = newFlatButton(folderChooser_, {78, 100, 88, 20},
                                       QStringLiteral("Speichern"), bold11, kOrange, kOrange);
    chooserOkButton_ = newFlatButton(folderChooser_, {168, 100, 56, 20}, QStringLiteral("Ok"),
                                     bold11, kButtonGrey, kButtonGrey);
    chooserCancelButton_ =
        newFlatButton(folderChooser_, {226, 100, 95, 20}, QStringLiteral("Abbrechen"), bold11,
                      kButtonGrey, kButtonGrey);

    savedFlashTimer_ = new QTimer(this);
    savedFlashTimer_->setInterval(450);
    connect(savedFlashTimer_, &QTimer::timeout, this, [this] { endSavedFlash(); });

    // Connected only now, because filling the type box already made its first entry current, and
    // onFileTypeChanged would have run in a half-built window.
    connect(fileNameField_, &QLineEdit::textChanged, this,
            [this] { bildfang::runGuarded([this] { onFileNameEdited(); }); });
    connect(fileNameField_, &QLineEdit::returnPressed, this,
            [this] { bildfang::runGuarded([this] { onFileNameEntered(); }); });
    connect(fileTypeBox_, &QComboBox::currentIndexChanged, this,
            [this] { bildfang::runGuarded([this] { onFileTypeChanged(); }); });
    using bildfang::guarded;
    connect(saveButton_, &FlatButton::clicked, this, guarded([this] { onSaveClicked(); }));
    connect(cancelButton_, &FlatButton::clicked, this, guarded([this] { onCancelClicked(); }));
    connect(newCaptureButton_, &FlatButton::clicked, this, &SaveWindow::newCaptureRequested);
    connect(openLinkButton_, &FlatButton::clicked, this, guarded([this] { onOpenLinkClicked(); }));
    connect(chooseFolderButton_, &FlatButton::clicked, this,
            guarded([this] { openFolderChooser(); }));
    // The path field is a button as well and can be clicked while the chooser is folded, so
    // storeChosenFolder and closeFolderChooser must cope with a chooser that was never opened.
    connect(pathField_, &FlatButton::clicked, this, guarded([this] { storeChosenFolder(); }));
    connect(closeChooserButton_, &FlatButton::clicked, this,
            guarded([this] { closeFolderChooser(); }));
    // Ok does the same as the close button: the chosen folder stays in the target path but is not
    // written to the settings file.
    connect(chooserOkButton_, &FlatButton::clicked, this,
            guarded([this] { closeFolderChooser(); }));
    connect(storeFolderButton_, &FlatButton::clicked, this,
            guarded([this] { storeChosenFolder(); }));
    connect(chooserCancelButton_, &FlatButton::clicked, this,
            guarded([this] { cancelFolderChooser(); }));

    controls::nameObjects({{targetPanel_, "targetPanel"},
                           {fileNameField_, "fileNameField"},
                           {fileTypeBox_, "fileTypeBox"},
                           {uploadBox_, "uploadBox"},
                           {chooseFolderButton_, "chooseFolderButton"},
                           {pathField_, "pathField"},
                           {linkCaption_, "linkCaption"},
                           {linkField_, "linkField"},
                           {openLinkButton_, "openLinkButton"},
                           {actionPanel_, "actionPanel"},
                           {newCaptureButton_, "newCaptureButton"},
                           {scissorGlyph_, "scissorGlyph"},
                           {saveButton_, "saveButton"},
                           {cancelButton_, "cancelButton"},
                           {folderChooser_, "folderChooser"},
                           {chooserHint_, "chooserHint"},
                           {closeChooserButton_, "closeChooserButton"},
                           {folderTree_, "folderTree"},
                           {storeFolderButton_, "storeFolderButton"},
                           {chooserOkButton_, "chooserOkButton"},
                           {chooserCancelButton_, "chooserCancelButton"},
                           {savedFlashTimer_, "savedFlashTimer"}});
}

// Sets the starting state. selectFolder does not touch the target, so the path is still empty
// afterwards.
void SaveWindow::resetFields() {
    // 86 + 41 - 1 = 126, the one being the row the panels share.
    setClientHeight(targetPanel_->height() + actionPanel_->height() - 1);
    {
        // Without this, the selection would run onFileTypeChanged and compose a target before any
        // folder is known. Entry 1 is Jpeg.
        const QSignalBlocker quiet(fileTypeBox_);
        fileTypeBox_->setCurrentIndex(1);
    }
    // The height for the first unfolding; closeFolderChooser later replaces it with the height the
    // chooser last had.
    unfoldHeight = 225;
    pathErrorMessage = QStringLiteral(
        "Ihr Bild konnte nicht gespeichert werden, der angegebene Pfad existiert nicht mehr. "
        "Wählen Sie einen anderen.");
    const QString output = platform::outputFolder(platform::current());
    desktopFolder = output.isEmpty() ? QString() : targetpath::inFolder(output, QString());
    selectFolder(output.isEmpty() ? QDir::rootPath() : output);
}

// The size is fixed, so the user cannot drag it, and a change of height has to go through here.
void SaveWindow::setClientHeight(int height) {
    setFixedSize(targetPanel_->width(), height);
}

// Keeps the stored path and the one on show the same; assigning target_ alone would leave an
// outdated path in the field.
void SaveWindow::setTarget(const QString& path) {
    target_ = path;
    pathField_->setCaption(path);
}

QString SaveWindow::selectedType() const {
    return fileTypeBox_->currentText();
}

// Without a current entry the data converts to 0, which is a number and no sign of an error;
// writePicture therefore tests the index before it calls this.
FileType SaveWindow::selectedFileType() const {
    return static_cast<FileType>(fileTypeBox_->currentData().toInt());
}

QString SaveWindow::settingsFile() const {
    return settings::currentSettingsFile();
}

// The current row whether or not it can be seen; visibleSelectedFolder is the stricter form used
// for storing.
QString SaveWindow::selectedFolder() const {
    return folders_->pathOf(folderTree_->currentIndex());
}

// Gives an empty string unless the row is current, selected and has all its parents expanded. A
// folder inside a collapsed branch therefore does not count.
QString SaveWindow::visibleSelectedFolder() const {
    const QModelIndex current = folderTree_->currentIndex();
    if (!current.isValid() || !folderTree_->selectionModel()->isSelected(current))
        return {};
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
        if (!folderTree_->isExpanded(up))
            return {};
    return folders_->pathOf(current);
}

// Opens the branches down to the folder and makes it current. A folder the model does not know
// leaves the selection as it was. The rollback restores the value it found, so when
// refreshFolderTree calls this, the flag stays set until that method ends too.
void SaveWindow::selectFolder(const QString& folder) {
    // Selected here, not by the user: the target path stays as it is.
    const QScopedValueRollback<bool> quiet(selectingByCode_, true);
    const QModelIndex index = folders_->indexOf(folder);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        folderTree_->expand(up);
    folderTree_->expand(index);
    folderTree_->setCurrentIndex(index);
    folderTree_->scrollTo(index);
}

void SaveWindow::refreshFolderTree() {
    const QScopedValueRollback<bool> quiet(selectingByCode_, true);
    // Read before the reload, since the rows it comes from are rebuilt there; the path is what
    // survives.
    const QString keep = selectedFolder();
    folders_->reload();
    // A vanished folder gives way to its nearest existing parent, selected
    // and in view, so the user starts looking where the pictures used to go.
    const QString folder =
        nearestExistingFolder(keep.isEmpty() ? platform::outputFolder(platform::current()) : keep);
    selectFolder(folder.isEmpty() ? QDir::rootPath() : folder);
}

// Runs for each change of the text, including one made by setText. Unlike a change of type, it
// asks the settings file for the folder and passes the current target's folder along to
// readMainFolder.
void SaveWindow::onFileNameEdited() {
    const settings::IniFile ini(settingsFile());
    const QString folder = settings::readMainFolder(ini, targetpath::folderPart(targetPath()));
    setTarget(targetpath::compose(folder, fileNameField_->text(), selectedType()));
}

void SaveWindow::onFileTypeChanged() {
    // Only the extension changes: the folder the user sees stays where it is.
    setTarget(targetpath::compose(targetpath::folderPart(targetPath()), fileNameField_->text(),
                                  selectedType()));
}

void SaveWindow::onFolderChosen() {
    const QString folder = selectedFolder();
    // No folder behind the current row: the target keeps the folder it had.
    if (folder.isEmpty())
        return;
    chosenFolder = targetpath::inFolder(folder, QString());
    setTarget(targetpath::compose(chosenFolder, fileNameField_->text(), selectedType()));
}

// Puts the target back to the folder the settings name for cancelling before the window is hidden,
// so a folder picked but not stored is dropped.
void SaveWindow::onCancelClicked() {
    const settings::IniFile ini(settingsFile());
    setTarget(targetpath::compose(settings::readCancelFolder(ini, desktopFolder),
                                  fileNameField_->text(), selectedType()));
    close();
}

void SaveWindow::onSaveClicked() {
    // One save at a time: the button shows the one under way.
    if (saving())
        return;
    // Only reports which libraries are missing; the save goes on either way.
    if (uploadBox_->checked())
        emit uploadLibrariesChecked(upload::missingFiles(upload::tlsLibraryFiles(install_),
                                                         QCoreApplication::applicationDirPath()));
    // Whatever the error window reports, an upload does not go while it shows.
    if (sources_.errorsShown())
        uploadBox_->setChecked(false);
    // No save was started, so onSaved will not start the timer. It is started here to take back
    // the green that onFileNameEntered sets right after this call.
    if (!writePicture(uploadBox_->checked()))
        savedFlashTimer_->start();
}

// False means the folder or the type cannot be used. True means that the save was handed over or
// that the user chose to keep the existing file, not that a picture was written; the outcome
// arrives through the saved and failed signals.
bool SaveWindow::writePicture(bool thenUpload) {
    const QString target = targetPath();
    const QString folder = targetpath::folderPart(target);
    // A target without a folder would land wherever the program was started.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        emit folderMissing(pathErrorMessage);
        return false;
    }
    if (fileTypeBox_->currentIndex() < 0)
        return false;
    // A picture kept from before (the name "Snippet" is proposed every time)
    // is not lost without a word; this snippet's own file is simply renewed.
    if (QFileInfo::exists(target) &&
        !writtenBySnippet_.contains(QFileInfo(target).absoluteFilePath()) &&
        !bildfang::askYesNo(this, QStringLiteral("Bildfang"),
                            QStringLiteral("Die Datei „%1“ gibt es schon. Soll sie ersetzt werden?")
                                .arg(QDir::toNativeSeparators(target))))
        return true;
    // Set after the last refusal and before save, so that onSaved finds the wish belonging to this
    // save. One flag is enough because onSaveClicked lets only one save run at a time.
    uploadAfterSave_ = thenUpload;
    export_.save(sources_.picture(), target, selectedFileType());
    return true;
}

void SaveWindow::onSaved(const QString& file, FileType type) {
    // Noted only after success, and in the same absolute form that writePicture looks up, so the
    // next save to this path replaces the file without asking.
    writtenBySnippet_.insert(QFileInfo(file).absoluteFilePath());
    // Seen however the save was started: by Enter or by a click.
    setTextColor(fileNameField_, kGreen);
    savedFlashTimer_->start();
    if (uploadAfterSave_ && QFileInfo(file).isFile())
        startUpload(file, type);
}

void SaveWindow::onFileNameEntered() {
    onSaveClicked();
    setTextColor(fileNameField_, kGreen);
}

// The timer repeats by itself, so it has to be stopped here.
void SaveWindow::endSavedFlash() {
    setTextColor(fileNameField_, gfx::clBlack);
    savedFlashTimer_->stop();
}

void SaveWindow::onOpenLinkClicked() {
    export_.openLink(linkField_->caption());
}

void SaveWindow::openFolderChooser() {
    // Read now, not watched: the rows stay put while the user picks.
    refreshFolderTree();
    hideTargetRows();
    unfoldChooser();
    // Storing needs a settings file to write to; without one the button is not offered, and
    // storeChosenFolder tests the same condition.
    storeFolderButton_->setVisible(settings::IniFile(settingsFile()).exists());
}

// The first two are children of the target panel and are hidden in their own right, so showing the
// panel does not bring them back. Keep this list equal to the one in showTargetRows.
void SaveWindow::hideTargetRows() {
    for (QWidget* w :
         {static_cast<QWidget*>(chooseFolderButton_), static_cast<QWidget*>(pathField_),
          static_cast<QWidget*>(targetPanel_), static_cast<QWidget*>(actionPanel_)})
        w->hide();
}

void SaveWindow::showTargetRows() {
    for (QWidget* w :
         {static_cast<QWidget*>(chooseFolderButton_), static_cast<QWidget*>(pathField_),
          static_cast<QWidget*>(targetPanel_), static_cast<QWidget*>(actionPanel_)})
        w->show();
    targetPanel_->update();
}

void SaveWindow::unfoldChooser() {
    folderChooser_->show();
    folderChooser_->raise();
    // Grows one pixel per round from the folded height. If the window already has another height,
    // the chooser is open and keeps its size.
    if (height() == kFoldedHeight) {
        for (int h = kFoldedHeight; h <= unfoldHeight; ++h) {
            setClientHeight(h);
            folderChooser_->resize(folderChooser_->width(), h);
            folderTree_->resize(folderTree_->width(), h - kTreeTop - kTreeBottomRoom);
        }
        // Lets the resizing and painting take effect before the tree appears. Other waiting events
        // are handled here too, so slots may run in the middle of this method.
        QCoreApplication::processEvents();
    }
    folderTree_->show();
    // At a height of 225 with buttons 20 high this is 200, five pixels below the tree, which ends
    // at 48 + 147 = 195.
    const int top = folderChooser_->height() - storeFolderButton_->height() - 5;
    for (FlatButton* b : {storeFolderButton_, chooserCancelButton_, chooserOkButton_})
        b->move(b->x(), top);
}

// Folds the window and leaves the target path alone; keeping, storing or dropping the choice is up
// to the caller.
void SaveWindow::closeFolderChooser() {
    showTargetRows();
    folderChooser_->hide();
    // Closed while folded (a click on the path field does that), the height
    // says nothing about the chooser; keeping it would fold the chooser to nothing.
    if (height() > kFoldedHeight)
        unfoldHeight = height();
    // Ends exactly at the folded height, which is what unfoldChooser tests before it grows the
    // window again.
    for (int h = height(); h >= kFoldedHeight; --h) {
        setClientHeight(h);
        folderChooser_->resize(folderChooser_->width(), h);
    }
    QCoreApplication::processEvents();
}

// Without a settings file it only closes the chooser. If no folder is visibly selected, it reports
// that and returns early, so an open chooser stays open for another try.
void SaveWindow::storeChosenFolder() {
    settings::IniFile ini(settingsFile());
    if (ini.exists()) {
        // Only a folder the user can see selected is stored, for both keys:
        // a folder clicked before the tree was read again may be gone or
        // hidden, and an empty one would make every later save fail.
        const QString folder = visibleSelectedFolder();
        if (folder.isEmpty()) {
            bildfang::showErrorBox(QStringLiteral(
                "Es ist kein Ordner ausgewählt. Wählen Sie im Baum den Ordner, in dem Ihre "
                "Bilder gespeichert werden sollen."));
            return;
        }
        const QString current = targetpath::inFolder(folder, QString());
        settings::writeChosenFolders(ini, current, current);
    }
    closeFolderChooser();
}

// Like onCancelClicked, but the window stays open: the target returns to the folder from the
// settings, whatever was picked in the tree.
void SaveWindow::cancelFolderChooser() {
    closeFolderChooser();
    const settings::IniFile ini(settingsFile());
    setTarget(targetpath::compose(settings::readCancelFolder(ini, desktopFolder),
                                  fileNameField_->text(), selectedType()));
}

void SaveWindow::openForSaveAs() {
    showToUser(this);
    const QString output = platform::outputFolder(platform::current());
    const QString fallback = output.isEmpty() ? QString() : targetpath::inFolder(output, QString());
    const settings::IniFile ini(settingsFile());
    const QString folder = settings::readSaveAsFolder(ini, fallback);
    // The path is rebuilt as the name changes; ours then replaces it.
    fileNameField_->setText(folder.isEmpty() ? QString() : QStringLiteral("Snippet"));
    // Set in each case, because setText with an unchanged text sends no signal. The parts are
    // joined without a separator, so the folder must already end in one: "D:/Bilder/" and "png"
    // give "D:/Bilder/Snippet.png".
    setTarget(folder + fileNameField_->text() + QLatin1Char('.') + selectedType());
}

void SaveWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the first showing only; later the window reappears where the user left it.
    if (!placed_) {
        placed_ = true;
        centreFrameIn(this, platform::primaryAvailableArea());
    }
}

void SaveWindow::startUpload(const QString& file, FileType type) {
    // While another upload runs, the field holds the uploading text, which must not be remembered
    // as a link. Otherwise the link on show is kept, and uploadsChanged brings it back if this
    // upload yields none.
    if (export_.uploadsRunning() == 0)
        lastLink_ = linkField_->caption();
    export_.upload(file, type);
    linkField_->setCaption(kUploadingText);
}
