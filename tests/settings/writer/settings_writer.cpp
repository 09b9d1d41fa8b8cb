// Writes the settings file (and a picture) from a process of its own, for the
// tests of two writers at once and of a writer killed mid-write.
//
//   settings_writer keys FILE PREFIX COUNT   writes [Race] PREFIX0..PREFIX<COUNT-1>,
//                                            one read-change-replace each
//   settings_writer loop FOLDER              rewrites FOLDER/Settings.ini and
//                                            FOLDER/Bild.png with round numbers
//                                            1, 2, ... until killed; prints
//                                            "ready" after the first round
#include "../WriterRounds.h"
#include "gfx/Bitmap.h"
#include "save/ImageWriter.h"
#include "settings/IniFile.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace {

int writeKeys(const QString& file, const QString& prefix, int count) {
    for (int i = 0; i < count; ++i)
        settings::IniFile(file).writeString("Race", prefix + QString::number(i),
                                            QString::number(i));
    return 0;
}

int loop(const QString& folder) {
    for (int round = 1;; ++round) {
        settings::IniFile(folder + "/Settings.ini").update([&](settings::IniChanges& changes) {
            changes.writeString("Loop", "n", QString::number(round));
            changes.writeString("Loop", "pad", roundPadding(round));
            changes.writeString("Loop", "end", QString::number(round));
        });
        gfx::Bitmap picture(roundPictureWidth(round), 48);
        picture.image().fill(roundColor(round));
        writePng(picture, folder + "/Bild.png");
        if (round == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "keys") == 0)
        return writeKeys(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         std::atoi(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "loop") == 0)
        return loop(QString::fromLocal8Bit(argv[2]));
    std::fputs("usage: settings_writer keys FILE PREFIX COUNT | loop FOLDER\n", stderr);
    return 2;
}
