#pragma once

#include <QImage>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <memory>

#include <gif_lib.h>

namespace IMG {
class CQuantizer;
}

Q_DECLARE_METATYPE(GifFileType *)

// One frame worker of the GIF writer's pool: turns a 32-bit frame into palette
// indexes on its own thread, then waits at its turn gate until the pool lets it
// write the frame's blocks through the shared giflib handle.
class AniGifSaver_Worker : public QObject
{
    Q_OBJECT
public:
    AniGifSaver_Worker(int index, int width, int height);
    ~AniGifSaver_Worker() override;

    int index() const { return mIndex; }

    // Back to a fresh file: no abort, no frames counted.
    void reset();
    // Queues the frame to the worker's thread.
    void process(GifFileType *gifFile, const QImage &image, int delay);
    // Opens the turn gate; with abort the waiting frame is skipped, not written.
    void startWrite(bool abort);
    void emitProgress(int value);
    // Floyd-Steinberg indexes of the frame into indexes (width x height bytes);
    // transparentIndex 0 or more picks the transparent quantiser and is given to
    // every pixel of alpha below 128.
    void makeFrame(const QImage &image, ColorMapObject *colorMap, QByteArray &indexes, int transparentIndex);

signals:
    void progressChanged(int index, int progress);
    void dataPrepared(int index);
    void finished(int index, bool success);
    void processRequested(GifFileType *gifFile, QImage image, int delay);

public slots:
    void onProcessRequested(GifFileType *gifFile, QImage image, int delay);

private:
    bool _waitForTurn();
    bool _write(GifFileType *gifFile, const QImage &image, int delay, ColorMapObject *map,
                const QByteArray &indexes, int transparentIndex);

    const int mIndex;
    const int mWidth;
    const int mHeight;
    std::unique_ptr<IMG::CQuantizer> mOpaqueQuantizer;
    std::unique_ptr<IMG::CQuantizer> mTransparentQuantizer;
    QMutex mMutex;
    QWaitCondition mCondition;
    // Both guarded by mMutex: mMayWrite is set by startWrite and cleared when the
    // worker comes to its gate, so that a spurious wake-up writes nothing.
    bool mAbort = false;
    bool mMayWrite = false;
    int mProgressBase = 0;
    int mLastProgress = 0;
};
