#include "FilterColorPencilWorker.h"

#include "ColorUtil.h"
#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "Lut.h"

#include <cmath>

namespace {

// Rows of the photo taken through the negative and the erosion at a time: a
// buffer of twice this height (and the rows the erosion reads above and below a
// strip) instead of two full-size images.
constexpr int kStripRows = 512;

} // namespace

QImage FilterColorPencilWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    if (image.isNull())
        return QImage();
    const double kernelSize = (parameters.value(QStringLiteral("amount")).toInt() + 10) / 10.0;
    // More rows than the erosion's window reaches on either side of a row: the
    // strip's own rows see the same neighbours as in the whole photo.
    const int margin = int(std::ceil(kernelSize));
    const int width = image.width();
    const int height = image.height();
    const QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    const int strip = qMin(height, kStripRows);
    const int stripRows = qMin(height, strip + 2 * margin);

    QImage result = ImageUtil::newImage(image.size(), format);
    // The strip's negative in the upper half of one buffer, its erosion in the lower.
    QImage buffer = ImageUtil::newImage(QSize(width, 2 * stripRows), format);
    if (result.isNull() || buffer.isNull())
        return QImage();
    const qsizetype bytesPerLine = result.bytesPerLine();
    uchar *negativeRows = buffer.bits();
    uchar *erodedRows = negativeRows + stripRows * bytesPerLine;

    Lut negative;
    negative.setNegative();
    const int strips = (height + strip - 1) / strip;
    const double span = progressEnd - progressStart;
    for (int k = 0; k < strips; ++k) {
        const int first = k * strip;
        const int last = qMin(height, first + strip);
        const int top = qMax(0, first - margin);
        const int rows = qMin(height, last + margin) - top;
        // Each strip's share of the progress, split 20 %, 60 %, 20 % between the
        // negative, the erosion and the blend.
        const int p0 = int(progressStart + span * k / strips);
        const int p3 = int(progressStart + span * (k + 1) / strips);
        const int p1 = int(p0 + 0.2 * (p3 - p0));
        const int p2 = int(p1 + 0.6 * (p3 - p0));

        const QImage photoRows(image.constScanLine(top), width, rows, image.bytesPerLine(), image.format());
        QImage negated(negativeRows, width, rows, int(bytesPerLine), format);
        EffectKernelRun::rows(*this, QStringLiteral("Lut"), photoRows, negated,
                              {{QStringLiteral("lutRgb"), bandAddress(&negative)}}, p0, p1);
        QImage eroded(erodedRows, width, rows, int(bytesPerLine), format);
        EffectKernelRun::rows(*this, QStringLiteral("ErodeFloat"), negated, eroded,
                              {{QStringLiteral("kernelSize"), kernelSize}}, p1, p2);
        if (isAborted())
            return QImage();

        const QImage photoOwn(image.constScanLine(first), width, last - first, image.bytesPerLine(), image.format());
        const QImage erodedOwn(erodedRows + (first - top) * bytesPerLine, width, last - first, int(bytesPerLine), format);
        QImage resultOwn(result.bits() + first * bytesPerLine, width, last - first, int(bytesPerLine), format);
        EffectKernelRun::rows(*this, QStringLiteral("Blend"), photoOwn, resultOwn,
                              {{QStringLiteral("pattern"), bandAddress(&erodedOwn)},
                               {QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendColorDodge)},
                               {QStringLiteral("alpha"), 100}},
                              p2, p3);
        if (isAborted())
            return QImage();
    }
    return result;
}

FilterParamSpec FilterColorPencilWorker::parameterSpec() const
{
    // The panel offers 10 .. 100.
    return FilterParamSpec().addInt(QStringLiteral("amount"), 30, 0, 100);
}

LV_FILTER_WORKER(FilterColorPencilWorker);
