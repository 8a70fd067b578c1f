#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

#include <gif_lib.h>

class QIODevice;
class QThread;
class AniGifSaver_Worker;

// What the GIF writer hands giflib as its user data: the device written to, the
// bytes passed so far (read by the pool's progress while a worker writes), and
// whether the device refused any (giflib does not check every write it makes).
struct AniGifSaver_WriteContext
{
    QIODevice *device = nullptr;
    std::atomic<qint64> bytes{0};
    std::atomic<bool> failed{false};
};

// The frame pool of the GIF writer: hands each frame to a free worker, lets the
// workers write strictly in the order the frames came in, and sums their progress.
// Lives on a thread of its own, which runs its slots.
class AniGifSaver_MainWorker : public QObject
{
    Q_OBJECT
public:
    AniGifSaver_MainWorker(int width, int height);
    ~AniGifSaver_MainWorker() override;

    // Binds a fresh file: every worker in use free, no error, no progress.
    void prepare(GifFileType *gif, int expectedFrames);
    // Hands a frame to the next free worker, waiting while none is free; false
    // when an earlier frame failed (the frame is then not taken).
    bool process(const QImage &image, int delay);
    // Waits until every frame handed over is written or skipped, then ends the
    // worker threads.
    void finish();
    bool hasError() const { return mError.load(); }

    int threadCount() const { return mThreadCount.load(); }
    int setThreadCount(int count);
    int createdCount() const { return mWorkers.size(); }

    // Queue lengths, for watching the hand-over.
    int freeCount() const;
    int busyCount() const;

signals:
    void progressChanged(int progress, int frames, qlonglong bytes);
    void finished();

public slots:
    void onProgressChanged(int index, int progress);
    void onDataPrepared(int index);
    void onWorkerFinished(int index, bool success);

private:
    struct Entry
    {
        QThread *thread = nullptr;
        AniGifSaver_Worker *worker = nullptr;
        int progress = 0;
    };

    GifFileType *mGif = nullptr;
    const std::atomic<qint64> *mBytes = nullptr;
    int mExpectedFrames = 0;
    int mLastReported = 0;
    std::atomic<bool> mError{false};
    std::atomic<int> mThreadCount{1};
    QVector<Entry> mWorkers;
    QList<int> mFreeQueue;
    QList<int> mOrderQueue;
    mutable QMutex mMutex;
    QWaitCondition mCondition;
};
