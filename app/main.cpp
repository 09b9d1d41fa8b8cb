#include "app/Application.h"
#include "platform/Platform.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    bildfang::Application app(argc, argv);
    platform::install(platform::createNative());

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bildfang"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(
        new QLabel(QStringLiteral("Wählen Sie mit dem Cursor den auszuschneidenden Bereich aus")));
    window.show();
    return app.exec();
}
