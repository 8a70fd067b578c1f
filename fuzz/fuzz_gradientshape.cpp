// Gradient shape maps as history entries, projects, presets and the mask clipboard
// bring them: typed JSON text into a band laid out on 200 x 100, then the brush for
// a 64 x 64 target, filled. The band must keep finite distances, a position and a
// rotation, and a brush that is made must have a finite transform; a map that
// makes none must leave the brush as it was.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "EditorGradientRubberBand.h"
#include "JsonConverter.h"

#include <QBrush>
#include <QPainter>

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);

    EditorGradientRubberBand band;
    band.setRect(QRectF(-100, -50, 200, 100));
    band.setParameters(map);
    if (!finitePoint(band.pos()) || !std::isfinite(band.rotation()))
        abort();
    const QVariantMap kept = band.parameters();
    for (const char *key : {"innerPoint", "outerPoint"}) {
        const QVariant v = kept.value(QLatin1String(key));
        if (v.isValid() && !finitePoint(v.userType() == QMetaType::QPointF ? v.toPointF() : QPointF(v.toDouble(), 0)))
            abort();
    }

    const QVariantMap shape = (control & 1) ? kept : map;
    QBrush brush(Qt::red);
    const QSizeF target(64, 64);
    if (!EditorGradientRubberBand::createBrush(shape, target, brush)) {
        if (brush != QBrush(Qt::red))
            abort();
        return 0;
    }
    const QTransform t = brush.transform();
    if (!std::isfinite(t.m11()) || !std::isfinite(t.m12()) || !std::isfinite(t.m21()) || !std::isfinite(t.m22())
        || !std::isfinite(t.dx()) || !std::isfinite(t.dy()) || !brush.gradient())
        abort();
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(0, 0), target), brush);
    return 0;
}
