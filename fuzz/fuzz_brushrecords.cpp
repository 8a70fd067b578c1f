// Saved image-tip brush work as projects, history and presets bring it: typed JSON
// text read as a list of stroke records and restored onto a 64 x 64 picture, then
// the first record appended as a redo would, and undone. The result must keep the
// picture's size and format; radii, spacing, counts and points are bounded by the
// engine, so every input ends in bounded time and memory. The first byte picks the
// drawing threads' count (1 or 2) and whether the records replay through recreate.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "BrushDrawEngine.h"
#include "BrushDrawWorker.h"
#include "JsonConverter.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

void checkBrushResult(const QImage &result)
{
    if (result.size() != QSize(64, 64) || result.format() != QImage::Format_ARGB32_Premultiplied)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    // Small inputs: each point pair may lay hundreds of dabs.
    if (!LvFuzz::splitInput(data, size, 4 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);
    const QVariant saved = map.contains(QStringLiteral("data")) ? map.value(QStringLiteral("data")) : QVariant(map);

    BrushDrawWorker::setThreadCountOverride((control & 1) ? 2 : 1);
    QImage source(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixel(x, y, qRgb(x * 4, y * 4, (control & 2) ? 200 : 40));
    QImage result = source.copy();
    BrushDrawEngine engine;
    engine.init(&source, &result);
    engine.restore(&source, &result, saved);
    checkBrushResult(result);
    const QVariantList records = saved.toList();
    if (!records.isEmpty()) {
        if (control & 4) {
            engine.recreate(records.mid(0, 2), &result, true);
            checkBrushResult(result);
        }
        engine.append(records.first().toMap(), &result);
        checkBrushResult(result);
        engine.undo(&result);
        checkBrushResult(result);
    }
    return 0;
}
