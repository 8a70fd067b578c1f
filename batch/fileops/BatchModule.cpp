#include "BatchModule.h"

#include "BatchViewerService.h"
#include "ViewerServices.h"

void BatchModule::registerModule()
{
    // Lives for the whole process, as the registry expects.
    static BatchViewerService service;
    ViewerServices::setBatchService(&service);
}
