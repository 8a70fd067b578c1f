/*
 * Turns a worker into something a brush can call on a block of a photo. Subclasses go through
 * filterWithMargin, which cuts out an enlarged region, hands it to runWorker and copies the wanted
 * part into a fresh image. The worker is the one piece of state kept between calls, and it may be
 * null, so the code checks it before each use.
 */
#include "EditorWorkerBrush.h"

#include "CoSliderBox.h"
#include "FilterWorker.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <algorithm>

EditorWorkerBrush::EditorWorkerBrush(const QString &workerClass)
    : mWorkerClass(workerClass), mWorker(FilterWorkerRegistry::create(workerClass))
{
}

EditorWorkerBrush::~EditorWorkerBrush() = default;

void EditorWorkerBrush::release()
{
    if (mWorker)
        mWorker->reset(QVariant());
}

bool EditorWorkerBrush::workerAvailable(const QString &workerClass)
{
    return FilterWorkerRegistry::contains(workerClass);
}

int EditorWorkerBrush::boundedValue(const QVariant &value, int low, int high, int fallback)
{
    bool ok = false;
    // Read as 64 bits so that a number too large for int is clamped and not wrapped: 5000000000
    // held to 0 .. 100 gives 100. The fallback is returned as it is, without being held to the
    // range.
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return fallback;
    return int(qBound(qlonglong(low), number, qlonglong(high)));
}

CoSliderBox *EditorWorkerBrush::createSlider(QWidget *parent, const QString &prefix, int low, int high, int value)
{
    auto *slider = new CoSliderBox(CoSliderBox::Integer, parent);
    slider->setSliderType(CoSlider::Bar);
    slider->setPrefix(prefix);
    slider->setRange(low, high);
    slider->setValue(value);
    slider->setTracking(false);
    return slider;
}

QImage EditorWorkerBrush::runWorker(const QImage &image, const QVariantMap &parameters, int progressStart,
                                    int progressEnd)
{
    if (!mWorker || image.isNull())
        return QImage();
    // The controller belongs to the job, so the worker holds it just for this call and is left
    // without a pointer to it afterwards.
    mWorker->setController(workerController());
    QImage result =
        mWorker->processImage(image, mWorker->parameterSpec().bounded(parameters), progressStart, progressEnd);
    mWorker->setController(nullptr);
    return result;
}

QImage EditorWorkerBrush::filterWithMargin(const QImage &source, const QRect &rect, int margin,
                                           const QVariantMap &parameters, int progressStart, int progressEnd)
{
    const QRect inside = rect & source.rect();
    // An empty rect gives null, but a rect wholly off the photo gives a transparent image of its
    // size.
    if (rect.isEmpty())
        return QImage();
    QImage result = ImageUtil::newTransparentImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || inside.isEmpty())
        return result;
    const int m = qMax(0, margin);
    // On a 100 x 100 photo, a 20 x 20 rect at (90, 90) with margin 8 has inside 90 .. 99 and
    // region 82 .. 99 on both axes, so from is (8, 8) and to is (0, 0).
    const QRect region = inside.adjusted(-m, -m, m, m) & source.rect();
    const QImage filtered = runWorker(source.copy(region), parameters, progressStart, progressEnd);
    // Also catches a null result. With any other size the offsets below would pick the wrong
    // pixels.
    if (filtered.size() != region.size())
        return QImage();
    // Where the photo ends the region was clipped, and the corner of inside lies
    // nearer than the margin to the region's corner.
    const QPoint from = inside.topLeft() - region.topLeft();
    const QPoint to = inside.topLeft() - rect.topLeft();
    // The loop below copies raw 32-bit pixels, so both images must share one format.
    const QImage piece = filtered.format() == QImage::Format_ARGB32_Premultiplied
                             ? filtered
                             : filtered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < inside.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(piece.constScanLine(from.y() + y)) + from.x(), inside.width(),
                    reinterpret_cast<QRgb *>(result.scanLine(to.y() + y)) + to.x());
    return result;
}
