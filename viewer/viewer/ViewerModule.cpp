/*
 * Connects the viewer to the application's registries: the factory of the file-command table, the
 * information dialog, the zoom navigation, the metadata service and finally the tab itself, all
 * from one call at start-up.
 */
#include "ViewerModule.h"

#include "ImageInfoDialog.h"
#include "MetaDataService.h"
#include "ViewerActions.h"
#include "ViewerServices.h"
#include "ViewerWidget.h"
#include "ZoomNavigation.h"

void ViewerModule::registerModule()
{
    ViewerActionTable::setFactory([](const QList<int> &excludedCodes, bool shortcuts, QWidget *owner) {
        return static_cast<ViewerActionTable *>(new ViewerActions(excludedCodes, shortcuts, owner));
    });
    ImageInfoDialog::registerWidget();
    ZoomNavigation::registerWidget();
    // Lives for the whole process, as the registry expects.
    static MetaDataService metadata;
    ViewerServices::setMetadataService(&metadata);
    ViewerWidget::registerTab();
}
