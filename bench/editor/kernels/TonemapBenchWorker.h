#pragma once

// The request the tone-mapping benchmarks make of one kernel: row bands over the
// photo's pixels (pixelRows, into dst), or count index bands over planes of the
// photo's size (the request's source declaring them).

#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"

#include <QImage>

class TonemapBenchWorker : public FilterWorker
{
public:
    QString kernel;
    QVariantMap keys;
    bool pixelRows = false;
    int count = 0;
    uchar *dst = nullptr;

    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        FilterThreadWorkerReq req;
        req.name = kernel;
        req.src = image.constBits();
        req.srcWidth = image.width();
        req.srcHeight = image.height();
        req.srcBytesPerLine = image.bytesPerLine();
        req.dst = dst;
        req.dstWidth = dst ? image.width() : 0;
        req.dstHeight = dst ? image.height() : 0;
        req.dstBytesPerLine = dst ? image.bytesPerLine() : 0;
        if (pixelRows)
            runThreadWorkerY(&req, keys, true, progressStart, progressEnd);
        else
            runThreadWorkerN(&req, keys, count, progressStart, progressEnd);
        return image;
    }
};
