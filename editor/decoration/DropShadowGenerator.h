#pragma once

#include "DecorationThread.h"
#include "EditorDecorationRegistry.h"

#include <QBrush>
#include <QColor>
#include <QMutex>
#include <QPainterPath>

#include <functional>

class QThread;

// Computes shadows on the generator's thread, one request at a time.
class DropShadowGenerator_Worker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The shadow: the silhouette of image centred on the origin of rect's
    // coordinates (cut to clipPath; strokePath filled with strokeBrush beneath,
    // never cut), blurred by radius and tinted with color, in a premultiplied image
    // of rect grown out to whole pixels. Null for a null image, a rect without area
    // or above the render cap, or when memory runs short. Any thread.
    static QImage makeShadowImage(const QRectF &rect, int radius, const QColor &color, const QImage &image,
                                  const QPainterPath &clipPath, const QPainterPath &strokePath,
                                  const QBrush &strokeBrush);

    // Called on the worker thread before each computation (tests count and pace
    // them); null removes it.
    static void setProcessHook(std::function<void()> hook);

public Q_SLOTS:
    void process(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath, QPainterPath strokePath,
                 QBrush strokeBrush);

Q_SIGNALS:
    void processed(QImage image);
};

// The drop shadow generator of an image item: request() folds a run of requests
// into at most two computations (the first and the newest) and delivers only the
// newest result through generated(), on the generator's own thread. The worker
// thread starts with the first request and ends with the generator, which waits for
// a computation in progress.
class DropShadowGenerator : public EditorShadowGenerator
{
    Q_OBJECT

public:
    explicit DropShadowGenerator(QObject *parent = nullptr);
    ~DropShadowGenerator() override;

    void request(const QRectF &rect, int radius, const QColor &color, const QImage &image, const QPainterPath &clipPath,
                 const QPainterPath &strokePath, const QBrush &strokeBrush) override;
    QImage makeShadowImage(const QRectF &rect, int radius, const QColor &color, const QImage &image,
                           const QPainterPath &clipPath, const QPainterPath &strokePath,
                           const QBrush &strokeBrush) override;

    // The worker's thread, for tests that watch its lifetime.
    QThread *workerThread() const { return mThread.thread(); }

Q_SIGNALS:
    void processRequested(QRectF rect, int radius, QColor color, QImage image, QPainterPath clipPath,
                          QPainterPath strokePath, QBrush strokeBrush);
    void finished();

private Q_SLOTS:
    void onWorkerProcessed(QImage image);

private:
    DropShadowGenerator_Worker *mWorker;
    DecorationThread mThread;
    QMutex mMutex;
    bool mBusy = false;
    bool mPending = false;
    // The waiting request.
    QRectF mRect = QRectF(0, 0, 0, 0);
    int mRadius = 0;
    QColor mColor;
    QImage mImage;
    QPainterPath mClipPath;
    QPainterPath mStrokePath;
    QBrush mStrokeBrush;
};
