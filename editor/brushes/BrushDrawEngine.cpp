/*
 * Turns pen or mouse input into brush jobs for a worker thread and keeps a history of strokes that
 * can be undone, redone, saved and replayed. A stroke opens with a "pressed" command carrying the
 * settings; its points follow as pairs, newest point first, in jobs sent by move. Commands and
 * jobs for the worker go through queued signals, so they arrive in the order they were emitted.
 * mJobCount rises in move and falls in onBrushCreated, and the wait functions hold until it is
 * zero. mMutex guards settings, points and history; init must come first, as it supplies the
 * images.
 */
#include "BrushDrawEngine.h"

#include "BrushDrawContext.h"
#include "BrushDrawWorker.h"
#include "CoSys.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kEngineKeyPointList = QStringLiteral("pointList");
const QString kEngineKeyCmd = QStringLiteral("cmd");
const QString kEngineKeyResult = QStringLiteral("resultImage");
const QString kEngineKeyNum = QStringLiteral("num");
const QString kEngineKeyPos = QStringLiteral("pos");

// fromMap holds both radius values to this range; the setters store what they are given, apart
// from the floor of 3 in setRadius.
constexpr int kEngineMinRadius = 3;
constexpr int kEngineMaxRadius = 4096;
// Points (two a segment) per replay job: enough work per job for the drawing
// threads to share; a stroke gives the same bytes however it is batched.
constexpr int kEngineBatchPoints = 128;

// Reads a real number from a map into [low, high]. Infinities and NaN give low, because clamp
// would let a NaN through; a missing key reads as 0 and is then clamped, so it gives low for a
// range that starts above 0.
double engineBoundedReal(const QVariant &value, double low, double high)
{
    const double v = value.toDouble();
    if (!std::isfinite(v))
        return low;
    return std::clamp(v, low, high);
}

QVariantMap engineCommand(const QString &cmd)
{
    QVariantMap map;
    map.insert(kEngineKeyCmd, cmd);
    return map;
}

} // namespace

BrushDrawEngine::BrushDrawEngine(QObject *parent) : QObject(parent)
{
    mRepeatTimer = new QTimer(this);
    mRepeatTimer->setInterval(100);
    connect(mRepeatTimer, &QTimer::timeout, this, &BrushDrawEngine::onTimeout);
    mWorkerThread = new QThread;
    CoSys::initThreadStackSize(mWorkerThread);
    // The worker has no parent because moveToThread refuses an object that has one; the destructor
    // deletes it by hand.
    mDrawWorker = new BrushDrawWorker;
    mDrawWorker->moveToThread(mWorkerThread);
    connect(this, &BrushDrawEngine::finished, mWorkerThread, &QThread::quit);
    // The worker lives in its own thread, so these two connections are queued and both kinds of
    // request share one event queue: a "pressed" command emitted before a job is handled before
    // it. The answers come back the same way and run onBrushCreated in this engine's home thread.
    connect(this, &BrushDrawEngine::BrushDrawCommandRequested, mDrawWorker, &BrushDrawWorker::processCommand);
    connect(this, &BrushDrawEngine::BrushDrawRequested, mDrawWorker, &BrushDrawWorker::process);
    connect(mDrawWorker, &BrushDrawWorker::processed, this, &BrushDrawEngine::onBrushCreated);
    connect(mDrawWorker, &BrushDrawWorker::rectUpdated, this, &BrushDrawEngine::rectUpdated);
    mWorkerThread->start(QThread::InheritPriority);
}

BrushDrawEngine::~BrushDrawEngine()
{
    // The thread has to be finished before the worker goes, since a job may still be using it;
    // once the thread has ended, deleting the worker from here is allowed.
    if (mWorkerThread->isRunning()) {
        emit finished();
        mWorkerThread->wait();
    }
    delete mDrawWorker;
    delete mWorkerThread;
}

// ------------------------------------------------------------------ settings

QVariantMap BrushDrawEngine::Settings::toMap() const
{
    // The keys must match those read in fromMap. A key left out here would come back as a zero or
    // empty value, then be clamped, and records and "pressed" commands would lose the setting
    // without any error.
    QVariantMap map;
    map.insert(QStringLiteral("mode"), mode);
    map.insert(QStringLiteral("drawmode"), drawMode);
    map.insert(QStringLiteral("strength"), strength);
    map.insert(QStringLiteral("amount"), amount);
    map.insert(QStringLiteral("amountMin"), amountMin);
    map.insert(QStringLiteral("amountMax"), amountMax);
    map.insert(QStringLiteral("useSpacing"), useSpacing);
    map.insert(QStringLiteral("spacing"), spacing);
    map.insert(QStringLiteral("spaceMax"), spaceMax);
    map.insert(QStringLiteral("spaceMin"), spaceMin);
    map.insert(QStringLiteral("angle"), angle);
    map.insert(QStringLiteral("aspect"), aspect);
    map.insert(QStringLiteral("color"), color);
    map.insert(QStringLiteral("path"), path);
    map.insert(QStringLiteral("radiusMax"), radiusMax);
    map.insert(QStringLiteral("radius"), radius);
    map.insert(QStringLiteral("opacity"), opacity);
    map.insert(QStringLiteral("blendMode"), blendMode);
    map.insert(QStringLiteral("hueRange"), hueRange);
    map.insert(QStringLiteral("jitterParams"), jitterParams);
    return map;
}

BrushDrawEngine::Settings BrushDrawEngine::Settings::fromMap(const QVariantMap &settings)
{
    // Builds settings from an untrusted map, such as a saved record. Missing or unreadable numbers
    // read as 0 and are then forced into range, so an empty map gives amount 1, spacing 1 and both
    // radius values 3.
    Settings s;
    const int mode = settings.value(QStringLiteral("mode")).toInt();
    // 0 to 2 are kept and other values become 1; a missing mode reads as 0 and stays 0.
    s.mode = mode >= 0 && mode <= 2 ? mode : 1;
    const int drawMode = settings.value(QStringLiteral("drawmode")).toInt();
    s.drawMode = drawMode == 1 ? 1 : 0;
    s.strength = engineBoundedReal(settings.value(QStringLiteral("strength")), 0.0, 1.0);
    s.amount = std::clamp(settings.value(QStringLiteral("amount")).toInt(), 1, 100);
    s.amountMin = std::clamp(settings.value(QStringLiteral("amountMin")).toInt(), 0, 100);
    s.amountMax = std::clamp(settings.value(QStringLiteral("amountMax")).toInt(), 0, 100);
    s.useSpacing = settings.value(QStringLiteral("useSpacing")).toBool();
    s.spacing = std::clamp(settings.value(QStringLiteral("spacing")).toInt(), 1, 100);
    s.spaceMax = engineBoundedReal(settings.value(QStringLiteral("spaceMax")), 0.01, 10.0);
    // Capped by spaceMax, so the range can't be reversed: a minimum of 3.0 with a maximum of 2.0
    // becomes 2.0 for both.
    s.spaceMin = std::min(engineBoundedReal(settings.value(QStringLiteral("spaceMin")), 0.01, 10.0), s.spaceMax);
    // The remainder keeps its sign, so 370 becomes 10 and -370 becomes -10.
    s.angle = settings.value(QStringLiteral("angle")).toInt() % 360;
    s.aspect = std::clamp(settings.value(QStringLiteral("aspect")).toInt(), -100, 100);
    const QVariant color = settings.value(QStringLiteral("color"));
    // Takes a real QColor or a colour name as text, which is what a map may hold after being
    // stored as text; with no value at all the colour stays invalid.
    s.color = color.userType() == QMetaType::QColor ? color.value<QColor>()
                                                      : (color.isValid() ? QColor(color.toString()) : QColor());
    s.path = settings.value(QStringLiteral("path")).toString();
    s.radiusMax = std::clamp(settings.value(QStringLiteral("radiusMax")).toInt(), kEngineMinRadius, kEngineMaxRadius);
    s.radius = std::clamp(settings.value(QStringLiteral("radius")).toInt(), kEngineMinRadius, kEngineMaxRadius);
    s.opacity = std::clamp(settings.value(QStringLiteral("opacity")).toInt(), 0, 100);
    const int blend = settings.value(QStringLiteral("blendMode")).toInt();
    // A number that ColorUtil has no id for falls back to 0.
    s.blendMode = ColorUtil::idOfBlendMode(ColorUtil::BlendMode(blend)).isEmpty() ? 0 : blend;
    s.hueRange = std::clamp(settings.value(QStringLiteral("hueRange")).toInt(), 0, 180);
    s.jitterParams = settings.value(QStringLiteral("jitterParams")).toMap();
    return s;
}

// Makes a getter that copies one member out under mMutex and casts the stored value to the public
// type, so a caller never sees a half-written setting.
#define LV_DRAW_SETTING(Type, getter, member)                                                                          \
    Type BrushDrawEngine::getter() const                                                                               \
    {                                                                                                                  \
        QMutexLocker lock(&mMutex);                                                                                    \
        return Type(mSettings.member);                                                                                 \
    }

LV_DRAW_SETTING(BrushDrawMask::MaskMode, mode, mode)
LV_DRAW_SETTING(BrushDrawEngine::DrawMode, drawMode, drawMode)
LV_DRAW_SETTING(int, opacity, opacity)
LV_DRAW_SETTING(ColorUtil::BlendMode, blendMode, blendMode)
LV_DRAW_SETTING(int, amount, amount)
LV_DRAW_SETTING(double, strength, strength)
LV_DRAW_SETTING(int, angle, angle)
LV_DRAW_SETTING(int, aspect, aspect)
LV_DRAW_SETTING(int, spacing, spacing)
LV_DRAW_SETTING(bool, useSpacing, useSpacing)
LV_DRAW_SETTING(int, radius, radiusMax)
LV_DRAW_SETTING(QVariantMap, jitterParams, jitterParams)
LV_DRAW_SETTING(QColor, color, color)
LV_DRAW_SETTING(int, hueRange, hueRange)
LV_DRAW_SETTING(QString, path, path)

#undef LV_DRAW_SETTING

void BrushDrawEngine::setMode(BrushDrawMask::MaskMode mode)
{
    QMutexLocker lock(&mMutex);
    mSettings.mode = mode;
}

void BrushDrawEngine::setDrawMode(DrawMode mode)
{
    QMutexLocker lock(&mMutex);
    mSettings.drawMode = mode;
}

void BrushDrawEngine::setOpacity(int opacity)
{
    QMutexLocker lock(&mMutex);
    mSettings.opacity = opacity;
}

void BrushDrawEngine::setBlendMode(ColorUtil::BlendMode mode)
{
    QMutexLocker lock(&mMutex);
    mSettings.blendMode = mode;
}

void BrushDrawEngine::setAmount(int amount)
{
    QMutexLocker lock(&mMutex);
    mSettings.amount = amount;
    // Maps amount 1..100 linearly onto amountMin..amountMax percent. With a range of 20 to 80,
    // amount 1 gives 0.2, amount 34 gives (20 + 60 * 33 / 99) / 100 = 0.4, and amount 100 gives
    // 0.8.
    mSettings.strength =
        (mSettings.amountMin + (mSettings.amountMax - mSettings.amountMin) * (amount - 1) / 99.0) / 100.0;
}

// Leaves strength as it is; the new range takes effect at the next setAmount, so set the range
// first.
void BrushDrawEngine::setAmountRange(int minimum, int maximum)
{
    QMutexLocker lock(&mMutex);
    mSettings.amountMin = minimum;
    mSettings.amountMax = maximum;
}

void BrushDrawEngine::setAngle(int angle)
{
    QMutexLocker lock(&mMutex);
    mSettings.angle = angle;
}

void BrushDrawEngine::setAspect(int aspect)
{
    QMutexLocker lock(&mMutex);
    mSettings.aspect = aspect;
}

void BrushDrawEngine::setSpaceRange(double minimum, double maximum)
{
    QMutexLocker lock(&mMutex);
    mSettings.spaceMin = minimum;
    mSettings.spaceMax = maximum;
}

void BrushDrawEngine::setSpacing(int spacing)
{
    QMutexLocker lock(&mMutex);
    mSettings.spacing = spacing;
}

void BrushDrawEngine::setUseSpacing(bool use)
{
    QMutexLocker lock(&mMutex);
    mSettings.useSpacing = use;
}

// Stores twice the given value, with a floor of 3, in both radius members: 25 is kept as 50, 2 as
// 4, and 1 as 3. The radius() getter returns the stored radiusMax, so reading the value and
// setting it again would double it.
void BrushDrawEngine::setRadius(int radius)
{
    QMutexLocker lock(&mMutex);
    const int v = 2 * radius > 2 ? 2 * radius : 3;
    mSettings.radiusMax = v;
    mSettings.radius = v;
}

void BrushDrawEngine::setJitterParams(const QVariantMap &params)
{
    QMutexLocker lock(&mMutex);
    mSettings.jitterParams = params;
}

void BrushDrawEngine::setColor(const QColor &color)
{
    QMutexLocker lock(&mMutex);
    mSettings.color = color;
}

void BrushDrawEngine::setHueRange(int range)
{
    QMutexLocker lock(&mMutex);
    mSettings.hueRange = range;
}

void BrushDrawEngine::setPath(const QString &path)
{
    QMutexLocker lock(&mMutex);
    mSettings.path = path;
}

QVariantMap BrushDrawEngine::getVariable() const
{
    QMutexLocker lock(&mMutex);
    return mSettings.toMap();
}

// Replaces the whole set, so keys absent from the map do not keep their former values. Strength
// comes from the map and is not worked out again from amount.
void BrushDrawEngine::setVariable(const QVariantMap &settings)
{
    const Settings bounded = Settings::fromMap(settings);
    QMutexLocker lock(&mMutex);
    mSettings = bounded;
}

// ------------------------------------------------------------------ sending

void BrushDrawEngine::processCommand(const QVariantMap &map, bool useThread)
{
    // The direct path uses the worker's context on the calling thread, so the worker thread must
    // be idle; reset waits for its jobs before taking it.
    if (useThread)
        emit BrushDrawCommandRequested(map);
    else
        mDrawWorker->context()->processCommand(map);
}

void BrushDrawEngine::process(const QVariantMap &map, bool useThread)
{
    if (useThread)
        emit BrushDrawRequested(map);
    else
        mDrawWorker->process(map);
}

// Sends one job of point pairs. The returned rectangle is always empty; the changed area is
// reported later through rectUpdated. The image is passed as a bare pointer and must outlive the
// job.
QRect BrushDrawEngine::move(const QVariantList &points, QImage *image, const QVariantMap &extra, bool useThread)
{
    QVariantMap map;
    map.insert(QStringLiteral("extraParam"), extra);
    map.insert(kEngineKeyResult, brushDrawVariant(image));
    map.insert(kEngineKeyPointList, points);
    map.insert(QStringLiteral("useThread"), useThread);
    // Counted before the job is sent, because its answer may be handled before process returns and
    // would otherwise take the count below zero.
    ++mJobCount;
    process(map, useThread);
    return QRect();
}

// Keeps both pointers without owning them, so the images must stay alive while strokes are drawn
// or replayed. The history is emptied, since its strokes belong to the former source.
void BrushDrawEngine::init(const QImage *source, QImage *result, bool useThread)
{
    QMutexLocker lock(&mMutex);
    mSourceImage = source;
    mResultImage = result;
    QVariantMap map = engineCommand(QStringLiteral("init"));
    map.insert(QStringLiteral("sourceImage"), brushDrawVariant(source));
    map.insert(kEngineKeyResult, brushDrawVariant(result));
    processCommand(map, useThread);
    mStrokes.clear();
    mRedoStrokes.clear();
}

// ------------------------------------------------------------------ live strokes

QRect BrushDrawEngine::pressed(const QPoint &point)
{
    QMutexLocker lock(&mMutex);
    mLastPoint = point;
    mStrokePoints.clear();
    mPendingPoints.clear();
    _setCancel(false);
    // The first stroke of a history starts from a reset random state, as recreate does before its
    // first record, so a replay begins under the same conditions as the live drawing.
    if (mStrokes.isEmpty())
        processCommand(engineCommand(QStringLiteral("resetRandom")), true);
    QVariantMap map = engineCommand(QStringLiteral("pressed"));
    map.insert(kEngineKeyResult, brushDrawVariant(mResultImage));
    map.insert(QStringLiteral("parameters"), mSettings.toMap());
    processCommand(map, true);
    // mLastPoint already equals point, so this is a segment of no length: a press without movement
    // still has something to draw.
    mPendingPoints << point << mLastPoint;
    mStrokePoints << point << mLastPoint;
    mFollowWait = false;
    mRepeatTimer->stop();
    // A tip that follows the stroke needs a direction, which a single point can't give. Nothing is
    // sent yet and the repeat timer stays off; the points wait in mPendingPoints.
    if (mSettings.jitterParams.value(QStringLiteral("jitter-angletype")).toString() == QLatin1String("follow")) {
        mFollowWait = true;
        return QRect();
    }
    mRepeatTimer->start();
    move(mPendingPoints, mResultImage, QVariantMap(), true);
    mPendingPoints.clear();
    return QRect();
}

QRect BrushDrawEngine::moved(const QPoint &point)
{
    QMutexLocker lock(&mMutex);
    // Restarting the timer makes it fire only after 100 ms without movement.
    if (!mFollowWait) {
        mRepeatTimer->stop();
        mRepeatTimer->start();
    }
    // Each move adds the new point and then the one before it. A press at (0,0) and a move to
    // (5,0) give (0,0), (0,0), (5,0), (0,0).
    mStrokePoints << point << mLastPoint;
    mPendingPoints << point << mLastPoint;
    mLastPoint = point;
    // Six points are three pairs: the press and two moves. Until then a following stroke has too
    // little path to take its angle from.
    if (mFollowWait && mStrokePoints.size() < 6)
        return QRect();
    // Only one live job is out at a time. While the worker is busy the points pile up, and the
    // next call that finds it idle sends them all as one job, so fast input does not build a long
    // queue.
    if (mJobCount.load() == 0) {
        move(mPendingPoints, mResultImage, QVariantMap(), true);
        mPendingPoints.clear();
    }
    return QRect();
}

QRect BrushDrawEngine::released(const QPoint &)
{
    QMutexLocker lock(&mMutex);
    mRepeatTimer->stop();
    // Sends whatever is still waiting, including a following stroke that ended before it had six
    // points. The release position itself is not used.
    if (!mPendingPoints.isEmpty()) {
        move(mPendingPoints, mResultImage, QVariantMap(), true);
        mPendingPoints.clear();
    }
    if (!mStrokePoints.isEmpty()) {
        // A record is the settings map with the point list added, the form that _drawRecord,
        // parameters and restore work with. A new stroke empties the redo list, because the undone
        // strokes no longer follow from what is drawn.
        QVariantMap record = mSettings.toMap();
        record.insert(kEngineKeyPointList, mStrokePoints);
        mStrokes.append(record);
        mRedoStrokes.clear();
        mStrokePoints.clear();
    }
    return QRect();
}

void BrushDrawEngine::onTimeout()
{
    // Adds a segment of no length at the resting point, so the brush goes on working while held
    // still. It enters mStrokePoints like any other move and is therefore replayed too. moved
    // restarts the timer, which keeps the repeats coming.
    moved(mLastPoint);
}

// Takes no lock, since a synchronous job can answer from inside move while its caller holds
// mMutex.
void BrushDrawEngine::onBrushCreated(QVariantMap answer)
{
    if (answer.contains(QStringLiteral("extraParam"))) {
        const QVariantMap extra = answer.value(QStringLiteral("extraParam")).toMap();
        if (extra.contains(kEngineKeyNum)) {
            const int num = extra.value(kEngineKeyNum).toInt();
            const int pos = extra.value(kEngineKeyPos).toInt();
            // pos is the last segment of the finished job and num the total, so 64 of 200 gives 32
            // percent. The 64-bit product keeps pos * 100 from overflowing.
            if (num != 0)
                emit progressChanged(int(qint64(pos) * 100 / num));
        }
    }
    // endJob goes out before the last rectangle is reported, so a slot on endJob may run before
    // the matching rectUpdated.
    const int left = --mJobCount;
    const QRect rect = answer.value(QStringLiteral("updateRect")).toRect();
    if (left == 0)
        emit endJob();
    if (rect.isValid())
        emit rectUpdated(QRectF(rect.left(), rect.top(), rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1));
}

// ------------------------------------------------------------------ waits

void BrushDrawEngine::_setCancel(bool cancel)
{
    // The flags are set directly rather than by a queued command, which would have to wait behind
    // the very jobs it is meant to stop.
    mDrawWorker->mAborted.store(cancel);
    mDrawWorker->context()->mStopped.store(cancel);
}

// Waits for mJobCount to reach zero, clearing the cancel flags only afterwards so that jobs still
// queued see them too. Don't call it with mMutex held: the events handled here can reach onTimeout
// and moved, which take that mutex.
void BrushDrawEngine::_pollWait(bool cancel, QEventLoop::ProcessEventsFlags events)
{
    if (cancel)
        _setCancel(true);
    while (mJobCount.load() != 0) {
        // The answers arrive through this engine's home thread; waiting there
        // keeps its events flowing.
        if (QThread::currentThread() == thread())
            QCoreApplication::processEvents(events, 10);
        else
            QThread::msleep(10);
    }
    if (cancel)
        _setCancel(false);
}

void BrushDrawEngine::_loopWait(bool cancel)
{
    if (cancel)
        _setCancel(true);
    if (QThread::currentThread() == thread()) {
        const QMetaObject::Connection connection = connect(this, &BrushDrawEngine::endJob, &mWaitLoop, &QEventLoop::quit);
        // Answers are counted down on this same thread, inside the event loop, so endJob can't
        // slip in between the test and exec. The test is repeated because events handled in the
        // loop may have started new jobs.
        while (mJobCount.load() != 0)
            mWaitLoop.exec();
        disconnect(connection);
    } else {
        // mWaitLoop belongs to the home thread, so other threads poll the count instead.
        while (mJobCount.load() != 0)
            QThread::msleep(10);
    }
    if (cancel)
        _setCancel(false);
}

void BrushDrawEngine::waitEvent(bool cancel)
{
    _loopWait(cancel);
}

void BrushDrawEngine::waitThread(bool cancel)
{
    _pollWait(cancel);
}

void BrushDrawEngine::finishJobs()
{
    // User input stays queued during this wait, so a mouse or pen event can't start another stroke
    // before the jobs are done.
    _pollWait(false, QEventLoop::ExcludeUserInputEvents);
}

// ------------------------------------------------------------------ history

int BrushDrawEngine::undoCount() const
{
    QMutexLocker lock(&mMutex);
    return int(mStrokes.size());
}

int BrushDrawEngine::redoCount() const
{
    QMutexLocker lock(&mMutex);
    return int(mRedoStrokes.size());
}

bool BrushDrawEngine::undo(QImage *result)
{
    QVariantList remaining;
    {
        QMutexLocker lock(&mMutex);
        if (mStrokes.isEmpty())
            return false;
        // Prepending keeps the redo list in drawing order. With strokes A, B, C, two undos leave A
        // in the history and B, C to redo, and redo takes B first.
        mRedoStrokes.prepend(mStrokes.takeLast());
        // Copied so that the replay runs after the lock is released; recreate takes mMutex itself
        // and then waits.
        remaining = mStrokes;
    }
    recreate(remaining, result, true);
    return true;
}

bool BrushDrawEngine::redo(QImage *result)
{
    QVariantMap record;
    {
        QMutexLocker lock(&mMutex);
        if (mRedoStrokes.isEmpty())
            return false;
        record = mRedoStrokes.takeFirst().toMap();
        mStrokes.append(record);
    }
    // A cancel flag still set would affect the new jobs too; this wait lets the old ones finish
    // and then clears it.
    if (mDrawWorker->mAborted.load())
        _pollWait(true);
    // Draws just this stroke over the present result, while undo has to rebuild everything from
    // the source.
    append(record, result);
    return true;
}

bool BrushDrawEngine::reset()
{
    {
        QMutexLocker lock(&mMutex);
        if (mStrokes.isEmpty())
            return false;
        // Moves the strokes from last to first, so the redo list ends up in their original order.
        // The result image is not touched here.
        while (!mStrokes.isEmpty())
            mRedoStrokes.prepend(mStrokes.takeLast());
    }
    // The next command runs directly on this thread, so the worker must have no jobs left.
    _loopWait(true);
    processCommand(engineCommand(QStringLiteral("resetRandom")), false);
    return true;
}

QSize BrushDrawEngine::_imageSize() const
{
    return mSourceImage ? mSourceImage->size() : QSize();
}

// Keeps only point values, limits them to the image grown on each side by its longer edge, and
// returns whole pairs. For a 100 x 50 image x runs from -100 to 199 and y from -100 to 149. This
// keeps a damaged record from asking for enormous segments.
QVariantList BrushDrawEngine::boundedPoints(const QVariant &points, const QSize &imageSize)
{
    QVariantList bounded;
    const QVariantList list = points.toList();
    const int grow = std::max(imageSize.width(), imageSize.height());
    const int left = -grow;
    const int top = -grow;
    const int right = imageSize.width() - 1 + grow;
    const int bottom = imageSize.height() - 1 + grow;
    for (const QVariant &value : list) {
        const int type = value.userType();
        if (type != QMetaType::QPoint && type != QMetaType::QPointF)
            continue;
        QPoint p;
        if (type == QMetaType::QPoint) {
            p = value.toPoint();
        } else {
            const QPointF f = value.toPointF();
            // Converting a NaN or infinite value to int is undefined, so such points are dropped;
            // the rest are clamped while still real numbers for the same reason.
            if (!std::isfinite(f.x()) || !std::isfinite(f.y()))
                continue;
            p = QPoint(int(std::clamp(f.x(), double(left), double(right))),
                       int(std::clamp(f.y(), double(top), double(bottom))));
        }
        bounded.append(QPoint(std::clamp(p.x(), left, std::max(left, right)),
                              std::clamp(p.y(), top, std::max(top, bottom))));
    }
    // Points are used two at a time, so a lone last point has no partner and is dropped.
    if (bounded.size() % 2 == 1)
        bounded.removeLast();
    return bounded;
}

// Queues one stored stroke: its settings, then its points in batches. base is the number of
// segments in the records before this one, and is moved on at the end so that progress runs across
// all records.
void BrushDrawEngine::_drawRecord(const QVariantMap &record, QImage *result, QVariantMap &extra, int &base,
                                  bool useThread)
{
    QVariantMap pressedMap = engineCommand(QStringLiteral("pressed"));
    pressedMap.insert(kEngineKeyResult, brushDrawVariant(result));
    // Records can come from saved data through restore, so the settings are bounded again before
    // the worker gets them.
    pressedMap.insert(QStringLiteral("parameters"), Settings::fromMap(record).toMap());
    processCommand(pressedMap, useThread);
    const QVariantList points = boundedPoints(record.value(kEngineKeyPointList), _imageSize());
    const int n = int(points.size() / 2);
    QVariantList batch;
    for (int i = 1; i <= n; ++i) {
        // Overwritten for each segment, so a batch carries the position of its last one. A single
        // stroke of 200 segments goes out as jobs of 64, 64, 64 and 8, with positions 64, 128, 192
        // and 200.
        extra.insert(kEngineKeyPos, base + i);
        batch << points.at(2 * i - 2) << points.at(2 * i - 1);
        if (batch.size() >= kEngineBatchPoints) {
            move(batch, result, extra, useThread);
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        move(batch, result, extra, useThread);
    base += n;
}

void BrushDrawEngine::recreate(const QVariantList &records, QImage *result, bool useThread)
{
    // Old jobs may still be writing to the result, so they are cancelled and waited for before it
    // is overwritten with the source.
    if (useThread)
        _pollWait(true);
    {
        QMutexLocker lock(&mMutex);
        int num = 0;
        // Counted after bounding, as _drawRecord counts; with the raw points, a dropped one would
        // leave the progress short of 100 percent.
        for (const QVariant &record : records)
            num += int(boundedPoints(record.toMap().value(kEngineKeyPointList), _imageSize()).size() / 2);
        if (mSourceImage && result)
            *result = *mSourceImage;
        QVariantMap extra;
        extra.insert(kEngineKeyNum, num);
        processCommand(engineCommand(QStringLiteral("resetRandom")), useThread);
        int base = 0;
        for (const QVariant &record : records)
            _drawRecord(record.toMap(), result, extra, base, useThread);
    }
    // Outside the lock, and without cancelling, so the call returns once the replay is fully
    // drawn.
    if (useThread)
        _pollWait(false);
}

void BrushDrawEngine::append(const QVariantMap &record, QImage *result)
{
    {
        QMutexLocker lock(&mMutex);
        // When drawing into another image, it first receives the present result, so the stroke
        // lands on top of the earlier ones.
        if (result && mResultImage && result != mResultImage)
            *result = *mResultImage;
        QVariantMap extra;
        extra.insert(kEngineKeyNum, int(boundedPoints(record.value(kEngineKeyPointList), _imageSize()).size() / 2));
        int base = 0;
        _drawRecord(record, result, extra, base, true);
    }
    _pollWait(false);
}

QVariant BrushDrawEngine::parameters() const
{
    QMutexLocker lock(&mMutex);
    // The drawn strokes only, without those waiting to be redone; restore accepts this value.
    return QVariant(mStrokes);
}

void BrushDrawEngine::restore(const QImage *source, QImage *result, const QVariant &saved)
{
    _loopWait(false);
    const QVariantList records = saved.toList();
    if (records.isEmpty() || !source || !result)
        return;
    // A separate engine with its own worker replays the records, so the history and settings of
    // this one stay unchanged. Its signals are passed on, and listeners of this engine see the
    // progress and the changed areas.
    BrushDrawEngine replay;
    replay.init(source, result, true);
    connect(&replay, &BrushDrawEngine::rectUpdated, this, &BrushDrawEngine::rectUpdated);
    connect(&replay, &BrushDrawEngine::progressChanged, this, &BrushDrawEngine::progressChanged);
    int num = 0;
    for (const QVariant &record : records)
        num += int(boundedPoints(record.toMap().value(kEngineKeyPointList), source->size()).size() / 2);
    QVariantMap extra;
    extra.insert(kEngineKeyNum, num);
    int base = 0;
    for (const QVariant &record : records)
        replay._drawRecord(record.toMap(), result, extra, base, true);
    // The replay engine is destroyed at the end of this function, so its jobs must be finished
    // first.
    replay._loopWait(false);
    disconnect(&replay, nullptr, this, nullptr);
}
