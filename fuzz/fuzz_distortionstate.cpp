// Distortion states as projects and the clipboard bring them: typed JSON text into
// an object's distortion value, which then bends and fits a fixed text outline and
// makes its perspective transform. Everything it keeps must be within the ranges
// the dialog offers, finite, and written back as it was read.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "EditorObjectDistortion.h"
#include "JsonConverter.h"

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

bool finitePath(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!std::isfinite(path.elementAt(i).x) || !std::isfinite(path.elementAt(i).y))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);

    EditorObjectDistortion distortion;
    distortion.restore(map.contains(QStringLiteral("distortion")) ? map.value(QStringLiteral("distortion")) : map);
    if (distortion.textWarpAmount() < -100 || distortion.textWarpAmount() > 100 || distortion.textWarpOption() < 0
        || distortion.textWarpOption() > 100)
        abort();
    for (const QPointF &p : distortion.perspectiveQuad()) {
        if (!(p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1))
            abort();
    }

    const QVariant saved = distortion.save();
    EditorObjectDistortion again;
    again.restore(saved);
    if (again.save() != saved)
        abort();

    // A fixed outline: a line, a curve and a closed square, in a text box of 120 x 40.
    QPainterPath outline;
    outline.moveTo(0, 30);
    outline.lineTo(120, 30);
    outline.cubicTo(100, 0, 40, 40, 10, 5);
    outline.addRect(30, 10, 20, 20);
    const QRectF box(0, 0, 120, 40);
    distortion.setEnabled(true);
    const QPainterPath warped = distortion.warpText(outline, box, (control & 1) ? 100 : 30);
    if (distortion.textWarpFilter() && !finitePath(warped))
        abort();
    const QPainterPath fitted = EditorObjectDistortion::warpFitPath(warped.boundingRect(), box, warped);
    if (distortion.textWarpFilter() && !finitePath(fitted))
        abort();
    const QTransform transform = distortion.perspectiveTransform(box);
    (void)transform.map(outline);
    return 0;
}
