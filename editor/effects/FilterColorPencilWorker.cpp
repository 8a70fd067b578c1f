#include "FilterColorPencilWorker.h"

#include "ColorUtil.h"
#include "EffectKernelRun.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"
#include "Lut.h"

QImage FilterColorPencilWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                             int progressEnd)
{
    if (image.isNull())
        return QImage();
    const int amount = parameters.value(QStringLiteral("amount")).toInt();
    const int span = progressEnd - progressStart;
    const int p1 = int(progressStart + 0.2 * span);
    const int p2 = int(p1 + 0.6 * span);

    Lut negative;
    negative.setNegative();
    QImage eroded;
    {
        QImage inverted = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        if (inverted.isNull())
            return QImage();
        EffectKernelRun::rows(*this, QStringLiteral("Lut"), image, inverted,
                              {{QStringLiteral("lutRgb"), bandAddress(&negative)}}, progressStart, p1);
        eroded = ImageUtil::newImage(inverted.size(), QImage::Format_ARGB32_Premultiplied);
        if (eroded.isNull())
            return QImage();
        EffectKernelRun::rows(*this, QStringLiteral("ErodeFloat"), inverted, eroded,
                              {{QStringLiteral("kernelSize"), (amount + 10) / 10.0}}, p1, p2);
    }
    // The blend reads each pattern pixel of its own rows before it writes it, so
    // the eroded negative is the pattern and the destination at once.
    EffectKernelRun::rows(*this, QStringLiteral("Blend"), image, eroded,
                          {{QStringLiteral("pattern"), bandAddress(&eroded)},
                           {QStringLiteral("blendMode"), ColorUtil::idOfBlendMode(ColorUtil::BlendColorDodge)},
                           {QStringLiteral("alpha"), 100}},
                          p2, progressEnd);
    return eroded;
}

FilterParamSpec FilterColorPencilWorker::parameterSpec() const
{
    // The panel offers 10 .. 100.
    return FilterParamSpec().addInt(QStringLiteral("amount"), 30, 0, 100);
}

LV_FILTER_WORKER(FilterColorPencilWorker);
