#pragma once
// The three encoders behind writeBmp, writePng and writeJpeg. Each writes
// the whole file into the target and reports failure through target.fail().
#include "gfx/Bitmap.h"
#include "save/ImageWriterTarget.h"

#include <QRgb>
#include <QVector>

void encodeBmp(const QImage& image, PictureTarget& target);
void encodePng(const QImage& image, PictureTarget& target);
void encodeJpg(const QImage& image, PictureTarget& target);

// An 8-bit picture's colour table, lengthened with black so that it covers
// every index a pixel uses (at most 256 entries). A table set shorter than the
// pixels need would otherwise give a PNG that readers reject and a BMP or
// JPEG whose colours depend on the reader.
QVector<QRgb> paletteCoveringEveryIndex(const QImage& image);
