// The exposure-fusion and image-stacking band kernels on three-channel float
// matrices of the 24-megapixel image (blue, green, red, 0 .. 255) through the
// filter controller, at the thread count of LV_BENCH_THREADS (default: the
// controller's). Matrices are made once, before the timing; the pyramid entries
// make their destination inside each run, so that their peak holds it and the
// bands' row rings (in huge pages, as OpenCV's Python binding allocates its
// results through NumPy). "bench_fusionkernels --dump FILE" writes the image as raw BGRA
// bytes for the peer script (fusionkernels_opencv.sh).
#include "LvBench.h"
#include "BenchKernels.h"
#include "TonemapBenchWorker.h"
#include "TonemapRuns.h"
#include "ImageUtil.h"

#include <opencv2/core.hpp>

using namespace BenchKernels;
using TonemapRuns::tmPtr;

namespace {

// Times pyramid, convolution, resize, grey, conversion and PSNR kernels on matrices derived once
// from the benchmark image and shared between the benchmarks. Each benchmark hands a body to
// fusionTime, which measures it; the body packs addresses and numbers into a key map, and
// fusionRun gives that map and a band count to a worker under the controller. The keys hold bare
// addresses, so whatever they point to has to outlive the run. Shared outputs are overwritten, so
// a benchmark must not rely on what an earlier one left in them.
struct FusionBenchMatrices
{
    // bgr is the source and is only read once built. tmp and half are written and then read within
    // one benchmark, while out takes both the second convolution pass and the result of
    // BM_HDRConvertImage.
    cv::Mat bgr, half, tmp, out, gray, bytes, smallLinear, smallNearest;
    QImage other;
};

FusionBenchMatrices &fusionMatrices()
{
    // Built on the first call and kept until exit, so the references that the benchmarks hold stay
    // valid.
    static FusionBenchMatrices m = [] {
        FusionBenchMatrices f;
        const QImage &img = image24();
        f.bgr.create(img.height(), img.width(), CV_32FC3);
        for (int y = 0; y < img.height(); ++y) {
            const uchar *s = img.constScanLine(y);
            float *d = f.bgr.ptr<float>(y);
            // Copies the first three of each pixel's four bytes and skips alpha: pixel 2 goes from
            // bytes 8 .. 10 to floats 6 .. 8, unscaled.
            for (int x = 0; x < img.width(); ++x)
                for (int c = 0; c < 3; ++c)
                    d[x * 3 + c] = s[x * 4 + c];
        }
        // Rounds up, because halving keeps the even columns: 5 columns leave 0, 2 and 4, so 3. The
        // resize targets below round down instead.
        f.half = cv::Mat::zeros((img.height() + 1) / 2, (img.width() + 1) / 2, CV_32FC3);
        f.tmp = cv::Mat::zeros(f.bgr.size(), CV_32FC3);
        f.out = cv::Mat::zeros(f.bgr.size(), CV_32FC3);
        f.gray = cv::Mat::zeros(f.bgr.size(), CV_32FC1);
        f.bytes = cv::Mat::zeros(f.bgr.size(), CV_8UC3);
        f.smallLinear = cv::Mat::zeros(img.height() / 2, img.width() / 2, CV_32FC3);
        f.smallNearest = f.smallLinear.clone();
        // Flipped left to right, so that the PSNR kernel compares two differing images of equal
        // size.
        f.other = img.mirrored(true, false).convertToFormat(QImage::Format_ARGB32);
        return f;
    }();
    return m;
}

// Runs one kernel over count index bands, or over the image's pixel rows with pixelRows set, where
// the callers pass a count of 0. A width above 0 also needs a height.
void fusionRun(const QString &kernel, const QVariantMap &keys, int count, bool pixelRows = false, int width = 0,
               int height = 0)
{
    TonemapBenchWorker worker;
    worker.kernel = kernel;
    worker.keys = keys;
    worker.count = count;
    worker.pixelRows = pixelRows;
    // Index bands over planes of width x height declare that size as the source.
    const QImage &img = image24();
    // Wraps the image's own pixels without copying them, so width x height x 4 bytes must fit into
    // that buffer. Only the declared size matters to an index kernel that takes its data from the
    // keys.
    QImage declared = width > 0 ? QImage(const_cast<uchar *>(img.constBits()), width, height, width * 4,
                                         QImage::Format_ARGB32_Premultiplied)
                                : img;
    controller().processImage(nullptr, &worker, declared, ActionProperty(kernel, {}), 0, 0, 100);
}

// Maps each element of a row to the same channel of the column twice as far along. With 3
// channels, element 4 (column 1, channel 1) gives 1 * 2 * 3 + 1 = 7.
std::vector<int> fusionDoubled(int columns, int cn)
{
    std::vector<int> t(size_t(columns) * cn);
    for (int j = 0; j < columns * cn; ++j)
        t[size_t(j)] = (j / cn) * 2 * cn + j % cn;
    return t;
}

// Mirrors an index about the edge pixel without repeating it: for n = 6000, -2 gives 2 and 6001
// gives 5997.
int fusionReflect(int i, int n)
{
    return cv::borderInterpolate(i, n, cv::BORDER_REFLECT_101);
}

void fusionDown(const cv::Mat &src, cv::Mat &dst)
{
    const int cn = src.channels(), sw = src.cols, dw = dst.cols;
    // First destination column whose five taps, 2 * w0 - 2 to 2 * w0 + 2, would pass the right
    // edge: 6000 columns give 5997 / 2 + 1 = 2999, whose last tap is 6000. The cap keeps it within
    // the destination.
    const int w0 = std::min((sw - 3) / 2 + 1, dw);
    std::vector<int> tabL(size_t(7 * cn)), tabR(size_t(7 * cn));
    for (int t = 0; t < 7; ++t)
        for (int k = 0; k < cn; ++k) {
            // Seven entries from source column -2 on, reflected to 2, 1, 0, 1, 2, 3, 4 and scaled
            // to channel elements.
            tabL[size_t(t * cn + k)] = fusionReflect(t - 2, sw) * cn + k;
            // The same window around column 2 * w0: for 6000 columns it covers 5996 to 6002, and
            // the last three reflect to 5998, 5997 and 5996.
            tabR[size_t(t * cn + k)] = fusionReflect(t + 2 * w0 - 2, sw) * cn + k;
        }
    const std::vector<int> tabM = fusionDoubled(dw, cn);
    fusionRun("HDRPyramidDown",
              {{"src", tmPtr(&src)}, {"dst", tmPtr(&dst)}, {"tabL", tmPtr(tabL.data())}, {"tabM", tmPtr(tabM.data())},
               {"tabR", tmPtr(tabR.data())}},
              dst.rows);
}

// Bands run over the source rows here, not the destination's as in fusionDown; dtab gives each
// source element its place in the row of double width.
void fusionUp(const cv::Mat &src, cv::Mat &dst)
{
    const std::vector<int> dtab = fusionDoubled(src.cols, src.channels());
    fusionRun("HDRPyramidUp", {{"src", tmPtr(&src)}, {"dst", tmPtr(&dst)}, {"dtab", tmPtr(dtab.data())}}, src.rows);
}

template <typename Body>
void fusionTime(benchmark::State &state, Body body)
{
    // Makes sure the matrices exist before the measurement starts, so their cost and memory stay
    // out of it.
    fusionMatrices();
    ProcessMemory::peakAboveSource(state, image24(), [&] {
        body();
        // The measured callable has to yield an image; this returns a shared handle, not a pixel
        // copy.
        return image24();
    });
    state.counters["threads"] = controller().threadCount();
}

void BM_HDRPyramidDown(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    fusionTime(state, [&] {
        ImageUtil::Floats buffer = ImageUtil::newFloats(m.half.total() * 3);
        // The matrix only borrows the buffer, which is declared first and therefore released after
        // it.
        cv::Mat dst(m.half.size(), CV_32FC3, buffer.get());
        fusionDown(m.bgr, dst);
        benchmark::DoNotOptimize(dst.data);
    });
}

void BM_HDRPyramidUp(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    // Fills the source level before the timing, so this benchmark works even when run alone
    // through a filter.
    fusionDown(m.bgr, m.half);
    fusionTime(state, [&] {
        ImageUtil::Floats buffer = ImageUtil::newFloats(m.bgr.total() * 3);
        cv::Mat dst(m.bgr.size(), CV_32FC3, buffer.get());
        fusionUp(m.half, dst);
        benchmark::DoNotOptimize(dst.data);
    });
}

void BM_ImageStacksConv(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    // The weights add up to 1, so the filter keeps the overall brightness.
    const cv::Mat taps = (cv::Mat_<float>(5, 1) << 0.05f, 0.25f, 0.4f, 0.25f, 0.05f);
    fusionTime(state, [&] {
        fusionRun("ImageStacksConv", {{"src", tmPtr(&m.bgr)}, {"dst", tmPtr(&m.tmp)}, {"kernel", tmPtr(&taps)}, {"direction", 0}},
                  m.bgr.rows);
        // Reads what the first pass wrote to tmp, so the two runs cannot be swapped or overlapped.
        fusionRun("ImageStacksConv", {{"src", tmPtr(&m.tmp)}, {"dst", tmPtr(&m.out)}, {"kernel", tmPtr(&taps)}, {"direction", 1}},
                  m.bgr.rows);
    });
}

void BM_ImageStacksResizeLinear(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    fusionTime(state, [&] {
        fusionRun("ImageStacksResize", {{"src", tmPtr(&m.bgr)}, {"dst", tmPtr(&m.smallLinear)}, {"interpolation", 3}},
                  m.smallLinear.rows);
    });
}

void BM_ImageStacksResizeNearest(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    fusionTime(state, [&] {
        fusionRun("ImageStacksResize", {{"src", tmPtr(&m.bgr)}, {"dst", tmPtr(&m.smallNearest)}, {"interpolation", 0}},
                  m.smallNearest.rows);
    });
}

void BM_ImageStacksGray(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    fusionTime(state, [&] {
        fusionRun("ImageStacksGray", {{"src", tmPtr(&m.bgr)}, {"dst", tmPtr(&m.gray)}, {"div", 1.0f}}, m.bgr.rows);
    });
}

void BM_HDRConvertImage(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    // The key is the address of the first float, not of the matrix as in the stacking kernels; the
    // source is the image itself.
    fusionTime(state, [&] { fusionRun("HDRConvertImage", {{"dst", tmPtr(m.out.ptr<float>())}}, 0, true); });
}

void BM_HDRArrayConvert(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    fusionTime(state, [&] {
        // Raw pointers carry no shape, so width, channels and both types go along, and the rows
        // must lie without gaps, as they do in freshly created matrices.
        fusionRun("HDRArrayConvert",
                  {{"src", tmPtr(m.bgr.ptr<float>())}, {"dst", tmPtr(m.bytes.ptr<uchar>())}, {"width", m.bgr.cols},
                   {"channels", 3}, {"stype", CV_32FC3}, {"dtype", CV_8UC3}},
                  m.bgr.rows, false, m.bgr.cols, m.bgr.rows);
    });
}

void BM_ImageStacksPSNR(benchmark::State &state)
{
    FusionBenchMatrices &m = fusionMatrices();
    fusionTime(state, [&] {
        // Starts from zero in every run, so that no total carries over from the run before.
        double sum = 0.0;
        fusionRun("ImageStacksPSNR", {{"image", tmPtr(&m.other)}, {"value", tmPtr(&sum)}}, 0, true);
        benchmark::DoNotOptimize(sum);
    });
}

// Wall time is used throughout, since the work happens on worker threads that the main thread's
// CPU time would miss.
BENCHMARK(BM_HDRPyramidDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HDRPyramidUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageStacksConv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageStacksResizeLinear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageStacksResizeNearest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageStacksGray)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HDRConvertImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HDRArrayConvert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageStacksPSNR)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    return BenchKernels::main(argc, argv);
}
