// The single-threaded patch-match image operations on a 1000 x 1000 image of 3
// float planes (values from a fixed generator): 5 x 5 erosion, the masked 7 x 7
// average, subsampling by 2 and the x gradient; and one search pass on a 300 x 300
// level with a 60 x 60 hole. patchmatch_opencv.sh runs the OpenCV peers.
#include "LvBench.h"
#include "BrushInpaintPatchEngine.h"

#include <memory>

using namespace PatchMatchImpl;

namespace {

// The seed restarts on each call, so equal arguments give equal images and runs can be compared.
// The caller owns the result.
std::unique_ptr<nTupleImage> patchMatchImage(int w, int h, int planes)
{
    std::unique_ptr<nTupleImage> image(new nTupleImage(w, h, planes, 5, 5));
    unsigned s = 12345u;
    for (long long i = 0; i < image->valueCount(); ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The shift drops
        // the low bits, which repeat soonest, and the rest is scaled to 0 to 99.99: the first
        // state is 3554416254, shifted 13884438, modulo 10000 is 4438, so the first value is
        // 44.38.
        s = s * 1103515245u + 12345u;
        image->values[i] = float((s >> 8) % 10000) * 0.01f;
    }
    return image;
}

nTupleImage *patchMatchPhoto()
{
    // The static pointer keeps ownership until the process ends; callers borrow the raw pointer
    // and must not delete it.
    static std::unique_ptr<nTupleImage> image = patchMatchImage(1000, 1000, 3);
    return image.get();
}

void BM_PatchMatchErode(benchmark::State &state)
{
    std::unique_ptr<nTupleImage> element(create_structuring_element("rectangle", 5, 5));
    for (auto _ : state) {
        // The operation returns a new image that the caller owns. Holding it in a unique_ptr frees
        // it in every pass, so memory does not grow with the iteration count, and allocating and
        // freeing are part of the time.
        std::unique_ptr<nTupleImage> out(imerode(patchMatchPhoto(), element.get()));
        benchmark::DoNotOptimize(out->values);
    }
}

void BM_PatchMatchMaskedAverage(benchmark::State &state)
{
    std::unique_ptr<nTupleImage> kernel(create_convolution_kernel("average", 7, 7, 1.5f));
    nTupleImage occlusion(1000, 1000, 1);
    for (auto _ : state) {
        std::unique_ptr<nTupleImage> out(normalised_convolution_masked(patchMatchPhoto(), kernel.get(), &occlusion));
        benchmark::DoNotOptimize(out->values);
    }
}

void BM_PatchMatchSubsample(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<nTupleImage> out(sub_sample_image(patchMatchPhoto(), 2.0f));
        benchmark::DoNotOptimize(out->values);
    }
}

void BM_PatchMatchGradientX(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<nTupleImage> out(image_gradient_x(patchMatchPhoto()));
        benchmark::DoNotOptimize(out->values);
    }
}

void BM_PatchMatchSearchPass(benchmark::State &state)
{
    const int side = 300;
    std::unique_ptr<nTupleImage> lab = patchMatchImage(side, side, 3);
    nTupleImage occlusion(side, side, 1, 5, 5);
    // Marks pixels 120 to 179 both ways, which leaves 120 pixels on each side and makes the hole
    // 3600 of 90000 pixels, or 4 %.
    for (int y = 120; y < 180; ++y)
        for (int x = 120; x < 180; ++x)
            occlusion.set_value(x, y, 0, 1.0f);
    BrushInpaintPatchEngine engine;
    std::unique_ptr<nTupleImage> element(create_structuring_element("rectangle", 5, 5));
    // A centred 5 x 5 element reaches two pixels each way, so the hole grows from 120..179 to
    // 118..181.
    std::unique_ptr<nTupleImage> dilated(engine.dilateWorker(&occlusion, element.get()));
    std::unique_ptr<paramPM> params(initialise_patch_match_parameters(5, 5, side, side));
    std::unique_ptr<nTupleImage> gx(engine.gradientXWorker(lab.get())), gy(engine.gradientYWorker(lab.get()));
    // The parameters only point at the gradients, which gx and gy own, so both must stay alive
    // through the last search pass.
    params->gradX = gx.get();
    params->gradY = gy.get();
    nTupleImage shift(side, side, 3, 5, 5), guess(side, side, 3, 5, 5);
    // The search works on an existing displacement field, so this has to run first. The same image
    // is passed twice because the level is matched against itself.
    engine.initDisplacementFieldWorker(&shift, lab.get(), lab.get(), &guess, dilated.get(), params.get());
    int pass = 0;
    for (auto _ : state) {
        // The field is not restored between passes: each one continues from what the last left,
        // with the next pass number, so the reported time is an average over successive passes and
        // not one pass repeated.
        engine.patch_match_one_iteration_patch_level(&shift, lab.get(), lab.get(), dilated.get(), dilated.get(),
                                                     params.get(), pass++);
        benchmark::DoNotOptimize(shift.values);
    }
}

} // namespace

BENCHMARK(BM_PatchMatchErode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatchMatchMaskedAverage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatchMatchSubsample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatchMatchGradientX)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatchMatchSearchPass)->Unit(benchmark::kMillisecond)->UseRealTime();

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
