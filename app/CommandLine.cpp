/*
 * Turns the command line into one Request and builds the program's console texts in German or
 * English. parse walks the arguments once: a wrong argument ends it at once with a fresh Request
 * of kind Refused, while the rules on --uploader, --no-frame, the upload commands and a missing
 * capture mode wait until the loop is over, so the order of those options does not matter.
 * refusalText later makes the message from the fault and the argument that such a Request carries.
 * Problems met while capturing take another path, through failureOf and failureReason. The texts
 * are returned, not printed.
 */
#include "app/CommandLine.h"

#include "base/Version.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace cli {

namespace {

// The locales that stand for no language at all: "C", "POSIX" and forms such as "C.UTF-8". The
// point in the prefix matters, as other names may begin with a capital C too.
bool isC(const QString& locale) {
    return locale == QLatin1String("C") || locale == QLatin1String("POSIX") ||
           locale.startsWith(QLatin1String("C."));
}

// Only the beginning is compared, so "de", "de_AT" and "de_DE.UTF-8" all give German. Every other
// name falls back to English, since there are just the two sets of texts.
Language fromName(const QString& name) {
    return name.startsWith(QLatin1String("de")) ? Language::German : Language::English;
}

// The base of every refusal. It starts from a new Request, so nothing parse had gathered up to
// then reaches the caller; `argument` is what the message will quote.
Request refused(Request::Fault fault, const QString& argument) {
    Request r;
    r.kind = Request::Kind::Refused;
    r.fault = fault;
    r.argument = argument;
    return r;
}

// Seconds as a plain decimal number, with a point or the German comma
// ("3", "0.5", "1,5"); nothing else, no sign.
bool parseSeconds(const QString& text, int& ms) {
    static const QRegularExpression form(QStringLiteral("^[0-9]+([.,][0-9]+)?$"));
    if (!form.match(text).hasMatch())
        return false;
    bool ok = false;
    // The C locale takes only the point as its decimal sign, whatever the user's locale is, so the
    // comma is replaced first: "1,5" becomes "1.5" and ends as 1500 ms.
    const double seconds =
        QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // Compared before the rounding, so a value slightly over the limit is refused and not rounded
    // down to it, and a very long row of digits never gets to the conversion to int. `ms` is
    // written only on success; a refused text leaves it as it was.
    if (!ok || seconds > kLongestDelaySeconds)
        return false;
    ms = static_cast<int>(std::lround(seconds * 1000));
    return true;
}

// The general fault says only that a capture option was wrong; modeFault says how, and refusalText
// needs both to find its sentence.
Request refusedMode(ModeFault fault, const QString& argument) {
    Request r = refused(Request::Fault::Mode, argument);
    r.modeFault = fault;
    return r;
}

// An option taking a value, as "--name VALUE" or "--name=VALUE"; advances `i`
// past the value. Nothing when `arg` is not this option; an empty optional
// inside when its value is missing.
std::optional<std::optional<QString>> valueOf(const QString& name, const QStringList& args,
                                              qsizetype& i) {
    const QString& arg = args[i];
    // The "=" is part of the comparison, so "--uploader=x" is not taken for "--upload". With
    // "--region=10x20+0+0" the name has 8 characters and the value starts at position 9. An empty
    // value, as in "--output=", comes back as an empty string and not as a missing one, so callers
    // that cannot use it must test for that too.
    if (arg.startsWith(name + QLatin1Char('=')))
        return std::optional<QString>(arg.mid(name.size() + 1));
    if (arg != name)
        return std::nullopt;
    // Gives an outer optional that is set and holds an unset one: the option was recognised, but
    // the arguments end here. Returning nullopt instead would let the caller go on and try it as
    // some other option.
    if (i + 1 >= args.size())
        return std::optional<QString>();
    // The next argument is the value whatever it looks like, which is what makes "--output -"
    // work. It also means that "--output --full" takes "--full" as the file name. `i` now stands
    // on the value, and the loop in parse steps past it.
    return std::optional<QString>(args[++i]);
}

// The capture modes' options. True when `args[i]` was one of them; `refusal`
// is set when it was wrong.
bool modeOption(const QStringList& args, qsizetype& i, Request& request,
                std::optional<Request>& refusal, bool& noFrame) {
    const QString& arg = args[i];
    // Naming the same mode twice is accepted; a different second one is refused. For "--full
    // --screen" the refusal quotes "--screen", the argument being read at that moment.
    const auto setMode = [&](CaptureMode mode) {
        if (request.mode.mode != CaptureMode::None && request.mode.mode != mode)
            refusal = refusedMode(ModeFault::TwoModes, arg);
        request.mode.mode = mode;
    };
    if (arg == QLatin1String("--full")) {
        setMode(CaptureMode::Full);
    } else if (arg == QLatin1String("--screen")) {
        setMode(CaptureMode::Screen);
    } else if (arg == QLatin1String("--window")) {
        setMode(CaptureMode::Window);
    } else if (arg == QLatin1String("--no-frame")) {
        noFrame = true;
    } else if (arg == QLatin1String("--last-region")) {
        setMode(CaptureMode::LastRegion);
    } else if (arg == QLatin1String("--clipboard")) {
        // Not a mode: it says where the picture goes and needs a mode beside it, which parse can
        // check only once all arguments are read.
        request.clipboard = true;
    } else if (const auto region = valueOf(QStringLiteral("--region"), args, i)) {
        // `region` tells whether this was the option, `*region` whether it had a value, and
        // `**region` is the text. A missing value is reported with the option's name, a bad one
        // with the text that could not be read.
        if (!*region)
            refusal = refusedMode(ModeFault::MissingGeometry, arg);
        else if (const std::optional<QRect> rect = parseGeometry(**region))
            request.mode.region = *rect;
        else
            refusal = refusedMode(ModeFault::BadGeometry, **region);
        // After a bad rectangle the mode stays untouched: setMode could otherwise replace the
        // refusal with the one about two modes, and the user would not learn what is wrong with
        // the rectangle.
        if (!refusal)
            setMode(CaptureMode::Region);
    } else if (const auto output = valueOf(QStringLiteral("--output"), args, i)) {
        // The file type is checked here, from the name alone, so a wrong ending is refused while
        // the arguments are read and not after a picture has been taken.
        if (!*output || (*output)->isEmpty())
            refusal = refusedMode(ModeFault::MissingFile, arg);
        else if (outputType(**output).isEmpty())
            refusal = refusedMode(ModeFault::BadFileType, **output);
        else
            request.output = **output;
    } else {
        return false;
    }
    return true;
}

// The counterpart of refusedMode for the upload commands, with its finer reason in uploaderFault.
Request refusedUploader(UploaderFault fault, const QString& argument) {
    Request r = refused(Request::Fault::Uploader, argument);
    r.uploaderFault = fault;
    return r;
}

// The leading dash is ruled out because "--add-uploader=my.sxcu" also ends in .sxcu and may be the
// only argument; it has to reach the option's own branch in parse.
bool isDefinitionFile(const QString& arg) {
    return arg.endsWith(QLatin1String(".sxcu"), Qt::CaseInsensitive) &&
           !arg.startsWith(QLatin1Char('-'));
}

} // namespace

// Gives the type as "png", "jpg" or "bmp", with "jpeg" folded into "jpg", and an empty string for
// a name that has no usable ending. modeOption treats the empty string as a refusal.
QString outputType(const QString& output) {
    if (output == QLatin1String("-"))
        return QStringLiteral("png");
    const QString suffix = output.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), -1);
    // Without a point, section returns the whole name, so a file called just "png" would pass as a
    // PNG. Only the part after the last slash counts: in "shots.png/picture" the point belongs to
    // the folder and the name has no type.
    if (!output.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        return {};
    QString lower = suffix.toLower();
    if (lower == QLatin1String("png") || lower == QLatin1String("bmp"))
        return lower;
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    return {};
}

// Takes the variables as arguments, so the choice can be tried without changing the environment.
// An empty string counts as not set. For example, LC_ALL empty, LC_MESSAGES "de_DE.UTF-8" and LANG
// "en_US.UTF-8" give German, as LC_MESSAGES comes before LANG.
Language languageOf(const QString& language, const QString& lcAll, const QString& lcMessages,
                    const QString& lang) {
    // The first set one of these is the locale for messages.
    QString locale = lcAll;
    if (locale.isEmpty())
        locale = lcMessages;
    if (locale.isEmpty())
        locale = lang;
    // This return has to come before LANGUAGE is looked at: with LANG=C, even LANGUAGE=de gives
    // English.
    if (locale.isEmpty() || isC(locale))
        return Language::English;
    // LANGUAGE, a list of preferences, counts only under a real locale.
    if (!language.isEmpty())
        return fromName(language.section(QLatin1Char(':'), 0, 0));
    // Only the first entry of LANGUAGE is used: "en:de" gives English even where the locale is
    // German, and "fr:de" gives English too, as the later entries are not tried.
    return fromName(locale);
}

// qEnvironmentVariable returns an empty string for a variable that is not set, which is what
// languageOf takes as not set.
Language languageFromEnvironment() {
    return languageOf(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                      qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

// How many further arguments one of Qt's options takes: 1 or 0, and -1 when `arg` is not in the
// lists. parse uses the sign to tell Qt's options from the program's own and the number to skip
// the value. An option missing from both lists is refused by parse as unknown, unless it is one of
// the program's own.
int qtOptionValues(const QString& arg) {
    // Qt's own (QGuiApplication, QApplication) and its X11 plugin's.
    static const QStringList withValue{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("session"),
                                       QStringLiteral("display"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("style"),
                                       QStringLiteral("stylesheet"),
                                       QStringLiteral("name"),
                                       QStringLiteral("title"),
                                       QStringLiteral("visual")};
    static const QStringList plain{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync")};
    if (!arg.startsWith(QLatin1Char('-')))
        return -1;
    // One or two dashes are equal here, so "-style" and "--style" are found under the same name. A
    // bare "--" leaves an empty name, which is in neither list.
    const QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    if (withValue.contains(name))
        return 1;
    if (plain.contains(name))
        return 0;
    return -1;
}

// `args` must not hold the program's name: the loop starts at the first entry, and a plain word
// there is refused as an unexpected argument. The caller has to look at `kind` first, since a
// refused Request carries only the fault and its argument.
Request parse(const QStringList& args) {
    Request request;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    bool noFrame = false;
    // The upload commands, and the option that named the first of them.
    Request::Kind command = Request::Kind::Run;
    QString commandOption;
    bool otherOptions = false;
    QString uploaderOption;
    // A second upload command, even the same one again, counts as another option and leads to
    // NotWithOthers after the loop. The names are overwritten each time, so for "--list-uploaders
    // --upload a.png" the refusal quotes "--upload".
    const auto setCommand = [&](Request::Kind kind, const QString& option) {
        if (command != Request::Kind::Run)
            otherOptions = true;
        command = kind;
        commandOption = option;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A definition file without an option is taken only when it is the sole argument. Beside
        // anything else it falls through to the next check and is refused as unexpected.
        if (isDefinitionFile(arg) && args.size() == 1) {
            setCommand(Request::Kind::OpenUploader, arg);
            request.file = arg;
            continue;
        }
        // No plain arguments are accepted, so after "--" whatever follows is refused, also when it
        // starts with a dash. A lone "-" is valid only as the value of an option, and those values
        // never get here because valueOf steps past them.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            return refused(Request::Fault::UnexpectedArgument, arg);
        if (const auto file = valueOf(QStringLiteral("--add-uploader"), args, i)) {
            if (!*file || (*file)->isEmpty())
                return refusedUploader(UploaderFault::MissingFile,
                                       QStringLiteral("--add-uploader"));
            setCommand(Request::Kind::AddUploader, QStringLiteral("--add-uploader"));
            request.file = **file;
            continue;
        }
        if (const auto file = valueOf(QStringLiteral("--upload"), args, i)) {
            if (!*file || (*file)->isEmpty())
                return refusedUploader(UploaderFault::MissingFile, QStringLiteral("--upload"));
            setCommand(Request::Kind::Upload, QStringLiteral("--upload"));
            request.file = **file;
            continue;
        }
        if (const auto name = valueOf(QStringLiteral("--uploader"), args, i)) {
            if (!*name || (*name)->isEmpty())
                return refusedUploader(UploaderFault::MissingName, QStringLiteral("--uploader"));
            request.uploader = **name;
            // Kept for the check after the loop, since --uploader may stand before or after the
            // --upload it belongs to.
            uploaderOption = QStringLiteral("--uploader");
            continue;
        }
        if (arg == QLatin1String("--list-uploaders")) {
            setCommand(Request::Kind::ListUploaders, arg);
            continue;
        }
        // Whatever is not Qt's counts as another option, so "--upload a.png -platform offscreen"
        // is accepted and "--upload a.png --delay 3" is not. The upload branches above have
        // already gone on to the next argument and do not set this.
        if (qtOptionValues(arg) < 0)
            otherOptions = true;
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            help = true;
        } else if (arg == QLatin1String("--version")) {
            version = true;
        } else if (arg == QLatin1String("--delay") || arg.startsWith(QLatin1String("--delay="))) {
            QString value;
            if (arg == QLatin1String("--delay")) {
                if (i + 1 >= args.size())
                    return refused(Request::Fault::MissingValue, arg);
                value = args[++i];
            } else {
                // The 8 is the length of "--delay=". With nothing after it the value is empty and
                // is refused as a bad delay, while "--delay" as the last argument is refused for
                // its missing value.
                value = arg.mid(8);
            }
            if (!parseSeconds(value, request.delayMs))
                return refused(Request::Fault::BadDelay, value);
        } else if (const int values = qtOptionValues(arg); values >= 0) {
            // With "-platform" as the last argument, i + 1 equals the size and the value is
            // missing. An option without a value adds 0 and always passes.
            if (i + values >= args.size())
                return refused(Request::Fault::MissingQtValue, arg);
            // The value is only stepped over; left in place, "offscreen" after "-platform" would
            // be refused as an unexpected argument.
            i += values;
        } else if (std::optional<Request> refusal; modeOption(args, i, request, refusal, noFrame)) {
            if (refusal)
                return *refusal;
        } else {
            return refused(Request::Fault::UnknownOption, arg);
        }
    }
    // Here --help makes no exception: "--uploader x --help" is refused, whereas the next check
    // lets --help and --version through.
    if (!uploaderOption.isEmpty() && command != Request::Kind::Upload)
        return refusedUploader(UploaderFault::NameAlone, uploaderOption);
    if (command != Request::Kind::Run && !help && !version &&
        (otherOptions || request.mode.mode != CaptureMode::None))
        return refusedUploader(UploaderFault::NotWithOthers, commandOption);
    // Tested against the final mode, so "--no-frame --window" is as good as the other order.
    if (noFrame && request.mode.mode != CaptureMode::Window)
        return refusedMode(ModeFault::NoFrameAlone, QStringLiteral("--no-frame"));
    request.mode.withFrame = !noFrame;
    // An output without something to capture. When both outputs were given, the message names
    // --output.
    if (request.windowless() && request.mode.mode == CaptureMode::None)
        return refusedMode(ModeFault::NoMode, request.output ? QStringLiteral("--output")
                                                             : QStringLiteral("--clipboard"));
    // Help goes before version, and both go before an upload command, which is then not carried
    // out.
    if (help)
        request.kind = Request::Kind::Help;
    else if (version)
        request.kind = Request::Kind::Version;
    else
        request.kind = command;
    return request;
}

// The %1 is filled with the same limit that parseSeconds applies, so the help and the check cannot
// drift apart. The option lists are written out by hand: an option added to parse has to be added
// to both languages here.
QString helpText(Language language) {
    if (language == Language::German)
        return QStringLiteral(
                   "Aufruf: bildfang [OPTION]…\n"
                   "Schneidet einen Bereich des Bildschirms aus, zeigt ihn zum Bearbeiten und\n"
                   "kopiert, speichert oder lädt ihn hoch.\n"
                   "\n"
                   "  --delay SEKUNDEN  die Auswahl erst nach so vielen Sekunden zeigen, etwa für\n"
                   "                    Menüs, die sich schließen, wenn ein anderes Fenster den\n"
                   "                    Fokus bekommt (0 bis %1, auch 1,5)\n"
                   "\n"
                   "Aufnehmen ohne Auswahl (das Bild kommt in die Zwischenablage und den\n"
                   "Betrachter, mit --output oder --clipboard ohne jedes Fenster):\n"
                   "  --full            den ganzen Desktop\n"
                   "  --screen          den Bildschirm unter dem Mauszeiger\n"
                   "  --window          das aktive Fenster mit Rahmen (nur X11)\n"
                   "  --no-frame        mit --window: ohne den Rahmen\n"
                   "  --region BxH+X+Y  dieses Rechteck, in Pixeln des Desktops\n"
                   "  --last-region     das Rechteck des letzten Ausschnitts\n"
                   "  --output DATEI    das Bild in DATEI schreiben (.png, .jpg, .bmp;\n"
                   "                    „-“ für PNG auf die Standardausgabe)\n"
                   "  --clipboard       das Bild in die Zwischenablage legen, auch über\n"
                   "                    das Programmende hinaus\n"
                   "\n"
                   "Hochladen zu einem eigenen Ziel (.sxcu-Definitionen):\n"
                   "  --add-uploader DATEI  die Definition prüfen und übernehmen\n"
                   "  --list-uploaders  die Namen der Upload-Ziele zeigen\n"
                   "  --upload DATEI    das Bild ohne Fenster hochladen; der Link kommt auf die\n"
                   "                    Standardausgabe und in die Zwischenablage\n"
                   "  --uploader NAME   mit --upload: dieses Ziel statt des gewählten\n"
                   "\n"
                   "  -h, --help        diese Hilfe zeigen und beenden\n"
                   "  --version         die Version zeigen und beenden\n"
                   "\n"
                   "Qts eigene Optionen (-platform, -display, -style …) gehen an Qt.\n"
                   "\n"
                   "Läuft Bildfang schon, beginnt das laufende Programm eine neue Auswahl\n"
                   "(wie mit „Neu“), und der neue Aufruf endet gleich wieder.\n"
                   "\n"
                   "Rückgabewerte: 0 in Ordnung, 1 Aufnahme, Schreiben, Hochladen oder\n"
                   "Übernehmen fehlgeschlagen\n"
                   "oder das laufende Bildfang antwortet nicht,\n"
                   "2 falsche Argumente.\n")
            .arg(kLongestDelaySeconds);
    return QStringLiteral(
               "Usage: bildfang [OPTION]...\n"
               "Cuts a rectangle out of the screen, shows it for marking up, and copies,\n"
               "saves or uploads it.\n"
               "\n"
               "  --delay SECONDS  show the selection only after that many seconds, e.g. for\n"
               "                   menus that close when another window takes the focus\n"
               "                   (0 to %1, also 1.5)\n"
               "\n"
               "Capturing without a selection (the picture goes to the clipboard and the\n"
               "viewer; with --output or --clipboard without any window):\n"
               "  --full            the whole desktop\n"
               "  --screen          the screen under the mouse pointer\n"
               "  --window          the active window with its frame (X11 only)\n"
               "  --no-frame        with --window: without the frame\n"
               "  --region WxH+X+Y  this rectangle, in desktop pixels\n"
               "  --last-region     the rectangle of the last cut\n"
               "  --output FILE     write the picture to FILE (.png, .jpg, .bmp;\n"
               "                    \"-\" for PNG on standard output)\n"
               "  --clipboard       put the picture on the clipboard, kept after the\n"
               "                    program ends\n"
               "\n"
               "Uploading to a target of your own (.sxcu definitions):\n"
               "  --add-uploader FILE  check the definition and take it over\n"
               "  --list-uploaders  list the upload targets' names\n"
               "  --upload FILE     upload the picture without any window; the link goes to\n"
               "                    standard output and the clipboard\n"
               "  --uploader NAME   with --upload: this target instead of the chosen one\n"
               "\n"
               "  -h, --help       show this help and exit\n"
               "  --version        show the version and exit\n"
               "\n"
               "Qt's own options (-platform, -display, -style ...) are passed to Qt.\n"
               "\n"
               "When Bildfang is already running, the running program starts a new\n"
               "selection (as \"Neu\" does) and the new call ends at once.\n"
               "\n"
               "Exit status: 0 all well, 1 the capture, the writing, the upload or adding\n"
               "a target failed, or the running Bildfang does not answer,\n"
               "2 bad arguments.\n")
        .arg(kLongestDelaySeconds);
}

QString versionText() {
    return QStringLiteral("Bildfang %1\n").arg(QLatin1String(bildfang::kVersion));
}

namespace {

// Returns the sentence with its %1 still open; refusalText puts the argument in. A new sentence
// needs exactly that one marker in both languages.
QString modeRefusal(ModeFault fault, bool de) {
    switch (fault) {
    case ModeFault::MissingGeometry:
        return de ? QStringLiteral("„%1“ braucht ein Rechteck BxH+X+Y")
                  : QStringLiteral("'%1' needs a rectangle WxH+X+Y");
    case ModeFault::BadGeometry:
        return de ? QStringLiteral("„%1“ ist kein Rechteck BxH+X+Y (Breite und Höhe ab 1)")
                  : QStringLiteral("'%1' is not a rectangle WxH+X+Y (width and height from 1)");
    case ModeFault::MissingFile:
        return de ? QStringLiteral("„%1“ braucht einen Dateinamen oder „-“")
                  : QStringLiteral("'%1' needs a file name or '-'");
    case ModeFault::BadFileType:
        return de ? QStringLiteral("„%1“: der Name muss auf .png, .jpg oder .bmp enden")
                  : QStringLiteral("'%1': the name must end in .png, .jpg or .bmp");
    case ModeFault::TwoModes:
        return de ? QStringLiteral("„%1“: nur eines von --full, --screen, --window, --region, "
                                   "--last-region")
                  : QStringLiteral("'%1': only one of --full, --screen, --window, --region, "
                                   "--last-region");
    case ModeFault::NoFrameAlone:
        return de ? QStringLiteral("„%1“ gilt nur mit --window")
                  : QStringLiteral("'%1' goes only with --window");
    case ModeFault::NoMode:
        return de ? QStringLiteral("„%1“ braucht --full, --screen, --window, --region oder "
                                   "--last-region")
                  : QStringLiteral("'%1' needs --full, --screen, --window, --region or "
                                   "--last-region");
    case ModeFault::None:
        break;
    }
    return {};
}

// Works as modeRefusal does: %1 stays open for refusalText to fill with the option's name.
QString uploaderRefusal(UploaderFault fault, bool de) {
    switch (fault) {
    case UploaderFault::MissingFile:
        return de ? QStringLiteral("„%1“ braucht einen Dateinamen")
                  : QStringLiteral("'%1' needs a file name");
    case UploaderFault::MissingName:
        return de ? QStringLiteral("„%1“ braucht den Namen eines Upload-Ziels")
                  : QStringLiteral("'%1' needs the name of an upload target");
    case UploaderFault::NameAlone:
        return de ? QStringLiteral("„%1“ gilt nur mit --upload")
                  : QStringLiteral("'%1' goes only with --upload");
    case UploaderFault::NotWithOthers:
        return de ? QStringLiteral("„%1“ geht nicht zusammen mit anderen Optionen")
                  : QStringLiteral("'%1' does not go with other options");
    case UploaderFault::None:
        break;
    }
    return {};
}

} // namespace

QString uploaderAddedText(const QString& name, Language language) {
    return language == Language::German
               ? QStringLiteral("Upload-Ziel „%1“ hinzugefügt.\n").arg(name)
               : QStringLiteral("Upload target '%1' added.\n").arg(name);
}

// Both values go into one arg call, which replaces the markers in a single pass. With two calls in
// a row, a "%2" inside the file name would be taken for the marker of the detail.
QString uploaderRefusedText(const QString& file, const QString& detail, Language language) {
    return (language == Language::German
                ? QStringLiteral("bildfang: „%1“ wird nicht hinzugefügt: %2\n")
                : QStringLiteral("bildfang: '%1' is not added: %2\n"))
        .arg(file, detail);
}

QString uploadFailedText(const QString& detail, Language language) {
    return (language == Language::German
                ? QStringLiteral("bildfang: das Bild konnte nicht hochgeladen werden: %1\n")
                : QStringLiteral("bildfang: the picture could not be uploaded: %1\n"))
        .arg(detail);
}

QString linkNotKeptText(Language language) {
    return language == Language::German
               ? QStringLiteral("bildfang: der Link bleibt nach dem Ende nicht in der "
                                "Zwischenablage\n")
               : QStringLiteral("bildfang: the link does not stay on the clipboard after the "
                                "end\n");
}

// To be called for an actual problem: None has no failure of its own and comes out as
// OutsideDesktop.
Failure failureOf(ModeArea::Problem problem) {
    switch (problem) {
    case ModeArea::Problem::NoActiveWindow:
        return Failure::NoActiveWindow;
    case ModeArea::Problem::NoLastRegion:
        return Failure::NoLastRegion;
    case ModeArea::Problem::OutsideDesktop:
    case ModeArea::Problem::None:
        break;
    }
    return Failure::OutsideDesktop;
}

// The rectangle is handed on only for OutsideDesktop, whose sentence has a place for it. For the
// other problems failureReason would append it after a colon.
QString problemReason(const ModeArea& area, Language language) {
    return failureReason(failureOf(area.problem), language,
                         area.problem == ModeArea::Problem::OutsideDesktop ? geometryText(area.area)
                                                                           : QString());
}

// The form for the console, with the program's name in front and a line end; failureReason gives
// the bare sentence for use elsewhere, as in problemReason.
QString failureText(Failure failure, Language language, const QString& detail) {
    return QStringLiteral("bildfang: ") + failureReason(failure, language, detail) +
           QLatin1Char('\n');
}

QString failureReason(Failure failure, Language language, const QString& detail) {
    const bool de = language == Language::German;
    QString what;
    switch (failure) {
    case Failure::NoActiveWindow:
        what = de ? QStringLiteral("kein aktives Fenster auf dem Bildschirm")
                  : QStringLiteral("no active window on the screen");
        break;
    case Failure::NoLastRegion:
        what = de ? QStringLiteral("noch kein Ausschnitt, dessen Rechteck sich wiederholen ließe")
                  : QStringLiteral("no cut yet whose rectangle could be taken again");
        break;
    case Failure::OutsideDesktop:
        what = de ? QStringLiteral("das Rechteck %1 liegt nicht ganz auf dem Desktop")
                  : QStringLiteral("the rectangle %1 does not lie on the desktop whole");
        break;
    case Failure::WindowOnWayland:
        what = de ? QStringLiteral("unter Wayland lässt der Compositor kein Programm an die "
                                   "Fenster anderer Programme, --window geht dort nicht")
                  : QStringLiteral("under Wayland the compositor lets no program reach other "
                                   "programs' windows, so --window cannot work there");
        break;
    case Failure::CaptureFailed:
        what = de ? QStringLiteral("der Bildschirm konnte nicht kopiert werden")
                  : QStringLiteral("the screen could not be copied");
        break;
    case Failure::WriteFailed:
        what = de ? QStringLiteral("das Bild konnte nicht geschrieben werden")
                  : QStringLiteral("the picture could not be written");
        break;
    case Failure::ClipboardLost:
        what = de ? QStringLiteral("das Bild bleibt nach dem Ende nicht in der Zwischenablage")
                  : QStringLiteral("the picture does not stay on the clipboard after the end");
        break;
    }
    // Here the detail is part of the sentence, and returning at once keeps it from being appended
    // a second time below. For the other failures it follows a colon, as in "the screen could not
    // be copied: " and then the detail, or is left out when empty.
    if (failure == Failure::OutsideDesktop)
        return what.arg(detail);
    if (!detail.isEmpty())
        what += QStringLiteral(": ") + detail;
    return what;
}

// Gives an empty string for a Request without a fault. Otherwise there are two lines: for an
// unknown "--foo" the first is "bildfang: unknown option '--foo'" and the second points to --help.
QString refusalText(const Request& request, Language language) {
    const bool de = language == Language::German;
    QString what;
    switch (request.fault) {
    case Request::Fault::UnknownOption:
        what =
            de ? QStringLiteral("unbekannte Option „%1“") : QStringLiteral("unknown option '%1'");
        break;
    case Request::Fault::MissingValue:
        what = de ? QStringLiteral("„%1“ braucht eine Zahl von Sekunden")
                  : QStringLiteral("'%1' needs a number of seconds");
        break;
    case Request::Fault::BadDelay:
        what = de ? QStringLiteral("„%1“ ist keine Wartezeit von 0 bis %2 Sekunden")
                  : QStringLiteral("'%1' is not a delay of 0 to %2 seconds");
        break;
    case Request::Fault::MissingQtValue:
        what =
            de ? QStringLiteral("„%1“ braucht einen Wert") : QStringLiteral("'%1' needs a value");
        break;
    case Request::Fault::UnexpectedArgument:
        what = de ? QStringLiteral("unerwartetes Argument „%1“")
                  : QStringLiteral("unexpected argument '%1'");
        break;
    case Request::Fault::Mode:
        what = modeRefusal(request.modeFault, de);
        break;
    case Request::Fault::Uploader:
        what = uploaderRefusal(request.uploaderFault, de);
        break;
    case Request::Fault::None:
        return {};
    }
    // Only the delay's sentence has a second marker, for the limit. The two values are filled in
    // by one call, so a "%2" typed by the user stays as it was typed.
    what = request.fault == Request::Fault::BadDelay
               ? what.arg(request.argument, QString::number(kLongestDelaySeconds))
               : what.arg(request.argument);
    return QStringLiteral("bildfang: ") + what + QLatin1Char('\n') +
           (de ? QStringLiteral("Mehr mit „bildfang --help“.\n")
               : QStringLiteral("Try 'bildfang --help' for more.\n"));
}

} // namespace cli
