/*
 * Borrows the pixels of two images as raw pointers, so both images must stay alive and undetached
 * until the dispatch ends.
 */
#include "FilterThreadWorkerReq.h"

#include <QImage>

void FilterThreadWorkerReq::setImages(const QImage &source, QImage &destination)
{
    src = source.constBits();
    srcWidth = source.width();
    srcHeight = source.height();
    srcBytesPerLine = source.bytesPerLine();
    dst = destination.bits();
    dstWidth = destination.width();
    dstHeight = destination.height();
    dstBytesPerLine = destination.bytesPerLine();
}
