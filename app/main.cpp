#include "AppInstance.h"
#include "EditorWidget.h"
#include "MainApplication.h"

#include <QDir>

int main(int argc, char **argv)
{
    MainApplication app(argc, argv);
    // The module tabs, registered by explicit calls so that the linker keeps them.
    EditorWidget::registerTab();

    // Every argument Qt leaves over is a file handed over by the desktop.
    const QStringList paths = AppInstance::acceptablePaths(app.arguments().mid(1), QDir::currentPath());
    int exitCode = 0;
    if (!app.startSingleInstance(paths, &exitCode))
        return exitCode;

    app.installTerminationHandler();
    app.postFileOpen(paths);
    return app.exec();
}
