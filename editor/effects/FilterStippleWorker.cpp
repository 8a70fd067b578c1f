/*
 * Places dots on a reduced copy of the photo, relaxes them until they settle, and paints them at
 * full size. processImage either takes over the kept dots, if they fit the request, or has
 * scaleImage supply the picture and builds a fresh set; both paths end in drawStipple. The mutex
 * guards the shared pointer and the generation counter but is not held during the relaxation. A
 * run therefore works on its own reference, and publishes new dots only if no clearing came in
 * between.
 */
#include "FilterStippleWorker.h"

#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "StippleDots.h"
#include "Stippler.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStippleLongSide = 1024;
// The picture area at which the densities in stippleCountFor hold exactly.
constexpr double kStippleDensityArea = 1024.0 * 768.0;
// The relaxation ends when the dots move no more than this on average.
constexpr float kStippleSettled = 0.1f;
// ... or after this many steps, which a picture of any size reaches settled or near.
constexpr int kStippleMaxSteps = 200;
// The grid of the "Stipple" kernel's request: cell (x, y) is stipple y × width + x.
constexpr int kStippleGridWidth = 200;

} // namespace

// The dots of one run and the picture they were placed on, with what they were
// placed for; freed when the last holder lets go.
struct FilterStippleWorker::Kept
{
    // Owned by this object: it comes from create_stippler and is destroyed with the last
    // reference, which also covers the early returns of processImage.
    void *handle = nullptr;
    QImage picture;
    QSize sourceSize;
    int detail = -1;
    bool useOverlap = false;

    ~Kept()
    {
        if (handle)
            destroy_stippler(handle);
    }
};

FilterStippleWorker::FilterStippleWorker() = default;

FilterStippleWorker::~FilterStippleWorker() = default;

// Only shrinks, keeping the proportions: 4000 x 3000 is divided by 3.90625 and becomes 1024 x 768.
// A square picture takes the second branch.
QSize FilterStippleWorker::stippleSize(const QSize &source)
{
    const int w = source.width();
    const int h = source.height();
    if (w > h && w > kStippleLongSide)
        return QSize(kStippleLongSide, int(std::lround(float(h) / (float(w) / kStippleLongSide))));
    if (h >= w && h > kStippleLongSide)
        return QSize(int(std::lround(float(w) / (float(h) / kStippleLongSide))), kStippleLongSide);
    return source;
}

unsigned int FilterStippleWorker::stippleCountFor(int detail, const QSize &picture)
{
    static const double densities[] = {10000, 20000, 40000};
    if (detail < 0 || detail > 2)
        return 0;
    const double area = double(picture.width()) * double(picture.height());
    // Rounds down to whole thousands: detail 0 on 512 x 384 gives 2500, hence 2000. The count thus
    // divides evenly by the grid width of 200 used for the relaxation.
    const unsigned int count = unsigned(int(densities[detail] * (area / kStippleDensityArea)) / 1000 * 1000);
    return count == 0 ? 1000 : count;
}

float FilterStippleWorker::dotScale(int radius)
{
    // Both halves meet at 1 for a radius of 50; below it the factor falls towards 0.5, above it
    // rises to 3 at 100.
    const double k = radius <= 50 ? radius / 100.0 + 0.5 : (radius - 50) / 25.0 + 1;
    return float(k);
}

void FilterStippleWorker::clearHandle()
{
    std::shared_ptr<Kept> dropped;
    {
        QMutexLocker lock(&mMutex);
        dropped.swap(mKept);
        // A run compares this number with the one it noted at its start, and so learns that its
        // dots must not be kept.
        ++mGeneration;
    }
    // Freed here, outside the lock, unless a run still holds it.
}

void FilterStippleWorker::reset(const QVariant &)
{
    clearHandle();
}

std::shared_ptr<FilterStippleWorker::Kept> FilterStippleWorker::takeKept() const
{
    // Copying the pointer under the lock gives the caller its own reference, so the handle stays
    // alive even if clearHandle runs right afterwards.
    QMutexLocker lock(&mMutex);
    return mKept;
}

bool FilterStippleWorker::hasKeptDots() const
{
    const std::shared_ptr<Kept> kept = takeKept();
    return kept && kept->handle;
}

std::vector<StipplePoint> FilterStippleWorker::keptStipples() const
{
    const std::shared_ptr<Kept> kept = takeKept();
    if (!kept || !kept->handle)
        return {};
    std::vector<StipplePoint> out(stippler_getStippleCount(kept->handle));
    stippler_getStipples(kept->handle, out.data());
    return out;
}

QImage FilterStippleWorker::scaleImage(const QImage &source, const QVariantMap &, int, int)
{
    const std::shared_ptr<Kept> kept = takeKept();
    // Matches on size alone, so another photo of equal size needs a reset first. When only the
    // detail or the overlap rule changed, this saves scaling again.
    if (kept && !kept->picture.isNull() && kept->sourceSize == source.size())
        return kept->picture;
    const QSize size = stippleSize(source.size());
    if (size == source.size())
        return prepareSourceImage(source).copy();
    QImage scaled = ImageUtil::newImage(size, QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return QImage();
    const QImage prepared = prepareSourceImage(source);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Scale");
    req.setImages(prepared, scaled);
    // The scaling's share of the progress is fixed, whatever the caller's range.
    runThreadWorkerY(&req, QVariantMap(), false, 0, 10);
    return scaled;
}

QImage FilterStippleWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    if (image.isNull())
        return QImage();
    const bool useOverlap = parameters.value(QStringLiteral("useoverlap")).toBool();
    const int detail = parameters.value(QStringLiteral("detail"), 1).toInt();
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();

    std::shared_ptr<Kept> kept;
    quint64 generation = 0;
    {
        // Pointer and generation are read under one lock, so a clearing cannot fall between them.
        QMutexLocker lock(&mMutex);
        kept = mKept;
        generation = mGeneration;
    }
    // Dots placed for another photo size, level or overlap rule are not these.
    if (kept && (!kept->handle || kept->sourceSize != image.size() || kept->detail != detail
                 || kept->useOverlap != useOverlap))
        kept.reset();

    const QImage picture = kept ? kept->picture : scaleImage(image, parameters, progressStart, progressEnd);
    if (picture.isNull())
        return QImage();
    const int sw = picture.width();
    const int sh = picture.height();

    if (!kept) {
        const unsigned int count = stippleCountFor(detail, picture.size());
        if (count == 0)
            return QImage();
        // Stays local until the relaxation is done, so a cancelled or failed run leaves the
        // previously kept dots in place.
        auto fresh = std::make_shared<Kept>();
        fresh->picture = picture;
        fresh->sourceSize = image.size();
        fresh->detail = detail;
        fresh->useOverlap = useOverlap;
        StipplingParameters stippling;
        stippling.image = picture;
        stippling.stippleCount = count;
        stippling.avoidOverlap = !useOverlap;
        stippling.samplesPerPixel = 1;
        fresh->handle = create_stippler(&stippling);
        if (!fresh->handle)
            return QImage();

        // A picture without darkness has no stipples and nothing to relax.
        if (stippler_getStippleCount(fresh->handle) > 0) {
            // One pixel per requested stipple: 20000 stipples give a grid of 200 x 100, which the
            // kernel run splits into bands.
            QImage grid = ImageUtil::newImage(QSize(kStippleGridWidth, int(count) / kStippleGridWidth),
                                              QImage::Format_ARGB32_Premultiplied);
            if (grid.isNull())
                return QImage();
            const QVariantMap band{{QStringLiteral("handle"), bandAddress(fresh->handle)}};
            int lastProgress = 10;
            float lastDisplacement = 100.0f;
            float firstDisplacement = 0;
            for (int step = 0; step < kStippleMaxSteps; ++step) {
                // Each step has a fixed order: prepare the distribution, run the kernel over the
                // grid, then read the average displacement that decides whether to go on.
                if (!stippler_distributeInit(fresh->handle))
                    return QImage();
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("Stipple");
                req.setImages(grid, grid);
                runThreadWorkerY(&req, band, true, lastProgress, lastProgress);
                if (isAborted())
                    return QImage();
                const float a = stippler_getAverageDisplacement(fresh->handle);
                // Only a new minimum moves the progress, so a step in which the dots move more
                // than before does not set it back.
                if (a < lastDisplacement) {
                    if (firstDisplacement == 0)
                        firstDisplacement = a;
                    if (a > kStippleSettled) {
                        // Maps the fall from the first displacement to the settled limit onto 10
                        // to 90 percent of the caller's range. Starting at 4.1, a value of 2.1 is
                        // halfway, about 50 percent. The divisor is positive, because the first
                        // value is at least a, and a is above the limit here.
                        const int p = progressStart
                            + int((firstDisplacement - a) * 80 / (firstDisplacement - kStippleSettled) + 10)
                                * (progressEnd - progressStart) / 100;
                        if (p != lastProgress) {
                            progressChanged(p);
                            lastProgress = p;
                        }
                    }
                    lastDisplacement = a;
                }
                if (a <= kStippleSettled)
                    break;
            }
        }
        {
            QMutexLocker lock(&mMutex);
            // A clearing asked for during the run holds for the next one.
            if (mGeneration == generation)
                mKept = fresh;
        }
        // Drawn even if a clearing kept these dots from being stored.
        kept = fresh;
    }

    mStippleCount = stippler_getStippleCount(kept->handle);
    drawStipple(kept->handle, result, parameters, sw, sh, 90, 100);
    progressChanged(progressEnd);
    return result;
}

void FilterStippleWorker::drawStipple(void *handle, QImage &result, const QVariantMap &parameters, int scaledWidth,
                                      int scaledHeight, int progressStart, int progressEnd)
{
    const int radius = parameters.value(QStringLiteral("radius"), 50).toInt();
    const bool useColor = parameters.value(QStringLiteral("usecolor"), true).toBool();
    const bool fixedRadius = parameters.value(QStringLiteral("fixedradius")).toBool();
    const unsigned int count = stippler_getStippleCount(handle);
    std::vector<StipplePoint> stipples(count);
    stippler_getStipples(handle, stipples.data());
    // Besides giving a white picture, this keeps the divisions by count and by the scaled size
    // below from meeting zero.
    if (count == 0 || scaledWidth <= 0 || scaledHeight <= 0) {
        result.fill(Qt::white);
        return;
    }

    const float k = dotScale(radius);
    const float half = float(scaledWidth / 2);
    float maxRadius = 0;
    // Radii of half the picture width or more are left out, so that a few huge dots do not set the
    // maximum.
    for (const StipplePoint &s : stipples)
        if (s.radius < half)
            maxRadius = std::max(maxRadius, s.radius);
    const float capRadius = maxRadius * k * 0.5f;
    // Shrinks as the count grows: with a short side of 768, 8000 stipples give a radius of about
    // 3.05 and 20000 about 1.22, before the slider's factor.
    const float fixedSize = float(std::min(scaledWidth, scaledHeight) * (8000.0 / count) / 126) * 0.5f;
    const double w = result.width();
    const double h = result.height();
    // Slightly more than the plain ratio, so the dots spread a little past the right and bottom
    // edges: for 1920 pixels from 1024 it is 1924 / 1024.
    const double sx = (w + 2 * w / 960) / scaledWidth;
    const double sy = (h + 2 * h / 540) / scaledHeight;

    StippleDots list;
    list.dots.reserve(count);
    for (const StipplePoint &s : stipples) {
        if (s.radius <= 0)
            continue;
        // capRadius already contains k, so the factor applies only to the other branch. An
        // oversized dot gets half the largest ordinary radius, even in fixed-radius mode.
        const float r = s.radius > half ? capRadius : (fixedRadius ? fixedSize : s.radius) * k;
        list.dots.push_back({QRectF(s.x * sx - r * sx, s.y * sy - r * sy, 2 * r * sx, 2 * r * sy),
                             useColor ? qRgb(s.red, s.green, s.blue) : qRgb(0, 0, 0)});
    }
    // Painted in row bands on every filter thread, each over white.
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("StippleDots");
    req.setImages(result, result);
    // The kernel gets the address of a local list, which is valid only until this function
    // returns.
    runThreadWorkerY(&req, {{QStringLiteral("dots"), bandAddress(&list)}}, false, progressStart,
                     progressEnd);
}

FilterParamSpec FilterStippleWorker::parameterSpec() const
{
    // A level outside the three has no density; the slider's range is the drawing's.
    return FilterParamSpec()
        .addInt(QStringLiteral("detail"), 1, 0, 2)
        .addReal(QStringLiteral("radius"), 50, 1, 100)
        .addBool(QStringLiteral("usecolor"), true)
        .addBool(QStringLiteral("fixedradius"), false)
        .addBool(QStringLiteral("useoverlap"), false);
}

LV_FILTER_WORKER(FilterStippleWorker);
