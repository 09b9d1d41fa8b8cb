#pragma once
// Routines several windows share, on top of the platform layer.
#include "gfx/Bitmap.h"

#include <QRect>
#include <QSize>
#include <QString>

constexpr int CSIDL_DESKTOPDIRECTORY = 16;
constexpr int CSIDL_APPDATA = 26;

// The folder's path with native separators and no trailing separator; empty
// when the id is unknown or the folder cannot be resolved.
QString GetSpecialFolder(int folderId);

// Makes the folder (with every missing parent) and an empty "Settings.ini" in
// it. An existing settings file is left exactly as it is. Throws
// bildfang::FileError naming the path when either cannot be made.
void CreateSettingsFile(const QString& folder);

// Removes a folder with everything in it, or a file, for good and without a
// question. False when nothing was there or the removal failed.
bool DeleteFolder(const QString& path);

// Pixels from the taskbar's top edge to the bottom of the primary screen: its
// height when it lies along the bottom, the screen height when it lies at the
// top or a side, -1 when there is none.
int GetTaskbarHeight();
int taskbarHeightFor(const QSize& screen, const QRect& available);

// The whole virtual desktop, from its origin, into the caller's bitmap.
void CaptureScreen(gfx::Bitmap& bitmap);
