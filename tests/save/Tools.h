#pragma once
// Independent programs the save tests check our output with: pngcheck,
// ImageMagick's identify, file(1) and Debian's Python.
#include <QString>
#include <QStringList>

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QString output; // stdout and stderr together
};

ToolRun runTool(const QString& program, const QStringList& arguments);

// Debian's own interpreter, where python3-werkzeug and python3-pil live; a
// python3 earlier on PATH (pyenv, a virtualenv) may lack them.
QString debianPython();
