/*
 * Spreads one drawing request at a time over a pool of threads. process() first has them render
 * masks into a shared map, then builds dabs and tiles from that map and has them paint the tiles
 * into one destination. runThreadWorkerN() cuts the entries into ranges; runThreadWorker() queues
 * one range per thread and blocks until the active threads have reported. That blocking keeps
 * alive the request, job and map, which sit on process()'s stack and reach the threads as
 * pointers. mWaitMutex guards the thread flags, mRectMutex the painted area awaiting publication;
 * a report takes them in that order.
 */
#include "BrushDrawWorker.h"

#include "BrushDrawContext.h"
#include "BrushDrawMask.h"
#include "CoParallel.h"
#include "CoSys.h"

#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// These keys are written on the requesting side and read back in the item and result maps of the
// drawing threads, so both sides must use the same constants.
const QString kWorkerKeyCmd = QStringLiteral("cmd");
const QString kWorkerKeyContext = QStringLiteral("context");
const QString kWorkerKeyDst = QStringLiteral("dstImage");
const QString kWorkerKeyUpdateRect = QStringLiteral("updateRect");

// Entries per woken thread in the mask phase: 9 masks give (9 + 3) / 4 = 3 threads with 3 masks
// each.
constexpr int kMasksPerItem = 4;
// Zero means no override. The constructor reads it once, so pools that already exist keep their
// size.
std::atomic<int> gBrushDrawThreadOverride{0};
constexpr int kTilesPerItem = 2;

// The prepared dabs and tiles of a "Draw" phase, shared by its items.
struct BrushDrawJob
{
    QVector<BrushDrawDab> dabs;
    QList<QRect> tiles;
    // Bounds of the area the dabs can change; draw() clips the reported tiles to it.
    QRect rect;
};

} // namespace

// The index is set in the initializer list because the controller copies it when it is constructed
// below. The thread is not started here but by the first request that needs it.
BrushDrawWorker::ThreadInfo::ThreadInfo(int i, BrushDrawWorker *owner) : index(i)
{
    thread = new QThread;
    CoSys::initThreadStackSize(thread);
    controller = new BrushDrawThreadWorkerController(this, owner);
    // Gives the controller the new thread's affinity, so that calls queued to it run there and not
    // on the creating thread.
    controller->moveToThread(thread);
}

// The event loop is ended and waited for before anything is deleted, so the controller cannot be
// inside runWorker() when it goes.
BrushDrawWorker::ThreadInfo::~ThreadInfo()
{
    thread->quit();
    thread->wait();
    delete thread;
    delete controller;
}

int BrushDrawWorker::threadCountFor(int ideal)
{
    return std::clamp(ideal, 1, kMaxThreads);
}

void BrushDrawWorker::setThreadCountOverride(int count)
{
    gBrushDrawThreadOverride.store(std::max(count, 0));
}

BrushDrawWorker::BrushDrawWorker(QObject *parent) : QObject(parent)
{
    // Registers the request pointer type with Qt's meta-type system by name, as queued signal
    // arguments need.
    qRegisterMetaType<BrushDrawThreadWorkerReq *>();
    mContext = new BrushDrawContext(this);
    const int forced = gBrushDrawThreadOverride.load();
    const int n = threadCountFor(forced > 0 ? forced : CoParallel::usableCores());
    for (int i = 0; i < n; ++i) {
        mThreads.append(new ThreadInfo(i, this));
    }
}

BrushDrawWorker::~BrushDrawWorker()
{
    {
        QMutexLocker locker(&mWaitMutex);
        mAllFinished.wakeAll();
    }
    // The threads take the wait mutex when they report, so they are ended
    // without holding it.
    qDeleteAll(mThreads);
    mThreads.clear();
}

void BrushDrawWorker::processCommand(QVariantMap parameters)
{
    mContext->processCommand(parameters);
}

// Emits processed() once for each call, whichever path is taken. When threaded, the mask phase
// must have ended before the draw phase starts, because prepareDabs() reads the finished map.
void BrushDrawWorker::process(QVariantMap parameters)
{
    QRect U;
    const bool threaded = parameters.value(QStringLiteral("useThread")).toBool();
    if (!mAborted.load()) {
        if (!threaded) {
            U = mContext->process(parameters);
        } else {
            QVariantMap P = mContext->threadParameters(parameters);
            const QList<QVariant> masks = P.value(QStringLiteral("maskList")).toList();
            QVariantMap fast;
            if (!masks.isEmpty() && !mAborted.load()) {
                BrushDrawThreadWorkerReq r1;
                QVariantMap common;
                common.insert(kWorkerKeyCmd, QStringLiteral("MakeMask"));
                common.insert(QStringLiteral("maskList"), masks);
                // The threads write into this local map through its address; it stays valid
                // because runThreadWorkerN() returns only after they have reported.
                common.insert(QStringLiteral("fastImages"), brushDrawVariant(&fast));
                common.insert(kWorkerKeyContext, brushDrawVariant(mContext));
                runThreadWorkerN(&r1, common, int(masks.size()), kMasksPerItem);
            }
            const int num = P.value(QStringLiteral("num")).toInt();
            auto *result = static_cast<QImage *>(brushDrawPointer(parameters.value(QStringLiteral("resultImage"))));
            // Kept in a member because updateRect() publishes into it from the wait loop, where
            // the request's parameters are not at hand.
            mResultImage = result;
            if (num > 0 && result && !mAborted.load()) {
                QImage erase;
                QImage *destination = mContext->workImage();
                // Minus mode collects coverage in a zeroed image of the result's size and leaves
                // the result alone until the tiles are done; the other modes paint into an image
                // owned by the context.
                if (mContext->isMinusMode()) {
                    erase = QImage(result->size(), QImage::Format_Alpha8);
                    erase.fill(0);
                    destination = &erase;
                } else if (mContext->useBlendMode()) {
                    destination = mContext->strokeLayer();
                }
                // The job's rectangle is bounded by the result's rectangle, so its tiles fit the
                // destination only when the sizes agree. Otherwise the draw phase is skipped and U
                // stays null.
                if (destination->size() == result->size()) {
                    // Detached here, once, so that the tiles write into its pixels.
                    destination->bits();
                    BrushDrawJob job;
                    job.dabs = BrushDrawContext::prepareDabs(P.value(QStringLiteral("pointList")).toList(), fast);
                    job.rect = BrushDrawContext::jobRect(job.dabs, result->rect());
                    job.tiles = BrushDrawContext::tilesOf(job.rect);
                    QVariantMap common;
                    common.insert(kWorkerKeyCmd, QStringLiteral("Draw"));
                    common.insert(kWorkerKeyContext, brushDrawVariant(mContext));
                    common.insert(QStringLiteral("resultImage"), parameters.value(QStringLiteral("resultImage")));
                    common.insert(kWorkerKeyDst, brushDrawVariant(destination));
                    common.insert(QStringLiteral("job"), brushDrawVariant(&job));
                    mUpdateTimer = new QTimer;
                    mUpdateTimer->setInterval(300);
                    connect(mUpdateTimer, &QTimer::timeout, this, &BrushDrawWorker::onTimerUpdate);
                    // An idle timer also makes runThreadWorker() wait without intermediate
                    // publishing, so in minus mode no partial coverage is shown.
                    if (!mContext->isMinusMode())
                        mUpdateTimer->start();
                    BrushDrawThreadWorkerReq r2;
                    runThreadWorkerN(&r2, common, int(job.tiles.size()), kTilesPerItem);
                    mUpdateTimer->stop();
                    delete mUpdateTimer;
                    mUpdateTimer = nullptr;
                    // The last reports may arrive after the latest timed update. Their area is
                    // still pending here and is published once more, outside the lock, because
                    // onTimerUpdate() takes the same mutex.
                    bool pending;
                    {
                        QMutexLocker locker(&mRectMutex);
                        pending = mPendingRect.isValid();
                    }
                    if (pending && !mContext->isMinusMode())
                        onTimerUpdate();
                    if (mContext->isMinusMode() && !mAborted.load() && !job.rect.isEmpty()) {
                        // The copy has its origin at the rectangle's top left corner, hence the
                        // separate x and y for placing it. After an abort this step is skipped and
                        // the collected coverage is dropped.
                        QImage covered = erase.copy(job.rect);
                        mContext->drawMoveMinus(job.rect.x(), job.rect.y(), &covered, result);
                        U = job.rect;
                    }
                }
            }
        }
    }
    mContext->clearMultipleMask();
    if (mAborted.load())
        mContext->invalidateWorkImage();
    // The answer stays empty after an abort, so a receiver can tell by the missing keys. For
    // threaded drawing outside minus mode the rectangle in it is null, since the areas were
    // already announced through rectUpdated().
    QVariantMap answer;
    if (!mAborted.load()) {
        answer.insert(kWorkerKeyUpdateRect, U);
        answer.insert(QStringLiteral("useThread"), threaded);
        if (parameters.contains(QStringLiteral("extraParam")))
            answer.insert(QStringLiteral("extraParam"), parameters.value(QStringLiteral("extraParam")));
    }
    emit processed(answer);
}

// Cuts 0 … n into adjoining ranges whose first r entries are one longer: 10 entries over 4 threads
// give 0–3, 3–6, 6–8 and 8–10. With fewer entries than threads each range holds one entry, and n =
// 0 gives an empty list.
QList<QPair<int, int>> BrushDrawWorker::splitItems(int n, int threads)
{
    QList<QPair<int, int>> items;
    const int T = std::max(threads, 1);
    const int per = n / T;
    const int count = std::min(per > 0 ? T : n, int(BrushDrawThreadWorkerReq::kMaxItems));
    const int r = n - count * per;
    for (int i = 0; i < count; ++i) {
        int start;
        int end;
        if (i < r) {
            start = i * (per + 1);
            end = start + per + 1;
        } else {
            start = r + i * per;
            end = start + per;
        }
        // With more than kMaxItems threads the count is capped and r can exceed it, so the last
        // range is stretched to take what is left: 100 entries for 20 threads make 15 ranges of 6
        // and a last one of 10.
        if (i == count - 1)
            end = n;
        items.append({start, end});
    }
    return items;
}

// The thread count is n / perItem rounded up, within 1 and the pool size. Five tiles at 2 per item
// use 3 threads with the ranges 0–2, 2–4 and 4–5. Each item is a copy of the common map plus its
// own index and range.
void BrushDrawWorker::runThreadWorkerN(BrushDrawThreadWorkerReq *req, const QVariantMap &common, int n,
                                       int perItem)
{
    // Small requests use fewer threads: waking a thread costs more than a few
    // tiles or masks.
    const int threads = perItem > 1 ? std::clamp((n + perItem - 1) / perItem, 1, int(mThreads.size()))
                                    : int(mThreads.size());
    const QList<QPair<int, int>> items = splitItems(n, threads);
    req->itemCount = int(items.size());
    for (int i = 0; i < req->itemCount; ++i) {
        QVariantMap item = common;
        item.insert(QStringLiteral("threadIndex"), i);
        item.insert(QStringLiteral("startN"), items.at(i).first);
        item.insert(QStringLiteral("endN"), items.at(i).second);
        req->itemParams[i] = item;
    }
    runThreadWorker(req);
}

// Must run on a thread outside the pool, since it blocks until the pool has reported. The request
// has to outlive the call, because the queued lambdas hold its address.
void BrushDrawWorker::runThreadWorker(BrushDrawThreadWorkerReq *req)
{
    {
        QMutexLocker locker(&mRectMutex);
        mPendingRect = QRect();
    }
    const int T = int(mThreads.size());
    req->activeCount = std::min(req->itemCount, T);
    // A request without items still wakes thread 0, which finds an empty map, does no work and
    // reports.
    if (req->activeCount <= 0)
        req->activeCount = 1;
    // Held from setting the flags until the wait releases it, so a quick thread cannot report
    // before its flags are set, nor between the check and the wait.
    mWaitMutex.lock();
    // Threads without an item would only report; they count as reported at once
    // and are not woken.
    for (ThreadInfo *info : qAsConst(mThreads)) {
        info->isActive = info->index < req->activeCount;
        info->isFinished = !info->isActive;
        info->isMerged = false;
        info->progress = req->progressStart;
        // A started thread stays in its event loop between requests, so later requests only queue
        // a call.
        if (info->isActive && !info->thread->isRunning())
            info->thread->start(QThread::InheritPriority);
    }
    for (ThreadInfo *info : qAsConst(mThreads)) {
        if (!info->isActive)
            continue;
        BrushDrawThreadWorkerController *controller = info->controller;
        QMetaObject::invokeMethod(controller, [controller, req] { controller->runWorker(req); }, Qt::QueuedConnection);
    }
    // The pending-rectangle timer of the "Draw" phase fires on this thread, which
    // blocks here; so the wait wakes every 300 ms to publish what has been merged.
    auto allFinished = [this] {
        return std::all_of(mThreads.cbegin(), mThreads.cend(), [](const ThreadInfo *info) { return info->isFinished; });
    };
    // The condition is tested again after every wake-up, which covers spurious wake-ups, timeouts
    // and a last report that came in while the mutex was released for publishing.
    while (!allFinished()) {
        if (mUpdateTimer && mUpdateTimer->isActive()) {
            mAllFinished.wait(&mWaitMutex, 300);
            if (!allFinished()) {
                // Released while publishing so that threads finishing meanwhile can report instead
                // of queuing up behind the image update.
                mWaitMutex.unlock();
                onTimerUpdate();
                mWaitMutex.lock();
            }
        } else {
            mAllFinished.wait(&mWaitMutex);
        }
    }
    mWaitMutex.unlock();
}

// Called directly by the controller, so it runs on the drawing thread; the mutex serialises the
// reports.
void BrushDrawWorker::onThreadWorkerFinished(int threadIndex)
{
    QMutexLocker locker(&mWaitMutex);
    ThreadInfo *info = mThreads.value(threadIndex);
    if (!info)
        return;
    info->isFinished = true;
    if (!mContext->useSeries()) {
        if (info->isActive && !info->isMerged)
            updateThread(info);
    } else {
        // In series mode results are merged in index order. If thread 1 reports before thread 0,
        // the loop returns at record 0; the later report of thread 0 then merges both. isMerged
        // keeps a record from being merged twice.
        for (ThreadInfo *record : qAsConst(mThreads)) {
            if (!record->isFinished)
                return;
            if (record->isActive && !record->isMerged)
                updateThread(record);
        }
    }
    if (std::all_of(mThreads.cbegin(), mThreads.cend(), [](const ThreadInfo *t) { return t->isFinished; }))
        mAllFinished.wakeAll();
}

// Expects mWaitMutex to be held by the caller. Mask results carry no command, so they are marked
// as merged without touching the pending area.
void BrushDrawWorker::updateThread(ThreadInfo *info)
{
    // The tiles were painted in place; merging publishes their rectangle.
    if (!mAborted.load() && info->resultMap.value(kWorkerKeyCmd).toString() == QLatin1String("Draw")) {
        const QRect rect = info->resultMap.value(kWorkerKeyUpdateRect).toRect();
        QMutexLocker locker(&mRectMutex);
        // A thread that painted nothing reports an invalid rectangle, which must not replace an
        // area already pending.
        mPendingRect = mPendingRect.isValid() ? (rect.isValid() ? mPendingRect | rect : mPendingRect) : rect;
    }
    info->isMerged = true;
}

// Takes the pending area and clears it in one locked step, so that areas merged during the slower
// image update below are kept for the next round.
void BrushDrawWorker::onTimerUpdate()
{
    QRect rect;
    {
        QMutexLocker locker(&mRectMutex);
        rect = mPendingRect;
        mPendingRect = QRect();
    }
    if (!rect.isValid() || mAborted.load())
        return;
    updateRect(rect);
    emit rectUpdated(QRectF(rect.x(), rect.y(), rect.width(), rect.height()));
}

void BrushDrawWorker::updateRect(const QRect &rect)
{
    mContext->updateResult(rect, mResultImage);
}

BrushDrawThreadWorkerController::BrushDrawThreadWorkerController(BrushDrawWorker::ThreadInfo *info,
                                                                 BrushDrawWorker *owner)
    : mIndex(info->index), mOwner(owner), mThreadWorker(new BrushDrawThreadWorker(nullptr, owner)), mThreadInfo(info)
{
}

BrushDrawThreadWorkerController::~BrushDrawThreadWorkerController()
{
    delete mThreadWorker;
}

void BrushDrawThreadWorkerController::runWorker(BrushDrawThreadWorkerReq *req)
{
    if (mIndex >= req->activeCount) {
        mOwner->onThreadWorkerFinished(mIndex);
        return;
    }
    // The result is stored before the report, because the merge reads it under the mutex as soon
    // as isFinished is set, possibly from another drawing thread.
    mThreadInfo->resultMap = mThreadWorker->run(req->itemParams[mIndex], &mThreadInfo->layer);
    mOwner->onThreadWorkerFinished(mIndex);
}

BrushDrawThreadWorker::BrushDrawThreadWorker(QObject *parent, BrushDrawWorker *owner) : QObject(parent), mOwner(owner)
{
}

QVariantMap BrushDrawThreadWorker::run(const QVariantMap &item, QImage *layer)
{
    const QString cmd = item.value(kWorkerKeyCmd).toString();
    if (cmd == QLatin1String("Draw"))
        return draw(item, layer);
    if (cmd == QLatin1String("MakeMask"))
        mask(item);
    return QVariantMap();
}

// Items hold disjoint index ranges, so no tile index is painted by two threads and the shared
// destination is written without a lock.
QVariantMap BrushDrawThreadWorker::draw(const QVariantMap &item, QImage *layer)
{
    Q_UNUSED(layer)
    QVariantMap result;
    auto *context = static_cast<BrushDrawContext *>(brushDrawPointer(item.value(kWorkerKeyContext)));
    auto *job = static_cast<const BrushDrawJob *>(brushDrawPointer(item.value(QStringLiteral("job"))));
    auto *destination = static_cast<QImage *>(brushDrawPointer(item.value(kWorkerKeyDst)));
    if (context && job && destination && !mOwner->mAborted.load()) {
        const int start = item.value(QStringLiteral("startN")).toInt();
        const int end = std::min(item.value(QStringLiteral("endN")).toInt(), int(job->tiles.size()));
        QRect changed;
        // The abort flag is checked before each tile, and only tiles actually painted enter the
        // changed area.
        for (int k = std::max(start, 0); k < end; ++k) {
            if (mOwner->mAborted.load())
                break;
            const QRect tile = job->tiles.at(k);
            context->drawTile(job->dabs, destination, tile);
            changed |= tile & job->rect;
        }
        if (changed.isValid()) {
            result.insert(QStringLiteral("topLeft"), changed.topLeft());
            result.insert(kWorkerKeyUpdateRect, changed);
        }
    }
    result.insert(kWorkerKeyDst, item.value(kWorkerKeyDst));
    result.insert(kWorkerKeyContext, item.value(kWorkerKeyContext));
    result.insert(kWorkerKeyCmd, item.value(kWorkerKeyCmd));
    return result;
}

// Returns nothing through the result map; the images go into the shared map under the request's
// "indexStr", where a repeated key replaces the earlier entry.
void BrushDrawThreadWorker::mask(const QVariantMap &item)
{
    auto *context = static_cast<BrushDrawContext *>(brushDrawPointer(item.value(kWorkerKeyContext)));
    if (!context || mOwner->mAborted.load())
        return;
    auto *fast = static_cast<QVariantMap *>(brushDrawPointer(item.value(QStringLiteral("fastImages"))));
    const QList<QVariant> masks = item.value(QStringLiteral("maskList")).toList();
    const int start = item.value(QStringLiteral("startN")).toInt();
    const int end = item.value(QStringLiteral("endN")).toInt();
    for (int i = std::max(start, 0); i < end && i < masks.size(); ++i) {
        if (mOwner->mAborted.load())
            break;
        const QVariantMap request = masks.at(i).toMap();
        QList<QImage> images;
        context->makeFastMaskImages(images, request.value(QStringLiteral("direction")).toPointF(),
                                    request.value(QStringLiteral("interval")).toDouble(),
                                    request.value(QStringLiteral("level")).toInt());
        QList<QVariant> list;
        for (const QImage &image : qAsConst(images))
            list.append(image);
        // Only the insertion is locked, since all mask items share this map; the images are
        // rendered before the lock is taken so that threads do not wait for each other's
        // rendering.
        if (fast) {
            QMutexLocker locker(context->fastImagesMutex());
            fast->insert(request.value(QStringLiteral("indexStr")).toString(), list);
        }
    }
}
