#include "FilterColorPencilWorker.h"

#include "ColorUtil.h"
#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "Lut.h"

#include <cmath>
#include <cstring>

namespace {

// The photo goes through the negative in this many strips of rows, none below
// kMinStripRows: a buffer of a quarter of the photo (and the rows the erosion
// reads above and below each strip) instead of a full-size image, in few enough
// steps that the threads seldom wait for one another.
constexpr int kStrips = 4;
constexpr int kMinStripRows = 256;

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
    const int strip = qMin(height, qMax(kMinStripRows, (height + kStrips - 1) / kStrips));

    QImage result = ImageUtil::newImage(image.size(), format);
    QImage negativeRows = ImageUtil::newImage(QSize(width, qMin(height, strip + 2 * margin)), format);
    if (result.isNull() || negativeRows.isNull())
        return QImage();
    const qsizetype bytesPerLine = result.bytesPerLine();
    uchar *out = result.bits();
    QByteArray finished;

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
        QImage negated(negativeRows.bits(), width, rows, int(bytesPerLine), format);
        EffectKernelRun::rows(*this, QStringLiteral("Lut"), photoRows, negated,
                              {{QStringLiteral("lutRgb"), bandAddress(&negative)}}, p0, p1);
        // The erosion writes the result rows of the strip's whole window: those
        // above the strip, finished already, are put back afterwards; those below
        // it are written again by the next strip.
        const qsizetype above = (first - top) * bytesPerLine;
        finished = QByteArray(reinterpret_cast<const char *>(out + top * bytesPerLine), int(above));
        QImage eroded(out + top * bytesPerLine, width, rows, int(bytesPerLine), format);
        EffectKernelRun::rows(*this, QStringLiteral("ErodeFloat"), negated, eroded,
                              {{QStringLiteral("kernelSize"), kernelSize}}, p1, p2);
        std::memcpy(out + top * bytesPerLine, finished.constData(), size_t(above));
        if (isAborted())
            return QImage();

        // The blend reads each pattern pixel of its own rows before it writes it,
        // so the eroded negative is the pattern and the destination at once.
        const QImage photoOwn(image.constScanLine(first), width, last - first, image.bytesPerLine(), image.format());
        QImage own(out + first * bytesPerLine, width, last - first, int(bytesPerLine), format);
        EffectKernelRun::rows(*this, QStringLiteral("Blend"), photoOwn, own,
                              {{QStringLiteral("pattern"), bandAddress(&own)},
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
