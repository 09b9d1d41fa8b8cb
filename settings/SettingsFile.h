#pragma once
// Making the settings file when the user switches saving on.
#include <QString>

#include <chrono>

namespace settings {

// Makes the folder (with every missing parent) and an empty "Settings.ini" in
// it. An existing settings file is left exactly as it is. Throws
// bildfang::FileError naming the path when either cannot be made, or when
// something other than a regular file (or a link to one) has the file's name.
void createSettingsFile(const QString& folder);

// Removes the temporary files that a program killed while writing the
// settings file left in `folder` (see platform::removeStaleTemporaries), those
// old enough that no program can still be writing them.
inline constexpr std::chrono::minutes kStaleTemporaryAge{5};
void removeLeftoverTemporaries(const QString& folder);

} // namespace settings
