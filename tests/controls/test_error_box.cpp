// The error box shows a long path whole, wrapped over several lines.
#include "controls/ErrorBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

const QString kLongPath =
    "/home/anwender/Bilder/Bildschirmfotos/Projekt-Abschlussbericht-2024-endgueltig/"
    "Unterordner_mit_einem_sehr_langen_Namen_ohne_jede_Leerstelle_darin_1234567890/"
    "Snippet.png";

} // namespace

// A zero-width space goes in after each slash or backslash and after 30 characters without a
// break. 35 letters split into 30 and 5, while two runs of 29 around a space stay as they are.
TEST(ErrorBox, BreaksAfterSeparatorsAndInsideLongRunsOnly) {
    const QChar zwsp(0x200B);
    const struct {
        QString message;
        QString wrappable;
    } cases[] = {
        {"kurz und gut", "kurz und gut"},
        {"a/b\\c", QString("a/") + zwsp + "b\\" + zwsp + "c"},
        {QString(35, 'x'), QString(30, 'x') + zwsp + QString(5, 'x')},
        {QString(29, 'x') + " " + QString(29, 'y'), QString(29, 'x') + " " + QString(29, 'y')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bildfang::wrappableText(c.message), c.wrappable) << c.message.toStdString();
    const QString long_ = bildfang::wrappableText(kLongPath);
    EXPECT_EQ(QString(long_).remove(zwsp), kLongPath);
    // The limit holds for each piece because this path has no spaces. Text with spaces can have
    // longer pieces.
    for (const QString& piece : long_.split(zwsp))
        EXPECT_LE(piece.size(), 30) << piece.toStdString();
}

TEST(ErrorBox, WrapsALongPathWithinTheScreen) {
    const QString message = "Die Datei \"" + kLongPath +
                            "\" kann nicht als PNG gespeichert werden: der Name ist zu lang "
                            "(File name too long)";
    const auto box = bildfang::newErrorBox(message);
    // Shown first, so that the layout has given the label its final size before it is measured.
    box->show();
    // Found by the object name that Qt gives the text label inside a QMessageBox.
    const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().remove(QChar(0x200B)), message);
    EXPECT_LE(box->frameGeometry().width(),
              QGuiApplication::primaryScreen()->availableGeometry().width());
    // Everything shows: the label is as tall as its wrapped text needs.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // Three lines at least prove that the path really wrapped.
    EXPECT_GE(label->height(), 3 * label->fontMetrics().height());
    box->hide();
}
