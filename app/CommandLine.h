#pragma once
// The command line: what the arguments ask for, and the texts printed for
// it, in German or English as the locale says. No widget, no display needed.
#include <QString>
#include <QStringList>

namespace cli {

enum class Language { German, English };

// LANGUAGE, LC_ALL, LC_MESSAGES and LANG as the C library weighs them.
Language languageOf(const QString& language, const QString& lcAll, const QString& lcMessages,
                    const QString& lang);
Language languageFromEnvironment();

// The longest wait --delay accepts; a longer one is more likely a slip.
inline constexpr int kLongestDelaySeconds = 3600;

struct Request {
    enum class Kind { Run, Help, Version, Refused };
    Kind kind = Kind::Run;
    int delayMs = 0; // before the overlay comes up
    // When refused: what was wrong, and with which argument.
    enum class Fault { None, UnknownOption, MissingValue, BadDelay, UnexpectedArgument, MissingQtValue };
    Fault fault = Fault::None;
    QString argument;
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

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadArguments = 2;

} // namespace cli
