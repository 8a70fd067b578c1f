// The local Laplacian operator on the generated 6000 x 4000 photo (made opaque,
// so that the peer, which knows no alpha, reads the same colours) at the local
// Laplacian panel's first settings (gamma 0.5, alpha 1, beta 0.1, sigma 0.25),
// on the controller's filter threads (LV_BENCH_THREADS):
// - BM_LocalLaplacian: the whole operator with 40 references;
// - BM_LocalLaplacianOneReference: the same with one, so that the time of a
//   reference is the difference over 39;
// - BM_LocalLaplacianPeak: the peak memory above the photo of one 40-reference
//   run, its result included.
// "bench_locallaplacian --dump FOLDER" writes the photo as photo.bgra, our
// result as ours.bgra and the 256 linear light levels of the 8-bit codes as
// expansion.f32 for locallaplacian_opencv.sh, and prints the width and height.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterTonemappingEngine.h"
#include "ImageUtil.h"
#include "KernelLaplacian.h"
#include "ProcessMemory.h"
#include "TonemapBenchPhoto.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>

namespace {

const QImage &laplacianBenchPhoto()
{
    return TonemapBenchPhoto::photo();
}

// The operator as the tone-mapping worker runs it on the photo.
class LaplacianBenchWorker : public FilterWorker
{
public:
    int references = 40;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        FilterTonemappingEngine engine(this);
        engine.setProgress(progressStart, progressEnd);
        QImage out = ImageUtil::newImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return out;
        engine.run_hdr_laplacian(image, out, 0.5f, 1.0f, 0.1f, 0.25f, references);
        return out;
    }
};

QImage laplacianBenchRun(int references)
{
    LaplacianBenchWorker worker;
    worker.references = references;
    BenchKernels::Runner runner(&worker);
    BenchKernels::controller().processImage(nullptr, &runner, laplacianBenchPhoto(),
                                            ActionProperty(QStringLiteral("locallaplacian"), {}), 0, 0, 100);
    return runner.result;
}

void laplacianBenchTime(benchmark::State &state, int references)
{
    laplacianBenchPhoto();
    for (auto _ : state) {
        const QImage out = laplacianBenchRun(references);
        if (out.isNull())
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_LocalLaplacian(benchmark::State &state)
{
    laplacianBenchTime(state, 40);
}
BENCHMARK(BM_LocalLaplacian)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalLaplacianOneReference(benchmark::State &state)
{
    laplacianBenchTime(state, 1);
}
BENCHMARK(BM_LocalLaplacianOneReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalLaplacianPeak(benchmark::State &state)
{
    const QImage &photo = laplacianBenchPhoto();
    ProcessMemory::peakAboveSource(state, photo, [] { return laplacianBenchRun(40); });
    // Six floats a pixel above the source and the result.
    state.counters["bound_mb"] =
        (6.0 * 4.0 + 4.0) * double(photo.width()) * photo.height() / (1024.0 * 1024.0);
}
BENCHMARK(BM_LocalLaplacianPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int laplacianDump(const QString &folder)
{
    const QImage &photo = laplacianBenchPhoto();
    const QImage ours = laplacianBenchRun(40);
    QByteArray expansion(256 * int(sizeof(float)), Qt::Uninitialized);
    auto *levels = reinterpret_cast<float *>(expansion.data());
    for (int i = 0; i < 256; ++i)
        levels[i] = float(std::exp(double(KernelLaplacian::s_laplacianLogResponse[i]) + std::log(4.0)));
    if (!TonemapBenchPhoto::write(folder + QStringLiteral("/expansion.f32"), expansion) || ours.isNull() || !TonemapBenchPhoto::write(folder + QStringLiteral("/photo.bgra"), TonemapBenchPhoto::raw(photo))
        || !TonemapBenchPhoto::write(folder + QStringLiteral("/ours.bgra"), TonemapBenchPhoto::raw(ours)))
        return 1;
    std::printf("%d %d\n", photo.width(), photo.height());
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return TonemapBenchPhoto::benchMain(argc, argv, laplacianDump);
}
