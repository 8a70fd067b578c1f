// The stacking worker's alignment on 6000 x 4000 shots generated from one
// picture (StackPicture::texturedPicture) by known homographies, through the
// filter controller at the thread count of LV_BENCH_THREADS: findKeypoints on
// the 1500 x 1000 grey detection image, knnMatch of the reference's and the
// second shot's descriptors, alignImage of the three shots and the whole focus
// job with alignment. Counters: the corner error of our homographies against the
// generating ones, the aligned shots' PSNR against the reference over the common
// area, keypoint counts, and keypoint count and matching time on a high-noise
// pair. "bench_stackalign --dump-shots DIR" writes for the peer script
// (stackalign_peers.sh) the shots as raw BGR bytes (s0..s2.bgr), the grey detection image
// (grey.raw), both descriptor sets as raw floats (d1.f32, d2.f32) and prints the
// sizes.
#include "LvBench.h"
#include "BenchKernels.h"
#include "FilterImageStacksWorker.h"
#include "ImageStacksTypes.h"
#include "StackPicture.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>

using namespace BenchKernels;

namespace {

class AlignBenchWorker : public FilterImageStacksWorker
{
public:
    std::function<void(AlignBenchWorker &)> job;
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override
    {
        job(*this);
        return image;
    }
};

QImage alignOnePixel()
{
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(0);
    return one;
}

void alignRun(const std::function<void(AlignBenchWorker &)> &job)
{
    AlignBenchWorker worker;
    worker.job = job;
    controller().processImage(nullptr, &worker, alignOnePixel(), ActionProperty("imagestacks", {}), 0, 0, 100);
}

const cv::Mat &alignPicture()
{
    static const cv::Mat picture = StackPicture::texturedPicture(4000, 6000, 2026);
    return picture;
}

// Shot k maps onto the reference (the picture itself) by homography k.
const std::vector<cv::Mat> &alignHomographies()
{
    static const std::vector<cv::Mat> hs{
        cv::Mat::eye(3, 3, CV_64F),
        (cv::Mat_<double>(3, 3) << 0.9995, -0.0175, 48.0, 0.0175, 0.9995, -31.0, 0.0, 0.0, 1.0),
        (cv::Mat_<double>(3, 3) << 1.004, 0.012, -36.0, -0.009, 0.998, 22.0, 1.2e-6, -0.8e-6, 1.0)};
    return hs;
}

const std::vector<cv::Mat> &alignBytes()
{
    static const std::vector<cv::Mat> shots = [] {
        std::vector<cv::Mat> out;
        for (const cv::Mat &h : alignHomographies()) {
            cv::Mat shot;
            cv::warpPerspective(alignPicture(), shot, h, alignPicture().size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                                cv::BORDER_REFLECT);
            out.push_back(shot);
        }
        return out;
    }();
    return shots;
}

const std::vector<cv::Mat> &alignShots()
{
    static const std::vector<cv::Mat> shots = [] {
        std::vector<cv::Mat> out;
        for (const cv::Mat &b : alignBytes()) {
            cv::Mat f;
            b.convertTo(f, CV_32FC3);
            out.push_back(f);
        }
        return out;
    }();
    return shots;
}

QImage alignImageOf(const cv::Mat &bytes)
{
    QImage image(bytes.cols, bytes.rows, QImage::Format_ARGB32);
    for (int y = 0; y < bytes.rows; ++y) {
        const uchar *s = bytes.ptr<uchar>(y);
        uchar *d = image.scanLine(y);
        for (int x = 0; x < bytes.cols; ++x) {
            d[4 * x] = s[3 * x];
            d[4 * x + 1] = s[3 * x + 1];
            d[4 * x + 2] = s[3 * x + 2];
            d[4 * x + 3] = 255;
        }
    }
    return image;
}

// The reduced grey detection image as a three-channel shot, so that findKeypoints
// skips the reduction.
const cv::Mat &alignDetectionShot()
{
    static const cv::Mat shot = [] {
        cv::Mat grey, small, bytes, three;
        cv::cvtColor(alignBytes()[0], grey, cv::COLOR_BGR2GRAY);
        cv::resize(grey, small, cv::Size(1500, 1000), 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(small, bytes, cv::COLOR_GRAY2BGR);
        bytes.convertTo(three, CV_32FC3);
        return three;
    }();
    return shot;
}

struct AlignFeatures
{
    std::vector<ImageStaking::KeyPoint> keypoints;
    cv::Mat descriptors;
};

AlignFeatures alignFeaturesOf(const cv::Mat &shot)
{
    AlignFeatures f;
    cv::Mat s = shot;
    alignRun([&](AlignBenchWorker &w) { w.findKeypoints(s, f.keypoints, f.descriptors, 0, 100); });
    return f;
}

const std::vector<AlignFeatures> &alignFeatures()
{
    static const std::vector<AlignFeatures> f{alignFeaturesOf(alignShots()[0]), alignFeaturesOf(alignShots()[1])};
    return f;
}

void BM_findKeypoints(benchmark::State &state)
{
    const cv::Mat &shot = alignDetectionShot();
    size_t count = 0;
    for (auto _ : state)
        count = alignFeaturesOf(shot).keypoints.size();
    state.counters["keypoints"] = double(count);
    state.counters["threads"] = controller().threadCount();
}

void BM_knnMatch(benchmark::State &state)
{
    const AlignFeatures &a = alignFeatures()[0], &b = alignFeatures()[1];
    for (auto _ : state) {
        std::vector<std::vector<ImageStaking::DMatch>> lists;
        alignRun([&](AlignBenchWorker &w) { w.knnMatch(a.descriptors, b.descriptors, lists, 2, false, 0, 100); });
        benchmark::DoNotOptimize(lists.data());
    }
    state.counters["query"] = a.descriptors.rows;
    state.counters["train"] = b.descriptors.rows;
}

// The largest distance between the frame corners mapped by our homography of
// shot k (its matches against the reference, estimated as alignImage does) and
// by the generating one.
double alignCornerError(int k)
{
    std::vector<cv::Point2f> p1, p2;
    ImageStaking::MatchBuf c1, c2;
    cv::Mat shot = alignShots()[size_t(k)], reference = alignShots()[0];
    alignRun([&](AlignBenchWorker &w) { w.findMatches(shot, reference, p1, p2, c1, c2, 0, 100); });
    const cv::Mat h = cv::findHomography(p1, p2, cv::RANSAC, 3.0, cv::noArray(), 2000, 0.995);
    if (h.empty())
        return 1e9;
    const std::vector<cv::Point2f> corners{{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}};
    std::vector<cv::Point2f> ours, truth;
    cv::perspectiveTransform(corners, ours, h);
    cv::perspectiveTransform(corners, truth, alignHomographies()[size_t(k)]);
    double worst = 0;
    for (size_t i = 0; i < 4; ++i)
        worst = std::max(worst, double(cv::norm(ours[i] - truth[i])));
    return worst;
}

void BM_alignImage(benchmark::State &state)
{
    alignShots();
    std::vector<cv::Mat> out;
    bool fellBack = true;
    ProcessMemory::peakAboveSource(state, image24(), [&] {
        alignRun([&](AlignBenchWorker &w) {
            out = w.alignImage(alignShots(), {{QStringLiteral("usealign"), true}}, 0, 100);
            fellBack = w.alignmentFellBack();
        });
        return image24();
    });
    state.counters["fell_back"] = fellBack ? 1 : 0;
    if (out.size() == 3) {
        state.counters["width"] = out[0].cols;
        state.counters["height"] = out[0].rows;
        state.counters["psnr1"] = cv::PSNR(out[0], out[1], 255.0);
        state.counters["psnr2"] = cv::PSNR(out[0], out[2], 255.0);
    }
    state.counters["corner_error1"] = alignCornerError(1);
    state.counters["corner_error2"] = alignCornerError(2);
    state.counters["threads"] = controller().threadCount();
}

void BM_focusJob(benchmark::State &state)
{
    QList<QImage> images;
    for (const cv::Mat &b : alignBytes())
        images.append(alignImageOf(b));
    const QVariantMap parameters{{QStringLiteral("imageList"), QVariant::fromValue(images)},
                                 {QStringLiteral("usehdr"), false},
                                 {QStringLiteral("usealign"), true}};
    QImage result;
    ProcessMemory::peakAboveSource(state, image24(), [&] {
        alignRun([&](AlignBenchWorker &w) {
            result = w.FilterImageStacksWorker::processImage(QImage(), parameters, 0, 90);
        });
        return result.isNull() ? QImage() : image24();
    });
    state.counters["width"] = result.width();
    state.counters["height"] = result.height();
}

// A high-noise pair: the reference and the second shot with Gaussian noise of
// sigma 30 levels; keypoints of each and the time of their matching.
void BM_noisyPair(benchmark::State &state)
{
    std::vector<AlignFeatures> noisy;
    for (int k : {0, 1}) {
        cv::Mat noise(alignShots()[size_t(k)].size(), CV_32FC3);
        cv::RNG rng(77 + k);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, 30.0);
        cv::Mat shot = alignShots()[size_t(k)] + noise;
        cv::min(cv::max(shot, 0.0), 255.0, shot);
        noisy.push_back(alignFeaturesOf(shot));
    }
    for (auto _ : state) {
        std::vector<std::vector<ImageStaking::DMatch>> lists;
        alignRun([&](AlignBenchWorker &w) {
            w.knnMatch(noisy[0].descriptors, noisy[1].descriptors, lists, 2, false, 0, 100);
        });
        benchmark::DoNotOptimize(lists.data());
    }
    state.counters["keypoints1"] = double(noisy[0].keypoints.size());
    state.counters["keypoints2"] = double(noisy[1].keypoints.size());
}

BENCHMARK(BM_findKeypoints)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_knnMatch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_alignImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_focusJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_noisyPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

bool alignWriteRaw(const QString &path, const cv::Mat &m)
{
    QFile f(path);
    const qint64 size = qint64(m.total() * m.elemSize());
    return m.isContinuous() && f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char *>(m.data), size) == size;
}

int alignDump(const char *dir)
{
    const QDir d(QString::fromLocal8Bit(dir));
    bool ok = true;
    for (size_t i = 0; i < alignBytes().size(); ++i)
        ok = ok && alignWriteRaw(d.filePath(QString("s%1.bgr").arg(i)), alignBytes()[i]);
    cv::Mat grey;
    alignDetectionShot().convertTo(grey, CV_8UC3);
    cv::cvtColor(grey, grey, cv::COLOR_BGR2GRAY);
    ok = ok && alignWriteRaw(d.filePath("grey.raw"), grey);
    ok = ok && alignWriteRaw(d.filePath("d1.f32"), alignFeatures()[0].descriptors);
    ok = ok && alignWriteRaw(d.filePath("d2.f32"), alignFeatures()[1].descriptors);
    if (!ok)
        return 1;
    printf("%d %d %d %d %d %d\n", alignBytes()[0].cols, alignBytes()[0].rows, grey.cols, grey.rows,
           alignFeatures()[0].descriptors.rows, alignFeatures()[1].descriptors.rows);
    return 0;
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--dump-shots") == 0)
        return alignDump(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
