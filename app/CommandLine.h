#pragma once
// The command line: what the arguments ask for, and the texts printed for
// it, in German or English as the locale says. No widget, no display needed.
#include "capture/CaptureModes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

enum class Language { German, English };

// LANGUAGE, LC_ALL, LC_MESSAGES and LANG as the C library weighs them.
Language languageOf(const QString& language, const QString& lcAll, const QString& lcMessages,
                    const QString& lang);
Language languageFromEnvironment();

// The longest wait --delay accepts; a longer one is more likely a slip.
inline constexpr int kLongestDelaySeconds = 3600;

// Faults of the capture modes' options, beside Request::Fault's.
enum class ModeFault {
    None,
    MissingGeometry, // --region without its value
    BadGeometry,     // not WxH+X+Y
    MissingFile,     // --output without its value
    BadFileType,     // --output FILE not .png, .jpg, .jpeg or .bmp
    TwoModes,        // two of --full, --screen, --window, --region, --last-region
    NoFrameAlone,    // --no-frame without --window
    NoMode,          // --output or --clipboard without a mode
};

// The picture's type for an --output name, by its extension: "png", "jpg",
// "bmp"; "png" for "-"; empty for any other.
QString outputType(const QString& output);

// Faults of the upload commands' options.
enum class UploaderFault {
    None,
    MissingFile,   // --add-uploader or --upload without its file
    MissingName,   // --uploader without its name
    NameAlone,     // --uploader without --upload
    NotWithOthers, // an upload command beside a capture or another command
};

struct Request {
    // AddUploader: --add-uploader FILE; OpenUploader: a .sxcu file given
    // alone, as a file manager opens one (added, and said so in a window).
    enum class Kind {
        Run,
        Help,
        Version,
        Refused,
        AddUploader,
        OpenUploader,
        Upload,
        ListUploaders
    };
    Kind kind = Kind::Run;
    int delayMs = 0; // before the overlay comes up
    // When refused: what was wrong, and with which argument.
    enum class Fault {
        None,
        UnknownOption,
        MissingValue,
        BadDelay,
        UnexpectedArgument,
        MissingQtValue,
        Mode,
        Uploader
    };
    Fault fault = Fault::None;
    ModeFault modeFault = ModeFault::None;             // when fault is Mode
    UploaderFault uploaderFault = UploaderFault::None; // when fault is Uploader
    QString argument;

    // A capture without the overlay, and where its picture goes: a file
    // ("-" for standard output), the clipboard, or, with neither, the viewer.
    ModeRequest mode;
    std::optional<QString> output;
    bool clipboard = false;
    // The upload commands: the definition or picture file, and the target's name.
    QString file;
    QString uploader;
    // Runs without any window: the picture goes to a file or the clipboard only.
    bool windowless() const { return output || clipboard; }
};

// `args` without the program's own name. Every argument is checked, so a
// mistake next to --help is still refused. Qt's own standard options
// (-platform, -display, -style, …, with one dash or two) are let through
// with their values: the application object takes them.
Request parse(const QStringList& args);

// The values Qt's standard option `arg` takes (0 or 1), or -1 when it is none of them.
int qtOptionValues(const QString& arg);

QString helpText(Language language);
QString versionText();
// The message for a refused request, ending with a pointer to --help.
QString refusalText(const Request& request, Language language);

// Why a capture mode gave no picture or could not deliver it, for standard
// error. `detail` is the program's own error (in German, as all its errors
// are) where there is one.
enum class Failure {
    NoActiveWindow,
    NoLastRegion,
    OutsideDesktop,
    WindowOnWayland,
    CaptureFailed,
    WriteFailed,
    ClipboardLost,
};
// "bildfang: <reason>\n".
QString failureText(Failure failure, Language language, const QString& detail = {});
// The reason alone; for OutsideDesktop `detail` is the rectangle.
QString failureReason(Failure failure, Language language, const QString& detail = {});
// What stood in a mode's way: the reason alone, naming the rectangle where
// it lies outside the desktop.
QString problemReason(const ModeArea& area, Language language);
Failure failureOf(ModeArea::Problem problem);

// What the upload commands print. `detail` is the program's own reason, in
// German as all its reasons are.
QString uploaderAddedText(const QString& name, Language language);
QString uploaderRefusedText(const QString& file, const QString& detail, Language language);
QString uploadFailedText(const QString& detail, Language language);
// The link was printed, but no program keeps it on the clipboard.
QString linkNotKeptText(Language language);

// Exit codes.
inline constexpr int kExitOk = 0;
// The capture or the writing failed, or a running program did not answer.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadArguments = 2;

} // namespace cli
