// The save window's upload to a target the user chose in the options; the
// installation's own host keeps its road in SaveWindow.cpp.
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "save/SaveWindow.h"

#include <QThread>

#include <algorithm>

void SaveWindow::startChosenUpload(const upload::ChosenTarget& target, const QString& file) {
    // The exchange runs on its own thread so the windows keep working; its
    // outcome is handed back to this window's thread.
    QThread* thread = QThread::create([this, target, file, install = install_] {
        const upload::UploadResult result =
            upload::uploadFile(target, file, install, cancelUploads_);
        QThread* self = QThread::currentThread();
        QMetaObject::invokeMethod(
            this, [this, self, result, file] { chosenUploadDone(self, result, file); },
            Qt::QueuedConnection);
    });
    if (uploads_.empty())
        lastLink_ = linkField->caption();
    uploads_.push_back(thread);
    linkField->setCaption(kUploadingText);
    thread->start();
}

void SaveWindow::chosenUploadDone(QThread* thread, const upload::UploadResult& result,
                                  const QString& file) {
    thread->wait();
    uploads_.erase(std::remove(uploads_.begin(), uploads_.end(), thread), uploads_.end());
    delete thread;
    if (uploads_.empty())
        linkField->setCaption(lastLink_);
    bildfang::runGuarded([&] {
        // A failure keeps the file, the last link and the clipboard as they were.
        if (!result.ok) {
            bildfang::showErrorBox(QStringLiteral("Das Bild konnte nicht hochgeladen werden: ") +
                                   result.error + QStringLiteral(". Die Datei bleibt gespeichert."));
            return;
        }
        upload::recordUpload(file, result.link, result.deletionLink);
        handOnLink(result.link, file, result.sentFile);
    });
    emit uploadFinished();
}
