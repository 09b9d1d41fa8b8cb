#pragma once
// What assistive technology learns of the painted controls: a flat button is
// a push button (checkable when it is a switch), a check box a check
// box, a slider a slider, a ring panel a group, each named by its accessible
// name or else by its caption. Installed once, by the first control made.
class QString;

namespace controls {

void installControlAccessibility();

// A caption as a screen reader should say it: without the spaces that place it.
QString spokenCaption(const QString& caption);

} // namespace controls
