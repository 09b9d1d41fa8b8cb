/*
 * Shows a list of problem lines in a small fixed-size window and turns them into clipboard text or
 * a report file whose date and time follow the system locale. The text box holds the messages:
 * setLines() fills it, and both export commands read it back through lines() and
 * errorMessageText(). The report also draws on the global install settings. The write and solve
 * commands reach into the save window through frmBildSpeichern, which must therefore exist before
 * either of them runs.
 */
#include "errors/uErrors.h"

#include "app/InstallSettings.h"
#include "app/Windows.h"
#include "controls/FlatButton.h"
#include "controls/_Panel.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Platform.h"
#include "save/uSpeichern.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>

namespace {

// The locale's own formats, but without a time zone and with the year in
// full: a report is read long after it was written, maybe elsewhere.
QString timeText(const QTime& time, const QLocale& locale) {
    // The long format carries the zone as 't' characters. With "HH:mm:ss t", removing them leaves
    // "HH:mm:ss " and trimming drops the space left at the end.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(time, format.trimmed());
}

QString dateText(const QDate& date, const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The check comes first because replacing "yy" inside "yyyy" would double it to eight letters.
    // "dd.MM.yy" becomes "dd.MM.yyyy"; a format that already has four is left alone.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

} // namespace

// No lines give an empty string; otherwise the last line is ended as well, as in "a\r\nb\r\n".
QString errorMessageText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The time and the locale are passed in, but the contacts and the closing line come from
// installSettings(), so the result depends on that global state too.
QByteArray errorReport(const QString& messageText, const QDateTime& when, const QLocale& locale) {
    const InstallSettings& install = installSettings();
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("Fehler: ") + crlf + crlf;
    // Text from errorMessageText() brings its own final CR LF, so two blank lines follow the
    // messages.
    text += messageText + crlf + crlf;
    text += QStringLiteral("Der Fehler trat um ") + timeText(when.time(), locale) +
            QStringLiteral(", am ") + dateText(when.date(), locale) + QStringLiteral(" auf.") +
            crlf + crlf;
    text += QStringLiteral("Senden Sie mir diesen Fehler unter:") + crlf;
    for (const QString& contact :
         {install.contactAddress, install.socialAddress, install.downloadAddress})
        text += contact + crlf;
    text += crlf;
    text += install.aboutLine;
    return text.toUtf8();
}

// Stamps the report with the current time in the system locale. The bytes are complete before the
// file object is created, and a failed commit() is thrown to the caller with the path and the
// reason.
void WriteErrorReport(const QString& fileName, const QString& messageText) {
    const QByteArray bytes = errorReport(messageText, QDateTime::currentDateTime(), QLocale::system());
    platform::AtomicFile file(fileName);
    file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!file.commit())
        throw bildfang::FileError(
            QStringLiteral("Der Fehlerbericht \"%1\" kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(fileName), file.errorText())
                .toStdString());
}

TfrmErrors::TfrmErrors()
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    // Closing only hides it; it must not end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral(" "));
    setFont(gfx::toQFont(gfx::Font{QStringLiteral("MS Sans Serif"), 11}));

    // P1 is the parent of the label and the text box: their coordinates count from its corner, and
    // Qt deletes them with it.
    P1 = new controls::XPanel(this);
    P1->setGeometry(0, 0, 409, 165);
    P1->setColor(gfx::RGB(75, 75, 75));
    P1->setCaptionColor(gfx::clGray);
    P1->setCaptionPosition(controls::TCapPos::pTop);
    P1->setOverlay(false);

    labelBeschreibung = new QLabel(QStringLiteral("Fehler:"), P1);
    labelBeschreibung->setFont(gfx::toQFont(gfx::arial(13)));
    QPalette white = labelBeschreibung->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    labelBeschreibung->setPalette(white);
    labelBeschreibung->setAttribute(Qt::WA_TranslucentBackground);
    labelBeschreibung->move(8, 8);
    labelBeschreibung->adjustSize();

    lbErrors = new QPlainTextEdit(P1);
    lbErrors->setGeometry(8, 26, 393, 105);
    lbErrors->setFont(gfx::toQFont(gfx::arial(13)));
    lbErrors->setReadOnly(true);
    // Wrapping only changes the look; the lines the commands copy stay the text's own.
    lbErrors->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    lbErrors->setPlainText(QStringLiteral("Folgende Dateien konnten nicht gefunden werden:"));

    btnSolve = controls::newFlatButton(P1, {71, 135, 105, 21}, kNeuenPfadWaehlen, gfx::arial(11));
    // The window starts without a way out on offer; the button is public, so another window can
    // show it when needed.
    btnSolve->hide();
    btnFehlerKopieren = controls::newFlatButton(P1, {180, 135, 97, 21},
                                                QStringLiteral("Meldung kopieren"), gfx::arial(11));
    btnErrorFileDesktop = controls::newFlatButton(
        P1, {280, 135, 122, 21}, QStringLiteral("Als Texdatei (Desktop)"), gfx::arial(11));
    btnSolve->setOnclick([this](QObject*) { btnSolveclick(); });
    btnFehlerKopieren->setOnclick([this](QObject*) { btnFehlerKopierenclick(); });
    btnErrorFileDesktop->setOnclick([this](QObject*) { btnErrorFileDesktopclick(); });

    // Has to follow the setup of P1, whose size becomes the window's fixed size.
    FormCreate();
}

void TfrmErrors::FormCreate() { setFixedSize(P1->size()); }

QStringList TfrmErrors::lines() const {
    // Blocks, not the text split at line ends: an empty box has no line at all.
    QStringList result;
    // An empty document still has one block, so without this test an empty box would report one
    // empty line.
    if (lbErrors->document()->isEmpty())
        return result;
    for (QTextBlock block = lbErrors->document()->begin(); block.isValid(); block = block.next())
        result << block.text();
    return result;
}

// Replaces the whole text; a line with '\n' inside it reads back as several.
void TfrmErrors::setLines(const QStringList& newLines) {
    lbErrors->setPlainText(newLines.join(QLatin1Char('\n')));
    // Labels grow with their text, as the caption may change after a report.
    labelBeschreibung->adjustSize();
}

void TfrmErrors::btnFehlerKopierenclick() {
    platform::current().setClipboardText(errorMessageText(lines()));
}

void TfrmErrors::btnErrorFileDesktopclick() {
    const QString desktop = frmBildSpeichern->desktopFolder;
    // Without a desktop the name alone would land in whatever folder we were started from.
    if (desktop.isEmpty())
        throw bildfang::FileError("Der Fehlerbericht kann nicht geschrieben werden: "
                                  "der Desktop-Ordner ist unbekannt.");
    // The name is appended directly, so desktopFolder has to end with a separator.
    WriteErrorReport(desktop + kErrorReportName, errorMessageText(lines()));
}

void TfrmErrors::btnSolveclick() {
    hide();
    // The caption decides what the button does: with any other text a click just hides the window
    // and the button. Code that changes the caption therefore changes the action.
    if (btnSolve->caption() == kNeuenPfadWaehlen) {
        // The save window is shown before its directory button is clicked from here, and the
        // folder tree is refreshed after that click has returned.
        frmBildSpeichern->show();
        frmBildSpeichern->btnSaveDirectory->Click();
        frmBildSpeichern->refreshFolderTree();
    }
    btnSolve->hide();
}

void TfrmErrors::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred the first time; afterwards wherever the user left it.
    if (!placed_) {
        // Set even when there is no primary screen, so centring is tried once and not again on a
        // later show.
        placed_ = true;
        // For an available area of 1920 x 1040 at the origin, the centre (959, 519) minus the
        // window's own (204, 82) puts it at (755, 437).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}
