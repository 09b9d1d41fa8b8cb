#include "app/CommandLine.h"

#include "base/Version.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace cli {

namespace {

bool isC(const QString& locale) {
    return locale == QLatin1String("C") || locale == QLatin1String("POSIX") ||
           locale.startsWith(QLatin1String("C."));
}

Language fromName(const QString& name) {
    return name.startsWith(QLatin1String("de")) ? Language::German : Language::English;
}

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
    const double seconds = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || seconds > kLongestDelaySeconds)
        return false;
    ms = static_cast<int>(std::lround(seconds * 1000));
    return true;
}

} // namespace

Language languageOf(const QString& language, const QString& lcAll, const QString& lcMessages,
                    const QString& lang) {
    // The first set one of these is the locale for messages.
    QString locale = lcAll;
    if (locale.isEmpty())
        locale = lcMessages;
    if (locale.isEmpty())
        locale = lang;
    if (locale.isEmpty() || isC(locale))
        return Language::English;
    // LANGUAGE, a list of preferences, counts only under a real locale.
    if (!language.isEmpty())
        return fromName(language.section(QLatin1Char(':'), 0, 0));
    return fromName(locale);
}

Language languageFromEnvironment() {
    return languageOf(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                      qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

int qtOptionValues(const QString& arg) {
    // Qt's own (QGuiApplication, QApplication) and its X11 plugin's.
    static const QStringList withValue{
        QStringLiteral("platform"),     QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"),
        QStringLiteral("display"),      QStringLiteral("geometry"),
        QStringLiteral("style"),        QStringLiteral("stylesheet"),
        QStringLiteral("name"),         QStringLiteral("title"),
        QStringLiteral("visual")};
    static const QStringList plain{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync")};
    if (!arg.startsWith(QLatin1Char('-')))
        return -1;
    const QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    if (withValue.contains(name))
        return 1;
    if (plain.contains(name))
        return 0;
    return -1;
}

Request parse(const QStringList& args) {
    Request request;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            return refused(Request::Fault::UnexpectedArgument, arg);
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
                value = arg.mid(8);
            }
            if (!parseSeconds(value, request.delayMs))
                return refused(Request::Fault::BadDelay, value);
        } else if (const int values = qtOptionValues(arg); values >= 0) {
            if (i + values >= args.size())
                return refused(Request::Fault::MissingQtValue, arg);
            i += values;
        } else {
            return refused(Request::Fault::UnknownOption, arg);
        }
    }
    if (help)
        request.kind = Request::Kind::Help;
    else if (version)
        request.kind = Request::Kind::Version;
    return request;
}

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
                   "  -h, --help        diese Hilfe zeigen und beenden\n"
                   "  --version         die Version zeigen und beenden\n"
                   "\n"
                   "Qts eigene Optionen (-platform, -display, -style …) gehen an Qt.\n"
                   "\n"
                   "Läuft Bildfang schon, beginnt das laufende Programm eine neue Auswahl\n"
                   "(wie mit „Neu“), und der neue Aufruf endet gleich wieder.\n"
                   "\n"
                   "Rückgabewerte: 0 in Ordnung, 1 das laufende Bildfang antwortet nicht,\n"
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
               "  -h, --help       show this help and exit\n"
               "  --version        show the version and exit\n"
               "\n"
               "Qt's own options (-platform, -display, -style ...) are passed to Qt.\n"
               "\n"
               "When Bildfang is already running, the running program starts a new\n"
               "selection (as \"Neu\" does) and the new call ends at once.\n"
               "\n"
               "Exit status: 0 all well, 1 the running Bildfang does not answer,\n"
               "2 bad arguments.\n")
        .arg(kLongestDelaySeconds);
}

QString versionText() {
    return QStringLiteral("Bildfang %1\n").arg(QLatin1String(bildfang::kVersion));
}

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
        what = de ? QStringLiteral("„%1“ braucht einen Wert") : QStringLiteral("'%1' needs a value");
        break;
    case Request::Fault::UnexpectedArgument:
        what = de ? QStringLiteral("unerwartetes Argument „%1“")
                  : QStringLiteral("unexpected argument '%1'");
        break;
    case Request::Fault::None:
        return {};
    }
    what = request.fault == Request::Fault::BadDelay
               ? what.arg(request.argument, QString::number(kLongestDelaySeconds))
               : what.arg(request.argument);
    return QStringLiteral("bildfang: ") + what + QLatin1Char('\n') +
           (de ? QStringLiteral("Mehr mit „bildfang --help“.\n")
               : QStringLiteral("Try 'bildfang --help' for more.\n"));
}

} // namespace cli
