#pragma once
#include <QApplication>

namespace bildfang {

// Catches what an event handler throws and shows it in the error box, so a
// failed command never ends the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace bildfang
