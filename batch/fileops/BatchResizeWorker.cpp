#include "BatchResizeWorker.h"

#include "ActionProperty.h"
#include "CoSettings.h"
#include "FilterProcessor.h"
#include "FilterScaleWorker.h"
#include "IMGImage.h"

#include <QThread>
#include <cmath>
#include <utility>

namespace {

constexpr int kResizeMaxSide = 32767;
// How long a waiting worker sleeps before it looks at the stop flag again.
constexpr unsigned long kResizeWaitSliceMs = 100;

// Sides are computed in 64 bits: a source side times a length can pass 2^31.
int resizeClampedSide(qint64 side)
{
    return int(qBound<qint64>(1, side, kResizeMaxSide));
}

void resizeLog(const QString &text)
{
    CoSettings::addLog(QStringLiteral("BatchResizeWorker"), text);
}

QString resizeThreadText()
{
    return QString::number(quintptr(QThread::currentThreadId()), 16);
}

} // namespace

BatchResizeWorker::BatchResizeWorker(QObject *parent) : BatchWorker(parent), mScaleWorker(new FilterScaleWorker) {}

BatchResizeWorker::~BatchResizeWorker()
{
    delete mScaleWorker;
}

QSize BatchResizeWorker::calculateSize(const QVariantMap &parameters, const QSize &sourceSize, bool *fill)
{
    if (fill)
        *fill = false;
    const QString axis = parameters.value(QStringLiteral("axis")).toString();
    const bool enlargement = parameters.value(QStringLiteral("enlargement")).toBool();
    const qint64 w = sourceSize.width();
    const qint64 h = sourceSize.height();

    if (axis == QLatin1String("ratio")) {
        if (w < 1 || h < 1)
            return sourceSize;
        const qint64 percent = qBound(1, parameters.value(QStringLiteral("ratio")).toInt(), 100);
        // Halves round up; the product is exact, only the division is in double.
        auto side = [percent](qint64 s) { return int(qMax(1.0, std::floor(double(s * percent) / 100.0 + 0.5))); };
        return QSize(side(w), side(h));
    }
    if (axis == QLatin1String("size")) {
        if (fill)
            *fill = true;
        const qint64 bw = qBound(1, parameters.value(QStringLiteral("width")).toInt(), kResizeMaxSide);
        const qint64 bh = qBound(1, parameters.value(QStringLiteral("height")).toInt(), kResizeMaxSide);
        if ((bw <= w && bh <= h) || enlargement)
            return QSize(int(bw), int(bh));
        if (w < 1 || h < 1)
            return sourceSize;
        // The largest box of the same proportions inside the source.
        qint64 rw = h * bw / bh;
        qint64 rh = h;
        if (rw > w) {
            rw = w;
            rh = w * bh / bw;
        }
        return QSize(int(qMax<qint64>(1, rw)), int(qMax<qint64>(1, rh)));
    }

    bool byWidth = false;
    if (axis == QLatin1String("longer"))
        byWidth = w > h;
    else if (axis == QLatin1String("shorter"))
        byWidth = w <= h;
    else if (axis == QLatin1String("width"))
        byWidth = true;
    else if (axis != QLatin1String("height"))
        return sourceSize;
    if (w < 1 || h < 1)
        return sourceSize;
    const qint64 length = qBound(1, parameters.value(QStringLiteral("length")).toInt(), kResizeMaxSide);
    if (byWidth)
        return length <= w || enlargement ? QSize(int(length), resizeClampedSide(h * length / w)) : sourceSize;
    return length <= h || enlargement ? QSize(resizeClampedSide(w * length / h), int(length)) : sourceSize;
}

void BatchResizeWorker::start()
{
    mStopRequested = false;
    BatchWorker::start();
}

void BatchResizeWorker::cancelFilterProcessor()
{
    {
        QMutexLocker lock(&mMutex);
        mStopRequested = true;
        mCondition.wakeAll();
    }
    BatchWorker::cancelFilterProcessor();
}

int BatchResizeWorker::processImage(IMG::Image &image, const QVariantMap &parameters)
{
    // The photo's pixels move into the request: the image drops its reference, so the
    // scale worker's premultiplied form is made in place instead of beside a second
    // full-size copy.
    QImage source = image.qImage();
    image.setQImage(QImage());
    if (source.format() != QImage::Format_ARGB32_Premultiplied)
        source = std::move(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool fill = false;
    const QSize target = calculateSize(parameters, source.size(), &fill);
    if (target.width() < 0 || target.height() < 0)
        return InvalidParameters;
    FilterProcessor *processor = filterProcessor();
    if (!processor)
        return OperationFailed;

    const ActionProperty action(
        QStringLiteral("BatchResize"),
        {{QStringLiteral("size"), target},
         {QStringLiteral("scaleMode"), fill ? QStringLiteral("fill") : QStringLiteral("stretch")},
         {QStringLiteral("interpolation"), parameters.value(QStringLiteral("interpolation"))}});

    QImage result;
    {
        // Held from before the request until the wait releases it, so that an answer
        // cannot be stored before this thread waits for it.
        QMutexLocker lock(&mMutex);
        if (mStopRequested)
            return OperationFailed;
        mResult = QImage();
        mAnswered = false;
        resizeLog(QStringLiteral("processImage: before process (processor %1, thread %2)")
                      .arg(quintptr(processor), 0, 16)
                      .arg(resizeThreadText()));
        processor->processImage(mScaleWorker, source, action, 1, 0, 0);
        // The pixels now live in the request; the image keeps its own reference.
        source = QImage();
        while (!mAnswered && !mStopRequested)
            mCondition.wait(&mMutex, kResizeWaitSliceMs);
        if (mAnswered)
            result = mResult;
        // Aborted: cancelled, failed, or given up without an answer.
        resizeLog(QStringLiteral("processImage: process ended... %1")
                      .arg(result.isNull() ? QStringLiteral("true") : QStringLiteral("false")));
        mResult = QImage();
    }
    if (result.isNull())
        return OperationFailed;
    image.setQImage(result);
    return NoError;
}

void BatchResizeWorker::filterProcessorFinished(const QImage &image, bool canceled)
{
    // A deep copy: the worker's thread keeps it after the sender's buffer is gone.
    const QImage copy = canceled ? QImage() : image.copy();
    QMutexLocker lock(&mMutex);
    mResult = copy;
    mAnswered = true;
    mCondition.wakeAll();
}
