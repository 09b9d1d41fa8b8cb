/*
 * Shows a list of problem lines in a small fixed-size window and turns them into clipboard text or
 * a German report file. report() and showFolderMissing() fill the text box, and the copy and write
 * commands read it back through lines(), so the box itself is the store of the messages. Both
 * commands pass the lines through errorMessageText(); the file also gets the time, the contact
 * addresses and the closing line from the install settings. The solve button emits a signal and
 * leaves the choice of a new folder to the receiver.
 */
#include "errors/ErrorWindow.h"

#include "base/Errors.h"
#include "controls/ErrorBox.h"
#include "controls/FlatButton.h"
#include "controls/ObjectNames.h"
#include "controls/RingPanel.h"
#include "controls/WindowFrame.h"
#include "platform/Platform.h"
#include "platform/posix/AtomicFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>

namespace {

// The report is a German sentence: German forms whatever the locale, no
// time zone, the year in full (it is read long after, maybe elsewhere).
QString timeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// No lines give an empty string; "a" and "b" give "a\r\nb\r\n", so the last line is ended too.
QString errorMessageText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The moment is passed in rather than read here, so equal arguments give equal bytes.
QByteArray errorReport(const QString& messageText, const QDateTime& when,
                       const InstallSettings& install) {
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("Fehler: ") + crlf + crlf;
    // Text from errorMessageText() already ends in CR LF, so these two more leave two blank lines
    // before the next sentence.
    text += messageText + crlf + crlf;
    text += QStringLiteral("Der Fehler trat um ") + timeText(when.time()) +
            QStringLiteral(", am ") + dateText(when.date()) + QStringLiteral(" auf.") + crlf + crlf;
    text += QStringLiteral("Senden Sie mir diesen Fehler unter:") + crlf;
    for (const QString& contact :
         {install.contactAddress, install.socialAddress, install.downloadAddress})
        text += contact + crlf;
    text += crlf;
    text += install.aboutLine;
    return text.toUtf8();
}

void writeErrorReport(const QString& fileName, const QString& messageText,
                      const InstallSettings& install) {
    const QByteArray bytes = errorReport(messageText, QDateTime::currentDateTime(), install);
    platform::AtomicFile file(fileName);
    file.write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // A false result from commit() becomes an exception that names the path in native form and
    // carries the file's own reason.
    if (!file.commit())
        throw bildfang::FileError(
            QStringLiteral("Der Fehlerbericht \"%1\" kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(fileName), file.errorText())
                .toStdString());
}

// The settings are kept by reference and read again when a report is written, so they must outlive
// the window.
ErrorWindow::ErrorWindow(const InstallSettings& install)
    : QWidget(nullptr, closeBoxOnlyFlags()), install_(install) {
    // Closing only hides it; it must not end the program with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Esc does what the close box does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    refuseMinimising(this);
    setWindowTitle(QStringLiteral(" "));
    setFont(gfx::toQFont(gfx::Font{QStringLiteral("MS Sans Serif"), 11}));

    // The headline and the message box are children of the panel: their coordinates count from its
    // corner, and Qt deletes them with it.
    panel_ = new controls::RingPanel(this);
    panel_->setGeometry(0, 0, 409, 165);
    panel_->setColor(gfx::rgb(75, 75, 75));
    panel_->setCaptionColor(gfx::clGray);
    panel_->setCaptionPosition(controls::Align::Top);
    panel_->setOverlay(false);

    headline_ = new QLabel(QStringLiteral("Fehler:"), panel_);
    headline_->setFont(gfx::toQFont(gfx::arial(13)));
    QPalette white = headline_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    headline_->setPalette(white);
    headline_->setAttribute(Qt::WA_TranslucentBackground);
    headline_->move(8, 8);
    headline_->adjustSize();

    messageList_ = new QPlainTextEdit(panel_);
    messageList_->setGeometry(8, 26, 393, 105);
    messageList_->setFont(gfx::toQFont(gfx::arial(13)));
    messageList_->setReadOnly(true);
    // Wrapping only changes the look; the lines the commands copy stay the text's own.
    messageList_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messageList_->setPlainText(QStringLiteral("Folgende Dateien konnten nicht gefunden werden:"));

    // The buttons share one row: they end at x = 176, 277 and 402, inside the panel's 409.
    // Changing one width means moving its neighbours.
    solveButton_ = controls::newFlatButton(panel_, {71, 135, 105, 21}, kChooseNewFolderCaption,
                                           gfx::arial(11));
    // Stays hidden until showFolderMissing() offers it.
    solveButton_->hide();
    copyMessageButton_ = controls::newFlatButton(
        panel_, {180, 135, 97, 21}, QStringLiteral("Meldung kopieren"), gfx::arial(11));
    writeReportButton_ = controls::newFlatButton(
        panel_, {280, 135, 122, 21}, QStringLiteral("Als Textdatei (Desktop)"), gfx::arial(11));
    using controls::FlatButton;
    connect(solveButton_, &FlatButton::clicked, this,
            bildfang::guarded([this] { onSolveClicked(); }));
    connect(copyMessageButton_, &FlatButton::clicked, this,
            bildfang::guarded([this] { copyMessage(); }));
    connect(writeReportButton_, &FlatButton::clicked, this,
            bildfang::guarded([this] { writeReportToDesktop(); }));
    controls::nameObjects({{panel_, "panel"},
                           {headline_, "headline"},
                           {messageList_, "messageList"},
                           {solveButton_, "solveButton"},
                           {copyMessageButton_, "copyMessageButton"},
                           {writeReportButton_, "writeReportButton"}});

    // Takes the size set for the panel above, so the panel fills the window exactly.
    setFixedSize(panel_->size());
}

QStringList ErrorWindow::lines() const {
    // Blocks, not the text split at line ends: an empty box has no line at all.
    QStringList result;
    // An empty document still has one block, which would otherwise come back as one empty line. So
    // setLines({""}) reads back as no lines, while {"a", ""} reads back as two.
    if (messageList_->document()->isEmpty())
        return result;
    for (QTextBlock block = messageList_->document()->begin(); block.isValid();
         block = block.next())
        result << block.text();
    return result;
}

// Replaces the whole text. A line that itself contains '\n' becomes several lines when read back.
void ErrorWindow::setLines(const QStringList& newLines) {
    messageList_->setPlainText(newLines.join(QLatin1Char('\n')));
    // Labels grow with their text, as the caption may change after a report.
    headline_->adjustSize();
}

void ErrorWindow::copyMessage() {
    platform::current().setClipboardText(errorMessageText(lines()));
}

void ErrorWindow::writeReportToDesktop() {
    const QString folder = platform::outputFolder(platform::current());
    // Without a folder the name alone would land in whatever folder we were started from.
    if (folder.isEmpty())
        throw bildfang::FileError("Der Fehlerbericht kann nicht geschrieben werden: es gibt weder "
                                  "einen Desktop-Ordner noch einen Bilder- oder Home-Ordner.");
    // filePath() puts the separator between folder and name where it is needed.
    writeErrorReport(QDir(folder).filePath(kErrorReportName), errorMessageText(lines()), install_);
}

// Hides the window before the signal goes out, so it is not in the way of what a directly
// connected receiver opens.
void ErrorWindow::onSolveClicked() {
    hide();
    if (remedy_ == Remedy::ChooseNewFolder)
        emit newFolderRequested();
    solveButton_->hide();
}

// The headline is set before setLines(), because setLines() also fits the label to its text.
// Without a headline the old one stays and a hidden window remains hidden.
void ErrorWindow::report(const QStringList& newLines, const QString& newHeadline) {
    if (!newHeadline.isEmpty())
        headline_->setText(newHeadline);
    setLines(newLines);
    if (!newHeadline.isEmpty())
        showToUser(this);
    // Puts the cursor at the top, so a long list is read from its first line.
    messageList_->moveCursor(QTextCursor::Start);
}

// Replaces the list with this one message and leaves the headline as it was. The caption and
// remedy_ are set before the button shows, as onSolveClicked() acts on remedy_ and not on the
// caption.
void ErrorWindow::showFolderMissing(const QString& message) {
    setLines({message});
    solveButton_->setCaption(kChooseNewFolderCaption);
    remedy_ = Remedy::ChooseNewFolder;
    solveButton_->show();
    showToUser(this);
}

void ErrorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred the first time; afterwards wherever the user left it.
    if (!placed_) {
        // Show events come again each time the window is reopened, since closing merely hides it;
        // the flag keeps later ones from moving it.
        placed_ = true;
        centreFrameIn(this, platform::primaryAvailableArea());
    }
}
