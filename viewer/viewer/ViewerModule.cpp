#include "ViewerModule.h"

#include "ImageInfoDialog.h"
#include "ViewerActions.h"
#include "ViewerWidget.h"

void ViewerModule::registerModule()
{
    ViewerActionTable::setFactory([](const QList<int> &excludedCodes, bool shortcuts, QWidget *owner) {
        return static_cast<ViewerActionTable *>(new ViewerActions(excludedCodes, shortcuts, owner));
    });
    ImageInfoDialog::registerWidget();
    ViewerWidget::registerTab();
}
