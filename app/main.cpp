#include "app/Application.h"
#include "app/Windows.h"
#include "platform/Platform.h"
#include "settings/OptionDialogs.h"

int main(int argc, char** argv) {
    bildfang::Application app(argc, argv);
    platform::install(platform::createNative());
    settings::useGermanDialogTexts();
    createWindows();
    showMainWindow();
    const int code = app.exec();
    destroyWindows();
    platform::install(nullptr);
    return code;
}
