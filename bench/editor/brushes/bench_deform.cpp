// The liquify and mixer brushes on the generated 6000 x 4000 photo:
// - the bilinear render of a 2000 x 2000 dirty rectangle through a deformation
//   field made by a grid of move strokes (deform_opencv.sh times cv2.remap with
//   INTER_LINEAR on the same field, given as two float maps, beside it);
// - one move step at step radius 200 with its nearest-pixel preview, and a mixer
//   move of 100 pixels at radius 100 (a stroke must follow the cursor: 8 ms each);
// - the undo of the latest of 20 strokes, which replays the other 19 (1 s);
// - the field's memory per photo pixel (8 bytes: two floats).
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "BenchKernels.h"
#include "BrushLiquifyEngine.h"
#include "BrushMixerEngine.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <vector>

namespace {

const QRect kDeformRect(2000, 1000, 2000, 2000);

// The step radius 200: brush radius 150 gives radiusMax 300 and a step radius of
// two thirds of it.
constexpr int kDeformBrush = 150;

// Moves of 60 x 40 pixels on a 250-pixel grid over the rectangle: a field that is
// deformed almost everywhere inside it.
void deformGrid(BrushLiquifyEngine &engine)
{
    engine.setMode(BrushLiquifyEngine::Move);
    engine.setRadius(kDeformBrush);
    for (int y = kDeformRect.top() + 125; y < kDeformRect.bottom(); y += 250) {
        for (int x = kDeformRect.left() + 125; x < kDeformRect.right(); x += 250) {
            engine.pressed(QPoint(x, y));
            engine.moved(QPoint(x + 30, y + 20));
            engine.moved(QPoint(x + 60, y + 40));
            engine.released(QPoint(x + 60, y + 40));
        }
    }
}

// The photo and a result of it, bound to a liquify engine in move mode at step
// radius 200.
struct DeformPhoto
{
    QImage source = BenchKernels::image24();
    QImage result = source.copy();
    BrushLiquifyEngine engine;
    DeformPhoto()
    {
        engine.init(&source, &result);
        engine.setRadius(kDeformBrush);
        engine.setMode(BrushLiquifyEngine::Move);
    }
};

// The photo deformed by the grid of moves.
struct DeformSetup : DeformPhoto
{
    DeformSetup() { deformGrid(engine); }
};

void BM_LiquifyRender(benchmark::State &state)
{
    DeformSetup setup;
    int moved = 0;
    for (int y = kDeformRect.top(); y <= kDeformRect.bottom(); ++y)
        for (int x = kDeformRect.left(); x <= kDeformRect.right(); ++x)
            moved += setup.engine.fieldAt(x, y) != QPointF() ? 1 : 0;
    for (auto _ : state) {
        setup.engine.iwarp_updateImage(kDeformRect, &setup.result);
        benchmark::DoNotOptimize(setup.result.constBits());
    }
    state.counters["deformed_share"] = double(moved) / (double(kDeformRect.width()) * kDeformRect.height());
}

// One step of a move at step radius 200, back and forth over 10 pixels.
void BM_LiquifyMoveStep(benchmark::State &state)
{
    DeformPhoto photo;
    BrushLiquifyEngine &engine = photo.engine;
    const QPoint a(3000, 2000);
    const QPoint b(3010, 2000);
    engine.pressed(a);
    bool forth = true;
    const int before = engine.deformCount();
    for (auto _ : state) {
        engine.moved(forth ? b : a);
        forth = !forth;
    }
    state.counters["steps_per_move"] = double(engine.deformCount() - before) / double(state.iterations());
    engine.released(a);
}

// A mixer move of 100 pixels at radius 100, back and forth.
void BM_MixerMove(benchmark::State &state)
{
    QImage source = BenchKernels::image24();
    QImage result = source.copy();
    BrushMixerEngine engine;
    engine.setRadius(100);
    engine.init(&source, &result);
    const QPoint a(2900, 2000);
    const QPoint b(3000, 2000);
    engine.pressed(a);
    bool forth = true;
    for (auto _ : state) {
        engine.moved(forth ? b : a);
        forth = !forth;
    }
    engine.released(a);
}

// Undo of the latest of 20 strokes: the field is rebuilt from the other 19.
void BM_LiquifyUndoOf20(benchmark::State &state)
{
    DeformPhoto photo;
    BrushLiquifyEngine &engine = photo.engine;
    for (int i = 0; i < 20; ++i) {
        const QPoint at(1500 + 150 * i, 1200 + 80 * i);
        engine.pressed(at);
        for (int step = 1; step <= 5; ++step)
            engine.moved(at + QPoint(12 * step, 8 * step));
        engine.released(at + QPoint(60, 40));
    }
    for (auto _ : state) {
        if (!engine.undo(&photo.result)) {
            state.SkipWithError("nothing to undo");
            break;
        }
        state.PauseTiming();
        engine.redo(&photo.result);
        state.ResumeTiming();
    }
}

// The field's resident memory per photo pixel: what binding the engine to the
// photo adds (the step scratch is made by setRadius before).
void BM_LiquifyFieldMemory(benchmark::State &state)
{
    QImage source = BenchKernels::image24();
    QImage result = source.copy();
    double bytesPerPixel = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BrushLiquifyEngine engine;
        engine.setRadius(kDeformBrush);
        ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusKb("VmRSS:");
        state.ResumeTiming();
        engine.init(&source, &result);
        state.PauseTiming();
        const qint64 after = ProcessMemory::statusKb("VmRSS:");
        bytesPerPixel = double(after - before) * 1024.0 / (double(source.width()) * source.height());
        state.ResumeTiming();
    }
    state.counters["field_bytes_per_pixel"] = bytesPerPixel;
}

// "--dump-maps FILE": the field of BM_LiquifyRender over its rectangle as two
// float32 maps of absolute source positions (x map, then y map), row by row, and
// "x y width height" of the rectangle on stdout.
int dumpMaps(const char *path)
{
    DeformSetup setup;
    const size_t count = size_t(kDeformRect.width()) * size_t(kDeformRect.height());
    std::vector<float> maps(2 * count);
    size_t i = 0;
    for (int y = kDeformRect.top(); y <= kDeformRect.bottom(); ++y) {
        for (int x = kDeformRect.left(); x <= kDeformRect.right(); ++x, ++i) {
            const QPointF v = setup.engine.fieldAt(x, y);
            maps[i] = float(x) + float(v.x());
            maps[count + i] = float(v.y()) + float(y);
        }
    }
    QFile file(QString::fromLocal8Bit(path));
    const qint64 bytes = qint64(maps.size() * sizeof(float));
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(maps.data()), bytes) != bytes)
        return 1;
    std::printf("%d %d %d %d\n", kDeformRect.x(), kDeformRect.y(), kDeformRect.width(), kDeformRect.height());
    return 0;
}

} // namespace

BENCHMARK(BM_LiquifyRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiquifyMoveStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MixerMove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiquifyUndoOf20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LiquifyFieldMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--dump-maps") == 0) {
        QCoreApplication app(argc, argv);
        return dumpMaps(argv[2]);
    }
    return BenchKernels::main(argc, argv);
}
