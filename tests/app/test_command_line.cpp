#include "app/CommandLine.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

using cli::Request;
using Kind = Request::Kind;
using Fault = Request::Fault;

TEST(CommandLine, ArgumentsAndWhatTheyAskFor) {
    struct Case {
        QStringList args;
        Kind kind;
        int delayMs;
        Fault fault;
        QString argument;
    };
    const Case cases[] = {
        {{}, Kind::Run, 0, Fault::None, {}},
        {{"--delay", "3"}, Kind::Run, 3000, Fault::None, {}},
        {{"--delay=0.5"}, Kind::Run, 500, Fault::None, {}},
        {{"--delay", "0"}, Kind::Run, 0, Fault::None, {}},
        {{"--delay", "3600"}, Kind::Run, 3600000, Fault::None, {}},
        {{"--delay", "1", "--delay", "2"}, Kind::Run, 2000, Fault::None, {}},
        {{"--help"}, Kind::Help, 0, Fault::None, {}},
        {{"-h"}, Kind::Help, 0, Fault::None, {}},
        {{"--version"}, Kind::Version, 0, Fault::None, {}},
        {{"--version", "--help"}, Kind::Help, 0, Fault::None, {}},
        {{"--delay", "2", "--version"}, Kind::Version, 2000, Fault::None, {}},
        // The German decimal comma, as a German user types it.
        {{"--delay", "1,5"}, Kind::Run, 1500, Fault::None, {}},
        {{"--delay=0,25"}, Kind::Run, 250, Fault::None, {}},
        // Qt's own options pass, with their values, to the application object.
        {{"-platform", "xcb", "--delay", "2"}, Kind::Run, 2000, Fault::None, {}},
        {{"--platform", "offscreen"}, Kind::Run, 0, Fault::None, {}},
        {{"-display", ":1", "-reverse", "-style", "Fusion"}, Kind::Run, 0, Fault::None, {}},
        {{"-platform"}, Kind::Refused, 0, Fault::MissingQtValue, "-platform"},
        {{"-platformx", "xcb"}, Kind::Refused, 0, Fault::UnknownOption, "-platformx"},
        // Refused, naming the argument at fault.
        {{"--help", "--frobnicate"}, Kind::Refused, 0, Fault::UnknownOption, "--frobnicate"},
        {{"-v"}, Kind::Refused, 0, Fault::UnknownOption, "-v"},
        {{"--Help"}, Kind::Refused, 0, Fault::UnknownOption, "--Help"},
        {{"--delay"}, Kind::Refused, 0, Fault::MissingValue, "--delay"},
        {{"--delay", "-1"}, Kind::Refused, 0, Fault::BadDelay, "-1"},
        {{"--delay", "3601"}, Kind::Refused, 0, Fault::BadDelay, "3601"},
        {{"--delay", "1e3"}, Kind::Refused, 0, Fault::BadDelay, "1e3"},
        {{"--delay", "1,,5"}, Kind::Refused, 0, Fault::BadDelay, "1,,5"},
        {{"--delay", ",5"}, Kind::Refused, 0, Fault::BadDelay, ",5"},
        {{"--delay", "nan"}, Kind::Refused, 0, Fault::BadDelay, "nan"},
        {{"--delay="}, Kind::Refused, 0, Fault::BadDelay, ""},
        {{"--delay", "--help"}, Kind::Refused, 0, Fault::BadDelay, "--help"},
        {{"snippet.png"}, Kind::Refused, 0, Fault::UnexpectedArgument, "snippet.png"},
        {{"-"}, Kind::Refused, 0, Fault::UnexpectedArgument, "-"},
        {{"--", "--help"}, Kind::Refused, 0, Fault::UnexpectedArgument, "--help"},
    };
    for (const Case& c : cases) {
        const Request r = cli::parse(c.args);
        const QString args = c.args.join(' ');
        EXPECT_EQ(r.kind, c.kind) << args.toStdString();
        if (c.kind != Kind::Refused) {
            EXPECT_EQ(r.delayMs, c.delayMs) << args.toStdString();
        }
        EXPECT_EQ(r.fault, c.fault) << args.toStdString();
        EXPECT_EQ(r.argument, c.argument) << args.toStdString();
    }
}

TEST(CommandLine, LanguageFollowsTheLocaleForMessages) {
    using cli::Language;
    struct Case {
        QString language, lcAll, lcMessages, lang;
        Language expected;
    };
    const Case cases[] = {
        {"", "", "", "de_DE.UTF-8", Language::German},
        {"", "", "", "de_AT", Language::German},
        {"", "", "", "en_GB.UTF-8", Language::English},
        {"", "", "", "", Language::English},
        {"", "", "", "C.UTF-8", Language::English},
        {"", "", "en_US.UTF-8", "de_DE.UTF-8", Language::English},
        {"", "de_CH.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::German},
        {"", "C", "", "de_DE.UTF-8", Language::English},
        {"de:en", "", "", "en_US.UTF-8", Language::German},
        {"de", "", "", "C", Language::English}, // LANGUAGE does not count under C
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::languageOf(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.language.toStdString() << "|" << c.lcAll.toStdString() << "|"
            << c.lcMessages.toStdString() << "|" << c.lang.toStdString();
}

TEST(CommandLine, TextsInBothLanguages) {
    EXPECT_EQ(cli::versionText(), "Bildfang 2.31\n");
    for (auto language : {cli::Language::German, cli::Language::English}) {
        const QString help = cli::helpText(language);
        for (const char* option : {"--delay", "--help", "--version"})
            EXPECT_TRUE(help.contains(option)) << option;
    }
    EXPECT_TRUE(cli::helpText(cli::Language::German).startsWith("Aufruf: bildfang"));
    EXPECT_TRUE(cli::helpText(cli::Language::English).startsWith("Usage: bildfang"));

    const Request unknown = cli::parse({"--frobnicate"});
    EXPECT_EQ(cli::refusalText(unknown, cli::Language::German),
              "bildfang: unbekannte Option „--frobnicate“\nMehr mit „bildfang --help“.\n");
    EXPECT_EQ(cli::refusalText(unknown, cli::Language::English),
              "bildfang: unknown option '--frobnicate'\nTry 'bildfang --help' for more.\n");
    EXPECT_EQ(
        cli::refusalText(cli::parse({"--delay", "x"}), cli::Language::English),
        "bildfang: 'x' is not a delay of 0 to 3600 seconds\nTry 'bildfang --help' for more.\n");
    EXPECT_EQ(cli::refusalText(cli::parse({"-display"}), cli::Language::German),
              "bildfang: „-display“ braucht einen Wert\nMehr mit „bildfang --help“.\n");
    // Qt's options are named where the user looks for them.
    EXPECT_TRUE(cli::helpText(cli::Language::German).contains("-platform"));
    EXPECT_TRUE(cli::helpText(cli::Language::English).contains("-platform"));
}

TEST(SingleInstance, OneSocketPerUserAndDisplay) {
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", ":0"),
              "/run/user/1000/bildfang-_0.socket");
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", ":0.1"),
              "/run/user/1000/bildfang-_0.socket");
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", "wayland-0"),
              "/run/user/1000/bildfang-wayland-0.socket");
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", "../../x"),
              "/run/user/1000/bildfang-______x.socket");
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", ""), "/run/user/1000/bildfang.socket");
    EXPECT_EQ(platform::instanceSocketPath("", ":0"), "");
}
