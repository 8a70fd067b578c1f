/*
 * Paints a gradient over a photo with two engines of the same shape, one for the colour stops and
 * one for the opacity stops. processImage picks the shape from the style text, gives both engines
 * the same geometry and hands their addresses to the "GradientFill" kernel, which does the
 * per-pixel work in bands. The engines live for one call only, so this worker carries nothing over
 * from one run to the next.
 */
#include "FilterGradientFillWorker.h"

#include "FilterGradient.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerRegistry.h"
#include "GradientEngine.h"
#include "ImageUtil.h"
#include "JsonConverter.h"

#include <memory>

namespace {
namespace GradientFillRun {

std::unique_ptr<GradientEngine::FilterGradient> newRenderer(int style, const QGradient &gradient)
{
    // The default branch also takes an index that matches none of the three cases, so the result
    // is never null and callers need no check.
    switch (style) {
    case GradientUtil::Radial:
        return std::make_unique<GradientEngine::FilterRadialGradient>(gradient);
    case GradientUtil::Angular:
        return std::make_unique<GradientEngine::FilterAngleGradient>(gradient);
    case GradientUtil::Reflected:
        return std::make_unique<GradientEngine::FilterReflectGradient>(gradient);
    default:
        return std::make_unique<GradientEngine::FilterLinearGradient>(gradient);
    }
}

} // namespace GradientFillRun
} // namespace

QImage FilterGradientFillWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                              int progressEnd)
{
    QImage result = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    // A null photo and a failed allocation end the same way, in a null image, before an engine is
    // built.
    if (image.isNull() || result.isNull())
        return QImage();
    const int style = GradientUtil::indexOfGradientStyle(parameters.value(QStringLiteral("style")).toString());
    // A missing map or key falls through the QVariant conversions to the point (0, 0).
    const QPointF center = parameters.value(QStringLiteral("pointparameters"))
                               .toMap()
                               .value(QStringLiteral("centerpos"))
                               .toPointF();
    // A photo one pixel wide or high still spans one pixel on that axis: the
    // shapes divide by the axis's length.
    const QPointF last(qMax(image.width() - 1, 1), qMax(image.height() - 1, 1));
    const auto colorEngine =
        GradientFillRun::newRenderer(style, parameters.value(QStringLiteral("gradientColor")).value<QGradient>());
    const auto opacityEngine =
        GradientFillRun::newRenderer(style, parameters.value(QStringLiteral("gradientOpacity")).value<QGradient>());
    // Both engines must get identical settings. If they differed, a colour and the opacity meant
    // for it would land on different pixels.
    for (GradientEngine::FilterGradient *engine : {colorEngine.get(), opacityEngine.get()}) {
        engine->setPosition(QPointF(0, 0), last);
        engine->setAngle(parameters.value(QStringLiteral("angle")).toDouble());
        engine->setScale(parameters.value(QStringLiteral("scale")).toDouble());
        // Percent becomes a fraction here: the default 100 gives 1.0, and 25 gives 0.25.
        engine->smoothness = parameters.value(QStringLiteral("smoothness")).toDouble() / 100;
        engine->reverse = parameters.value(QStringLiteral("reverse")).toBool();
        engine->setCenter(center);
        engine->init();
    }
    QVariantMap band = parameters;
    // The map holds bare addresses while the unique_ptrs keep ownership, so the run must be over
    // before this method returns. The pointers are stored as FilterGradient pointers, and a reader
    // must cast the void pointer back to that base type, not to the derived one.
    band.insert(QStringLiteral("colorEngine"), QVariant::fromValue(static_cast<void *>(colorEngine.get())));
    band.insert(QStringLiteral("opacityEngine"), QVariant::fromValue(static_cast<void *>(opacityEngine.get())));
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("GradientFill");
    req.setImages(image, result);
    runThreadWorkerY(&req, band, true, progressStart, progressEnd);
    return result;
}

FilterParamSpec FilterGradientFillWorker::parameterSpec() const
{
    // Unknown style and blend ids are read as linear and normal.
    const int gradient = JsonConverter::gradientMetaTypeId();
    return FilterParamSpec()
        .addValue(QStringLiteral("gradientColor"), gradient, QVariant())
        .addValue(QStringLiteral("gradientOpacity"), gradient, QVariant())
        .addReal(QStringLiteral("smoothness"), 100, 0, 100)
        .addBool(QStringLiteral("reverse"), false)
        .addReal(QStringLiteral("angle"), 45, 0, 360)
        .addReal(QStringLiteral("scale"), 100, 10, 150)
        .addText(QStringLiteral("style"), QStringLiteral("lineargradient"))
        .addText(QStringLiteral("blend"), QStringLiteral("overlay"))
        .addReal(QStringLiteral("alpha"), 100, 0, 100);
}

LV_FILTER_WORKER(FilterGradientFillWorker);
