#pragma once

#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "ImageUtil.h"

#include <QImage>
#include <QVariant>

// What the effect workers share when they chain band kernels: the kernel run from
// one image into another over row bands.
namespace EffectKernelRun {

// Runs kernel from source into destination in row bands of the source, reporting
// progressStart .. progressEnd. With source and destination the same image the
// kernel works in place on that image's own pixels.
inline void rows(FilterWorker &worker, const QString &kernel, const QImage &source, QImage &destination,
                 const QVariantMap &band, int progressStart, int progressEnd)
{
    FilterThreadWorkerReq req;
    req.name = kernel;
    if (&source == &destination) {
        destination.bits();
        req.setImages(destination, destination);
    } else {
        req.setImages(source, destination);
    }
    worker.runThreadWorkerY(&req, band, true, progressStart, progressEnd);
}

// The source (made premultiplied ARGB32) through kernel into a new image, over row
// bands with band as the band map; the new image starts transparent, so that what
// the kernel leaves unwritten is defined. Null when memory cannot be had.
inline QImage intoNew(FilterWorker &worker, const QString &kernel, const QImage &image, const QVariantMap &band,
                      int progressStart, int progressEnd)
{
    const QImage source = worker.prepareSourceImage(image);
    if (source.isNull())
        return QImage();
    QImage result = ImageUtil::newTransparentImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    rows(worker, kernel, source, result, band, progressStart, progressEnd);
    return result;
}

} // namespace EffectKernelRun
