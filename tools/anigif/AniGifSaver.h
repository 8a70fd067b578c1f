#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

#include "AniGifSaver_MainWorker.h"

class QFile;
class QIODevice;
class QThread;

namespace IMG {
namespace Gif {
class Encoder;
}
} // namespace IMG

// Writes an animated GIF frame by frame. Frames are turned into palette frames
// in parallel on the pool's worker threads and written in the order they were
// added. Calling order: construct, setComment (any time before close), open once,
// addFrame any number of times, close, destroy.
class AniGifSaver : public QObject
{
    Q_OBJECT
public:
    AniGifSaver(int width, int height, QObject *parent = nullptr);
    ~AniGifSaver() override;

    // Creates the file and writes the header, the screen and, for a loop count of
    // 0 (forever) or above 1, the loop block. False when the file cannot be made
    // or written, or the canvas is larger than the format's 65535 x 65535.
    bool open(const QString &path, int loopCount, int expectedFrames);
    // The same into a device the caller keeps open (and owns) until close.
    bool open(QIODevice *device, int loopCount, int expectedFrames);
    void setComment(const QString &comment);
    // Queues a copy of the frame with its delay in hundredths of a second,
    // waiting while every worker holds a frame. False for a null frame or one
    // larger than 65535 x 65535 (nothing queued), when no file is open, and once
    // an earlier frame failed to write.
    bool addFrame(const QImage &image, int delay);
    // Waits for every frame, writes the comment and the trailer and closes the
    // file; false when any write to the file failed (the file is then
    // incomplete) or giflib fails to close it. True when nothing was open.
    bool close();
    int threadCount() const;
    // Held to 1 .. the workers made; applies from the next open.
    void setThreadCount(int count);

    // The pool, for watching its queues.
    const AniGifSaver_MainWorker *pool() const { return mPool; }

    // Copies a GIF to target with its loop block set for loopCount (0 forever,
    // 1 and below 0 once, n above 1: n plays), without decoding it. The target
    // is replaced only when the whole copy succeeded, keeping its mode; a new one
    // takes the mode of any new file (0666 less the umask).
    static bool copyGif(const QString &source, const QString &target, int loopCount);

signals:
    void progressChanged(int progress, int frames, qlonglong bytes);
    void finished();

private:
    void _closeFile();

    const int mWidth;
    const int mHeight;
    std::unique_ptr<QFile> mFile;
    std::unique_ptr<IMG::Gif::Encoder> mGif;
    AniGifSaver_WriteContext mContext;
    QString mComment;
    QThread *mPoolThread = nullptr;
    AniGifSaver_MainWorker *mPool = nullptr;
};
