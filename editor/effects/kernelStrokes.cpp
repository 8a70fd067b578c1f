#include "FilterKernelRegistry.h"
#include "FilterStrokesEngine.h"
#include "KernelBand.h"
#include "KernelRandom.h"

namespace {

// Brush strokes over the engine at "engine", in two passes: "type" 0 draws the
// shapes "startY" .. "endY" - 1 into the engine's grid (the request is one column
// of shape indices), any other type renders the band's rows from the source
// through the grid into the destination.
void kernelStrokes(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    auto *engine = static_cast<FilterStrokesEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    const int pass = band.value(QStringLiteral("type")).toInt();
    if (pass == 0) {
        const int startY = band.value(QStringLiteral("startY")).toInt();
        const int endY = band.value(QStringLiteral("endY")).toInt();
        runner->initProgress(req, startY, endY);
        if (!engine)
            return;
        const int last = qMin(endY, int(engine->shapes().size()));
        for (int i = qMax(startY, 0); i < last; ++i) {
            // The shape's scatter draws from the engine's seed and its index alone.
            KernelRandom::seedRow(engine->seed(), i);
            switch (engine->shapeType()) {
            case FilterStrokesEngine::Line:
                engine->drawShapeLineBuff(i, false);
                break;
            case FilterStrokesEngine::Cross:
                engine->drawShapeCrossBuff(i);
                break;
            case FilterStrokesEngine::Square:
                engine->drawShapeSquareBuff(i);
                break;
            case FilterStrokesEngine::Disc:
                engine->drawShapeCircleBuff(i);
                break;
            default:
                break;
            }
            runner->stepProgress();
        }
        return;
    }
    KernelBand::Rows rows;
    KernelBand::Images im;
    if (!KernelBand::rowsOfImages(req, band, runner, rows, im) || !engine || engine->gridWidth() <= 0)
        return;
    for (int y = rows.first; y < rows.last; ++y) {
        for (int x = 0; x < im.width; ++x)
            engine->updateBuff(x, y, im.src, im.dst, im.width, im.height);
        runner->stepProgress();
    }
}

} // namespace

LV_FILTER_KERNEL("Strokes", kernelStrokes, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addInt(QStringLiteral("type"), 1, -1000000, 1000000)
        .addPointer(QStringLiteral("engine"), true));
