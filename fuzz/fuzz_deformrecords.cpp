// Saved liquify and mixer strokes as projects and the history bring them: typed
// JSON text whose "data" is a list of stroke records, replayed by both engines onto
// a 64 x 48 photo (restore); then a liquify stroke of the control byte's radius is
// drawn, undone and redone. The result must
// keep the photo's size and format and stay valid premultiplied data.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "BrushLiquifyEngine.h"
#include "BrushMixerEngine.h"
#include "JsonConverter.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

void checkDeformResult(const QImage &result)
{
    if (result.size() != QSize(64, 48) || result.format() != QImage::Format_ARGB32_Premultiplied)
        abort();
    for (int y = 0; y < result.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(result.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (qRed(line[x]) > a || qGreen(line[x]) > a || qBlue(line[x]) > a)
                abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);
    const QVariant saved = map.value(QStringLiteral("data"));

    QImage source(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int a = (control & 1) ? 128 + x : 255;
            source.setPixel(x, y, qRgba(x * 4 * a / 255, y * 5 * a / 255, a / 2, a));
        }

    QImage liquified = source.copy();
    BrushLiquifyEngine liquify;
    liquify.restore(&source, &liquified, saved);
    checkDeformResult(liquified);

    QImage history = source.copy();
    liquify.init(&source, &history);
    liquify.setRadius(control >> 2);
    liquify.setMode(BrushLiquifyEngine::Move);
    liquify.pressed(QPoint(10, 10));
    liquify.moved(QPoint(10 + (control & 31), 20));
    liquify.released(QPoint(10 + (control & 31), 20));
    liquify.undo(&history);
    liquify.redo(&history);
    checkDeformResult(history);

    QImage mixed = source.copy();
    BrushMixerEngine mixer;
    mixer.restore(&source, &mixed, saved);
    checkDeformResult(mixed);
    return 0;
}
