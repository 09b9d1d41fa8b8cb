#pragma once
// The error window: lists problems other windows found, copies them to the
// clipboard and writes them as a report file to the desktop. It never fills
// itself; the library check and the save window do.
#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
namespace controls {
class XButton;
class XPanel;
} // namespace controls

// The caption that turns btnSolve into the way out of a vanished save folder.
inline const QString kNeuenPfadWaehlen = QStringLiteral("neuen Pfad wählen");
inline const QString kErrorReportName = QStringLiteral("Bildfang - errors.txt");

// Every line followed by CR LF.
QString errorMessageText(const QStringList& lines);
// The report file's bytes (UTF-8, CR LF, no line end after the last line).
QByteArray errorReport(const QString& messageText, const QDateTime& when, const QLocale& locale);
// Writes the report through a temporary file; throws bildfang::FileError.
void WriteErrorReport(const QString& fileName, const QString& messageText);

class TfrmErrors : public QWidget {
    Q_OBJECT
public:
    TfrmErrors();

    controls::XPanel* P1;
    QLabel* labelBeschreibung;
    QPlainTextEdit* lbErrors;
    controls::XButton* btnSolve;
    controls::XButton* btnFehlerKopieren;
    controls::XButton* btnErrorFileDesktop;

    // The text box's lines, for the reporting windows.
    QStringList lines() const;
    void setLines(const QStringList& lines);

    void btnFehlerKopierenclick();
    void btnErrorFileDesktopclick();
    void btnSolveclick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    bool placed_ = false;
};
