// The single-image HDR look on the generated 6000 x 4000 photo's 4-byte pixels,
// on the controller's filter threads (LV_BENCH_THREADS): the whole look with pass
// 0 at the HDR filter's default (power 30, blur min(w, h) x 100 / 1024) and the
// contrast stretch, each of its stages alone (the stretch, the channel mean, the
// blur of the mean plane, the lookup), and the peak memory of the whole look
// above the photo. Every run works on a fresh copy of the photo's bytes, made
// outside the timing. "bench_hdrlook --dump FILE" writes the photo as raw BGRA
// for hdrlook_opencv.sh and prints its size.
#include "BenchKernels.h"
#include "FilterHDR.h"
#include "HdrLookBlur.h"
#include "LvBench.h"
#include "ProcessMemory.h"

#include <cstring>
#include <vector>

namespace {

const QImage &hdrLookPhoto()
{
    return BenchKernels::image24();
}

float hdrLookBlur()
{
    const QImage &photo = hdrLookPhoto();
    return float(qMin(photo.width(), photo.height()) * 100 / 1024);
}

ToneMappingParameters hdrLookRecord()
{
    ToneMappingParameters record;
    record.passes[0].power = 30.0f;
    record.passes[0].blur = hdrLookBlur();
    return record;
}

// The engine kept across runs, as the HDR filter keeps its stage: its tables are
// built once.
FilterHDR &hdrLookEngine()
{
    static FilterHDR engine;
    static const bool applied = [] {
        engine.apply_parameters(hdrLookRecord());
        return true;
    }();
    Q_UNUSED(applied);
    return engine;
}

// A stage of the look run on the controller thread, the engine bound to it.
class HdrLookStage : public FilterWorker
{
public:
    std::function<bool(FilterHDR &)> body;
    bool ok = false;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        FilterHDR &engine = hdrLookEngine();
        engine.setController(controller());
        ok = body(engine);
        engine.setController(nullptr);
        return image;
    }
};

bool hdrLookRunStage(const std::function<bool(FilterHDR &)> &body)
{
    HdrLookStage stage;
    stage.body = body;
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(0);
    BenchKernels::controller().processImage(nullptr, &stage, one, ActionProperty(QStringLiteral("hdr"), {}), 0, 0,
                                            100);
    return stage.ok;
}

// The photo's bytes, and the mean plane the stage benchmarks share.
struct HdrLookBuffers
{
    std::vector<uchar> data;
    std::vector<uchar> plane;
    int width = 0;
    int height = 0;

    HdrLookBuffers()
    {
        const QImage &photo = hdrLookPhoto();
        width = photo.width();
        height = photo.height();
        data.resize(size_t(photo.sizeInBytes()));
        plane.resize(size_t(width) * size_t(height));
        reset();
    }
    void reset() { std::memcpy(data.data(), hdrLookPhoto().constBits(), data.size()); }
};

HdrLookBuffers &hdrLookBuffers()
{
    static HdrLookBuffers buffers;
    return buffers;
}

// One of the look's kernels over the buffers, as the engine requests it.
bool hdrLookKernel(const char *kernel, const QVariantMap &keys, bool rowsThenColumns)
{
    const HdrLookBuffers &b = hdrLookBuffers();
    return hdrLookRunStage([&](FilterHDR &engine) {
        FilterThreadWorkerReq req;
        req.name = QString::fromLatin1(kernel);
        req.srcWidth = b.width;
        req.srcHeight = b.height;
        if (rowsThenColumns)
            engine.runThreadWorkerYX(&req, keys, true, 0, 100);
        else
            engine.runThreadWorkerN(&req, keys, b.height, 0, 100);
        return !engine.isAborted();
    });
}

template <typename Run>
void hdrLookTime(benchmark::State &state, bool freshCopy, Run run)
{
    HdrLookBuffers &b = hdrLookBuffers();
    for (auto _ : state) {
        if (freshCopy) {
            state.PauseTiming();
            b.reset();
            state.ResumeTiming();
        }
        if (!run(b))
            state.SkipWithError("the look did not run");
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = BenchKernels::controller().threadCount();
}

void BM_HdrLook(benchmark::State &state)
{
    hdrLookEngine();
    hdrLookTime(state, true, [](HdrLookBuffers &b) {
        return hdrLookRunStage([&](FilterHDR &engine) {
            return engine.process_8bit_rgb_image(b.data.data(), b.width, b.height, 0, 100);
        });
    });
}
BENCHMARK(BM_HdrLook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HdrLookStretch(benchmark::State &state)
{
    hdrLookTime(state, true, [](HdrLookBuffers &b) {
        return hdrLookRunStage([&](FilterHDR &engine) {
            int min = 0, max = 255;
            engine.get_min_max_data(b.data.data(), b.width, b.height, 4, min, max, 0, 50);
            engine.stretch_contrast_8bit_rgb_image(b.data.data(), b.width, b.height, 4, min, max, nullptr, 50, 100);
            return !engine.isAborted();
        });
    });
}
BENCHMARK(BM_HdrLookStretch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HdrLookMean(benchmark::State &state)
{
    hdrLookTime(state, false, [](HdrLookBuffers &b) {
        return hdrLookKernel("HDRMean",
                             {{QStringLiteral("src"), bandAddress(b.data.data())},
                              {QStringLiteral("dst"), bandAddress(b.plane.data())},
                              {QStringLiteral("srcbytes"), 4},
                              {QStringLiteral("width"), b.width}},
                             false);
    });
}
BENCHMARK(BM_HdrLookMean)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HdrLookBlur(benchmark::State &state)
{
    const uint a = HdrLookBlur::coefficient(hdrLookBlur());
    hdrLookTime(state, false, [a](HdrLookBuffers &b) {
        return hdrLookKernel("HDRBlur", {{QStringLiteral("a"), a}, {QStringLiteral("data"), bandAddress(b.plane.data())}},
                             true);
    });
    state.counters["a"] = a;
}
BENCHMARK(BM_HdrLookBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HdrLookLookup(benchmark::State &state)
{
    const uchar *table = hdrLookEngine().tables[0].data.get();
    hdrLookTime(state, true, [table](HdrLookBuffers &b) {
        return hdrLookKernel("HDRLookup",
                             {{QStringLiteral("table"), bandAddress(table)},
                              {QStringLiteral("image"), bandAddress(b.data.data())},
                              {QStringLiteral("blurimage"), bandAddress(b.plane.data())},
                              {QStringLiteral("srcbytes"), 4},
                              {QStringLiteral("width"), b.width}},
                             false);
    });
}
BENCHMARK(BM_HdrLookLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole look on a copy of the photo made inside the run: the peak holds the
// copy, the mean plane and whatever else the run takes.
void BM_HdrLookPeak(benchmark::State &state)
{
    const QImage &photo = hdrLookPhoto();
    hdrLookEngine();
    ProcessMemory::peakAboveSource(state, photo, [&photo] {
        QImage copy = photo.copy();
        const bool ok = hdrLookRunStage([&](FilterHDR &engine) {
            return engine.process_8bit_rgb_image(copy.bits(), copy.width(), copy.height(), 0, 100);
        });
        return ok ? copy : QImage();
    });
    // The copy and one byte plane, with 0.1 MB for their page rounding and the
    // bands' parameter maps.
    state.counters["bound_mb"] =
        (double(photo.sizeInBytes()) + double(photo.width()) * photo.height()) / (1024.0 * 1024.0) + 0.1;
}
BENCHMARK(BM_HdrLookPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}
