#pragma once

#include "BrushDrawMask.h"
#include "ColorUtil.h"

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRecursiveMutex>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>

class BrushDrawWorker;
class QThread;
class QTimer;

// The image-tip brush: strokes of spaced, jittered tips painted by a worker on an
// engine thread of its own (and its drawing threads), kept as records — the
// settings of the stroke plus its "pointList" of (newer, older) point pairs — from
// which a stroke is undone (the result redrawn from the source), redone, handed out
// as the saved form and replayed exactly onto other images.
//
// Live drawing keeps at most one job in flight: while one is drawn, moves only
// collect points, so the painted stroke trails the pointer by at most one job.
// Records read back (projects, history, presets) are bounded by setVariable and
// the replays before anything is allocated or looped.
class BrushDrawEngine : public QObject
{
    Q_OBJECT

public:
    enum DrawMode { DrawPlus = 0, DrawMinus = 1 };

    explicit BrushDrawEngine(QObject *parent = nullptr);
    ~BrushDrawEngine() override;

    void setMode(BrushDrawMask::MaskMode mode);
    BrushDrawMask::MaskMode mode() const;
    void setDrawMode(DrawMode mode);
    DrawMode drawMode() const;
    int opacity() const;
    void setOpacity(int opacity);
    ColorUtil::BlendMode blendMode() const;
    void setBlendMode(ColorUtil::BlendMode mode);
    int amount() const;
    void setAmount(int amount);
    double strength() const;
    void setAmountRange(int minimum, int maximum);
    int angle() const;
    void setAngle(int angle);
    int aspect() const;
    void setAspect(int aspect);
    void setSpaceRange(double minimum, double maximum);
    int spacing() const;
    void setSpacing(int spacing);
    bool useSpacing() const;
    void setUseSpacing(bool use);
    int radius() const;
    void setRadius(int radius);
    void setJitterParams(const QVariantMap &params);
    QVariantMap jitterParams() const;
    QColor color() const;
    void setColor(const QColor &color);
    int hueRange() const;
    void setHueRange(int range);
    QString path() const;
    void setPath(const QString &path);

    QVariantMap getVariable() const;
    // Every setting from its key, bounded: a missing key reads as 0, false, an
    // invalid colour, an empty path or no jitter.
    void setVariable(const QVariantMap &settings);

    void init(const QImage *source, QImage *result, bool useThread = true);
    QRect pressed(const QPoint &point);
    QRect moved(const QPoint &point);
    QRect released(const QPoint &point);
    QRect move(const QVariantList &points, QImage *image, const QVariantMap &extra, bool useThread);
    void process(const QVariantMap &map, bool useThread);
    void processCommand(const QVariantMap &map, bool useThread);

    int undoCount() const;
    int redoCount() const;
    bool undo(QImage *result);
    bool redo(QImage *result);
    bool reset();
    void recreate(const QVariantList &records, QImage *result, bool useThread);
    void append(const QVariantMap &record, QImage *result);
    QVariant parameters() const;
    void restore(const QImage *source, QImage *result, const QVariant &saved);
    void waitEvent(bool cancel);
    void waitThread(bool cancel);
    // Waits for the jobs drawing now, taking the answers of the drawing threads and
    // no input of the user meanwhile.
    void finishJobs();

    int jobCount() const { return mJobCount.load(); }
    BrushDrawWorker *worker() const { return mDrawWorker; }

    // A record's points, bounded for an image of the given size: entries that are
    // not points are skipped, coordinates are clamped to the image grown by its
    // longer side, and an odd last entry is dropped.
    static QVariantList boundedPoints(const QVariant &points, const QSize &imageSize);

signals:
    void BrushDrawRequested(QVariantMap map);
    void BrushDrawCommandRequested(QVariantMap map);
    void finished();
    void progressChanged(int percent);
    void rectUpdated(QRectF rect);
    void endJob();

public slots:
    void onTimeout();
    void onBrushCreated(QVariantMap answer);

private:
    void _setCancel(bool cancel);
    void _pollWait(bool cancel, QEventLoop::ProcessEventsFlags events = QEventLoop::AllEvents);
    void _loopWait(bool cancel);
    // Sends one record with its own settings; the engine's settings are not touched.
    void _drawRecord(const QVariantMap &record, QImage *result, QVariantMap &extra, int &base, bool useThread);
    QSize _imageSize() const;

    // The brush settings, as getVariable hands them out and a stroke record keeps them.
    struct Settings
    {
        int mode = 0;
        int drawMode = 0;
        double strength = 0.5;
        int amount = 50;
        int amountMin = 1;
        int amountMax = 100;
        bool useSpacing = true;
        int spacing = 2;
        double spaceMax = 2.0;
        double spaceMin = 0.01;
        int angle = 0;
        int aspect = 0;
        QColor color = Qt::white;
        QString path;
        int radiusMax = 250;
        int radius = 25;
        int opacity = 100;
        int blendMode = 0;
        int hueRange = 0;
        QVariantMap jitterParams;

        QVariantMap toMap() const;
        // Every setting from its key, bounded.
        static Settings fromMap(const QVariantMap &map);
    };

    // Held by each operation on the settings, the images and the stroke lists (the
    // replays run on the filter controller thread, the rest on the home thread),
    // never across a wait for the engine thread's answers.
    mutable QRecursiveMutex mMutex;
    Settings mSettings;
    std::atomic<int> mJobCount{0};
    const QImage *mSourceImage = nullptr;
    QImage *mResultImage = nullptr;
    QVariantList mStrokePoints;
    QVariantList mPendingPoints;
    QPoint mLastPoint;
    bool mFollowWait = false;
    QVariantList mStrokes;
    QVariantList mRedoStrokes;
    QTimer *mRepeatTimer = nullptr;
    QThread *mWorkerThread = nullptr;
    BrushDrawWorker *mDrawWorker = nullptr;
    QEventLoop mWaitLoop;
};
