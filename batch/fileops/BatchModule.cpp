#include "BatchModule.h"

#include "BatchImageStacksDialog.h"
#include "BatchRenameDialog.h"
#include "BatchViewerService.h"
#include "BatchWidget.h"
#include "ToolWindowRegistry.h"
#include "ViewerServices.h"

void BatchModule::registerModule()
{
    // Lives for the whole process, as the registry expects.
    static BatchViewerService service;
    ViewerServices::setBatchService(&service);
    // The tools menu keeps one window per main window: its list survives between uses.
    ToolWindowRegistry::registerTool(QStringLiteral("rename"), QStringLiteral("cmd/rename"),
                                     [](QWidget *parent, const ToolWindowRegistry::CaptureHandler &) {
                                         return new BatchRenameDialog(QStringLiteral("Batch/Rename"), parent);
                                     });
    BatchWidget::registerTab();
    BatchImageStacksDialog::registerService();
}
