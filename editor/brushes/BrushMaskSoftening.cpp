#include "BrushMaskSoftening.h"

#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "ImageUtil.h"

namespace BrushMaskSoftening {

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

QImage soften(FilterWorker &worker, const QImage &mask, double radius, const uchar *lut, int progressStart,
              int progressEnd)
{
    if (mask.isNull() || !(radius > 0.0))
        return mask.copy();
    QImage result = ImageUtil::newImage(mask.size(), QImage::Format_Alpha8);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("BlurAlpha8");
    req.setImages(mask, result);
    worker.runThreadWorkerYX(&req,
                             {{QStringLiteral("radius"), radius},
                              {QStringLiteral("lut"), bandAddress(lut)}},
                             true, progressStart, progressEnd);
    return result;
}

} // namespace BrushMaskSoftening
