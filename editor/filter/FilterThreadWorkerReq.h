#pragma once

#include "KernelBandRelay.h"
#include "KernelRowQueue.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QImage;

// One kernel dispatch: the registered kernel to run, the pixels it reads and
// writes, and one band map per filter thread. The requesting worker keeps it on its
// stack while the splitter call blocks; it owns no pixel buffer.
struct FilterThreadWorkerReq
{
    QString name;
    int bandCount = 0;
    int runCount = 0;
    bool useOpenCL = false;
    const uchar *src = nullptr;
    uchar *dst = nullptr;
    int srcWidth = 0;
    int srcHeight = 0;
    int srcBytesPerLine = 0;
    int dstWidth = 0;
    int dstHeight = 0;
    int dstBytesPerLine = 0;
    QList<QVariantMap> bands;
    int progressStart = 0;
    int progressEnd = 100;
    // The rows of the bands, for kernels whose threads share them as they come free
    // (KernelBand::RowBlocks); the controller fills it from the bands before each
    // dispatch.
    KernelRowQueue rowQueue;
    // What a band hands on to the band after it, for kernels whose rows carry state
    // into the next; the controller resets it before each dispatch.
    KernelBandRelay relay;

    // Points the request at the pixels, sizes and row strides of two images
    // (dst is detached first, so the kernel writes its own copy).
    void setImages(const QImage &source, QImage &destination);
};

Q_DECLARE_METATYPE(FilterThreadWorkerReq *)

// An object's address as a band-map value, read back by the kernel with
// value<void *>(); the kernel never frees it.
inline QVariant bandAddress(const void *object)
{
    return QVariant::fromValue(const_cast<void *>(object));
}
