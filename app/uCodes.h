#pragma once
// Routines several windows share, on top of the platform layer.
#include "gfx/Bitmap.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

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

// The TLS library files an upload needs, as the installation lists them
// (relative names beside the executable), else the files of the OpenSSL
// objects this program has loaded.
QStringList tlsLibraryFiles();
// The entries of `files` that are no file; relative ones are looked up in `baseDir`.
QStringList missingFiles(const QStringList& files, const QString& baseDir);
// The error window's lines for the missing files: the header alone when none is missing.
QStringList missingLibraryLines(const QStringList& missing);
// Fills the error window with the missing TLS libraries and shows it; with
// none missing it leaves only the header line and does not touch the
// window's visibility or caption. The error window's visibility afterwards
// tells the caller whether an upload can go.
void CheckSslLibraries();
void CheckSslLibraries(const QStringList& files, const QString& baseDir);
