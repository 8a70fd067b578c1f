/*
 * Runs the image-stacking kernels by name and compares what they write with hand-worked numbers,
 * with a slow one-element-at-a-time resize, or with a run on another thread count. Small helpers
 * build the matrices, start a kernel through the plane harness or a controller with its own
 * worker, and hand back the result. Arguments travel in a map as raw pointers to locals of the
 * caller, so those locals have to outlive the run, and results are read after it returns. Several
 * outputs start from a known fill, so that elements a kernel leaves alone can be told apart.
 */
#include "LvTest.h"

#include "ImageStacksBody.h"
#include "TonemapRuns.h"

#include <opencv2/core.hpp>

#include <QAtomicInt>
#include <QMutex>
#include <cmath>
#include <limits>
#include <set>

using namespace TonemapRuns;

namespace {

// An ordered comparison with NaN is false, so the order in which a kernel compares decides what a
// NaN turns into. The argmax, resize and result tests each pin that outcome.
const float kStackNaN = std::numeric_limits<float>::quiet_NaN();

// The argmax over one pixel of layers of the given values.
int stackArgmax(const std::vector<float> &values)
{
    // The kernel receives the address of this vector, not a list of planes, so the layer order
    // here is the index order of the answer.
    QVector<cv::Mat> layers;
    for (float v : values)
        layers.append(cv::Mat(1, 1, CV_32FC1, cv::Scalar(v)));
    cv::Mat dst = cv::Mat::zeros(1, 1, CV_16UC1);
    // The fourth argument is the number of items shared out among the threads, here a single row.
    runPlanes("FocusStacksArgmax", 1, 1, 1, {{"src", tmPtr(&layers)}, {"dst", tmPtr(&dst)}}, 1);
    return dst.at<ushort>(0, 0);
}

// The taps are centred on the middle one. Direction 1 runs them along a row and 0 down a column.
cv::Mat stackConv(const cv::Mat &src, const std::vector<float> &taps, int direction, int threads = 1)
{
    // One column of float taps, which is why a single index is enough to address them below.
    cv::Mat kernel(int(taps.size()), 1, CV_32FC1);
    for (size_t i = 0; i < taps.size(); ++i)
        kernel.at<float>(int(i)) = taps[i];
    // Filled with -1 in each channel, a value the hand-worked cases do not expect, so an element
    // left unwritten shows up there.
    cv::Mat dst(src.rows, src.cols, src.type(), cv::Scalar::all(-1));
    runPlanes("ImageStacksConv", src.cols, src.rows, src.rows,
              {{"src", tmPtr(&src)}, {"dst", tmPtr(&dst)}, {"kernel", tmPtr(&kernel)}, {"direction", direction}},
              threads);
    return dst;
}

// Interpolation 0 takes the nearest element and 3 is bilinear. The size is in the order width,
// height, while the Mat constructors elsewhere take rows first.
cv::Mat stackResize(const cv::Mat &src, const cv::Size &size, int interpolation, int threads = 3)
{
    // The zero fill is what lets a test recognise a code that writes nothing.
    cv::Mat dst = cv::Mat::zeros(size, src.type());
    runPlanes("ImageStacksResize", size.width, size.height, size.height,
              {{"src", tmPtr(&src)}, {"dst", tmPtr(&dst)}, {"interpolation", interpolation}}, threads);
    return dst;
}

// The bilinear resize one element at a time: the corners map onto the corners,
// a position p between taps floor(p) and the next above (ceil(p), or floor(p) + 1
// at a whole p), mirrored into the source, each weighted by the distance to the
// other; the four products summed in single precision and rounded half up into
// 0 .. 255.
template <typename T>
cv::Mat stackResizeOneByOne(const cv::Mat &src, const cv::Size &size)
{
    const int cn = src.channels();
    cv::Mat dst = cv::Mat::zeros(size, src.type());
    // Going from 3 columns to 5 gives a step of 2 / 4 = 0.5, so the positions are 0, 0.5, 1, 1.5
    // and 2. A target one element long would divide by zero, so its step is 0 and it samples
    // position 0.
    const double fy = size.height > 1 ? double(src.rows - 1) / double(size.height - 1) : 0.0;
    const double fx = size.width > 1 ? double(src.cols - 1) / double(size.width - 1) : 0.0;
    // An index one past the end repeats the last element: with n = 5, index 5 becomes 2 * 5 - 1 -
    // 5 = 4. The max keeps indexes that are still further out from going negative.
    auto mirror = [](int i, int n) {
        i = std::abs(i);
        return i >= n ? std::max(0, 2 * n - 1 - i) : i;
    };
    // At p = 1.5 the taps are 1 and 2. At p = 2 they are 2 and 3, with weights 1 and 0. Without
    // the step to lo + 1 both taps would be 2, both weights 0, and the element would come out as
    // 0.
    auto taps = [](float p, int &lo, int &hi) {
        lo = int(p);
        hi = int(std::ceil(p));
        if (hi == lo)
            hi = lo + 1;
    };
    for (int y = 0; y < size.height; ++y) {
        // The product is taken in double and narrowed once. The weights come from the narrowed
        // value, and the exact comparison with the kernel depends on those bits.
        const float sy = float(y * fy);
        int y0, y1;
        taps(sy, y0, y1);
        const T *r0 = src.ptr<T>(mirror(y0, src.rows)), *r1 = src.ptr<T>(mirror(y1, src.rows));
        for (int x = 0; x < size.width; ++x) {
            const float sx = float(x * fx);
            int x0, x1;
            taps(sx, x0, x1);
            // Offsets in elements, not pixels, so adding c reaches the same channel of either tap.
            const int a = mirror(x0, src.cols) * cn, b = mirror(x1, src.cols) * cn;
            const float w0 = float(x1) - sx, w1 = sx - float(x0), v0 = float(y1) - sy, v1 = sy - float(y0);
            for (int c = 0; c < cn; ++c) {
                // Keep the order of the factors and of the sum, because float rounding depends on
                // it and the results are compared exactly. A NaN under a tap of weight 0 still
                // makes the sum NaN.
                const float v = float(r0[a + c]) * w0 * v0 + float(r0[b + c]) * w1 * v0 + float(r1[a + c]) * w0 * v1 +
                                float(r1[b + c]) * w1 * v1;
                const float r = std::floor(v + 0.5f);
                // NaN fails both comparisons and becomes 0. A sum of 254.5 was rounded up to 255
                // above, and -3 ends as 0.
                dst.ptr<T>(y)[x * cn + c] = T(r >= 255.0f ? 255 : (r > 0.0f ? int(r) : 0));
            }
        }
    }
    return dst;
}

// A worker whose one request runs "ImageStacksPSNR" over its source against other.
class StackPsnrWorker : public PlaneWorker
{
public:
    QImage other;
    // The kernel's result arrives here through a pointer. It starts at 0 and is not reset between
    // runs, so each measurement takes a new worker.
    double sum = 0.0;
    QImage processImage(const QImage &image, const QVariantMap &, int from, int to) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("ImageStacksPSNR");
        req.src = image.constBits();
        req.srcWidth = image.width();
        req.srcHeight = image.height();
        req.srcBytesPerLine = image.bytesPerLine();
        runThreadWorkerY(&req, {{"image", tmPtr(&other)}, {"value", tmPtr(&sum)}}, true, from, to);
        // The image passes through unchanged, since the result leaves through sum.
        return image;
    }
};

double stackPsnrSum(const QImage &a, const QImage &b, int threads)
{
    FilterWorkerController controller(threads);
    StackPsnrWorker worker;
    worker.other = b;
    controller.processImage(nullptr, &worker, a, ActionProperty("ImageStacksPSNR", {}), 0, 0, 100);
    return worker.sum;
}

QImage stackImage(int w, int h, quint32 seed)
{
    // Alpha is 255 throughout, so premultiplied and plain colours are equal and pixel() gives back
    // what setPixel() stored. The same seed gives the same image.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000u | (rng.generate() & 0xffffffu));
    return image;
}

// A body that counts its copies and the items it ran, and on which thread.
class CountingBody : public ImageStacksBody
{
public:
    // The test owns what these four pointers refer to. Copying a body copies the pointers, so the
    // copies and the original report to the same places.
    QAtomicInt *copies;
    QMutex *lock;
    std::multiset<int> *items;
    std::set<Qt::HANDLE> *threads;
    QString name = QStringLiteral("CountingBody");
    // Set on bodies made by copyBody and false on the one the test built, which lets runRange tell
    // them apart.
    bool isCopy = false;
    QString bodyName() const override { return name; }
    ImageStacksBody *copyBody() const override
    {
        // An atomic count, so that copies may be made on several threads at once.
        copies->ref();
        auto *c = new CountingBody(*this);
        c->isCopy = true;
        return c;
    }
    void runRange(int start, int end) override
    {
        // The containers are shared by the copies and are not thread-safe, so the lock covers both
        // inserts.
        QMutexLocker l(lock);
        // The range excludes end. An item run on the original is stored as a negative number, item
        // 5 as -1005, and so cannot match an expected item.
        for (int i = start; i < end; ++i)
            items->insert(isCopy ? i : -1000 - i);
        threads->insert(QThread::currentThreadId());
    }
};

} // namespace

// The image-stacking kernels against values worked out by hand.
class TstStackingKernels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void argmaxKeepsTheEarliestAndSkipsNaN()
    {
        // The answers are those of a scan that starts at layer 0 and moves on for a strictly
        // greater value, so the second 3 does not replace the first.
        QCOMPARE(stackArgmax({1, 3, 3}), 1);
        QCOMPARE(stackArgmax({2, 2}), 0);
        QCOMPARE(stackArgmax({2, kStackNaN}), 0);
        QCOMPARE(stackArgmax({2, kStackNaN, 3}), 2);
        // With NaN in layer 0, the test 2 > NaN is false and the index stays at 0.
        QCOMPARE(stackArgmax({kStackNaN, 2}), 0);
        QCOMPARE(stackArgmax({5}), 0);
    }

    void laplacianResultCopiesTheChosenLayer()
    {
        QVector<cv::Mat> layers = {cv::Mat(1, 2, CV_32FC3, cv::Scalar(1, 2, 3)), cv::Mat(1, 2, CV_32FC3, cv::Scalar(4, 5, 6))};
        // One layer index per pixel: the first pixel takes layer 1 and the second layer 0, hence
        // 4, 5, 6 and then 1, 2, 3.
        std::vector<ushort> best{1, 0};
        // A bare buffer of 2 pixels by 3 channels. It carries no row length, so the width goes in
        // as an argument.
        Plane dst(6, 0.0f);
        runPlanes("ISLaplacianResult", 2, 1, 1,
                  {{"laplacians", tmPtr(&layers)}, {"best_re", tmPtr(best.data())}, {"dst", tmPtr(dst.data())}, {"width", 2}},
                  1);
        QCOMPARE(dst, (Plane{4, 5, 6, 1, 2, 3}));
    }

    void psnrSums()
    {
        const QImage a = stackImage(9, 7, 3);
        QCOMPARE(stackPsnrSum(a, a, 3), 0.0);
        // One pixel differing by (3, 6, 9) in red, green and blue adds (9 + 36 + 81) / 3.
        QImage b = a.copy();
        const QRgb p = a.pixel(4, 2);
        // Flipping the two low bits of red keeps it within 0 .. 255 and always changes it, by 1 or
        // by 3. Green and blue stay as they are.
        b.setPixel(4, 2, qRgb(qRed(p) ^ 3, qGreen(p), qBlue(p)));
        const int dr = std::abs(qRed(p) - (qRed(p) ^ 3));
        // The squared difference is averaged over three channels, so a red change of 3 adds 9 / 3
        // = 3.
        QCOMPARE(stackPsnrSum(a, b, 2), dr * dr / 3.0);
        // A second image one row shorter: its last row stands for the first's last row.
        QImage shorter = a.copy(0, 0, 9, 6);
        QImage expectedSecond = a.copy();
        for (int x = 0; x < 9; ++x)
            expectedSecond.setPixel(x, 6, a.pixel(x, 5));
        const double viaShort = stackPsnrSum(a, shorter, 1);
        // Rules out the next comparison holding merely because both sums are 0.
        QVERIFY(viaShort > 0.0);
        QCOMPARE(viaShort, stackPsnrSum(a, expectedSecond, 1));
        // The band count changes only the rounding.
        const QImage c = stackImage(9, 7, 4);
        const double one = stackPsnrSum(a, c, 1), many = stackPsnrSum(a, c, 5);
        // Adding doubles in another grouping may change the last bits, so the tolerance is
        // relative to the sum.
        QVERIFY(std::fabs(one - many) <= 1e-9 * one);
    }

    void funcRunsEachItemOnItsOwnCopy()
    {
        QAtomicInt copies(0);
        QMutex lock;
        std::multiset<int> items;
        std::set<Qt::HANDLE> threads;
        CountingBody body;
        body.copies = &copies;
        body.lock = &lock;
        body.items = &items;
        body.threads = &threads;
        // The cast comes before the pointer loses its type: an address read back as the base class
        // must have been stored as one.
        runPlanes("ImageStacksFunc", 1, 1, 37, {{"func", "CountingBody"}, {"invoker", tmPtr(static_cast<ImageStacksBody *>(&body))}}, 4);
        // One copy for each item, not for each band or thread.
        QCOMPARE(copies.loadRelaxed(), 37);
        std::multiset<int> expected;
        for (int i = 0; i < 37; ++i)
            expected.insert(i);
        // A multiset keeps duplicates, so an item run twice fails here just as a missing one does.
        QCOMPARE(items, expected);
        // The items ran on worker threads and not on the calling one.
        QVERIFY(!threads.count(QThread::currentThreadId()));
        // A name differing only in letter case runs nothing.
        items.clear();
        runPlanes("ImageStacksFunc", 1, 1, 5, {{"func", "countingbody"}, {"invoker", tmPtr(static_cast<ImageStacksBody *>(&body))}}, 2);
        QVERIFY(items.empty());
        // The count is still 37, so the mismatched name did not even cause a copy.
        QCOMPARE(copies.loadRelaxed(), 37);
    }

    void convMirrorsDifferentlyAtTheEnds()
    {
        const cv::Mat row = (cv::Mat_<float>(1, 3) << 1, 2, 3);
        const cv::Mat column = row.t();
        // Tap 3 lies one right of the centre, so each element takes its right neighbour. Past the
        // end the last element repeats, giving 2, 3, 3.
        const cv::Mat h1 = stackConv(row, {0, 0, 0, 1, 0}, 1);
        // Tap 1 takes the left neighbour. Before the start the row mirrors around its first
        // element without repeating it, so index -1 reads index 1 and gives 2, 1, 2.
        const cv::Mat h2 = stackConv(row, {0, 1, 0, 0, 0}, 1);
        QCOMPARE(std::vector<float>(h1.begin<float>(), h1.end<float>()), (std::vector<float>{2, 3, 3}));
        QCOMPARE(std::vector<float>(h2.begin<float>(), h2.end<float>()), (std::vector<float>{2, 1, 2}));
        const cv::Mat v1 = stackConv(column.clone(), {0, 0, 0, 1, 0}, 0);
        const cv::Mat v2 = stackConv(column.clone(), {0, 1, 0, 0, 0}, 0);
        QCOMPARE(std::vector<float>(v1.begin<float>(), v1.end<float>()), (std::vector<float>{2, 3, 3}));
        QCOMPARE(std::vector<float>(v2.begin<float>(), v2.end<float>()), (std::vector<float>{2, 1, 2}));
        // Three channels, threads agree.
        cv::Mat rgb(9, 11, CV_32FC3);
        cv::randu(rgb, 0, 255);
        // A largest difference of 0 means equality in each element, with no tolerance for where
        // the bands are cut.
        QCOMPARE(cv::norm(stackConv(rgb, {0.05f, 0.25f, 0.4f, 0.25f, 0.05f}, 0, 1),
                          stackConv(rgb, {0.05f, 0.25f, 0.4f, 0.25f, 0.05f}, 0, 4), cv::NORM_INF),
                 0.0);
    }

    void resize()
    {
        cv::Mat bytes(4, 5, CV_8UC3);
        cv::randu(bytes, 0, 256);
        // At an unchanged size the positions are whole numbers, so one tap has weight 1 and the
        // bytes come back exactly.
        QCOMPARE(cv::norm(stackResize(bytes, bytes.size(), 3), bytes, cv::NORM_INF), 0.0);
        const cv::Mat cols = (cv::Mat_<float>(1, 3) << 10, 11, 12);
        cv::Mat two;
        cv::vconcat(cols, cols, two);
        // The column positions are 0, 0.5, 1, 1.5 and 2, and halves go up: 0.5 picks 11 and 1.5
        // picks 12.
        const cv::Mat nearest = stackResize(two, cv::Size(5, 2), 0);
        QCOMPARE(std::vector<float>(nearest.begin<float>(), nearest.begin<float>() + 5),
                 (std::vector<float>{10, 11, 11, 12, 12}));
        // Other codes write nothing.
        QCOMPARE(cv::countNonZero(stackResize(two, cv::Size(5, 2), 1)), 0);
        // Bilinear float results are whole numbers 0 .. 255 with the corners kept.
        cv::Mat f(7, 6, CV_32FC1);
        // The range passes both ends of 0 .. 255, so that clamping has something to do.
        cv::randu(f, -20, 280);
        const cv::Mat r = stackResize(f, cv::Size(4, 3), 3);
        for (float v : std::vector<float>(r.begin<float>(), r.end<float>()))
            QVERIFY(v == std::floor(v) && v >= 0 && v <= 255);
        QCOMPARE(r.at<float>(0, 0), std::min(255.0f, std::max(0.0f, std::floor(f.at<float>(0, 0) + 0.5f))));
        // The last row maps to 2 * (6 / 2) = 6 and the last column to 3 * (5 / 3) = 5, so this
        // corner is one source value, rounded and clamped.
        QCOMPARE(r.at<float>(2, 3), std::min(255.0f, std::max(0.0f, std::floor(f.at<float>(6, 5) + 0.5f))));
    }

    // Bilinear resizes down and up of odd sizes, float (NaN and values outside
    // 0 .. 255 among them) and byte matrices of one and three channels, at 1, 3
    // and 8 threads: every element as the one-by-one resize gives it.
    void bilinearResizeAsOneByOne()
    {
        // A fixed seed keeps the inputs the same from run to run.
        cv::RNG rng(11);
        for (const cv::Size &from : {cv::Size(23, 13), cv::Size(9, 5), cv::Size(2, 3)}) {
            for (const cv::Size &to : {cv::Size(11, 7), cv::Size(17, 11), cv::Size(1, 1)}) {
                for (int type : {CV_32FC3, CV_32FC1, CV_8UC3, CV_8UC1}) {
                    cv::Mat src(from, type);
                    if (CV_MAT_DEPTH(type) == CV_32F) {
                        rng.fill(src, cv::RNG::UNIFORM, -20, 280);
                        // The index counts elements, so the NaN is the second channel of the first
                        // pixel with three channels and the second pixel with one.
                        src.ptr<float>(from.height / 2)[1] = kStackNaN;
                    } else {
                        rng.fill(src, cv::RNG::UNIFORM, 0, 256);
                    }
                    const cv::Mat want = CV_MAT_DEPTH(type) == CV_32F ? stackResizeOneByOne<float>(src, to)
                                                                      : stackResizeOneByOne<uchar>(src, to);
                    for (int threads : {1, 3, 8}) {
                        const cv::Mat got = stackResize(src, to, 3, threads);
                        cv::Mat differs;
                        cv::compare(got, want, differs, cv::CMP_NE);
                        // countNonZero takes a single channel, so the mask is first viewed as one
                        // channel with more columns.
                        QVERIFY2(cv::countNonZero(differs.reshape(1)) == 0,
                                 qPrintable(QStringLiteral("%1 x %2 to %3 x %4, type %5, %6 threads")
                                                .arg(from.width)
                                                .arg(from.height)
                                                .arg(to.width)
                                                .arg(to.height)
                                                .arg(type)
                                                .arg(threads)));
                    }
                }
            }
        }
    }

    void gray()
    {
        // Channels are in the order blue, green, red, so the 255 in third place is pure red.
        cv::Mat white(1, 1, CV_8UC3, cv::Scalar(255, 255, 255)), red(1, 1, CV_8UC3, cv::Scalar(0, 0, 255));
        cv::Mat g(1, 1, CV_32FC1);
        // A div of 0 leaves the grey unscaled, and white stays 255.
        runPlanes("ImageStacksGray", 1, 1, 1, {{"src", tmPtr(&white)}, {"dst", tmPtr(&g)}, {"div", 0.0f}}, 1);
        QCOMPARE(g.at<float>(0, 0), 255.0f);
        runPlanes("ImageStacksGray", 1, 1, 1, {{"src", tmPtr(&red)}, {"dst", tmPtr(&g)}, {"div", 1.0f}}, 1);
        // Red weighs 0.299, and 255 * 0.299 = 76.245. From a byte source the grey is a whole
        // number even in a float matrix.
        QCOMPARE(g.at<float>(0, 0), 76.0f);
        cv::Mat redf(1, 1, CV_32FC3, cv::Scalar(0, 0, 255));
        runPlanes("ImageStacksGray", 1, 1, 1, {{"src", tmPtr(&redf)}, {"dst", tmPtr(&g)}, {"div", 1.0f}}, 1);
        // A float source keeps the fraction in a float destination. The byte destination below
        // cuts it to 76.
        QCOMPARE(g.at<float>(0, 0), 255.0f * 0.299f);
        cv::Mat g8(1, 1, CV_8UC1);
        runPlanes("ImageStacksGray", 1, 1, 1, {{"src", tmPtr(&redf)}, {"dst", tmPtr(&g8)}, {"div", 1.0f}}, 1);
        QCOMPARE(int(g8.at<uchar>(0, 0)), 76);
    }

    void resultRoundsAndClamps()
    {
        cv::Mat src(1, 2, CV_32FC3);
        src.at<cv::Vec3f>(0, 0) = cv::Vec3f(-3.0f, 127.5f, 300.0f);
        src.at<cv::Vec3f>(0, 1) = cv::Vec3f(kStackNaN, 0.49f, 254.5f);
        QImage dst(2, 1, QImage::Format_ARGB32);
        // Starting from transparent shows that the alpha of 255 expected below is written by the
        // kernel.
        dst.fill(0);
        const QImage out = runPixels("ImageStacksResult", dst, dst, {{"src", tmPtr(&src)}}, 1);
        // The source is in blue, green, red order: 300 clamps to red 255, 127.5 rounds up to green
        // 128 and -3 clamps to blue 0.
        QCOMPARE(out.pixel(0, 0), qRgba(255, 128, 0, 255));
        // Here 254.5 rounds up to red 255, 0.49 down to green 0, and NaN becomes blue 0.
        QCOMPARE(out.pixel(1, 0), qRgba(255, 0, 0, 255));
    }

    void expandReduceZero()
    {
        cv::Mat src(2, 2, CV_32FC3, cv::Scalar(1, 2, 3));
        cv::Mat big = cv::Mat::zeros(4, 4, CV_32FC3);
        // The items are the 2 source rows, not the 4 written ones. Source pixel (x, y) lands on
        // (2x, 2y) and the gaps keep their zeros.
        runPlanes("ImageStacksExpand", 2, 2, 2, {{"src", tmPtr(&src)}, {"dst", tmPtr(&big)}}, 2);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(big.at<cv::Vec3f>(y, x), (y % 2 == 0 && x % 2 == 0) ? cv::Vec3f(1, 2, 3) : cv::Vec3f(0, 0, 0));
        // Each pixel holds its own row and column, so a reduced pixel tells where it was read
        // from.
        cv::Mat ramp(5, 5, CV_32FC3);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                ramp.at<cv::Vec3f>(y, x) = cv::Vec3f(float(y), float(x), 7);
        cv::Mat small = cv::Mat::zeros(3, 3, CV_32FC3);
        runPlanes("ImageStacksReduce", 3, 3, 3, {{"src", tmPtr(&ramp)}, {"dst", tmPtr(&small)}}, 2);
        // Row 2, column 1 of the small matrix reads row 4, column 2 of the ramp. The items are the
        // rows of the destination.
        QCOMPARE(small.at<cv::Vec3f>(2, 1), cv::Vec3f(4, 2, 7));
        // Another type: nothing written.
        cv::Mat grey(5, 5, CV_32FC1, cv::Scalar(9)), out1 = cv::Mat::zeros(3, 3, CV_32FC1);
        runPlanes("ImageStacksReduce", 3, 3, 3, {{"src", tmPtr(&grey)}, {"dst", tmPtr(&out1)}}, 1);
        QCOMPARE(cv::countNonZero(out1), 0);
        // Zero clears only its rows.
        cv::Mat z(3, 2, CV_32FC1, cv::Scalar(5));
        // endN is excluded, so 1 .. 2 means row 1 alone, and the 5s above and below it must
        // survive.
        runOneBand("ImageStacksZero", 2, 3, {{"startN", 1}, {"endN", 2}, {"dst", tmPtr(&z)}}, false);
        QCOMPARE(z.at<float>(0, 1), 5.0f);
        QCOMPARE(z.at<float>(1, 0), 0.0f);
        QCOMPARE(z.at<float>(1, 1), 0.0f);
        QCOMPARE(z.at<float>(2, 0), 5.0f);
    }
};

// The class declares Q_OBJECT in a source file, so the moc output has to be included here, after
// the class it describes.
LV_TEST_CLASS(TstStackingKernels)
#include "tst_stackingkernels.moc"
