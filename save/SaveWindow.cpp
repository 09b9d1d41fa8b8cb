#include "save/SaveWindow.h"

#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/QuestionBox.h"
#include "controls/RingPanel.h"
#include "controls/WindowFrame.h"
#include "platform/posix/FileIdentity.h"
#include "platform/Platform.h"
#include "save/FolderTree.h"
#include "save/ImageWriter.h"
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
#include <QShortcut>
#include <QLineEdit>
#include <QThread>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <iterator>

using controls::FlatButton;
using controls::newFlatButton;

namespace {

constexpr gfx::ColorValue kDarkGrey = gfx::RGB(75, 75, 75);
constexpr gfx::ColorValue kButtonGrey = gfx::RGB(134, 134, 134);
constexpr gfx::ColorValue kOrange = gfx::RGB(255, 128, 0);
constexpr gfx::ColorValue kScissorFace = gfx::RGB(40, 40, 40);
constexpr gfx::ColorValue kChooserGrey = gfx::RGB(216, 216, 216);
constexpr gfx::ColorValue kGreen = gfx::RGB(0, 128, 0);
constexpr int kTreeTop = 48;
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

void setTextColor(QWidget* w, gfx::ColorValue color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Text, gfx::toQColor(color));
    palette.setColor(QPalette::WindowText, gfx::toQColor(color));
    w->setPalette(palette);
}

} // namespace

SaveWindow::SaveWindow(const InstallSettings& install, Sources sources)
    : QWidget(nullptr, closeBoxOnlyFlags()), install_(install), sources_(std::move(sources)) {
    // Closing only hides it; it must not end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Esc does what the close box does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    refuseMinimising(this);
    setWindowTitle(QStringLiteral(" "));
    buildControls();
    resetFields();
}

SaveWindow::~SaveWindow() {
    // A save under way is finished: the file must not be cut off.
    if (saver_) {
        saver_->wait();
        delete saver_;
    }
    // An upload still under way is cut short; its outcome has nobody to go to.
    cancelUploads_ = true;
    for (QThread* thread : uploads_) {
        thread->wait();
        delete thread;
    }
}

void SaveWindow::buildControls() {
    const gfx::Font text13 = gfx::arial(13, gfx::clBlack);
    const gfx::Font bold11 = gfx::arial(11, gfx::clWindowText, true);

    targetPanel = panel(this, {0, 0, 329, 86}, kDarkGrey, gfx::RGB(240, 240, 240));
    fileNameField = new QLineEdit(targetPanel);
    fileNameField->setGeometry(8, 9, 121, 21);
    fileNameField->setFont(gfx::toQFont(text13));
    QPalette white = fileNameField->palette();
    white.setColor(QPalette::Base, Qt::white);
    fileNameField->setPalette(white);
    setTextColor(fileNameField, gfx::clBlack);
    fileTypeBox = new QComboBox(targetPanel);
    fileTypeBox->setGeometry(135, 8, 81, 24);
    fileTypeBox->setFont(gfx::toQFont(text13));
    fileTypeBox->addItems({QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")});
    uploadBox = new controls::FlatCheckBox(targetPanel);
    uploadBox->setGeometry(224, 9, 97, 22);
    uploadBox->setCaption(QStringLiteral("  Hochladen"));
    uploadBox->setCaptionFont(gfx::arial(13, gfx::clWhite));
    uploadBox->setChar('a');
    uploadBox->setCharSet(controls::SymbolSet::Webdings);
    uploadBox->setColorChecked(gfx::RGB(128, 255, 0));
    uploadBox->setColorBorder(gfx::clBlack);
    uploadBox->setChecked(false);
    chooseFolderButton = newFlatButton(targetPanel, {8, 36, 81, 20}, QStringLiteral("Speicherort:"),
                                       bold11, kButtonGrey, kButtonGrey);
    pathField =
        newFlatButton(targetPanel, {88, 36, 233, 20}, QString(), bold11, kButtonGrey, kButtonGrey);
    linkCaption = newFlatButton(targetPanel, {8, 55, 81, 24}, QStringLiteral("Bildlink:"), bold11,
                                kButtonGrey, kButtonGrey);
    linkField =
        newFlatButton(targetPanel, {88, 55, 201, 24}, QString(), bold11, kButtonGrey, kButtonGrey);
    openLinkButton =
        newFlatButton(targetPanel, {288, 55, 33, 24}, QStringLiteral("ü"),
                      gfx::Font{QStringLiteral("Webdings"), 16}, kButtonGrey, kButtonGrey);

    // Named by their role: their captions are a folder, a link or a symbol.
    pathField->setAccessibleName(QStringLiteral("Speicherort"));
    linkField->setAccessibleName(QStringLiteral("Bildlink"));
    openLinkButton->setAccessibleName(QStringLiteral("Bildlink im Browser öffnen"));
    fileNameField->setAccessibleName(QStringLiteral("Dateiname"));
    fileTypeBox->setAccessibleName(QStringLiteral("Dateityp"));

    actionPanel = panel(this, {0, 85, 329, 41}, kDarkGrey, gfx::clGray);
    newCaptureButton =
        newFlatButton(actionPanel, {8, 7, 81, 28}, QStringLiteral("Neu"),
                      gfx::arial(11, gfx::clWhite, true), kScissorFace, kScissorFace);
    newCaptureButton->setFontHoverColor(gfx::clWhite);
    // A scissors glyph over the button's left end; clicks fall through to the button.
    scissorGlyph = new QLabel(QString(QChar(0x2702)), actionPanel);
    scissorGlyph->setGeometry(8, 4, 28, 29);
    scissorGlyph->setAlignment(Qt::AlignCenter);
    QFont scissorFont(gfx::resolveFamily(QStringLiteral("Webdings")));
    scissorFont.setPixelSize(18);
    scissorGlyph->setFont(scissorFont);
    setTextColor(scissorGlyph, gfx::clWhite);
    scissorGlyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    saveButton = newFlatButton(actionPanel, {134, 11, 88, 20}, QStringLiteral("Speichern"), bold11,
                               kOrange, kOrange);
    cancelButton = newFlatButton(actionPanel, {226, 11, 95, 20}, QStringLiteral("Abbrechen"),
                                 bold11, kButtonGrey, kButtonGrey);

    folderChooser = panel(this, {0, 0, 329, kFoldedHeight}, kChooserGrey, gfx::clGray);
    folderChooser->hide();
    chooserHint = new QLabel(
        QStringLiteral("Wählen Sie hier einen Pfad, in dem Ihre Bilder gespeichert werden."),
        folderChooser);
    chooserHint->setGeometry(8, 8, 269, 32);
    chooserHint->setWordWrap(true);
    chooserHint->setFont(gfx::toQFont(text13));
    setTextColor(chooserHint, gfx::clBlack);
    chooserHint->setAttribute(Qt::WA_TranslucentBackground);
    closeChooserButton =
        newFlatButton(folderChooser, {296, 8, 25, 25}, QStringLiteral("r"),
                      gfx::Font{QStringLiteral("Webdings"), 19}, gfx::clSilver, gfx::clSilver);
    closeChooserButton->setAccessibleName(QStringLiteral("Ordnerwahl schließen"));

    folders_ = new FolderTreeModel(this);
    folderTree = new QTreeView(folderChooser);
    folderTree->setGeometry(8, kTreeTop, 313, 65);
    folderTree->setModel(folders_);
    folderTree->setHeaderHidden(true);
    folderTree->setIndentation(19);
    folderTree->setRootIsDecorated(false);
    folderTree->setFont(gfx::toQFont(gfx::arial(11)));
    folderTree->hide();
    // The folder chosen is the tree's current one, however it became current:
    // a click, the arrow keys, typing its name.
    connect(folderTree, &QTreeView::clicked, this,
            [this] { bildfang::runGuarded([this] { onFolderChosen(); }); });
    connect(folderTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!selectingByCode_)
            bildfang::runGuarded([this] { onFolderChosen(); });
    });

    storeFolderButton = newFlatButton(folderChooser, {78, 100, 88, 20}, QStringLiteral("Speichern"),
                                      bold11, kOrange, kOrange);
    chooserOkButton = newFlatButton(folderChooser, {168, 100, 56, 20}, QStringLiteral("Ok"), bold11,
                                    kButtonGrey, kButtonGrey);
    chooserCancelButton =
        newFlatButton(folderChooser, {226, 100, 95, 20}, QStringLiteral("Abbrechen"), bold11,
                      kButtonGrey, kButtonGrey);

    savedFlashTimer = new QTimer(this);
    savedFlashTimer->setInterval(450);
    connect(savedFlashTimer, &QTimer::timeout, this, [this] { endSavedFlash(); });

    connect(fileNameField, &QLineEdit::textChanged, this,
            [this] { bildfang::runGuarded([this] { onFileNameEdited(); }); });
    connect(fileNameField, &QLineEdit::returnPressed, this,
            [this] { bildfang::runGuarded([this] { onFileNameEntered(); }); });
    connect(fileTypeBox, &QComboBox::currentIndexChanged, this,
            [this] { bildfang::runGuarded([this] { onFileTypeChanged(); }); });
    saveButton->setOnClick([this](QObject*) { onSaveClicked(); });
    cancelButton->setOnClick([this](QObject*) { onCancelClicked(); });
    newCaptureButton->setOnClick([this](QObject*) { emit newCaptureRequested(); });
    openLinkButton->setOnClick([this](QObject*) { openLink(); });
    chooseFolderButton->setOnClick([this](QObject*) { openFolderChooser(); });
    pathField->setOnClick([this](QObject*) { storeChosenFolder(); });
    closeChooserButton->setOnClick([this](QObject*) { closeFolderChooser(); });
    chooserOkButton->setOnClick([this](QObject*) { closeChooserButton->click(); });
    storeFolderButton->setOnClick([this](QObject*) { storeChosenFolder(); });
    chooserCancelButton->setOnClick([this](QObject*) { cancelFolderChooser(); });
}

void SaveWindow::resetFields() {
    setClientHeight(targetPanel->height() + actionPanel->height() - 1);
    {
        const QSignalBlocker quiet(fileTypeBox);
        fileTypeBox->setCurrentIndex(1);
    }
    unfoldHeight = 225;
    pathErrorMessage = QStringLiteral(
        "Ihr Bild konnte nicht gespeichert werden, der angegebene Pfad existiert nicht mehr. "
        "Wählen Sie einen anderen.");
    const QString output = platform::outputFolder(platform::current());
    desktopFolder = output.isEmpty() ? QString() : targetpath::inFolder(output, QString());
    selectFolder(output.isEmpty() ? QDir::rootPath() : output);
}

void SaveWindow::setClientHeight(int height) {
    setFixedSize(targetPanel->width(), height);
}

QString SaveWindow::targetPath() const {
    return pathField->caption();
}

void SaveWindow::setTarget(const QString& path) {
    pathField->setCaption(path);
}

QString SaveWindow::selectedType() const {
    return fileTypeBox->currentText();
}

QString SaveWindow::settingsFile() const {
    return settings::currentSettingsFile();
}

QString SaveWindow::selectedFolder() const {
    return folders_->pathOf(folderTree->currentIndex());
}

QString SaveWindow::visibleSelectedFolder() const {
    const QModelIndex current = folderTree->currentIndex();
    if (!current.isValid() || !folderTree->selectionModel()->isSelected(current))
        return {};
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
        if (!folderTree->isExpanded(up))
            return {};
    return folders_->pathOf(current);
}

void SaveWindow::selectFolder(const QString& folder) {
    // Selected here, not by the user: the target path stays as it is.
    const QScopedValueRollback<bool> quiet(selectingByCode_, true);
    const QModelIndex index = folders_->indexOf(folder);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        folderTree->expand(up);
    folderTree->expand(index);
    folderTree->setCurrentIndex(index);
    folderTree->scrollTo(index);
}

void SaveWindow::refreshFolderTree() {
    const QScopedValueRollback<bool> quiet(selectingByCode_, true);
    const QString keep = selectedFolder();
    folders_->reload();
    // A vanished folder gives way to its nearest existing parent, selected
    // and in view, so the user starts looking where the pictures used to go.
    const QString folder =
        nearestExistingFolder(keep.isEmpty() ? platform::outputFolder(platform::current()) : keep);
    selectFolder(folder.isEmpty() ? QDir::rootPath() : folder);
}

void SaveWindow::onFileNameEdited() {
    const settings::IniFile ini(settingsFile());
    const QString folder = settings::readMainFolder(ini, targetpath::folderPart(targetPath()));
    setTarget(targetpath::compose(folder, fileNameField->text(), selectedType()));
}

void SaveWindow::onFileTypeChanged() {
    // Only the extension changes: the folder the user sees stays where it is.
    setTarget(targetpath::compose(targetpath::folderPart(targetPath()), fileNameField->text(),
                                  selectedType()));
}

void SaveWindow::onFolderChosen() {
    const QString folder = selectedFolder();
    if (folder.isEmpty())
        return;
    chosenFolder = targetpath::inFolder(folder, QString());
    setTarget(targetpath::compose(chosenFolder, fileNameField->text(), selectedType()));
}

void SaveWindow::onCancelClicked() {
    const settings::IniFile ini(settingsFile());
    setTarget(targetpath::compose(settings::readCancelFolder(ini, desktopFolder),
                                  fileNameField->text(), selectedType()));
    close();
}

void SaveWindow::onSaveClicked() {
    // One save at a time: the button shows the one under way.
    if (saving())
        return;
    if (uploadBox->checked())
        emit uploadLibrariesChecked(upload::missingFiles(upload::tlsLibraryFiles(install_),
                                                         QCoreApplication::applicationDirPath()));
    // Whatever the error window reports, an upload does not go while it shows.
    if (sources_.errorsShown())
        uploadBox->setChecked(false);
    if (!writePicture(uploadBox->checked()))
        savedFlashTimer->start();
}

bool SaveWindow::writePicture(bool thenUpload) {
    static constexpr void (*writers[])(const gfx::Bitmap&, const QString&) = {writeBmp, writeJpeg,
                                                                              writePng};
    const int type = fileTypeBox->currentIndex();
    const QString target = targetPath();
    const QString folder = targetpath::folderPart(target);
    // A target without a folder would land wherever the program was started.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        emit folderMissing(pathErrorMessage);
        return false;
    }
    if (type < 0 || type >= static_cast<int>(std::size(writers)))
        return false;
    // A picture kept from before (the name "Snippet" is proposed every time)
    // is not lost without a word; this snippet's own file is simply renewed.
    if (QFileInfo::exists(target) && !writtenBySnippet_.contains(QFileInfo(target).absoluteFilePath()) &&
        !bildfang::askYesNo(this, QStringLiteral("Bildfang"),
                            QStringLiteral("Die Datei „%1“ gibt es schon. Soll sie ersetzt werden?")
                                .arg(QDir::toNativeSeparators(target))))
        return true;
    // The copy shares the pixels; an edit meanwhile makes its own.
    const gfx::Bitmap picture = sources_.picture();
    const auto write = writers[type];
    saver_ = QThread::create([this, write, picture, target, thenUpload, type = selectedType()] {
        std::exception_ptr error;
        try {
            write(picture, target);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [=, this] { saveDone(error, target, type, thenUpload); }, Qt::QueuedConnection);
    });
    saveButton->setCaption(QStringLiteral("Speichert …"));
    saver_->start();
    return true;
}

void SaveWindow::saveDone(std::exception_ptr error, const QString& file, const QString& type,
                          bool thenUpload) {
    saver_->wait();
    delete saver_;
    saver_ = nullptr;
    saveButton->setCaption(QStringLiteral("Speichern"));
    // The error reaches the same box as it did when the save ran on this thread.
    if (error) {
        bildfang::runGuarded([&] { std::rethrow_exception(error); });
    } else {
        writtenBySnippet_.insert(QFileInfo(file).absoluteFilePath());
        // Seen however the save was started: by Enter or by a click.
        setTextColor(fileNameField, kGreen);
        savedFlashTimer->start();
    }
    if (!error && thenUpload && QFileInfo(file).isFile())
        startUpload(file, type);
    emit saveFinished();
}

void SaveWindow::onFileNameEntered() {
    saveButton->click();
    setTextColor(fileNameField, kGreen);
}

void SaveWindow::endSavedFlash() {
    setTextColor(fileNameField, gfx::clBlack);
    savedFlashTimer->stop();
}

void SaveWindow::openLink() {
    openWebLink(linkField->caption());
}

void SaveWindow::openWebLink(const QString& link) {
    if (!upload::isWebLink(link))
        return;
    bool opened = false;
    try {
        opened = platform::current().openUrl(link);
    } catch (...) {
        // Reported below; the link stays in the field and on the clipboard.
    }
    if (!opened)
        bildfang::showErrorBox(
            QStringLiteral("Die Adresse „%1“ konnte nicht im Browser geöffnet werden. Sie steht "
                           "im Feld und in der Zwischenablage.")
                .arg(link));
}

void SaveWindow::openFolderChooser() {
    // Read now, not watched: the rows stay put while the user picks.
    refreshFolderTree();
    hideTargetRows();
    unfoldChooser();
    storeFolderButton->setVisible(settings::IniFile(settingsFile()).exists());
}

void SaveWindow::hideTargetRows() {
    for (QWidget* w : {static_cast<QWidget*>(chooseFolderButton), static_cast<QWidget*>(pathField),
                       static_cast<QWidget*>(targetPanel), static_cast<QWidget*>(actionPanel)})
        w->hide();
}

void SaveWindow::showTargetRows() {
    for (QWidget* w : {static_cast<QWidget*>(chooseFolderButton), static_cast<QWidget*>(pathField),
                       static_cast<QWidget*>(targetPanel), static_cast<QWidget*>(actionPanel)})
        w->show();
    targetPanel->update();
}

void SaveWindow::unfoldChooser() {
    folderChooser->show();
    folderChooser->raise();
    if (height() == kFoldedHeight) {
        for (int h = kFoldedHeight; h <= unfoldHeight; ++h) {
            setClientHeight(h);
            folderChooser->resize(folderChooser->width(), h);
            folderTree->resize(folderTree->width(), h - kTreeTop - kTreeBottomRoom);
        }
        QCoreApplication::processEvents();
    }
    folderTree->show();
    const int top = folderChooser->height() - storeFolderButton->height() - 5;
    for (FlatButton* b : {storeFolderButton, chooserCancelButton, chooserOkButton})
        b->move(b->x(), top);
}

void SaveWindow::closeFolderChooser() {
    showTargetRows();
    folderChooser->hide();
    // Closed while folded (a click on the path field does that), the height
    // says nothing about the chooser; keeping it would fold the chooser to nothing.
    if (height() > kFoldedHeight)
        unfoldHeight = height();
    for (int h = height(); h >= kFoldedHeight; --h) {
        setClientHeight(h);
        folderChooser->resize(folderChooser->width(), h);
    }
    QCoreApplication::processEvents();
}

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
    closeChooserButton->click();
}

void SaveWindow::cancelFolderChooser() {
    closeChooserButton->click();
    const settings::IniFile ini(settingsFile());
    setTarget(targetpath::compose(settings::readCancelFolder(ini, desktopFolder),
                                  fileNameField->text(), selectedType()));
}

void SaveWindow::openForSaveAs() {
    showToUser(this);
    const QString output = platform::outputFolder(platform::current());
    const QString fallback = output.isEmpty() ? QString() : targetpath::inFolder(output, QString());
    const settings::IniFile ini(settingsFile());
    const QString folder = settings::readSaveAsFolder(ini, fallback);
    // The path is rebuilt as the name changes; ours then replaces it.
    fileNameField->setText(folder.isEmpty() ? QString() : QStringLiteral("Snippet"));
    setTarget(folder + fileNameField->text() + QLatin1Char('.') + selectedType());
}

void SaveWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!placed_) {
        placed_ = true;
        centreFrameIn(this, platform::primaryAvailableArea());
    }
}

void SaveWindow::startUpload(const QString& file, const QString& type) {
    const InstallSettings& install = install_;
    upload::Request request;
    request.host = install.uploadHost;
    request.path = install.uploadPath;
    request.apiKey = install.apiKey;
    request.extraCaFile = install.extraCaFile;
    request.connectTimeoutSeconds = install.connectTimeoutSeconds;
    request.lowSpeedSeconds = install.lowSpeedSeconds;
    request.lowSpeedBytes = install.lowSpeedBytes;
    request.totalTimeoutSeconds = install.totalTimeoutSeconds;
    request.file = file;
    request.type = type;

    // The exchange runs on its own thread so the windows keep working; its
    // outcome is handed back to this window's thread.
    QThread* thread = QThread::create([this, request] {
        const upload::Outcome outcome = upload::postUpload(request, cancelUploads_);
        QThread* self = QThread::currentThread();
        QMetaObject::invokeMethod(
            this,
            [this, self, outcome, request] {
                uploadDone(self, outcome, request.file, request.type);
            },
            Qt::QueuedConnection);
    });
    if (uploads_.empty())
        lastLink_ = linkField->caption();
    uploads_.push_back(thread);
    linkField->setCaption(kUploadingText);
    thread->start();
}

void SaveWindow::uploadDone(QThread* thread, const upload::Outcome& outcome, const QString& file,
                            const QString& type) {
    thread->wait();
    uploads_.erase(std::remove(uploads_.begin(), uploads_.end(), thread), uploads_.end());
    delete thread;
    // The field shows the last link again (or the new one) once nothing is under way.
    if (uploads_.empty())
        linkField->setCaption(lastLink_);
    bildfang::runGuarded([&] {
        if (outcome.ok)
            processReply(outcome.reply, file, type, outcome.sentFile);
        else
            bildfang::showErrorBox(QStringLiteral("Das Bild konnte nicht hochgeladen werden: ") +
                                   outcome.error);
    });
    emit uploadFinished();
}

void SaveWindow::processReply(const QString& reply, const QString& file, const QString& type,
                              const std::optional<platform::FileIdentity>& sentFile) {
    const QString link = upload::extractImageLink(reply, type);
    // Without a web address the host did not take the picture, or answered
    // with something we must not hand on (javascript:, file:): the file, the
    // clipboard and the last link stay as they are, and the user hears of it.
    if (!upload::isWebLink(link)) {
        bildfang::showErrorBox(
            link.isEmpty()
                ? QStringLiteral(
                      "Das Bild konnte nicht hochgeladen werden: die Antwort des Servers "
                      "enthält keinen Bildlink. Die Datei bleibt gespeichert.")
                : QStringLiteral("Das Bild konnte nicht hochgeladen werden: der Server nennt "
                                 "keine Webadresse als Bildlink. Die Datei bleibt gespeichert."));
        return;
    }
    lastLink_ = link;
    if (uploads_.empty())
        linkField->setCaption(link);
    platform::current().setClipboardText(link);
    const settings::OptionState options = sources_.options();
    if (options.openInBrowser)
        openWebLink(link);
    // Only the file whose bytes the host has goes: a picture saved under the
    // same name while the upload ran was never sent, and stays.
    if (!options.keepLocalCopy && sentFile)
        platform::removeFileIfSame(file, *sentFile);
}
