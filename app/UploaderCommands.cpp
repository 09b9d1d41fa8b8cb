/*
 * Carries out the upload commands, each function returning the process's exit code. Adding and
 * listing work on the console, while opening a definition reports in a window. Uploading runs in
 * two stages: the transfer under a console-only application object, then, if a display is named, a
 * second application object that tries to keep the link on the clipboard. Results go to standard
 * output and failures to standard error, so a script can read the link alone.
 */
#include "app/UploaderCommands.h"

#include "app/Application.h"
#include "controls/ErrorBox.h"
#include "platform/Platform.h"
#include "platform/Session.h"
#include "platform/posix/UserFolders.h"
#include "save/UploadChoice.h"
#include "save/UploadTargets.h"
#include "settings/IniFile.h"
#include "settings/InstallSettings.h"
#include "settings/OptionState.h"
#include "settings/SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace {

void print(std::FILE* stream, const QString& text) {
    // Converted to the locale's encoding, and flushed so the text is out before any later step,
    // such as opening a display.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The target the options window stored; the built-in host without a settings
// file. Found as the windows find it, before any display is opened.
QString storedTarget() {
    const QString file = settings::settingsFileIn(settings::composeSettingsFolder(
        QDir::toNativeSeparators(platform::configHome()), settings::defaultProductFolderName(),
        settings::defaultSettingsFolderName()));
    // Without a settings file the name stays empty, and uploadCommand passes it to chooseTarget as
    // it is.
    if (file.isEmpty())
        return {};
    const settings::IniFile ini(file);
    return settings::loadOptions(ini, {}).state.uploadTarget;
}

} // namespace

int addUploaderCommand(const cli::Request& request) {
    const cli::Language language = cli::languageFromEnvironment();
    const upload::Added added = upload::addDefinition(request.file);
    if (!added.ok()) {
        print(stderr, cli::uploaderRefusedText(request.file, added.refusal, language));
        return cli::kExitFailed;
    }
    print(stdout, cli::uploaderAddedText(added.name, language));
    return cli::kExitOk;
}

// argc is a reference because Qt holds on to it for the application object's lifetime and may
// lower it when it takes out its own options.
int openUploaderCommand(int& argc, char** argv, const cli::Request& request) {
    // Comes before the application object, since Qt settles on its platform plugin while
    // constructing it.
    platform::chooseSession(argc, argv);
    bildfang::Application app(argc, argv);
    const upload::Added added = upload::addDefinition(request.file);
    if (!added.ok()) {
        bildfang::newErrorBox(QStringLiteral("„%1“ wird nicht als Upload-Ziel übernommen: %2")
                                  .arg(QFileInfo(request.file).fileName(), added.refusal))
            ->exec();
        return cli::kExitFailed;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Bildfang"),
                    QStringLiteral("Das Upload-Ziel „%1“ ist hinzugefügt. Wählen Sie es unter "
                                   "Optionen, „Konto-/Upload-Einstellungen“.")
                        .arg(added.name),
                    QMessageBox::Ok);
    // The name comes from the definition; as plain text, any markup in it is shown literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return cli::kExitOk;
}

int listUploadersCommand(int& argc, char** argv) {
    // The installed definitions are found from the program's own place.
    QCoreApplication app(argc, argv);
    QString names = upload::builtInTargetName(loadInstallSettings()) + QLatin1Char('\n');
    for (const upload::UploadTarget& target : upload::findTargets())
        names += target.name + QLatin1Char('\n');
    print(stdout, names);
    return cli::kExitOk;
}

int uploadCommand(int& argc, char** argv, const cli::Request& request) {
    const cli::Language language = cli::languageFromEnvironment();
    // Outlives the block below, whose end destroys the console application object: Qt allows one
    // application object at a time, and another is built further down.
    QString link;
    {
        // The upload needs no display: a script without one still gets its link.
        QCoreApplication core(argc, argv);
        const InstallSettings install = loadInstallSettings();
        const QString name = request.uploader.isEmpty() ? storedTarget() : request.uploader;
        const upload::ChosenTarget target = upload::chooseTarget(name, install);
        // Stays false, so the upload runs until it succeeds or fails by itself.
        const std::atomic_bool never{false};
        // A directory fails this test too, and nothing has been sent yet.
        if (!QFileInfo(request.file).isFile()) {
            print(stderr,
                  cli::uploadFailedText(
                      QStringLiteral("die Datei „%1“ gibt es nicht").arg(request.file), language));
            return cli::kExitFailed;
        }
        const upload::UploadResult sent = upload::uploadFile(target, request.file, install, never);
        if (!sent.ok) {
            print(stderr, cli::uploadFailedText(sent.error, language));
            return cli::kExitFailed;
        }
        upload::recordUpload(request.file, sent.link, sent.deletionLink);
        print(stdout, sent.link + QLatin1Char('\n'));
        link = sent.link;
    }
    // Unset and empty count alike, and either variable is enough to go on. The upload has
    // succeeded by now, so a link that isn't kept earns a message but still exits with 0.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        print(stderr, cli::linkNotKeptText(language));
        return cli::kExitOk;
    }
    platform::chooseSession(argc, argv);
    bildfang::Application app(argc, argv);
    platform::install(platform::createNative());
    if (!platform::current().keepTextOnClipboard(link))
        print(stderr, cli::linkNotKeptText(language));
    // Takes the platform out while the application object still exists.
    platform::install(nullptr);
    return cli::kExitOk;
}
