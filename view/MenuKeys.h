#pragma once
// The viewer's menu keys, whatever control has the keyboard focus.
//
// A text field (the pen width) takes Ctrl+C and Ctrl+X for its own text, so
// without help the picture commands die once it has had the focus. And Qt
// steps through menu items that share an access key: "&Bearbeiten" and
// "&Beenden" both have B, so a second Alt+B would end the program with the
// snippet in it. This filter sends the commands' own keys to the commands,
// and Alt plus a shared access key always to the first item that has it.
#include <QList>
#include <QObject>

class QAction;
class QKeyEvent;
class QWidget;

class MenuKeys : public QObject {
public:
    // `commands` are the window's actions with shortcuts; `accessKeys` the
    // actions Alt plus their access key must run, first come first served.
    MenuKeys(QWidget* window, QList<QAction*> commands, QList<QAction*> accessKeys);
    ~MenuKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* commandFor(const QKeyEvent& key) const;
    QAction* accessKeyFor(const QKeyEvent& key) const;

    QWidget* window_;
    QList<QAction*> commands_;
    QList<QAction*> accessKeys_;
};
