/*
 * Runs the colour and the font dialog and writes a confirmed choice back into the object that
 * asked. Both execute() methods take one path: `answer`, or else the Qt dialog, fills an optional
 * result. Only a filled result replaces the stored value and yields true.
 */
#include "controls/OptionDialogs.h"

#include "controls/FontColorDialog.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace controls {

void useGermanDialogTexts() {
    static bool done = false;
    // Before the application object exists nothing is marked as done, so a later call can still
    // load the texts.
    if (done || !QCoreApplication::instance())
        return;
    done = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // the dialogs then speak English, and work all the same
}

bool ColorDialog::execute(QWidget* parent) {
    std::optional<gfx::ColorValue> result;
    if (answer) {
        result = answer(Color);
    } else {
        useGermanDialogTexts();
        const QColor picked = QColorDialog::getColor(gfx::toQColor(Color), parent, QString(),
                                                     QColorDialog::DontUseNativeDialog);
        // Cancelling yields an invalid colour, which leaves `result` empty and Color untouched.
        if (picked.isValid())
            result = gfx::fromQColor(picked);
    }
    if (result)
        Color = *result;
    return result.has_value();
}

bool FontDialog::execute(QWidget* parent) {
    std::optional<gfx::Font> result;
    if (answer) {
        result = answer(Font);
    } else {
        useGermanDialogTexts();
        FontColorDialog dialog(Font, parent);
        if (dialog.exec() == QDialog::Accepted)
            result = dialog.chosenFont();
    }
    if (result)
        Font = *result;
    return result.has_value();
}

} // namespace controls
