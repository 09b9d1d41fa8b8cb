/*
 * Checks that the colour and font dialogs carry German titles, take over an accepted choice and
 * keep the stored one when cancelled. Each test runs its dialog twice on one object: the first run
 * accepts a new value, the second reads what the dialog opens with and rejects. As execute()
 * blocks while the dialog is up, whenShown() has to be called before it; its lambda fills locals,
 * which are compared once execute() has returned.
 */
#include "controls/FontColorDialog.h"
#include "controls/OptionDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `user` on the dialog as soon as it is up, in place of the user.
template <typename Dialog> void whenShown(std::function<void(Dialog*)> user) {
    // A zero timer fires when an event loop next runs, which here is the dialog's own loop inside
    // execute(). By then the dialog is the active modal widget.
    QTimer::singleShot(0, [user] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        user(dialog);
    });
}

} // namespace

TEST(OptionDialogs, TheColourDialogSpeaksGermanAndOpensWithItsLastAnswer) {
    controls::ColorDialog dialog;
    QString title;
    QColor first;
    whenShown<QColorDialog>([&](QColorDialog* d) {
        title = d->windowTitle();
        first = d->currentColor();
        d->setCurrentColor(QColor(18, 52, 86));
        d->accept();
    });
    ASSERT_TRUE(dialog.execute(nullptr));
    EXPECT_EQ(title, QString::fromUtf8("Farbauswahl"));
    EXPECT_EQ(first, QColor(0, 0, 0));
    EXPECT_EQ(dialog.Color, gfx::rgb(18, 52, 86));

    QColor second;
    whenShown<QColorDialog>([&](QColorDialog* d) {
        // Nothing is set before the reject, so the colour read here can come only from what the
        // first run stored.
        second = d->currentColor();
        d->reject();
    });
    EXPECT_FALSE(dialog.execute(nullptr));
    EXPECT_EQ(second, QColor(18, 52, 86));
    EXPECT_EQ(dialog.Color, gfx::rgb(18, 52, 86));
}

TEST(OptionDialogs, TheFontDialogOffersColoursAndOpensWithItsLastAnswer) {
    controls::FontDialog dialog;
    QString title;
    QFont first;
    QString firstColour;
    whenShown<controls::FontColorDialog>([&](controls::FontColorDialog* d) {
        title = d->windowTitle();
        first = d->fonts()->currentFont();
        firstColour = d->colors()->currentText();
        QFont serif(QStringLiteral("Liberation Serif"));
        serif.setPointSize(18);
        d->fonts()->setCurrentFont(serif);
        d->colors()->setCurrentIndex(d->colors()->findText(QStringLiteral("Blau")));
        d->accept();
    });
    ASSERT_TRUE(dialog.execute(nullptr));
    EXPECT_EQ(title, QString::fromUtf8("Schriftart auswählen"));
    EXPECT_EQ(first.family(), "Liberation Sans"); // Arial's metric twin
    // At 96 dots per inch 13 pixels are 13 * 72 / 96 = 9.75 points, rounded to 10.
    EXPECT_EQ(first.pointSize(), 10);             // 13 pixels
    EXPECT_EQ(firstColour, "Rot");
    EXPECT_EQ(dialog.Font.name, "Liberation Serif");
    EXPECT_EQ(dialog.Font.points(), 18);
    EXPECT_EQ(dialog.Font.color, gfx::clBlue);

    QFont second;
    QString secondColour;
    whenShown<controls::FontColorDialog>([&](controls::FontColorDialog* d) {
        second = d->fonts()->currentFont();
        secondColour = d->colors()->currentText();
        d->reject();
    });
    EXPECT_FALSE(dialog.execute(nullptr));
    EXPECT_EQ(second.family(), "Liberation Serif");
    EXPECT_EQ(second.pointSize(), 18);
    EXPECT_EQ(secondColour, "Blau");
    EXPECT_EQ(dialog.Font.name, "Liberation Serif");
}
