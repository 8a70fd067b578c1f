// Object fill gradients as projects and the clipboard bring them: typed JSON text
// into a gradient's restore, then brushes for ordinary and degenerate rectangles of
// every kind. A duo ramp always has its 256 stops, the brush transform is finite for
// finite rectangles, and the saved map reads back to itself.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "EditorGradient.h"
#include "JsonConverter.h"

#include <QBrush>

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);

    EditorGradient gradient;
    gradient.restore(map);
    if (control & 1)
        gradient.setEnabled(true);
    for (int type = 0; type < 3; ++type) {
        if (control & 2)
            gradient.setType(type);
        for (const QRectF &rect : { QRectF(0, 0, 200, 100), QRectF(3, 4, 50, 0), QRectF(0, 0, 0, 9), QRectF() }) {
            const QBrush brush = gradient.createBrush(rect);
            if (!gradient.enabled())
                continue;
            const QTransform t = brush.transform();
            if (!std::isfinite(t.m11()) || !std::isfinite(t.m12()) || !std::isfinite(t.m31()))
                abort();
            if (gradient.type() != EditorGradient::Mono && gradient.type() != EditorGradient::Poly
                && (!brush.gradient() || brush.gradient()->stops().size() != 256))
                abort();
        }
    }

    const QString saved = JsonConverter::mapToJsonString(gradient.save().toMap(), true, nullptr);
    EditorGradient again;
    again.restore(JsonConverter::jsonStringToMap(saved, nullptr));
    if (JsonConverter::mapToJsonString(again.save().toMap(), true, nullptr) != saved)
        abort();
    return 0;
}
