#include "ThumbnailWorker.h"

#include "CoSys.h"
#include "FileItem.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailThread.h"

ThumbnailWorker::ThumbnailWorker(ThumbnailThread *owner, int index, QObject *parent)
    : QThread(parent)
    , mOwner(owner)
    , mIndex(index)
{
    CoSys::initThreadStackSize(this);
}

void ThumbnailWorker::run()
{
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    // The pool fills every core: the GUI thread must still win the processor.
    CoSys::lowerThreadPriority();
    for (;;) {
        FileItem item;
        if (!mOwner->nextItem(mIndex, item))
            return;
        bool valid = false;
        // A failed update (database closed, a query failed) is dropped unreported.
        if (database->updateThumbnail(item, valid))
            mOwner->itemFinished(item, valid);
    }
}
