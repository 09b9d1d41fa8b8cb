#pragma once
// Writes a picture to a file as BMP, PNG or JPEG. The caller picks the format;
// the extension of the path is not looked at.
//
// Each routine writes into a temporary file beside the target and renames it
// over the target only once the file is complete, so a failed save leaves an
// existing file of that name as it was and no partial file behind. Every
// failure (folder missing or read-only, disk full, encoder error, empty
// picture) throws bildfang::FileError naming the format, the path and the
// reason.
#include "gfx/Bitmap.h"

#include <QString>

// Uncompressed Windows BMP (40-byte information header), bottom-up, in the
// bitmap's own depth: 32, 24, or 8 bits with its palette.
void writeBmp(const gfx::Bitmap& image, const QString& path);

// 8-bit truecolour without alpha for 24 and 32 bits, a palette image for
// 8 bits; not interlaced, deflate level 6 with zlib's larger hash, for each
// truecolour row the filter that suits it (Sub on every palette row), IDAT
// chunks of at most 65535 bytes. The deflating runs on every core.
void writePng(const gfx::Bitmap& image, const QString& path);

// The same PNG to an open descriptor (standard output into a pipe), as its
// bytes come; `name` stands for it in errors. Not closed.
void writePngToStream(const gfx::Bitmap& image, int fd, const QString& name);

// Baseline colour JPEG at quality 90.
void writeJpeg(const gfx::Bitmap& image, const QString& path);
