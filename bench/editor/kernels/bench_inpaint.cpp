// The patch-match inpainting steps on the 24-megapixel image through the filter
// controller at the thread count of LV_BENCH_THREADS: the Lab conversion, the
// dilation of an occlusion map by a 5 x 5 patch, the masked box blur (the X step,
// then the Y step in place), and one matching iteration and one rebuilding of a
// 300 x 300 hole at full size; and the peak memory of a pass through them all
// from nothing, against the buffers such a pass holds (inpaint_vs_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"

#include <cmath>
#include <vector>

using namespace BenchKernels;

namespace {

const QRect kInpaintHole(2850, 1850, 300, 300);
const QSize kInpaintPatch(5, 5);

QVariant inpaintAddress(const void *p)
{
    return QVariant::fromValue(const_cast<void *>(p));
}

// One step of "InpaintPatch" over num items, with image as the request's source.
class InpaintStep : public FilterWorker
{
public:
    QVariantMap keys;
    int items = 0;
    QImage processImage(const QImage &image, const QVariantMap &, int progressStart, int progressEnd) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("InpaintPatch");
        QImage none;
        req.setImages(image, none);
        runThreadWorkerN(&req, keys, items, progressStart, progressEnd);
        return image;
    }
};

void inpaintRun(const QVariantMap &keys, int items, const QImage &image = image24())
{
    InpaintStep step;
    step.keys = keys;
    step.items = items;
    step.setController(&controller());
    step.processImage(image, {}, 0, 100);
    step.setController(nullptr);
}

// The buffers of a fill of the hole at full size: the Lab image, the occlusion
// map and its dilation by the patch, the shift map, and the search radii.
struct InpaintBuffers
{
    QSize size = image24().size();
    std::vector<float> lab, occ, dilated, shift, element;
    std::vector<float> radii;

    InpaintBuffers()
    {
        const size_t plane = size_t(size.width()) * size.height();
        lab.assign(plane * 3, 0.0f);
        occ.assign(plane, 0.0f);
        dilated.assign(plane, 0.0f);
        shift.assign(plane * 3, 0.0f);
        for (int y = kInpaintHole.top(); y <= kInpaintHole.bottom(); ++y) {
            for (int x = kInpaintHole.left(); x <= kInpaintHole.right(); ++x)
                occ[size_t(y) * size.width() + x] = 1.0f;
        }
        const int n = kInpaintPatch.width() * kInpaintPatch.height();
        element.assign(size_t(n) * 2, 0.0f);
        for (int j = 0; j < kInpaintPatch.height(); ++j) {
            for (int i = 0; i < kInpaintPatch.width(); ++i) {
                element[size_t(j * kInpaintPatch.width() + i)] = float(i - kInpaintPatch.width() / 2);
                element[size_t(n + j * kInpaintPatch.width() + i)] = float(j - kInpaintPatch.height() / 2);
            }
        }
        const int longest = qMax(size.width(), size.height());
        for (int i = 0; i < int(std::ceil(std::log2(double(longest)))); ++i)
            radii.push_back(float(std::floor(longest * std::pow(0.5, i) + 0.5)));
    }

    void toLab() { inpaintRun({{"func", "rgb2lab"}, {"dst", inpaintAddress(lab.data())}}, size.height()); }
    void dilate()
    {
        inpaintRun({{"func", "dilate"}, {"srcSize", size}, {"maskSize", kInpaintPatch},
                    {"src", inpaintAddress(occ.data())}, {"dst", inpaintAddress(dilated.data())},
                    {"mask", inpaintAddress(element.data())}},
                   size.height());
    }
    QVariantMap matching()
    {
        return {{"srcSize", size}, {"patchSize", kInpaintPatch}, {"src", inpaintAddress(lab.data())},
                {"shiftMap", inpaintAddress(shift.data())}, {"occ", inpaintAddress(dilated.data())},
                {"mod", inpaintAddress(dilated.data())}, {"firstGuess", inpaintAddress(shift.data())},
                {"wValues", inpaintAddress(radii.data())}, {"wValuesNum", int(radii.size())}};
    }
    void firstField()
    {
        QVariantMap keys = matching();
        keys.insert("func", "initDisplacementField");
        inpaintRun(keys, size.height());
    }
    void iteration()
    {
        QVariantMap keys = matching();
        keys.insert("func", "iterationPatch");
        keys.insert("iteration", 0);
        inpaintRun(keys, size.height());
    }
    void reconstruct()
    {
        inpaintRun({{"func", "reconstructImage"}, {"srcSize", size}, {"patchSize", kInpaintPatch},
                    {"src", inpaintAddress(lab.data())}, {"shiftMap", inpaintAddress(shift.data())},
                    {"occ", inpaintAddress(occ.data())}, {"sigmaColour", 75.0f}, {"reconstructionType", 0}},
                   size.height());
    }
    double megabytes() const
    {
        return double(lab.size() + occ.size() + dilated.size() + shift.size()) * sizeof(float) / (1024.0 * 1024.0);
    }
};

InpaintBuffers &inpaintPrepared()
{
    static InpaintBuffers *b = [] {
        auto *made = new InpaintBuffers;
        made->toLab();
        made->dilate();
        made->firstField();
        return made;
    }();
    return *b;
}

void inpaintCounters(benchmark::State &state)
{
    state.counters["threads"] = controller().threadCount();
}

void BM_InpaintRgb2Lab(benchmark::State &state)
{
    InpaintBuffers &b = inpaintPrepared();
    for (auto _ : state)
        b.toLab();
    inpaintCounters(state);
}

void BM_InpaintDilate(benchmark::State &state)
{
    InpaintBuffers &b = inpaintPrepared();
    for (auto _ : state)
        b.dilate();
    inpaintCounters(state);
}

// The 3-plane Lab image through a 7 x 7 box, no occlusion, as cv2.blur does.
void BM_InpaintBoxBlur(benchmark::State &state)
{
    InpaintBuffers &b = inpaintPrepared();
    std::vector<float> out(b.lab.size());
    const QVariantMap common{{"srcSize", b.size}, {"kernelSize", QSize(7, 7)}, {"tupleSize", 3}};
    for (auto _ : state) {
        QVariantMap x = common;
        x.insert("func", "convolutionMaskedX");
        x.insert("src", inpaintAddress(b.lab.data()));
        x.insert("dst", inpaintAddress(out.data()));
        inpaintRun(x, b.size.height());
        QVariantMap y = common;
        y.insert("func", "convolutionMaskedY");
        y.insert("src", inpaintAddress(out.data()));
        y.insert("dst", inpaintAddress(out.data()));
        inpaintRun(y, b.size.width());
    }
    inpaintCounters(state);
}

// One matching iteration over the whole level and one rebuilding of the hole,
// each from the first field (restored outside the timing).
void BM_InpaintIterationAndReconstruct(benchmark::State &state)
{
    InpaintBuffers &b = inpaintPrepared();
    const std::vector<float> shift = b.shift, lab = b.lab;
    for (auto _ : state) {
        b.iteration();
        b.reconstruct();
        state.PauseTiming();
        b.shift = shift;
        b.lab = lab;
        state.ResumeTiming();
    }
    inpaintCounters(state);
}

// A pass from nothing: the buffers, the Lab image, the dilation, the first field,
// one iteration and one rebuilding; the peak above the photo beside the buffers.
void BM_InpaintPeak(benchmark::State &state)
{
    double buffers = 0;
    ProcessMemory::peakAboveSource(state, image24(), [&buffers] {
        InpaintBuffers b;
        b.toLab();
        b.dilate();
        b.firstField();
        b.iteration();
        b.reconstruct();
        buffers = b.megabytes();
        return image24();
    });
    state.counters["buffers_mb"] = buffers;
}

BENCHMARK(BM_InpaintRgb2Lab)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InpaintDilate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InpaintBoxBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InpaintIterationAndReconstruct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InpaintPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}
