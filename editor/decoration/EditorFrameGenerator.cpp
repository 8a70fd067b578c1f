/*
 * Passes frame requests to a worker object and its results back through signals, keeping one
 * request running and one waiting. mCurrentFile doubles as the busy mark: request() sets it, and
 * onWorkerProcessed() clears it or moves the waiting file into it.
 */
#include "EditorFrameGenerator.h"

#include "EditorFrameEngine.h"

#include <QThread>

void EditorFrameGenerator_Worker::process(QString frameFile, QRectF imageRect)
{
    QVariantMap map;
    const QImage image = EditorFrameEngine::instance()->image(frameFile, imageRect, true, map);
    Q_EMIT processed(frameFile, image, map);
}

EditorFrameGenerator::EditorFrameGenerator(QObject *parent)
    : QObject(parent)
    , mWorker(new EditorFrameGenerator_Worker)
    , mThread(mWorker)
{
    connect(this, &EditorFrameGenerator::finished, mThread.thread(), &QThread::quit);
    connect(mWorker, &EditorFrameGenerator_Worker::processed, this, &EditorFrameGenerator::onWorkerProcessed);
    connect(this, &EditorFrameGenerator::processRequested, mWorker, &EditorFrameGenerator_Worker::process);
}

EditorFrameGenerator::~EditorFrameGenerator()
{
    // mThread then waits for the frame in progress.
    if (mThread.isRunning())
        Q_EMIT finished();
}

void EditorFrameGenerator::request(const QString &frameFile, const QRectF &imageRect)
{
    QMutexLocker lock(&mMutex);
    if (mCurrentFile.isEmpty()) {
        mCurrentFile = frameFile;
        // Starting a thread that already runs has no effect, so each request may do it.
        mThread.start();
        Q_EMIT processRequested(mCurrentFile, imageRect);
    } else if (frameFile != mCurrentFile) {
        // While A runs, a request for B waits and a later one for C takes its place. Asking for A
        // again changes nothing, and C still follows.
        mWaitingFile = frameFile;
        mWaitingRect = imageRect;
    }
}

void EditorFrameGenerator::onWorkerProcessed(QString frameFile, QImage image, QVariantMap frameParameters)
{
    QMutexLocker lock(&mMutex);
    // Emitted with the mutex held, which is why a directly connected slot that calls request()
    // would deadlock.
    Q_EMIT generated(frameFile, image, frameParameters);
    mCurrentFile.clear();
    if (!mWaitingFile.isEmpty()) {
        mCurrentFile = mWaitingFile;
        mWaitingFile.clear();
        Q_EMIT processRequested(mCurrentFile, mWaitingRect);
    }
}
