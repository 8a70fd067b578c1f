/*
 * Prints one job page by page: setPrinter stores the job, then startPrint runs the whole range in
 * one call. Each run ends with exactly one of finished, aborted or pageError, after a pageSuccess
 * for each page painted. The abort flag is the state shared between threads, so it is read and
 * written under the mutex; the job's fields have no lock and must be set before startPrint runs.
 */
#include "PrintWorker.h"

#include "PrintAction.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPrinter>

void PrintWorker::setPrinter(QPrinter *printer, PrintAction *action, int firstPage, int lastPage)
{
    mPrinter = printer;
    mAction = action;
    mFirstPage = firstPage;
    mLastPage = lastPage;
}

void PrintWorker::abort()
{
    QMutexLocker lock(&mMutex);
    // Nothing clears the flag again, so an aborted worker stays aborted.
    mAborted = true;
}

bool PrintWorker::isAborted() const
{
    QMutexLocker lock(&mMutex);
    return mAborted;
}

void PrintWorker::startPrint()
{
    QPainter painter;
    if (!mPrinter || !mAction || !painter.begin(mPrinter)) {
        Q_EMIT pageError(mFirstPage, tr("print/failedtoprint"));
        return;
    }
    const int dpi = mPrinter->resolution();
    // The painter's origin is the printable area's top-left corner.
    const QRect area(QPoint(0, 0), mPrinter->pageLayout().paintRectPixels(dpi).size());
    if (mFirstPage > mLastPage) {
        painter.end();
        Q_EMIT finished();
        return;
    }
    for (int page = mFirstPage; page <= mLastPage; ++page) {
        // Beginning the painter already opened the first page: for pages 3 to 5, newPage runs
        // twice, before 4 and 5.
        if (page != mFirstPage && !mPrinter->newPage()) {
            painter.end();
            Q_EMIT pageError(page, tr("print/failedtoprint"));
            return;
        }
        if (isAborted()) {
            painter.end();
            Q_EMIT aborted();
            return;
        }
        painter.save();
        mAction->printPage(&painter, page, dpi, area);
        painter.restore();
        Q_EMIT pageSuccess(page, mFirstPage, mLastPage);
        if (isAborted()) {
            painter.end();
            Q_EMIT aborted();
            return;
        }
        if (page == mLastPage) {
            painter.end();
            Q_EMIT finished();
            return;
        }
    }
}
