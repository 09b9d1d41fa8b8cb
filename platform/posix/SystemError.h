#pragma once
// What a failed system call means, in the user's language: the common causes
// get a German sentence part, and the system's own text follows in brackets,
// so that a report still carries what the system said.
#include <QString>

namespace platform {

// For an errno value: "kein Platz mehr auf dem Datenträger (No space left on device)".
QString systemErrorText(int error);

} // namespace platform
