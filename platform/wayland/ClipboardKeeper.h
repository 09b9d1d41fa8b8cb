#pragma once
// On Wayland the clipboard's content lives in the program that put it there
// and goes with it. When the program ends still holding the clipboard, its
// picture or text is handed to a small process that keeps serving it until
// something else is copied (wl-copy from wl-clipboard).
#include <QByteArray>
#include <QString>

class QMimeData;

namespace platform {

// What to hand on: the picture as PNG, else the text; empty type for nothing.
struct KeptContent {
    QString type; // MIME type
    QByteArray bytes;
};
KeptContent contentToKeep(const QMimeData* data);

// Starts the keeper with `content`; false when it could not be started.
bool startClipboardKeeper(const KeptContent& content, const QString& program = {});

// Hands our clipboard on when the application is about to end, if we hold it.
void keepClipboardAtQuit();

} // namespace platform
