#include "BrushMaskSoftening.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "ImageUtil.h"
#include "TentLanes.h"
#include "TileSoftening.h"

#include <cmath>

namespace BrushMaskSoftening {

namespace {

// The whole mask through "BlurAlpha8" into result, in bands of whole blocks of
// the kernel's lanes: a mask a few hundred lines high would otherwise give every
// thread a block of mostly idle lanes.
void blurInto(FilterWorker &worker, const QImage &mask, QImage &result, double radius, const uchar *lut,
              int progressStart, int progressEnd)
{
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BlurAlpha8");
    req.setImages(mask, result);
    worker.runThreadWorkerYX(&req, {{QStringLiteral("radius"), radius}, {QStringLiteral("lut"), bandAddress(lut)}},
                             true, progressStart, progressEnd, TentLanes::kLanes);
}

} // namespace

QImage softenWhole(FilterWorker &worker, const QImage &mask, double radius, const uchar *lut, int progressStart,
                   int progressEnd)
{
    if (mask.isNull())
        return QImage();
    QImage result = ImageUtil::newImage(mask.size(), QImage::Format_Alpha8);
    if (result.isNull())
        return QImage();
    blurInto(worker, mask, result, radius, lut, progressStart, progressEnd);
    return result;
}

QImage boundedMask(const QVariant &value, const QSize &size)
{
    if (value.userType() == QMetaType::QImage) {
        const QImage mask = value.value<QImage>();
        if (mask.format() == QImage::Format_Alpha8 && mask.size() == size)
            return mask;
    }
    QImage full = ImageUtil::newImage(size, QImage::Format_Alpha8);
    if (!full.isNull())
        full.fill(255);
    return full;
}

// The tent of radius rho reaches ceil(rho) pixels each way and leaves a uniform
// window as it is; the kernel's table maps a uniform 0 through its entry 0 too.
QImage soften(FilterWorker &worker, const QImage &mask, double radius, const uchar *lut, int progressStart,
              int progressEnd)
{
    if (mask.isNull() || !(radius > 0.0))
        return mask.copy();
    uchar uniform[256];
    for (int v = 0; v < 256; ++v)
        uniform[v] = lut ? lut[v] : uchar(v);
    const QImage tiled =
        TileSoftening::soften(mask, int(std::ceil(float(radius))), uniform, worker.threadCount(), [&](QImage &atlas) {
            QImage soft = ImageUtil::newImage(atlas.size(), QImage::Format_Alpha8);
            if (!soft.isNull())
                blurInto(worker, atlas, soft, radius, lut, progressStart, progressEnd);
            atlas = soft;
        });
    if (!tiled.isNull())
        return tiled;
    return softenWhole(worker, mask, radius, lut, progressStart, progressEnd);
}

} // namespace BrushMaskSoftening
