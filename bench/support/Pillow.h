#pragma once
// Pillow, run beside our code in the same benchmark run for comparison.
#include "gfx/Bitmap.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The picture's pixels as raw RGB rows, the form Image.frombytes("RGB") reads.
void writeRawRgb(const gfx::Bitmap& picture, const QString& path);

// Runs a Python script with its arguments and reads what it prints as one
// JSON object; when that fails, an empty object and the script's errors in `error`.
QJsonObject runPython(const char* script, const QStringList& args, QByteArray& error);
