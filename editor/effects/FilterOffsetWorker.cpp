#include "FilterOffsetWorker.h"

#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <climits>
#include <cstring>

int FilterOffsetWorker::wrapShift(qint64 shift, int length)
{
    const qint64 r = shift % length;
    return int(r < 0 ? r + length : r);
}

QImage FilterOffsetWorker::processImage(const QImage &image, const QVariantMap &parameters, int, int)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return image;
    // A stored shift may be far larger than the picture: reduce it first, so that
    // it moves by exactly the whole pixels of its remainder.
    const int dx = wrapShift(parameters.value(QStringLiteral("X")).toLongLong(), w);
    const int dy = wrapShift(parameters.value(QStringLiteral("Y")).toLongLong(), h);
    if (dx == 0 && dy == 0)
        return image;
    const QImage source = prepareSourceImage(image);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || result.isNull())
        return QImage();
    // Each row is the source row dy above it (wrapped), turned right by dx.
    const size_t tail = size_t(w - dx) * 4;
    const size_t head = size_t(dx) * 4;
    for (int y = 0; y < h; ++y) {
        const uchar *s = source.constScanLine(y >= dy ? y - dy : y - dy + h);
        uchar *d = result.scanLine(y);
        std::memcpy(d + head, s, tail);
        std::memcpy(d, s + tail, head);
    }
    return result;
}

FilterParamSpec FilterOffsetWorker::parameterSpec() const
{
    return FilterParamSpec()
        .addInt(QStringLiteral("X"), 0, INT_MIN + 1, INT_MAX)
        .addInt(QStringLiteral("Y"), 0, INT_MIN + 1, INT_MAX);
}

LV_FILTER_WORKER(FilterOffsetWorker);
