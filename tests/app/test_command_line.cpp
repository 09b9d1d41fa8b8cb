/*
 * Checks how command-line arguments become a request and how the program words its answers. Most
 * tests run a table of argument lists through cli::parse and compare the kind of request, the
 * values it carries or the fault and the argument blamed for it. The answers are compared as whole
 * texts where the wording matters, otherwise searched for the words they must contain, in German
 * and English. The choice of language and the socket path are tested from strings passed in. No
 * test leaves anything behind for another, so their order is free.
 */
#include "app/CommandLine.h"
#include "platform/posix/SingleInstance.h"

#include <gtest/gtest.h>

using cli::Request;
using Kind = Request::Kind;
using Fault = Request::Fault;

TEST(CommandLine, ArgumentsAndWhatTheyAskFor) {
    struct Case {
        QStringList args;
        Kind kind;
        // In milliseconds, although the option takes seconds: "0.5" gives 500.
        int delayMs;
        Fault fault;
        // What a refusal quotes. For a bad value it is the value, such as "3601"; for a missing
        // one it is the option itself.
        QString argument;
    };
    // The rows fix these rules: --help outranks --version in either order, the last --delay
    // counts, and both 0 and 3600 seconds are still allowed. "1e3" is refused although 1000 would
    // be in range, so exponents are not accepted. An option takes the next argument as its value
    // whatever it looks like, hence "--delay --help" is a bad delay and no call for help. An empty
    // value after "=" is a bad one, while no value at all is a missing one. After "--" even
    // "--help" is a plain argument.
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
        // A refused request is not run, so its delay is left open and the 0 in those rows only
        // fills the column.
        if (c.kind != Kind::Refused) {
            EXPECT_EQ(r.delayMs, c.delayMs) << args.toStdString();
        }
        // Checked for accepted rows too: they must carry no fault and blame no argument. Qt treats
        // a null and an empty string as equal, so {} and "" both match.
        EXPECT_EQ(r.fault, c.fault) << args.toStdString();
        EXPECT_EQ(r.argument, c.argument) << args.toStdString();
    }
}

TEST(CommandLine, CaptureModesAndWhereThePictureGoes) {
    struct Case {
        QStringList args;
        CaptureMode mode;
        // True unless --no-frame is given, which may stand before or after --window.
        bool withFrame;
        // The option is written WxH+X+Y, while QRect takes x, y, width, height. So
        // "200x150+300+200" becomes QRect(300, 200, 200, 150).
        QRect region;
        // No value means that --output was not given; "-" is a value like any other and is kept as
        // typed.
        std::optional<QString> output;
        bool clipboard;
    };
    // One case a row.
    // clang-format off
    const Case cases[] = {
        {{"--full"}, CaptureMode::Full, true, {}, std::nullopt, false},
        {{"--screen", "--clipboard"}, CaptureMode::Screen, true, {}, std::nullopt, true},
        {{"--window", "--no-frame", "--output", "w.jpg"}, CaptureMode::Window, false, {}, "w.jpg",
         false},
        {{"--no-frame", "--window"}, CaptureMode::Window, false, {}, std::nullopt, false},
        {{"--region", "200x150+300+200", "--output=-"}, CaptureMode::Region, true,
         QRect(300, 200, 200, 150), "-", false},
        {{"--region=1x1+0+0", "--delay", "2"}, CaptureMode::Region, true, QRect(0, 0, 1, 1),
         std::nullopt, false},
        {{"--last-region", "--output", "a/b.PNG", "--clipboard"}, CaptureMode::LastRegion, true,
         {}, "a/b.PNG", true},
        {{"--full", "--full"}, CaptureMode::Full, true, {}, std::nullopt, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Request r = cli::parse(c.args);
        const std::string args = c.args.join(' ').toStdString();
        // Asserted, because the fields below mean nothing in a refused request. A failure here
        // ends the whole test, including the refusals further down.
        ASSERT_EQ(r.kind, Kind::Run) << args;
        EXPECT_EQ(r.mode.mode, c.mode) << args;
        EXPECT_EQ(r.mode.withFrame, c.withFrame) << args;
        EXPECT_EQ(r.mode.region, c.region) << args;
        EXPECT_EQ(r.output, c.output) << args;
        EXPECT_EQ(r.clipboard, c.clipboard) << args;
    }
    // A delay goes together with a capture mode and is converted the same way as without one.
    EXPECT_EQ(cli::parse({"--region", "2x2+0+0", "--delay", "1.5"}).delayMs, 1500);

    using cli::ModeFault;
    struct Refusal {
        QStringList args;
        ModeFault fault;
        QString argument;
    };
    // Two different modes are refused and the second is named, whereas the same mode given twice
    // passed above. Only the file name's own ending counts: in "dir.png/shot" the dot belongs to
    // the folder. "--output=" is quoted with its equals sign, as typed. --no-frame needs --window,
    // while --output and --clipboard need some capture mode.
    const Refusal refusals[] = {
        {{"--region"}, ModeFault::MissingGeometry, "--region"},
        {{"--region", "200x150"}, ModeFault::BadGeometry, "200x150"},
        {{"--region", "0x10+0+0"}, ModeFault::BadGeometry, "0x10+0+0"},
        {{"--region=-1x5+0+0"}, ModeFault::BadGeometry, "-1x5+0+0"},
        {{"--full", "--output"}, ModeFault::MissingFile, "--output"},
        {{"--full", "--output="}, ModeFault::MissingFile, "--output="},
        {{"--full", "--output", "shot.gif"}, ModeFault::BadFileType, "shot.gif"},
        {{"--full", "--output", "shot"}, ModeFault::BadFileType, "shot"},
        {{"--full", "--output", "dir.png/shot"}, ModeFault::BadFileType, "dir.png/shot"},
        {{"--full", "--screen"}, ModeFault::TwoModes, "--screen"},
        {{"--region", "1x1+0+0", "--last-region"}, ModeFault::TwoModes, "--last-region"},
        {{"--full", "--no-frame"}, ModeFault::NoFrameAlone, "--no-frame"},
        {{"--output", "a.png"}, ModeFault::NoMode, "--output"},
        {{"--clipboard"}, ModeFault::NoMode, "--clipboard"},
    };
    for (const Refusal& c : refusals) {
        const Request r = cli::parse(c.args);
        const std::string args = c.args.join(' ').toStdString();
        EXPECT_EQ(r.kind, Kind::Refused) << args;
        // The general fault only says that the capture options are wrong; modeFault holds the
        // reason.
        EXPECT_EQ(r.fault, Fault::Mode) << args;
        EXPECT_EQ(r.modeFault, c.fault) << args;
        EXPECT_EQ(r.argument, c.argument) << args;
        // Every refusal says what was wrong, in both languages.
        for (auto language : {cli::Language::German, cli::Language::English}) {
            const QString text = cli::refusalText(r, language);
            // Two line ends mean one line for the reason and one pointing to --help. A percent
            // sign left over would be a placeholder that was not filled in; no argument in the
            // table contains one itself.
            EXPECT_TRUE(text.startsWith("bildfang: ") && text.contains(c.argument) &&
                        text.count('\n') == 2 && !text.contains("%"))
                << args << ": " << text.toStdString();
        }
    }
    EXPECT_EQ(cli::refusalText(cli::parse({"--region", "10x"}), cli::Language::English),
              "bildfang: '10x' is not a rectangle WxH+X+Y (width and height from 1)\n"
              "Try 'bildfang --help' for more.\n");

    // The type is a normalised ending: "jpeg" is folded into "jpg", and case does not matter. "-"
    // has no ending and yields png. A name that is nothing but an ending still counts as having
    // one.
    EXPECT_EQ(cli::outputType("a.jpeg"), "jpg");
    EXPECT_EQ(cli::outputType("Bild.BMP"), "bmp");
    EXPECT_EQ(cli::outputType("-"), "png");
    EXPECT_EQ(cli::outputType(".png"), "png");
}

TEST(CommandLine, FailuresInBothLanguages) {
    using cli::Failure;
    // failureText only inserts the detail it is given; nothing is measured against a desktop here.
    // Unlike a refusal it ends after one line, without pointing to --help.
    EXPECT_EQ(cli::failureText(Failure::OutsideDesktop, cli::Language::English, "10x10+1915+0"),
              "bildfang: the rectangle 10x10+1915+0 does not lie on the desktop whole\n");
    EXPECT_EQ(cli::failureText(Failure::OutsideDesktop, cli::Language::German, "10x10+1915+0"),
              "bildfang: das Rechteck 10x10+1915+0 liegt nicht ganz auf dem Desktop\n");
    EXPECT_EQ(cli::failureText(Failure::WriteFailed, cli::Language::English, "Platte voll"),
              "bildfang: the picture could not be written: Platte voll\n");
    // Equal texts would mean that one language was left untranslated. These failures are called
    // without a detail.
    for (Failure f : {Failure::NoActiveWindow, Failure::NoLastRegion, Failure::WindowOnWayland,
                      Failure::CaptureFailed, Failure::ClipboardLost})
        EXPECT_NE(cli::failureText(f, cli::Language::German),
                  cli::failureText(f, cli::Language::English));
    // An option added to the parser but forgotten in either help text is only noticed if it is
    // also listed here.
    for (auto language : {cli::Language::German, cli::Language::English})
        for (const char* option : {"--full", "--screen", "--window", "--no-frame", "--region",
                                   "--last-region", "--output", "--clipboard"})
            EXPECT_TRUE(cli::helpText(language).contains(option)) << option;
}

TEST(CommandLine, LanguageFollowsTheLocaleForMessages) {
    using cli::Language;
    struct Case {
        // The values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in the order languageOf takes
        // them. An empty one counts as not set.
        QString language, lcAll, lcMessages, lang;
        Language expected;
    };
    // LC_ALL beats LC_MESSAGES, which beats LANG. The first one set decides even when it is not
    // German: "C" in LC_ALL gives English although LANG says de_DE. German of any country counts
    // as German, and what is not German falls back to English. LANGUAGE may be a list, and "de:en"
    // wins over an English locale.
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
    // The bars keep empty values visible in the message, so the failing row can be told from its
    // neighbours.
    for (const Case& c : cases)
        EXPECT_EQ(cli::languageOf(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.language.toStdString() << "|" << c.lcAll.toStdString() << "|"
            << c.lcMessages.toStdString() << "|" << c.lang.toStdString();
}

TEST(CommandLine, TextsInBothLanguages) {
    // Compared as a whole, so a new version number has to be entered here as well.
    EXPECT_EQ(cli::versionText(), "Bildfang 2.31\n");
    for (auto language : {cli::Language::German, cli::Language::English}) {
        const QString help = cli::helpText(language);
        for (const char* option : {"--delay", "--help", "--version"})
            EXPECT_TRUE(help.contains(option)) << option;
    }
    EXPECT_TRUE(cli::helpText(cli::Language::German).startsWith("Aufruf: bildfang"));
    EXPECT_TRUE(cli::helpText(cli::Language::English).startsWith("Usage: bildfang"));

    const Request unknown = cli::parse({"--frobnicate"});
    // The German text uses „ and “, the English one plain apostrophes. Qt reads the literal as
    // UTF-8, so this source must be compiled with UTF-8 strings.
    EXPECT_EQ(cli::refusalText(unknown, cli::Language::German),
              "bildfang: unbekannte Option „--frobnicate“\nMehr mit „bildfang --help“.\n");
    EXPECT_EQ(cli::refusalText(unknown, cli::Language::English),
              "bildfang: unknown option '--frobnicate'\nTry 'bildfang --help' for more.\n");
    // A bad value is answered with the permitted range, so this text has to change together with
    // the limits tested above.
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
    // The colon is replaced by an underscore, since the display name becomes part of a file name.
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", ":0"),
              "/run/user/1000/bildfang-_0.socket");
    // The part after the dot is the X screen. Screens of one display share one socket, and so one
    // instance.
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", ":0.1"),
              "/run/user/1000/bildfang-_0.socket");
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", "wayland-0"),
              "/run/user/1000/bildfang-wayland-0.socket");
    // Each of the six dots and slashes turns into an underscore, so the name cannot lead out of
    // the runtime directory.
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", "../../x"),
              "/run/user/1000/bildfang-______x.socket");
    // Without a display name the hyphen goes too, rather than leaving an empty suffix.
    EXPECT_EQ(platform::instanceSocketPath("/run/user/1000", ""), "/run/user/1000/bildfang.socket");
    // Without a runtime directory the path is empty; no other folder is tried.
    EXPECT_EQ(platform::instanceSocketPath("", ":0"), "");
}

TEST(CommandLine, UploadCommands) {
    using cli::UploaderFault;
    struct Case {
        QStringList args;
        Kind kind;
        // Compared only for accepted rows. It is kept even when another kind wins: "--help
        // --upload b.png" asks for help and still carries "b.png".
        QString file;
        QString uploader;
        // In accepted rows {} is only a filler, because the loop compares this column for refusals
        // alone.
        UploaderFault fault; // with Kind::Refused
        QString argument;
    };
    // A bare argument is accepted only as an .sxcu file, in upper or lower case. The upload
    // commands stand alone: a capture mode, a delay or a second upload command beside them is
    // refused, but Qt's own options may stay. The refusal names the upload command wherever it
    // stands, and of two such commands the later one. "--upload=" is blamed as "--upload", without
    // the equals sign.
    const Case cases[] = {
        {{"--add-uploader", "host.sxcu"}, Kind::AddUploader, "host.sxcu", {}, {}, {}},
        {{"--add-uploader=/tmp/a b.sxcu"}, Kind::AddUploader, "/tmp/a b.sxcu", {}, {}, {}},
        {{"--upload", "bild.png"}, Kind::Upload, "bild.png", {}, {}, {}},
        {{"--uploader", "Mein Host", "--upload", "bild.png"},
         Kind::Upload,
         "bild.png",
         "Mein Host",
         {},
         {}},
        {{"--list-uploaders"}, Kind::ListUploaders, {}, {}, {}, {}},
        {{"--upload", "b.png", "-platform", "xcb"}, Kind::Upload, "b.png", {}, {}, {}},
        // As a file manager opens a definition.
        {{"/home/a/Downloads/host.SXCU"},
         Kind::OpenUploader,
         "/home/a/Downloads/host.SXCU",
         {},
         {},
         {}},
        {{"--help", "--upload", "b.png"}, Kind::Help, "b.png", {}, {}, {}},
        {{"--add-uploader"}, Kind::Refused, {}, {}, UploaderFault::MissingFile, "--add-uploader"},
        {{"--upload="}, Kind::Refused, {}, {}, UploaderFault::MissingFile, "--upload"},
        {{"--upload", "b.png", "--uploader"},
         Kind::Refused,
         {},
         {},
         UploaderFault::MissingName,
         "--uploader"},
        {{"--uploader", "X"}, Kind::Refused, {}, {}, UploaderFault::NameAlone, "--uploader"},
        {{"--upload", "b.png", "--full"},
         Kind::Refused,
         {},
         {},
         UploaderFault::NotWithOthers,
         "--upload"},
        {{"--delay", "2", "--list-uploaders"},
         Kind::Refused,
         {},
         {},
         UploaderFault::NotWithOthers,
         "--list-uploaders"},
        {{"--upload", "b.png", "--add-uploader", "h.sxcu"},
         Kind::Refused,
         {},
         {},
         UploaderFault::NotWithOthers,
         "--add-uploader"},
    };
    for (const Case& c : cases) {
        const Request r = cli::parse(c.args);
        const std::string args = c.args.join(' ').toStdString();
        EXPECT_EQ(r.kind, c.kind) << args;
        // Only one half of the result is meaningful: a refusal has a fault and an argument, an
        // accepted request a file and an uploader.
        if (c.kind == Kind::Refused) {
            EXPECT_EQ(r.fault, Fault::Uploader) << args;
            EXPECT_EQ(r.uploaderFault, c.fault) << args;
            EXPECT_EQ(r.argument, c.argument) << args;
        } else {
            EXPECT_EQ(r.file, c.file) << args;
            EXPECT_EQ(r.uploader, c.uploader) << args;
        }
    }
    // Two files, or a file beside an option, are still refused.
    EXPECT_EQ(cli::parse({"a.sxcu", "b.sxcu"}).fault, Fault::UnexpectedArgument);
    // The .sxcu file that is welcome alone becomes an unexpected argument as soon as another
    // option asks for something.
    EXPECT_EQ(cli::parse({"--full", "a.sxcu"}).fault, Fault::UnexpectedArgument);

    for (auto language : {cli::Language::German, cli::Language::English})
        for (const char* option : {"--add-uploader", "--list-uploaders", "--upload", "--uploader"})
            EXPECT_TRUE(cli::helpText(language).contains(option)) << option;
    EXPECT_EQ(cli::refusalText(cli::parse({"--uploader", "X"}), cli::Language::German),
              "bildfang: „--uploader“ gilt nur mit --upload\nMehr mit „bildfang --help“.\n");
    // The reason is passed through as given, here with German quotation marks inside an English
    // sentence.
    EXPECT_EQ(cli::uploaderRefusedText("h.sxcu", "Body „JSON“ …", cli::Language::English),
              "bildfang: 'h.sxcu' is not added: Body „JSON“ …\n");
    // Success is reported without the "bildfang: " prefix that refusals and failures carry.
    EXPECT_EQ(cli::uploaderAddedText("Mein Host", cli::Language::German),
              "Upload-Ziel „Mein Host“ hinzugefügt.\n");
}
