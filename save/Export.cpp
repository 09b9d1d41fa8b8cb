#include "save/Export.h"

#include "controls/ErrorBox.h"
#include "platform/Platform.h"
#include "platform/posix/FileIdentity.h"
#include "save/ImageWriter.h"

#include <QFutureWatcher>
#include <QPromise>

#include <exception>
#include <memory>
#include <utility>

namespace {

// Runs `work` on a thread of `pool`; its result comes through the future.
template <typename T, typename F> QFuture<T> runIn(QThreadPool& pool, F work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

QString extensionOf(FileType type) {
    switch (type) {
    case FileType::Bmp:
        return QStringLiteral("bmp");
    case FileType::Jpeg:
        return QStringLiteral("jpg");
    case FileType::Png:
        return QStringLiteral("png");
    }
    return {};
}

Export::Export(const InstallSettings& install, const settings::Options& options, QObject* parent)
    : QObject(parent), install_(install), options_(options) {
    // Uploads wait on the network, not on a core, and a slow one must not
    // hold up a save: every job gets a thread of its own.
    pool_.setMaxThreadCount(64);
}

Export::~Export() {
    cancelUploads_ = true;
    pool_.waitForDone();
}

bool Export::save(const gfx::Bitmap& picture, const QString& target, FileType type) {
    if (saving_)
        return false;
    void (*write)(const gfx::Bitmap&, const QString&) = type == FileType::Bmp    ? writeBmp
                                                        : type == FileType::Jpeg ? writeJpeg
                                                                                 : writePng;
    // The picture is a copy sharing the pixels; an edit meanwhile makes its own.
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, target, type] {
        watcher->deleteLater();
        const QString error = watcher->result();
        saving_ = false;
        emit savingChanged(false);
        if (error.isNull())
            emit saved(target, type);
        else
            emit failed(error);
    });
    saving_ = true;
    emit savingChanged(true);
    // The message of a failure, as the error box would have said it on this thread.
    watcher->setFuture(runIn<QString>(pool_, [write, picture, target]() -> QString {
        try {
            write(picture, target);
            return {};
        } catch (...) {
            return bildfang::describeCurrentException();
        }
    }));
    return true;
}

void Export::upload(const QString& file, FileType type) {
    if (const QString target = options_.state().uploadTarget; !target.isEmpty()) {
        uploadToChosen(upload::chooseTarget(target, install_), file);
        return;
    }
    const upload::Request request = upload::builtInRequest(install_, file, extensionOf(type));

    auto* watcher = new QFutureWatcher<upload::Outcome>(this);
    connect(watcher, &QFutureWatcher<upload::Outcome>::finished, this, [this, watcher, file, type] {
        watcher->deleteLater();
        --uploadsRunning_;
        emit uploadsChanged(uploadsRunning_);
        try {
            uploadDone(watcher->result(), file, type);
        } catch (...) {
            emit failed(bildfang::describeCurrentException());
        }
    });
    ++uploadsRunning_;
    emit uploadsChanged(uploadsRunning_);
    watcher->setFuture(runIn<upload::Outcome>(
        pool_, [this, request] { return upload::postUpload(request, cancelUploads_); }));
}

void Export::uploadDone(const upload::Outcome& outcome, const QString& file, FileType type) {
    if (!outcome.ok) {
        emit failed(QStringLiteral("Das Bild konnte nicht hochgeladen werden: ") + outcome.error);
        return;
    }
    const QString link = upload::extractImageLink(outcome.reply, extensionOf(type));
    // Without a web address the host did not take the picture, or answered
    // with something we must not hand on (javascript:, file:): the file, the
    // clipboard and the last link stay as they are, and the user hears of it.
    if (!upload::isWebLink(link)) {
        emit failed(
            link.isEmpty()
                ? QStringLiteral(
                      "Das Bild konnte nicht hochgeladen werden: die Antwort des Servers "
                      "enthält keinen Bildlink. Die Datei bleibt gespeichert.")
                : QStringLiteral("Das Bild konnte nicht hochgeladen werden: der Server nennt "
                                 "keine Webadresse als Bildlink. Die Datei bleibt gespeichert."));
        return;
    }
    upload::recordUpload(file, link, {});
    handOnLink(link, file, outcome.sentFile);
}

void Export::uploadToChosen(const upload::ChosenTarget& target, const QString& file) {
    auto* watcher = new QFutureWatcher<upload::UploadResult>(this);
    connect(watcher, &QFutureWatcher<upload::UploadResult>::finished, this, [this, watcher, file] {
        watcher->deleteLater();
        --uploadsRunning_;
        emit uploadsChanged(uploadsRunning_);
        const upload::UploadResult result = watcher->result();
        try {
            // A failure keeps the file, the last link and the clipboard as they were.
            if (!result.ok) {
                emit failed(QStringLiteral("Das Bild konnte nicht hochgeladen werden: ") +
                            result.error + QStringLiteral(". Die Datei bleibt gespeichert."));
                return;
            }
            upload::recordUpload(file, result.link, result.deletionLink);
            handOnLink(result.link, file, result.sentFile);
        } catch (...) {
            emit failed(bildfang::describeCurrentException());
        }
    });
    ++uploadsRunning_;
    emit uploadsChanged(uploadsRunning_);
    watcher->setFuture(runIn<upload::UploadResult>(pool_, [this, target, file] {
        return upload::uploadFile(target, file, install_, cancelUploads_);
    }));
}

void Export::handOnLink(const QString& link, const QString& file,
                        const std::optional<platform::FileIdentity>& sentFile) {
    emit uploaded(link);
    platform::current().setClipboardText(link);
    const settings::OptionState options = options_.state();
    if (options.openInBrowser)
        openLink(link);
    // Only the file whose bytes the host has goes: a picture saved under the
    // same name while the upload ran was never sent, and stays.
    if (!options.keepLocalCopy && sentFile)
        platform::removeFileIfSame(file, *sentFile);
}

void Export::openLink(const QString& link) {
    if (!upload::isWebLink(link))
        return;
    bool opened = false;
    try {
        opened = platform::current().openUrl(link);
    } catch (...) {
        // Reported below; the link stays in the field and on the clipboard.
    }
    if (!opened)
        emit failed(
            QStringLiteral("Die Adresse „%1“ konnte nicht im Browser geöffnet werden. Sie steht "
                           "im Feld und in der Zwischenablage.")
                .arg(link));
}
