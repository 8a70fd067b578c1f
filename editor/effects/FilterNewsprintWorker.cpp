#include "FilterNewsprintWorker.h"

#include "EffectKernelRun.h"
#include "FilterNewsprintEngine.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

QImage FilterNewsprintWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                           int progressEnd)
{
    if (image.isNull())
        return QImage();
    // The engine outlives the kernel run: every band renders through it.
    const FilterNewsprintEngine engine(parameters.value(QStringLiteral("cellWidth")).toInt(), 2);
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (!engine.isValid() || result.isNull())
        return QImage();
    EffectKernelRun::rows(*this, QStringLiteral("Newsprint"), image, result,
                          {{QStringLiteral("engine"), bandAddress(&engine)}}, progressStart,
                          progressEnd);
    return result;
}

FilterParamSpec FilterNewsprintWorker::parameterSpec() const
{
    // The panel sends at most min(w, h) x 12 / 720 pixels, 273 for the largest
    // picture the editor holds; presets and project files are held to the engine's
    // widest cell.
    const double widest = FilterNewsprintEngine::kMaxCellWidth;
    return FilterParamSpec().addReal(QStringLiteral("cellWidth"), 0.0, -widest, widest);
}

LV_FILTER_WORKER(FilterNewsprintWorker);
