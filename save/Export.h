#pragma once
// Saving and uploading, without a window: writes a picture to a file and
// sends saved files to the image host on workers of its own, so the windows
// keep working, and reports each outcome on the thread it was made on. The
// save window shows what it reports.
#include "gfx/Bitmap.h"
#include "save/Upload.h"
#include "save/UploadChoice.h"
#include "settings/InstallSettings.h"
#include "settings/Options.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>

// The formats the save window offers, in its list's order.
enum class FileType { Bmp, Jpeg, Png };
// "bmp", "jpg", "png": the extension, and what the host is told.
QString extensionOf(FileType type);

class Export : public QObject {
    Q_OBJECT
public:
    // `options` say, when a link comes back, whether it goes to the browser
    // and whether the local file stays.
    Export(const InstallSettings& install, const settings::Options& options,
           QObject* parent = nullptr);
    // A save under way is finished: the file must not be cut off. Uploads
    // still under way are cut short; their outcome has nobody to go to.
    ~Export() override;

    // Starts writing `picture` to `target` (through a temporary file beside
    // it); saved or failed follows. One save at a time: false, and nothing
    // started, while one is under way.
    bool save(const gfx::Bitmap& picture, const QString& target, FileType type);
    bool saving() const { return saving_; }

    // Starts sending `file` to the target the options name (the
    // installation's host when they name none); uploaded or failed follows.
    // Any number may run at once.
    void upload(const QString& file, FileType type);
    int uploadsRunning() const { return uploadsRunning_; }

    // Hands a web link to the browser; failed when none takes it. Anything
    // else (an empty field, another scheme) is not opened.
    void openLink(const QString& link);

signals:
    void savingChanged(bool saving);
    void saved(const QString& file, FileType type);
    // A save, an upload or the browser failed: the message for the user.
    void failed(const QString& message);
    // The number of uploads under way changed.
    void uploadsChanged(int running);
    // The host took the picture and gave this web link. Right after, it goes
    // to the clipboard and, as the options say, to the browser, and the file
    // sent is removed.
    void uploaded(const QString& link);

private:
    void uploadDone(const upload::Outcome& outcome, const QString& file, FileType type);
    void uploadToChosen(const upload::ChosenTarget& target, const QString& file);
    // A link the host gave: reported, copied, opened as the options say; the
    // file goes when only online was wanted.
    void handOnLink(const QString& link, const QString& file,
                    const std::optional<platform::FileIdentity>& sentFile);

    const InstallSettings& install_;
    const settings::Options& options_;
    QThreadPool pool_;
    std::atomic_bool cancelUploads_{false};
    bool saving_ = false;
    int uploadsRunning_ = 0;
};
