#include "app/Application.h"
#include "app/Windows.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
    bildfang::Application app(argc, argv);
    platform::install(platform::createNative());
    createWindows();
    showMainWindow();
    const int code = app.exec();
    destroyWindows();
    platform::install(nullptr);
    return code;
}
