#include "ProgramModules.h"

#include "BatchModule.h"
#include "EditorBasicMode.h"
#include "EditorBrushMode.h"
#include "EditorLayerRegistry.h"
#include "EditorObjectMode.h"
#include "EditorWidget.h"
#include "ExifTagMapper.h"
#include "ImageZoomViewLoader.h"
#include "MapDialog.h"
#include "ShareHelper.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailHandler.h"
#include "ThumbnailRefresh.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

void ProgramModules::registerAll()
{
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
    ImageZoomViewLoader::setThumbnailHandlerFactory(
        []() -> IMG::ThumbnailHandler * { return new ThumbnailHandler; });
    // The editor's text objects show the metadata tags of the photo under them and
    // offer the viewer's menu of tags.
    EditorLayerRegistry::setTagMapper(ExifTagMapper::mapping);
    EditorLayerRegistry::setTagMenuFactory(ExifTagMapper::createMenu, ExifTagMapper::tagFromAction);
    // A file the editor saved gets its thumbnail made again at the explorer's next look.
    ThumbnailRefresh::setHandler(
        [](const QString &path) { ThumbnailDatabase::instance()->setModified(path); });
}
