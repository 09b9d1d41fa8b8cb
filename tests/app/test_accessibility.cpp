// Each window as a screen reader reads it, through Qt's accessibility
// interface: every painted button, check box and slider is there with a
// role and a name that says what it does, not the glyph it shows.
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "capture/CaptureOverlay.h"
#include "controls/FlatButton.h"
#include "controls/FlatCheckBox.h"
#include "controls/FlatSlider.h"
#include "errors/ErrorWindow.h"
#include "options/OptionsWindow.h"
#include "save/SaveWindow.h"
#include "support/Named.h"
#include "support/Program.h"
#include "view/ViewerWindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

struct Found {
    QStringList names;   // of every flat control
    QStringList unnamed; // class names of flat controls without a name
    QStringList glyphs;  // flat buttons named by a symbol-font caption
};

void walk(QAccessibleInterface* node, Found& found) {
    QObject* object = node->object();
    const bool flat = qobject_cast<controls::FlatButton*>(object) ||
                      qobject_cast<controls::FlatCheckBox*>(object) ||
                      qobject_cast<controls::FlatSlider*>(object);
    if (flat) {
        const QString name = node->text(QAccessible::Name);
        if (name.isEmpty())
            found.unnamed << QString::fromLatin1(object->metaObject()->className()) + " " +
                                 object->objectName();
        else
            found.names << name;
        if (auto* b = qobject_cast<controls::FlatButton*>(object)) {
            const QString font = b->captionFont().name.toLower();
            if ((font == "wingdings" || font == "webdings") && b->accessibleName().isEmpty())
                found.glyphs << b->caption();
        }
        EXPECT_NE(node->role(), QAccessible::Client) << name.toStdString();
    }
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            walk(child, found);
}

Found read(QWidget* window) {
    Found found;
    walk(QAccessible::queryAccessibleInterface(window), found);
    return found;
}

} // namespace

TEST(AccessibleTree, EveryWindowNamesEveryButton) {
    Program program;
    program.drag({10, 10}, {300, 200}); // a snippet in the viewer, its controls made
    const struct {
        const char* window;
        QWidget* widget;
        QStringList expected;
    } windows[] = {
        {"main", mainWindow(), {"Neu", "Abbrechen", "Optionen"}},
        {"overlay", captureOverlay(), {"Ende"}},
        {"viewer",
         viewerWindow(),
         {"Rechteck", "Ellipse", "Stift", "Farbe", "Rückgängig", "Wiederholen", "Wiederherstellen",
          "Leiste verschieben", "Bearbeiten schließen", "Helligkeit", "Intensität", "Gamma",
          "Wert"}},
        {"options",
         optionsWindow(),
         {"Ausschnitt immer in die Zwischenablage kopieren", "Schrift des Zeitstempels",
          "Rahmenfarbe", "Konto-/Upload-Einstellungen", "Proxy", "Einstellungen speichern",
          "Speicherdatei zeigen", "Speicherdatei löschen"}},
        {"save",
         saveWindow(),
         {"Hochladen", "Speicherort:", "Speicherort", "Bildlink", "Bildlink im Browser öffnen",
          "Neu", "Speichern", "Abbrechen", "Ordnerwahl schließen", "Ok"}},
        {"errors", errorWindow(), {}},
    };
    for (const auto& w : windows) {
        const Found found = read(w.widget);
        EXPECT_TRUE(found.unnamed.isEmpty())
            << w.window << ": " << found.unnamed.join(", ").toStdString();
        EXPECT_TRUE(found.glyphs.isEmpty())
            << w.window << ": " << found.glyphs.join(", ").toStdString();
        for (const QString& name : w.expected)
            EXPECT_TRUE(found.names.contains(name))
                << w.window << " lacks " << name.toStdString() << " in "
                << found.names.join(" | ").toStdString();
    }
}

TEST(AccessibleTree, AScreenReadersPressOnOptionenOpensTheOptionsWindow) {
    Program program;
    QAccessibleInterface* options = QAccessible::queryAccessibleInterface(
        named<controls::FlatButton>(mainWindow(), "optionsButton"));
    ASSERT_EQ(options->text(QAccessible::Name), "Optionen");
    options->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(optionsWindow()->isVisible());
}

// Coming up, the overlay keeps the keyboard: a Space or Enter there must not
// press "Ende" and end the program. Tab still reaches the button.
TEST(KeyboardFocus, TheOverlayComingUpKeepsItAwayFromEnde) {
    Program program;
    QApplication::setActiveWindow(captureOverlay());
    EXPECT_EQ(captureOverlay()->focusWidget(), captureOverlay());
    EXPECT_EQ(named<controls::FlatButton>(captureOverlay(), "endButton")->focusPolicy(),
              Qt::TabFocus);
}
