// The crop worker as the crop panel runs it, on the generated 6000 x 4000 photo, at
// the thread count of LV_BENCH_THREADS (default: the controller's): a 4000 x 3000
// rectangle, the same rectangle cropped to its inscribed ellipse with a texture in
// the corners, and a perspective crop of a trapezoid, each making a new result
// every time, as clients get it; beside them one thread's memcpy of the rectangle's
// bytes. "bench_crop --dump FILE" writes the photo as raw BGRA bytes for the peer
// tools (crop_vips.sh).
#include "LvBench.h"
#include "../kernels/BenchKernels.h"
#include "CoBrush.h"
#include "CoResource.h"
#include "FilterCropWorker.h"

#include <QRect>

using namespace BenchKernels;

namespace {

const QRect kRect(1000, 500, 4000, 3000);

void run(benchmark::State &state, const QVariantMap &parameters)
{
    FilterCropWorker worker(true);
    worker.setController(&controller());
    const QImage &src = image24();
    QSize out;
    for (auto _ : state) {
        const QImage result = worker.processImage(src, parameters, 0, 100);
        out = result.size();
    }
    worker.setController(nullptr);
    state.counters["threads"] = controller().threadCount();
    state.counters["out_width"] = out.width();
    state.counters["out_height"] = out.height();
}

void BM_CropRectangle(benchmark::State &state)
{
    run(state, {{QStringLiteral("rect"), kRect}});
}

void BM_CropCircularTexture(benchmark::State &state)
{
    CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    CoBrush::useShippedLibraries();
    CoBrush texture(QColor(Qt::white), QString(), 255);
    texture.setType(CoBrush::Texture);
    texture.setTexture(CoBrush::defaultTexture());
    run(state, {{QStringLiteral("mode"), QStringLiteral("circular")},
                {QStringLiteral("rect"), kRect},
                {QStringLiteral("backgroundBrush"), texture.save()}});
}

// The trapezoid of crop_vips.sh's warpPerspective.
void BM_CropPerspective(benchmark::State &state)
{
    run(state, {{QStringLiteral("mode"), QStringLiteral("perspective")},
                {QStringLiteral("tl"), QPoint(1500, 500)},
                {QStringLiteral("tr"), QPoint(4500, 500)},
                {QStringLiteral("br"), QPoint(5800, 3800)},
                {QStringLiteral("bl"), QPoint(200, 3800)}});
}

// The floor of a rectangle crop: one thread copying the result's bytes.
void BM_MemcpyRectangle(benchmark::State &state)
{
    const size_t bytes = size_t(kRect.width()) * size_t(kRect.height()) * 4;
    std::unique_ptr<uchar[]> dst(new uchar[bytes]);
    std::memset(dst.get(), 0, bytes);
    const QImage &src = image24();
    for (auto _ : state) {
        std::memcpy(dst.get(), src.constBits(), bytes);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_CropRectangle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CropCircularTexture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CropPerspective)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyRectangle)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}
