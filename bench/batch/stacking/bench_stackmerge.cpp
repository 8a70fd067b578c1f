// The stacking worker's merges on shots made from the generated 24-megapixel
// photo, through the filter controller at the thread count of LV_BENCH_THREADS
// (default: the controller's): the exposure fusion itself (HDRmergeProcess) and
// the whole merge to HDR (blendHDR) of three exposures (the photo times 0.45, 1
// and 1.8, clipped), the focus merge (blendFocus) of four shots blurred (sigma 3)
// everywhere but one vertical quarter each, and the perspective warp of one float
// shot. "bench_stackmerge --dump-shots DIR" writes the photo and the shots as raw
// BGR bytes (photo.bgr, e0..e2.bgr, f0..f3.bgr) with our focus result (ours.bgr)
// for the peer script (stackmerge_peers.sh) and prints the size.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterImageStacksWorker.h"
#include "ImageStacksTypes.h"

#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QFile>
#include <functional>

using namespace BenchKernels;

namespace {

// Gives a benchmark the worker's own methods in the setting the controller sets up for a filter:
// processImage hands the worker itself to the job and returns its input unchanged, so results
// leave only through what the job captured.
class StackBenchWorker : public FilterImageStacksWorker
{
public:
    std::function<void(StackBenchWorker &)> job;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        job(*this);
        return image;
    }
};

// The worker lives on this stack frame and callers read their captured results right after the
// call, so this relies on processImage having run the job by the time it returns.
void stackRun(const std::function<void(StackBenchWorker &)> &job)
{
    StackBenchWorker worker;
    worker.job = job;
    controller().processImage(nullptr, &worker, image24(), ActionProperty("imagestacks", {}), 0, 0, 100);
}

const cv::Mat &stackPhoto()
{
    // Built on the first call and kept, so a benchmark must call the accessor before its timed
    // part.
    static const cv::Mat photo = [] {
        const QImage &img = image24();
        cv::Mat m(img.height(), img.width(), CV_32FC3);
        for (int y = 0; y < img.height(); ++y) {
            const uchar *s = img.constScanLine(y);
            float *d = m.ptr<float>(y);
            // The source has four bytes a pixel and the matrix three floats; the fourth byte is
            // dropped and the order of the others kept.
            for (int x = 0; x < img.width(); ++x)
                for (int c = 0; c < 3; ++c)
                    d[x * 3 + c] = s[x * 4 + c];
        }
        return m;
    }();
    return photo;
}

const std::vector<cv::Mat> &stackExposures()
{
    static const std::vector<cv::Mat> shots = [] {
        std::vector<cv::Mat> out;
        for (float gain : {0.45f, 1.0f, 1.8f}) {
            // The product is a new matrix, so the cached photo keeps its values. A level of 200
            // gives 90, 200 and 360, and the clip below brings 360 down to 255.
            cv::Mat s = stackPhoto() * gain;
            cv::min(s, 255.0, s);
            out.push_back(s);
        }
        for (cv::Mat &s : out) {
            cv::Mat whole;
            s.convertTo(whole, CV_8UC3, 1.0, -0.5); // floor for values >= 0
            whole.convertTo(s, CV_32FC3);
        }
        return out;
    }();
    return shots;
}

const std::vector<cv::Mat> &stackFocusShots()
{
    static const std::vector<cv::Mat> shots = [] {
        cv::Mat blurred;
        // With an empty kernel size OpenCV derives the kernel from sigma.
        cv::GaussianBlur(stackPhoto(), blurred, cv::Size(0, 0), 3.0);
        cv::Mat rounded;
        blurred.convertTo(rounded, CV_8UC3);
        rounded.convertTo(blurred, CV_32FC3);
        std::vector<cv::Mat> out;
        // Integer division: a width of 4002 gives quarters of 1000, and the last two columns stay
        // blurred in every shot.
        const int quarter = stackPhoto().cols / 4;
        for (int k = 0; k < 4; ++k) {
            // A plain cv::Mat copy would share the pixels, and all four shots would end up with
            // all four quarters sharp.
            cv::Mat s = blurred.clone();
            // colRange is a view into s, so copyTo fills s itself. That holds because both sides
            // have the same size and type; otherwise copyTo would allocate a new matrix and leave
            // s blurred.
            stackPhoto().colRange(k * quarter, (k + 1) * quarter).copyTo(s.colRange(k * quarter, (k + 1) * quarter));
            out.push_back(s);
        }
        return out;
    }();
    return shots;
}

// The nonzero last row makes this a true perspective map, not an affine one. As a matrix it sends
// (1000, 1000) to (1040, 1000) divided by 1.001, about (1039, 999).
const cv::Mat &stackHomography()
{
    static const cv::Mat h = (cv::Mat_<double>(3, 3) << 0.98, 0.02, 40.0, -0.015, 0.99, 25.0, 2e-6, -1e-6, 1.0);
    return h;
}

// Deep copies, so that a job writing into its shots leaves the cached ones intact for the next
// iteration.
std::vector<cv::Mat> stackClones(const std::vector<cv::Mat> &shots)
{
    std::vector<cv::Mat> out;
    for (const cv::Mat &s : shots)
        out.push_back(s.clone());
    return out;
}

// The lambda returns the shared photo whatever the body made, so each body must pass its own
// result to DoNotOptimize.
template <typename Body>
void stackTime(benchmark::State &state, Body body)
{
    ProcessMemory::peakAboveSource(state, image24(), [&] {
        body();
        return image24();
    });
    state.counters["threads"] = controller().threadCount();
}

void BM_HDRmergeProcess(benchmark::State &state)
{
    stackExposures();
    for (auto _ : state) {
        // Fresh copies are needed in each iteration, but copying them is not part of the fusion,
        // so the clock stops meanwhile.
        state.PauseTiming();
        std::vector<cv::Mat> prepared = stackClones(stackExposures());
        state.ResumeTiming();
        cv::Mat fused;
        stackRun([&](StackBenchWorker &w) { w.HDRmergeProcess(prepared, fused, 0, 100); });
        benchmark::DoNotOptimize(fused.data);
    }
    state.counters["threads"] = controller().threadCount();
}

void BM_blendHDR(benchmark::State &state)
{
    // Makes the cached shots now; otherwise the first call inside the measured body would build
    // them.
    stackExposures();
    stackTime(state, [] {
        std::vector<QImage> out;
        stackRun([&](StackBenchWorker &w) { out = w.blendHDR(stackExposures(), {}, 0, 100); });
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_blendFocus(benchmark::State &state)
{
    stackFocusShots();
    stackTime(state, [] {
        std::vector<QImage> out;
        stackRun([&](StackBenchWorker &w) { out = w.blendFocus(stackFocusShots(), {}, 0, 100); });
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_warpPerspective(benchmark::State &state)
{
    stackExposures();
    stackTime(state, [] {
        cv::Mat out;
        stackRun([&](StackBenchWorker &w) {
            w.warpPerspective(stackExposures()[1], out, stackHomography(), cv::Size(), 0, 100);
        });
        benchmark::DoNotOptimize(out.data);
    });
}

BENCHMARK(BM_HDRmergeProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_blendHDR)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_blendFocus)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// Without a fixed iteration count the library repeats this one until its minimum time is reached;
// the merges above run once.
BENCHMARK(BM_warpPerspective)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion rounds and saturates to 8 bits into a newly allocated matrix, which is
// continuous, so one write covers all rows. A failed open or a short write gives false.
bool stackWrite(const QString &path, const cv::Mat &m)
{
    cv::Mat bytes;
    m.convertTo(bytes, CV_8UC3);
    QFile f(path);
    const qint64 size = qint64(bytes.total() * bytes.elemSize());
    return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char *>(bytes.data), size) == size;
}

int stackDump(const char *dir)
{
    const QDir d(QString::fromLocal8Bit(dir));
    bool ok = stackWrite(d.filePath("photo.bgr"), stackPhoto());
    // After a failed write, ok short-circuits the remaining ones.
    for (size_t i = 0; i < stackExposures().size(); ++i)
        ok = ok && stackWrite(d.filePath(QString("e%1.bgr").arg(i)), stackExposures()[i]);
    for (size_t i = 0; i < stackFocusShots().size(); ++i)
        ok = ok && stackWrite(d.filePath(QString("f%1.bgr").arg(i)), stackFocusShots()[i]);
    std::vector<QImage> out;
    stackRun([&](StackBenchWorker &w) { out = w.blendFocus(stackFocusShots(), {}, 0, 100); });
    // Tested before out.back(), which needs a non-empty vector. Returning here also means that no
    // size is printed.
    if (!ok || out.empty())
        return 1;
    // RGB888 holds the bytes as R, G, B; the swap gives the B, G, R order of the other dumped
    // files.
    const QImage rgb = out.back().convertToFormat(QImage::Format_RGB888).rgbSwapped();
    QFile f(d.filePath("ours.bgr"));
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    // Written row by row because QImage pads its lines to four bytes: 4001 pixels take 12003 bytes
    // in a line of 12004, and the padding must stay out of the raw file.
    for (int y = 0; y < rgb.height(); ++y)
        f.write(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    printf("%d %d\n", rgb.width(), rgb.height());
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    // Handled before the library parses the arguments, and only with exactly one directory after
    // the flag.
    if (argc == 3 && qstrcmp(argv[1], "--dump-shots") == 0)
        return stackDump(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
