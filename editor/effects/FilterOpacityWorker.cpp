/*
 * Cuts the parameters down to the one opacity key and leaves the rendering to the base class,
 * which got the kernel's name at construction.
 */
#include "FilterOpacityWorker.h"

#include "FilterParamSpec.h"
#include "FilterWorkerRegistry.h"

FilterOpacityWorker::FilterOpacityWorker()
    : FilterSimpleWorker(QStringLiteral("Opacity"))
{
}

QImage FilterOpacityWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    // An absent key reaches the kernel as an invalid value.
    const QString key = QStringLiteral("opacity");
    return FilterSimpleWorker::processImage(image, {{key, parameters.value(key)}}, progressStart, progressEnd);
}

FilterParamSpec FilterOpacityWorker::parameterSpec() const
{
    // The default is also the upper limit, so the effect can only lower the opacity.
    return FilterParamSpec().addReal(QStringLiteral("opacity"), 100.0, 0.0, 100.0);
}

LV_FILTER_WORKER(FilterOpacityWorker);
