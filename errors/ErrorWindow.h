#pragma once
// The error window: lists problems other windows found, copies them to the
// clipboard and writes them as a report file to the desktop. It never fills
// itself: the owner of the windows hands it what the others report.
#include "settings/InstallSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
namespace controls {
class FlatButton;
class RingPanel;
} // namespace controls

// The caption of the button that leads out of a vanished save folder.
inline const QString kChooseNewFolderCaption = QStringLiteral("neuen Pfad wählen");
inline const QString kErrorReportName = QStringLiteral("Bildfang - errors.txt");

// Every line followed by CR LF.
QString errorMessageText(const QStringList& lines);
// The report file's bytes (UTF-8, CR LF, no line end after the last line).
QByteArray errorReport(const QString& messageText, const QDateTime& when,
                       const InstallSettings& install);
// Writes the report through a temporary file; throws bildfang::FileError.
void writeErrorReport(const QString& fileName, const QString& messageText,
                      const InstallSettings& install);

class ErrorWindow : public QWidget {
    Q_OBJECT
public:
    explicit ErrorWindow(const InstallSettings& install);

    // The text box's lines, for the reporting windows.
    QStringList lines() const;
    void setLines(const QStringList& lines);
    // Fills the list; with a headline, also sets it and shows the window.
    void report(const QStringList& lines, const QString& headline = {});
    // The save folder is gone: the message, and the button that leads to a new one.
    void showFolderMissing(const QString& message);

    void copyMessage();
    void writeReportToDesktop();
    void onSolveClicked();

signals:
    // "neuen Pfad wählen": the user wants to pick another save folder.
    void newFolderRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const InstallSettings& install_;
    bool placed_ = false;
    // What the solve button leads to, while it shows.
    enum class Remedy { None, ChooseNewFolder };
    Remedy remedy_ = Remedy::None;
    controls::RingPanel* panel_;
    QLabel* headline_;
    QPlainTextEdit* messageList_;
    controls::FlatButton* solveButton_;
    controls::FlatButton* copyMessageButton_;
    controls::FlatButton* writeReportButton_;
};
