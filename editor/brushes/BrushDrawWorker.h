#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QPair>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QVariantMap>
#include <QWaitCondition>

#include <atomic>

class BrushDrawContext;
class BrushDrawThreadWorker;
class BrushDrawThreadWorkerController;
class BrushDrawWorker;
class QThread;
class QTimer;

// The work of one phase of a drawing request: item i is read by thread i.
struct BrushDrawThreadWorkerReq
{
    static constexpr int kMaxItems = 16;
    QVariantMap itemParams[kMaxItems];
    QVariantMap spareParams;
    int itemCount = 0;
    int activeCount = 0;
    int progressStart = 0;
    int progressEnd = 100;
};

Q_DECLARE_METATYPE(BrushDrawThreadWorkerReq *)

// Draws the requests of one brush drawing engine on its engine thread: the
// context turns the segments into dabs, the pool of drawing threads renders the
// segments' multi-tip masks, then paints the dabs tile by tile into the
// destination (the work image, the stroke layer or, in minus mode, a coverage
// image), and the changed rectangles are published to the result image on a
// timer and once more at the end. Requests without "useThread" are drawn by the
// context on the calling thread.
class BrushDrawWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxThreads = 16;

    // One drawing thread with its controller.
    struct ThreadInfo
    {
        ThreadInfo(int index, BrushDrawWorker *owner);
        virtual ~ThreadInfo();

        QVariantMap resultMap;
        QThread *thread = nullptr;
        bool isMerged = false;
        bool isActive = false;
        bool isFinished = true;
        int progress = 0;
        int index = 0;
        QImage layer;
        BrushDrawThreadWorkerController *controller = nullptr;
    };

    explicit BrushDrawWorker(QObject *parent = nullptr);
    ~BrushDrawWorker() override;

    // clamp(ideal, 1, 16): the size of the pool for an ideal thread count.
    static int threadCountFor(int ideal);
    // Benchmarks compare pool sizes: workers made afterwards use this many threads
    // (clamped as above); 0 restores the ideal count.
    static void setThreadCountOverride(int count);
    int threadCount() const { return int(mThreads.size()); }

    // The half-open ranges of n entries over the items of a pool of threads.
    static QList<QPair<int, int>> splitItems(int n, int threads);
    // At most one item per perItem entries (all threads when perItem is 1).
    void runThreadWorkerN(BrushDrawThreadWorkerReq *req, const QVariantMap &common, int n, int perItem = 1);
    void runThreadWorker(BrushDrawThreadWorkerReq *req);
    void updateThread(ThreadInfo *info);
    void updateRect(const QRect &rect);
    bool useThread(int) const { return true; }

    BrushDrawContext *context() const { return mContext; }
    const ThreadInfo *threadInfo(int index) const { return mThreads.at(index); }

    std::atomic<bool> mAborted{false};

signals:
    void rectUpdated(QRectF rect);
    void processed(QVariantMap answer);
    void threadWorkerRequested(BrushDrawThreadWorkerReq *req);
    void threadWorkerFinished();

public slots:
    void process(QVariantMap parameters);
    void processCommand(QVariantMap parameters);
    void onThreadWorkerFinished(int threadIndex);
    void onTimerUpdate();

private:
    QTimer *mUpdateTimer = nullptr;
    BrushDrawContext *mContext = nullptr;
    QMutex mWaitMutex;
    QMutex mRectMutex;
    QRect mPendingRect;
    QImage *mResultImage = nullptr;
    QWaitCondition mAllFinished;
    QList<ThreadInfo *> mThreads;
};

// Runs the items of its thread and reports to the worker directly.
class BrushDrawThreadWorkerController : public QObject
{
    Q_OBJECT

public:
    BrushDrawThreadWorkerController(BrushDrawWorker::ThreadInfo *info, BrushDrawWorker *owner);
    ~BrushDrawThreadWorkerController() override;

signals:
    void progressChanged(int threadIndex, int progress);
    void finished(int threadIndex);

public slots:
    void runWorker(BrushDrawThreadWorkerReq *req);

private:
    int mIndex;
    BrushDrawWorker *mOwner;
    BrushDrawThreadWorker *mThreadWorker;
    BrushDrawWorker::ThreadInfo *mThreadInfo;
};

// The work of one item: the "MakeMask" and "Draw" phases.
class BrushDrawThreadWorker : public QObject
{
    Q_OBJECT

public:
    BrushDrawThreadWorker(QObject *parent, BrushDrawWorker *owner);

    QVariantMap run(const QVariantMap &item, QImage *layer);
    QVariantMap draw(const QVariantMap &item, QImage *layer);
    void mask(const QVariantMap &item);

private:
    BrushDrawWorker *mOwner;
};
