/*
 * Runs the save window: the user names a picture, picks its type and folder, and a click writes
 * the file and may upload it. The path field's caption holds the target path; the name, type and
 * folder handlers rewrite it, and saving and uploading read it back. The folder chooser is a panel
 * laid over the same window, which grows and shrinks with it, so the height tells whether it is
 * open. Each upload has its own worker thread, whose outcome comes back through uploadDone on the
 * window's thread and, if it succeeded, goes on to ProcessReply.
 */
#include "save/uSpeichern.h"

#include "app/ErrorBox.h"
#include "app/InstallSettings.h"
#include "app/Windows.h"
#include "app/uCodes.h"
#include "app/uMain.h"
#include "controls/FlatButton.h"
#include "controls/_Checkbox.h"
#include "controls/_Panel.h"
#include "errors/uErrors.h"
#include "platform/Platform.h"
#include "save/PictureConvert.h"
#include "save/TargetPath.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "settings/WindowSettings.h"
#include "settings/uOptionen.h"
#include "view/uView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

using controls::newFlatButton;
using controls::XButton;

namespace {

constexpr gfx::TColor kDarkGrey = gfx::RGB(75, 75, 75);
constexpr gfx::TColor kButtonGrey = gfx::RGB(134, 134, 134);
constexpr gfx::TColor kOrange = gfx::RGB(255, 128, 0);
constexpr gfx::TColor kScissorFace = gfx::RGB(40, 40, 40);
constexpr gfx::TColor kChooserGrey = gfx::RGB(216, 216, 216);
constexpr gfx::TColor kGreen = gfx::RGB(0, 128, 0);
// The tree starts 48 pixels down, under the hint text, and leaves 30 pixels below it for the row
// of buttons, which are 20 high and end 5 above the edge.
constexpr int kTreeTop = 48;
constexpr int kTreeBottomRoom = 30;

controls::XPanel* panel(QWidget* parent, const QRect& place, gfx::TColor color, gfx::TColor captionColor) {
    auto* p = new controls::XPanel(parent);
    p->setGeometry(place);
    p->setColor(color);
    p->setCaptionColor(captionColor);
    p->setCaptionPosition(controls::TCapPos::pTop);
    p->setOverlay(false);
    return p;
}

void setTextColor(QWidget* w, gfx::TColor color) {
    // Input fields draw with the Text role and labels with WindowText; setting both lets one
    // helper serve either.
    QPalette palette = w->palette();
    palette.setColor(QPalette::Text, gfx::toQColor(color));
    palette.setColor(QPalette::WindowText, gfx::toQColor(color));
    w->setPalette(palette);
}

} // namespace

TfrmBildSpeichern::TfrmBildSpeichern()
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    // Closing only hides it; it must not end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral(" "));
    // The controls must exist first: FormCreate measures the panels, sets the type and selects a
    // folder in the tree.
    buildControls();
    FormCreate();
}

TfrmBildSpeichern::~TfrmBildSpeichern() {
    // An upload still under way is cut short; its outcome has nobody to go to.
    cancelUploads_ = true;
    // The wait has to finish before the window goes, because a worker reads cancelUploads_ and
    // posts its outcome to this object. An outcome posted by then is dropped with the window, so
    // uploadDone does not delete the same thread again.
    for (QThread* thread : uploads_) {
        thread->wait();
        delete thread;
    }
}

void TfrmBildSpeichern::buildControls() {
    const gfx::Font text13 = gfx::arial(13, gfx::clBlack);
    const gfx::Font bold11 = gfx::arial(11, gfx::clWindowText, true);

    P1 = panel(this, {0, 0, 329, 86}, kDarkGrey, gfx::RGB(240, 240, 240));
    tfDateiName = new QLineEdit(P1);
    tfDateiName->setGeometry(8, 9, 121, 21);
    tfDateiName->setFont(gfx::toQFont(text13));
    QPalette white = tfDateiName->palette();
    white.setColor(QPalette::Base, Qt::white);
    tfDateiName->setPalette(white);
    setTextColor(tfDateiName, gfx::clBlack);
    cbDateiTyp = new QComboBox(P1);
    cbDateiTyp->setGeometry(135, 8, 81, 24);
    cbDateiTyp->setFont(gfx::toQFont(text13));
    // The order is fixed by BildSpeichern, which switches on the index: 0 is bmp, 1 is jpg, 2 is
    // png. The texts matter too, since selectedType hands them on as the file's extension and the
    // upload's type.
    cbDateiTyp->addItems({QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")});
    cbShareOn = new controls::XCheckbox(P1);
    cbShareOn->setGeometry(224, 9, 97, 22);
    cbShareOn->setCaption(QStringLiteral("  Hochladen"));
    cbShareOn->setCaptionFont(gfx::arial(13, gfx::clWhite));
    cbShareOn->setChar('a');
    cbShareOn->setCharSet(controls::TCharSet::Webdings);
    cbShareOn->setColorChecked(gfx::RGB(128, 255, 0));
    cbShareOn->setColorBorder(gfx::clBlack);
    cbShareOn->setChecked(false);
    btnSaveDirectory = newFlatButton(P1, {8, 36, 81, 20}, QStringLiteral("Speicherort:"), bold11,
                                     kButtonGrey, kButtonGrey);
    pnPfad = newFlatButton(P1, {88, 36, 233, 20}, QString(), bold11, kButtonGrey, kButtonGrey);
    XButton1 = newFlatButton(P1, {8, 55, 81, 24}, QStringLiteral("Bildlink:"), bold11, kButtonGrey,
                             kButtonGrey);
    pnURL = newFlatButton(P1, {88, 55, 201, 24}, QString(), bold11, kButtonGrey, kButtonGrey);
    btnInternet =
        newFlatButton(P1, {288, 55, 33, 24}, QStringLiteral("ü"),
                      gfx::Font{QStringLiteral("Webdings"), 16}, kButtonGrey, kButtonGrey);

    P2 = panel(this, {0, 85, 329, 41}, kDarkGrey, gfx::clGray);
    btnScissor = newFlatButton(P2, {8, 7, 81, 28}, QStringLiteral("Neu"),
                               gfx::arial(11, gfx::clWhite, true), kScissorFace, kScissorFace);
    btnScissor->setFontHoverColor(gfx::clWhite);
    // A scissors glyph over the button's left end; clicks fall through to the button.
    imgScissor = new QLabel(QString(QChar(0x2702)), P2);
    imgScissor->setGeometry(8, 4, 28, 29);
    imgScissor->setAlignment(Qt::AlignCenter);
    QFont scissorFont(gfx::resolveFamily(QStringLiteral("Webdings")));
    scissorFont.setPixelSize(18);
    imgScissor->setFont(scissorFont);
    setTextColor(imgScissor, gfx::clWhite);
    imgScissor->setAttribute(Qt::WA_TransparentForMouseEvents);
    btnSave =
        newFlatButton(P2, {134, 11, 88, 20}, QStringLiteral("Speichern"), bold11, kOrange, kOrange);
    btnAbbrechen = newFlatButton(P2, {226, 11, 95, 20}, QStringLiteral("Abbrechen"), bold11,
                                 kButtonGrey, kButtonGrey);

    // The chooser covers both panels from the top left corner and stays hidden until
    // btnSaveDirectoryclick opens it.
    pPath = panel(this, {0, 0, 329, kFoldedHeight}, kChooserGrey, gfx::clGray);
    pPath->hide();
    Label1 = new QLabel(
        QStringLiteral("Wählen Sie hier einen Pfad in dem Ihren Bilder gespeichert werden."), pPath);
    Label1->setGeometry(8, 8, 269, 32);
    Label1->setWordWrap(true);
    Label1->setFont(gfx::toQFont(text13));
    setTextColor(Label1, gfx::clBlack);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    btnCloseEditPath =
        newFlatButton(pPath, {296, 8, 25, 25}, QStringLiteral("r"),
                      gfx::Font{QStringLiteral("Webdings"), 19}, gfx::clSilver, gfx::clSilver);

    // The model lists folders and drives only, so a click in the tree can never pick a file.
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(pPath);
    // The height of 65 is provisional; WMCNRButtonDown sizes the tree while the chooser unfolds.
    ShellTreeView1->setGeometry(8, kTreeTop, 313, 65);
    ShellTreeView1->setModel(folders_);
    // Column 0 is the folder's name; the size, type and date columns after it are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setIndentation(19);
    ShellTreeView1->setRootIsDecorated(false);
    ShellTreeView1->setFont(gfx::toQFont(gfx::arial(11)));
    ShellTreeView1->hide();
    connect(ShellTreeView1, &QTreeView::clicked, this,
            [this] { bildfang::runGuarded([this] { ShellTreeView1Click(); }); });

    btnSavePath = newFlatButton(pPath, {78, 100, 88, 20}, QStringLiteral("Speichern"), bold11,
                                kOrange, kOrange);
    btnOk = newFlatButton(pPath, {168, 100, 56, 20}, QStringLiteral("Ok"), bold11, kButtonGrey,
                          kButtonGrey);
    btnAbortPath = newFlatButton(pPath, {226, 100, 95, 20}, QStringLiteral("Abbrechen"), bold11,
                                 kButtonGrey, kButtonGrey);

    // Started by each click on save, it gives the file name its black colour back after 450 ms.
    // Timer2Timer stops it, so it fires once per start.
    Timer2 = new QTimer(this);
    Timer2->setInterval(450);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

    // The signals are connected after the fields have been filled, so that filling them runs no
    // handler.
    connect(tfDateiName, &QLineEdit::textChanged, this,
            [this] { bildfang::runGuarded([this] { tfDateiNameChange(); }); });
    connect(tfDateiName, &QLineEdit::returnPressed, this,
            [this] { bildfang::runGuarded([this] { tfDateiNameKeyPress(); }); });
    connect(cbDateiTyp, &QComboBox::currentIndexChanged, this,
            [this] { bildfang::runGuarded([this] { cbDateiTypChange(); }); });
    btnSave->setOnclick([this](QObject*) { btnSaveclick(); });
    btnAbbrechen->setOnclick([this](QObject*) { btnAbbrechenclick(); });
    btnScissor->setOnclick([this](QObject*) { btnScissorclick(); });
    btnInternet->setOnclick([this](QObject*) { btnInternetclick(); });
    btnSaveDirectory->setOnclick([this](QObject*) { btnSaveDirectoryclick(); });
    // A click on the path field does the same as the chooser's save button: it stores the selected
    // folder, even while the chooser is closed.
    pnPfad->setOnclick([this](QObject*) { btnSavePathclick(); });
    btnCloseEditPath->setOnclick([this](QObject*) { btnCloseEditPathclick(); });
    // Ok closes the chooser by the close button's route and writes no settings; the folder clicked
    // in the tree is already in the path field.
    btnOk->setOnclick([this](QObject*) { btnCloseEditPath->Click(); });
    btnSavePath->setOnclick([this](QObject*) { btnSavePathclick(); });
    btnAbortPath->setOnclick([this](QObject*) { btnAbortPathclick(); });
}

void TfrmBildSpeichern::FormCreate() {
    // P2 starts at y 85 and so covers the last row of P1, hence the one pixel less: 86 + 41 - 1 =
    // 126.
    setClientHeight(P1->height() + P2->height() - 1);
    {
        // The handler is already connected; without the blocker, choosing jpg here would run
        // cbDateiTypChange and compose a target while the path field is still empty.
        const QSignalBlocker quiet(cbDateiTyp);
        cbDateiTyp->setCurrentIndex(1);
    }
    // The height the chooser opens to the first time; btnCloseEditPathclick later stores the
    // height it was closed at.
    unfoldHeight = 225;
    pathErrorMessage = QStringLiteral(
        "Ihr Bild konnte nicht gespeichert werden, der angegebene Pfad existiert nicht mehr. "
        "Wählen Sie einen anderen.");
    const QString desktop = GetSpecialFolder(CSIDL_DESKTOPDIRECTORY);
    desktopFolder = desktop.isEmpty() ? QString() : targetpath::inFolder(desktop, QString());
    // Without a desktop folder the tree opens at the root, and desktopFolder stays empty.
    selectFolder(desktop.isEmpty() ? QDir::rootPath() : desktop);
}

// A fixed size keeps the user from resizing the window, so its height changes only by calls made
// here, and the chooser can tell its state from it.
void TfrmBildSpeichern::setClientHeight(int height) { setFixedSize(P1->width(), height); }

QString TfrmBildSpeichern::targetPath() const { return pnPfad->caption(); }

void TfrmBildSpeichern::setTarget(const QString& path) { pnPfad->setCaption(path); }

QString TfrmBildSpeichern::selectedType() const { return cbDateiTyp->currentText(); }

QString TfrmBildSpeichern::settingsFile() const {
    return settings::settingsFilePath(frmOptionen->productFolderName, frmOptionen->settingsFolderName);
}

// Empty while nothing is selected in the tree; callers have to expect that.
QString TfrmBildSpeichern::selectedFolder() const {
    const QModelIndex current = ShellTreeView1->currentIndex();
    return current.isValid() ? folders_->filePath(current) : QString();
}

void TfrmBildSpeichern::selectFolder(const QString& folder) {
    const QModelIndex index = folders_->index(folder);
    // A folder that does not exist has no index; the tree then keeps its present selection.
    if (!index.isValid())
        return;
    // The row becomes visible only when all its parents are open, so they are expanded before the
    // tree scrolls to it.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ShellTreeView1->expand(up);
    ShellTreeView1->expand(index);
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
}

void TfrmBildSpeichern::refreshFolderTree() {
    // Read before the model is exchanged, because the selection is lost with the old one.
    const QString keep = selectedFolder();
    // A fresh model forgets every folder it had read, including vanished ones.
    QFileSystemModel* old = folders_;
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(old->filter());
    folders_->setRootPath(QDir::rootPath());
    ShellTreeView1->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    // Deleted only now, after its filter has been copied and the view has moved to the new model.
    delete old;
    // A vanished folder gives way to its nearest existing parent, so the
    // user starts looking where the pictures used to go.
    QString folder = keep.isEmpty() ? GetSpecialFolder(CSIDL_DESKTOPDIRECTORY) : keep;
    // If /a/b/c and /a/b are gone but /a exists, the loop ends at /a. The root is its own parent;
    // should even that not be a folder, the path becomes empty, which ends the loop and selects
    // the root below.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder = QFileInfo(folder).path() == folder ? QString() : QFileInfo(folder).path();
    selectFolder(folder.isEmpty() ? QDir::rootPath() : folder);
}

void TfrmBildSpeichern::tfDateiNameChange() {
    const settings::IniFile ini(settingsFile());
    // Typing a name asks the settings for the folder again, handing over the one now in the path
    // field; a change of type does not consult them.
    const QString folder = settings::readMainFolder(ini, targetpath::folderPart(targetPath()));
    setTarget(targetpath::compose(folder, tfDateiName->text(), selectedType()));
}

void TfrmBildSpeichern::cbDateiTypChange() {
    // Only the extension changes: the folder the user sees stays where it is.
    setTarget(targetpath::compose(targetpath::folderPart(targetPath()), tfDateiName->text(),
                                  selectedType()));
}

void TfrmBildSpeichern::ShellTreeView1Click() {
    const QString folder = selectedFolder();
    if (folder.isEmpty())
        return;
    // Remembered apart from the tree's selection, because btnSavePathclick stores the two as
    // separate values. The path field follows at once, so a save without closing by the save
    // button already uses this folder.
    chosenFolder = targetpath::inFolder(folder, QString());
    setTarget(targetpath::compose(chosenFolder, tfDateiName->text(), selectedType()));
}

void TfrmBildSpeichern::btnAbbrechenclick() {
    const settings::IniFile ini(settingsFile());
    // Cancelling puts the folder from the settings back but keeps the name and type, so the window
    // shows that target when it is opened again.
    setTarget(targetpath::compose(settings::readCancelFolder(ini, desktopFolder),
                                  tfDateiName->text(), selectedType()));
    close();
}

void TfrmBildSpeichern::btnSaveclick() {
    if (cbShareOn->checked())
        CheckSslLibraries();
    // If the error window is open after the check, the upload is switched off but the picture is
    // still saved.
    if (frmErrors->isVisible())
        cbShareOn->setChecked(false);
    const bool saved = BildSpeichern();
    Timer2->start();
    // The upload reads the picture from disk, so it starts only when a file really lies at the
    // target. A failed save keeps an older file of that name from being sent.
    if (saved && cbShareOn->checked() && QFileInfo(targetPath()).isFile())
        startUpload();
}

bool TfrmBildSpeichern::BildSpeichern() {
    const gfx::Bitmap& picture = frmView->currentPicture();
    const QString target = targetPath();
    const QString folder = targetpath::folderPart(target);
    // A target without a folder would land wherever the program was started.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // The cases follow the order of the entries in cbDateiTyp; with nothing selected the index
        // is -1 and the save fails without a message.
        switch (cbDateiTyp->currentIndex()) {
        case 0:
            SaveAsBmp(picture, target);
            return true;
        case 1:
            SaveAsJpg(picture, target);
            return true;
        case 2:
            SaveAsPng(picture, target);
            return true;
        default:
            return false;
        }
    }
    // Reached when the folder is missing or empty: the error window opens with a button for
    // choosing another path, and the false result stops the upload.
    frmErrors->setLines({pathErrorMessage});
    frmErrors->btnSolve->setCaption(kNeuenPfadWaehlen);
    frmErrors->btnSolve->show();
    frmErrors->show();
    frmErrors->raise();
    return false;
}

void TfrmBildSpeichern::tfDateiNameKeyPress() {
    // Enter takes the same route as the save button. The green afterwards is short-lived, because
    // the click has started Timer2, which turns the text black again.
    btnSave->Click();
    setTextColor(tfDateiName, kGreen);
}

void TfrmBildSpeichern::Timer2Timer() {
    setTextColor(tfDateiName, gfx::clBlack);
    Timer2->stop();
}

void TfrmBildSpeichern::btnScissorclick() { frmMain->btnNeu->Click(); }

void TfrmBildSpeichern::btnInternetclick() {
    const QString link = pnURL->caption();
    // The caption was cut out of a server's reply, so it is checked here before it reaches the
    // browser. Clicks by the user and the automatic one from ProcessReply both pass this point.
    if (link.isEmpty() || !upload::isWebLink(link))
        return;
    try {
        platform::current().openUrl(link);
    } catch (...) {
        // The link stays in the field and on the clipboard; a browser that fails is not ours.
    }
}

void TfrmBildSpeichern::btnSaveDirectoryclick() {
    FoldDown();
    WMCNRButtonDown();
    // Without a settings file there is nowhere to store a folder, so the save button is hidden and
    // Ok and cancel remain.
    btnSavePath->setVisible(settings::IniFile(settingsFile()).exists());
}

void TfrmBildSpeichern::FoldDown() {
    for (QWidget* w : {static_cast<QWidget*>(btnSaveDirectory), static_cast<QWidget*>(pnPfad),
                       static_cast<QWidget*>(P1), static_cast<QWidget*>(P2)})
        w->hide();
}

void TfrmBildSpeichern::FoldUp() {
    for (QWidget* w : {static_cast<QWidget*>(btnSaveDirectory), static_cast<QWidget*>(pnPfad),
                       static_cast<QWidget*>(P1), static_cast<QWidget*>(P2)})
        w->show();
    P1->update();
}

void TfrmBildSpeichern::WMCNRButtonDown() {
    pPath->show();
    pPath->raise();
    // Unfolding runs only from the folded height; if the chooser is already open, the rest merely
    // shows the tree and places the buttons again.
    if (height() == kFoldedHeight) {
        // The window, the panel and the tree grow together one pixel at a time. At the first
        // opening they end at 225, which leaves the tree 225 - 48 - 30 = 147 pixels.
        for (int h = kFoldedHeight; h <= unfoldHeight; ++h) {
            setClientHeight(h);
            pPath->resize(pPath->width(), h);
            ShellTreeView1->resize(ShellTreeView1->width(), h - kTreeTop - kTreeBottomRoom);
        }
        QCoreApplication::processEvents();
    }
    ShellTreeView1->show();
    // Worked out from the final height, so it must follow the loop: 225 - 20 - 5 puts the three
    // buttons at y 200.
    const int top = pPath->height() - btnSavePath->height() - 5;
    for (XButton* b : {btnSavePath, btnAbortPath, btnOk})
        b->move(b->x(), top);
}

void TfrmBildSpeichern::btnCloseEditPathclick() {
    // The normal panels come back before the chooser is hidden, so the shrinking window shows them
    // and not an empty area.
    FoldUp();
    pPath->hide();
    // Closed while folded (a click on the path field does that), the height
    // says nothing about the chooser; keeping it would fold the chooser to nothing.
    if (height() > kFoldedHeight)
        unfoldHeight = height();
    // If the window is folded already, the loop runs once and sets the size it has.
    for (int h = height(); h >= kFoldedHeight; --h) {
        setClientHeight(h);
        pPath->resize(pPath->width(), h);
    }
    QCoreApplication::processEvents();
}

void TfrmBildSpeichern::btnSavePathclick() {
    settings::IniFile ini(settingsFile());
    // Only an existing settings file is updated; without one the click just closes the chooser.
    if (ini.exists()) {
        const QString current = targetpath::inFolder(selectedFolder(), QString());
        // Before any click in the tree the selected folder is the one to keep:
        // an empty stored folder would make every later save fail.
        settings::writeChosenFolders(ini, current, chosenFolder.isEmpty() ? current : chosenFolder);
    }
    btnCloseEditPath->Click();
}

void TfrmBildSpeichern::btnAbortPathclick() {
    // The chooser closes first, then the path field drops whatever was clicked in the tree and
    // takes the folder from the settings.
    btnCloseEditPath->Click();
    const settings::IniFile ini(settingsFile());
    setTarget(targetpath::compose(settings::readCancelFolder(ini, desktopFolder),
                                  tfDateiName->text(), selectedType()));
}

void TfrmBildSpeichern::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred at the first showing only, so that later it reappears where the user left it. On a
    // free area of 1920 by 1040 with a window of 329 by 126, the corner goes to (959 - 164, 519 -
    // 62), that is (795, 457).
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrmBildSpeichern::startUpload() {
    const InstallSettings& install = installSettings();
    // Filled here on the window's thread, because the worker must not read the controls. It gets
    // its own copy, so the user can change name and type during the transfer.
    upload::Request request;
    request.host = install.uploadHost;
    request.path = install.uploadPath;
    request.apiKey = install.apiKey;
    request.extraCaFile = install.extraCaFile;
    request.connectTimeoutSeconds = install.connectTimeoutSeconds;
    request.lowSpeedSeconds = install.lowSpeedSeconds;
    request.file = targetPath();
    request.type = selectedType();

    // The exchange runs on its own thread so the windows keep working; its
    // outcome is handed back to this window's thread.
    QThread* thread = QThread::create([this, request] {
        const upload::Outcome outcome = upload::postUpload(request, cancelUploads_);
        QThread* self = QThread::currentThread();
        // Queued to this window, the call runs in its event loop and not on the worker. The file
        // and type travel along because the fields may show something else by then, and the thread
        // pointer tells uploadDone which upload has ended.
        QMetaObject::invokeMethod(
            this, [this, self, outcome, request] { uploadDone(self, outcome, request.file, request.type); },
            Qt::QueuedConnection);
    });
    // Listed before it starts, so the destructor finds every thread that may be running.
    uploads_.push_back(thread);
    thread->start();
}

void TfrmBildSpeichern::uploadDone(QThread* thread, const upload::Outcome& outcome,
                                   const QString& file, const QString& type) {
    // The worker posts its outcome as its last act and may not quite have ended; deleting a
    // QThread that still runs aborts the program.
    thread->wait();
    // Taken off the list before it is deleted, so the destructor does not wait on a dead pointer.
    uploads_.erase(std::remove(uploads_.begin(), uploads_.end(), thread), uploads_.end());
    delete thread;
    bildfang::runGuarded([&] {
        if (outcome.ok)
            ProcessReply(outcome.reply, file, type);
        else
            bildfang::showErrorBox(QStringLiteral("Das Bild konnte nicht hochgeladen werden: ") +
                                   outcome.error);
    });
    // Sent after a failed upload as well as a successful one, once the thread is gone and the
    // outcome has been shown.
    emit uploadFinished();
}

void TfrmBildSpeichern::ProcessReply(const QString& reply, const QString& file, const QString& type) {
    const QString link = upload::extractImageLink(reply, type);
    // Set even when no link was found, so that the link of an earlier upload does not stay in the
    // field.
    pnURL->setCaption(link);
    if (link.isEmpty()) {
        // No link means the host did not take the picture: the file and the
        // clipboard stay as they are, and the user hears of it.
        bildfang::showErrorBox(QStringLiteral(
            "Das Bild konnte nicht hochgeladen werden: die Antwort des Servers enthält keinen "
            "Bildlink. Die Datei bleibt gespeichert."));
        return;
    }
    // The link is on the clipboard before the browser is tried, so it is there even if no browser
    // opens.
    platform::current().setClipboardText(link);
    if (frmOptionen->cbBrowser->checked() && !pnURL->caption().isEmpty())
        btnInternet->Click();
    if (!frmOptionen->cbSpeicherart->checked() && QFileInfo(file).isFile())
        platform::current().deleteForGood(file);
}
