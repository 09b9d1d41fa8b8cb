#pragma once
// Making the settings file when the user switches saving on.
#include <QString>

namespace settings {

// Makes the folder (with every missing parent) and an empty "Settings.ini" in
// it. An existing settings file is left exactly as it is. Throws
// bildfang::FileError naming the path when either cannot be made.
void createSettingsFile(const QString& folder);

} // namespace settings
