#include "AppInstance.h"
#include "CoSys.h"
#include "ExplorerMaintenance.h"
#include "FS.h"
#include "MainApplication.h"
#include "ProgramModules.h"

#include <QDir>

int main(int argc, char **argv)
{
    CoSys::initHeap();
    // File names keep their bytes from the first one decoded on: a file whose name
    // is not UTF-8 is listed, opened, renamed and deleted like any other.
    FS::useExactFileNames();
    // The map's web view draws through OpenGL contexts shared with the rest of the
    // program; that is settled before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MainApplication app(argc, argv);
    ProgramModules::registerAll();

    // Every argument Qt leaves over is a file handed over by the desktop. Names of
    // files that are not there go along too: the window that takes the files says so.
    const QStringList arguments = app.arguments().mid(1);
    const QStringList paths = AppInstance::acceptablePaths(arguments, QDir::currentPath());
    const QStringList missing = AppInstance::missingPaths(arguments, QDir::currentPath());
    int exitCode = 0;
    if (!app.startSingleInstance((paths + missing).mid(0, AppInstance::kMaxPaths), &exitCode))
        return exitCode;
    // Before any save, and before the files handed over are opened.
    app.startSaveJournal();

    // The preferences' cache size, purge and factory reset reach the explorer's stores.
    ExplorerMaintenance maintenance;
    PreferencesMaintenance::setInstance(&maintenance);

    app.installTerminationHandler();
    app.postFileOpen(paths);
    app.postMissing(missing);
    return app.exec();
}
