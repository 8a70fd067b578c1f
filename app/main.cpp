#include "AppInstance.h"
#include "BatchModule.h"
#include "EditorBasicMode.h"
#include "EditorBrushMode.h"
#include "EditorObjectMode.h"
#include "EditorLayerRegistry.h"
#include "EditorWidget.h"
#include "ExifTagMapper.h"
#include "ExplorerMaintenance.h"
#include "FS.h"
#include "ImageZoomViewLoader.h"
#include "MainApplication.h"
#include "MapDialog.h"
#include "ShareHelper.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailHandler.h"
#include "ThumbnailRefresh.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QDir>

int main(int argc, char **argv)
{
    // File names keep their bytes from the first one decoded on: a file whose name
    // is not UTF-8 is listed, opened, renamed and deleted like any other.
    FS::useExactFileNames();
    // The map's web view draws through OpenGL contexts shared with the rest of the
    // program; that is settled before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MainApplication app(argc, argv);
    // The modules, registered by explicit calls so that the linker keeps them.
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    EditorBasicMode::registerModule();
    EditorObjectMode::registerModule();
    EditorBrushMode::registerModule();
    BatchModule::registerModule();
    ToolsModule::registerModule();
    ShareHelper::registerModule();
    // The explorer's map, and the media previews of the viewer's loaders (from the
    // media database, as the explorer's preview pane reads them).
    MapDialog::registerService();
    ImageZoomViewLoader::setThumbnailHandlerFactory([]() -> IMG::ThumbnailHandler * { return new ThumbnailHandler; });
    // The editor's text objects show the metadata tags of the photo under them and
    // offer the viewer's menu of tags.
    EditorLayerRegistry::setTagMapper(ExifTagMapper::mapping);
    EditorLayerRegistry::setTagMenuFactory(ExifTagMapper::createMenu, ExifTagMapper::tagFromAction);
    // A file the editor saved gets its thumbnail made again at the explorer's next look.
    ThumbnailRefresh::setHandler([](const QString &path) { ThumbnailDatabase::instance()->setModified(path); });

    // Every argument Qt leaves over is a file handed over by the desktop.
    const QStringList paths = AppInstance::acceptablePaths(app.arguments().mid(1), QDir::currentPath());
    int exitCode = 0;
    if (!app.startSingleInstance(paths, &exitCode))
        return exitCode;

    // The preferences' cache size, purge and factory reset reach the explorer's stores.
    ExplorerMaintenance maintenance;
    PreferencesMaintenance::setInstance(&maintenance);

    app.installTerminationHandler();
    app.postFileOpen(paths);
    return app.exec();
}
