/*
 * Holds one plain pointer per service: a setter replaces the previous value without deleting it,
 * and a getter returns null until something is registered, so callers have to check the result.
 */
#include "ViewerServices.h"

namespace {

ViewerBatchService *gBatch = nullptr;
ViewerStackingService *gStacking = nullptr;
ViewerMetadataService *gMetadata = nullptr;

} // namespace

ViewerBatchProcessor::ViewerBatchProcessor(QObject *parent) : QObject(parent)
{
}

void ViewerServices::setBatchService(ViewerBatchService *service)
{
    gBatch = service;
}

ViewerBatchService *ViewerServices::batchService()
{
    return gBatch;
}

void ViewerServices::setStackingService(ViewerStackingService *service)
{
    gStacking = service;
}

ViewerStackingService *ViewerServices::stackingService()
{
    return gStacking;
}

void ViewerServices::setMetadataService(ViewerMetadataService *service)
{
    gMetadata = service;
}

ViewerMetadataService *ViewerServices::metadataService()
{
    return gMetadata;
}
