#include "app/AppWindows.h"
#include "app/Application.h"
#include "platform/Platform.h"
#include "platform/Session.h"
#include "settings/OptionDialogs.h"

int main(int argc, char** argv) {
    // Every mouse move is a point of a pen stroke: merged moves would cut the
    // corners off a fast stroke.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    // X11 or Wayland: decides Qt's windowing plugin, so before the application object.
    platform::chooseSession(argc, argv);
    bildfang::Application app(argc, argv);
    platform::install(platform::createNative());
    settings::useGermanDialogTexts();
    int code = 0;
    {
        AppWindows windows(loadInstallSettings());
        windows.showMainWindow();
        code = app.exec();
    }
    platform::install(nullptr);
    return code;
}
