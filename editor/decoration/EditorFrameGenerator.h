#pragma once

#include "DecorationThread.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

class QThread;

// Renders one frame image at a time on the generator's thread.
class EditorFrameGenerator_Worker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    void process(QString frameFile, QRectF imageRect);

Q_SIGNALS:
    void processed(QString frameFile, QImage image, QVariantMap frameParameters);
};

// Frame images for the frame list, made by the frame engine on a thread of the
// generator's own: one request in flight and at most one waiting (a newer one
// replaces it; one for the template in flight is dropped). Results arrive through
// generated() on the generator's thread; a receiver must not call request() from
// that slot. The thread starts with the first request and ends with the generator,
// which waits for a frame in progress and delivers nothing more.
class EditorFrameGenerator : public QObject
{
    Q_OBJECT

public:
    explicit EditorFrameGenerator(QObject *parent = nullptr);
    ~EditorFrameGenerator() override;

    void request(const QString &frameFile, const QRectF &imageRect);

    // The worker's thread, for tests that watch its lifetime.
    QThread *workerThread() const { return mThread.thread(); }

Q_SIGNALS:
    void generated(QString frameFile, QImage image, QVariantMap frameParameters);
    void processRequested(QString frameFile, QRectF imageRect);
    void finished();

private Q_SLOTS:
    void onWorkerProcessed(QString frameFile, QImage image, QVariantMap frameParameters);

private:
    QMutex mMutex;
    QString mCurrentFile;
    QString mWaitingFile;
    QRectF mWaitingRect;
    EditorFrameGenerator_Worker *mWorker;
    DecorationThread mThread;
};
