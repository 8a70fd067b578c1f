/*
 * Checks focus stacking by calling FilterImageStacksWorker's stages inside a worker job and
 * comparing the results with values worked out by hand or by direct loops. Whole merges go through
 * focusBlend, whose result lists the shots first and the merged picture last. Lower stages, such
 * as the window measures and the base rule, are recomputed here pixel by pixel. Shots are float
 * matrices in blue, green, red order, so pictures coming back as QImage are converted before being
 * measured.
 */
#include "LvTest.h"

#include "StackFixture.h"

#include <opencv2/imgproc.hpp>

using namespace StackFixture;

namespace {

std::vector<QImage> focusBlend(const std::vector<cv::Mat> &shots, int threads = 4, bool cancel = false)
{
    // Starts with one null image, so an empty list afterwards proves that blendFocus ran and
    // returned nothing.
    std::vector<QImage> out{QImage()};
    runJob(threads, [&](StackJobWorker &w, int from, int to) {
        if (cancel)
            w.controller()->abortRequest(QStringLiteral("test"));
        out = w.blendFocus(shots, {}, from, to);
    });
    return out;
}

// The mirror of a 5-pixel axis, written out: -2 -> 2, -1 -> 1, 5 -> 4, 6 -> 3.
int focusMirror5(int i)
{
    // Indexed by i + 2, so i must lie in -2 .. 6, exactly what a 5-wide window centred on 0 .. 4
    // can reach. The edge pixel repeats past the far end (5 reads 4) but not before the near end
    // (-1 reads 1).
    static const int table[9] = {2, 1, 0, 1, 2, 3, 4, 4, 3};
    return table[i + 2];
}

// Both sides are rounded and clamped to 8 bits first, so a float shot is judged at the same
// precision as a merged image.
double focusPsnr(const cv::Mat &a, const cv::Mat &b)
{
    cv::Mat a8, b8;
    a.convertTo(a8, CV_8UC3);
    b.convertTo(b8, CV_8UC3);
    return cv::PSNR(a8, b8);
}

cv::Mat focusMatrix(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat m(rgb.height(), rgb.width(), CV_8UC3);
    // Rows are copied one by one because QImage pads each scan line to a multiple of 4 bytes: 3
    // RGB888 pixels take 9 bytes but the line takes 12.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(m.ptr(y), rgb.constScanLine(y), size_t(rgb.width()) * 3);
    cv::Mat bgr;
    cv::cvtColor(m, bgr, cv::COLOR_RGB2BGR);
    cv::Mat f;
    bgr.convertTo(f, CV_32FC3);
    return f;
}

} // namespace

// Focus fusion over Laplacian pyramids.
class TstStackFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void depth()
    {
        // The smaller side decides, here the second argument. The expected depths equal
        // floor(log2(side / 32)), but not below 0: 63 gives 0, 64 gives 1, 127 still 1, and 4000 /
        // 32 = 125 gives 6.
        const int sides[] = {1, 16, 17, 63, 64, 127, 128, 4000};
        const int depths[] = {0, 0, 0, 0, 1, 1, 2, 6};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(FilterImageStacksWorker::focusDepth(sides[i] + 3, sides[i]), depths[i]);
    }

    void oneOrTwoIdenticalShotsGiveTheShot()
    {
        // Merging equal shots must change no pixel, so the last image has to match the first
        // exactly.
        const cv::Mat shot = randomShot(70, 90, 11);
        const std::vector<QImage> one = focusBlend({shot});
        QCOMPARE(one.size(), size_t(2));
        QCOMPARE(maxImageDifference(one[1], one[0]), 0);
        const std::vector<QImage> two = focusBlend({shot, shot});
        QCOMPARE(two.size(), size_t(3));
        QCOMPARE(maxImageDifference(two[2], two[0]), 0);
    }

    void windowMeasures()
    {
        const uchar values[25] = {0, 10, 10, 200, 3, 10, 10, 50, 50, 3, 7, 7, 7, 200, 200, 0, 0, 50, 10, 9, 9, 9, 9, 9, 9};
        const cv::Mat gray(5, 5, CV_8UC1, const_cast<uchar *>(values));
        const cv::Mat e = FilterImageStacksWorker::entropy(gray, 5);
        const cv::Mat d = FilterImageStacksWorker::deviation(gray, 5);
        // The histogram covers the whole image, not the window: 10 occurs 5 times among the 25
        // pixels, so its share is 0.2 wherever the window stands.
        int counts[256] = {};
        for (uchar v : values)
            ++counts[v];
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                double s = 0.0, sum = 0.0;
                std::vector<double> window;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int v = gray.at<uchar>(focusMirror5(y + dy), focusMirror5(x + dx));
                        // Each window pixel adds its grey value times the log of that value's
                        // share, so a 10 adds 10 * ln(0.2), about -16.1. Zeros would add nothing.
                        if (v)
                            s += v * std::log(counts[v] / 25.0);
                        sum += v;
                        window.push_back(v);
                    }
                const double mean = sum / 25.0;
                double sq = 0.0;
                for (double v : window)
                    sq += (mean - v) * (mean - v);
                // The sum is negative and the measure is its opposite, hence the double minus. The
                // tolerance is relative for large values and absolute below 1.
                QVERIFY(std::fabs(e.at<float>(y, x) - -s) < 1e-3 * std::max(1.0, std::fabs(s)));
                // The expected deviation is the mean squared difference, with no square root
                // taken.
                QVERIFY(std::fabs(d.at<float>(y, x) - sq / 25.0) < 1e-3 * std::max(1.0, sq / 25.0));
            }
    }

    void baseRuleTakesTheMeanOfTheTwoChoices()
    {
        // Smaller side 20: depth 0, the base rule at full resolution.
        std::vector<cv::Mat> shots{randomShot(20, 24, 1), randomShot(20, 24, 2), randomShot(20, 24, 3)};
        // The pointer difference is the shot's index, so the blur sigmas are 1.0, 1.7 and 2.4.
        // Different sharpness lets the two measures prefer different shots.
        for (cv::Mat &s : shots)
            cv::GaussianBlur(s, s, cv::Size(0, 0), 1.0 + 0.7 * (&s - &shots[0]));
        cv::Mat fused;
        QVector<cv::Mat> entropies, deviations;
        runJob(2, [&](StackJobWorker &w, int from, int to) {
            QVector<cv::Mat> base(shots.begin(), shots.end());
            fused = w.get_fused_base(base, 5, from, to);
            for (const cv::Mat &s : shots) {
                cv::Mat g(s.rows, s.cols, CV_8UC1);
                w.convertToGray(s, g, from, to);
                entropies.append(w.entropy(g, 5));
                deviations.append(w.deviation(g, 5));
            }
        });
        int mixed = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                int e = 0, d = 0;
                for (int i = 1; i < 3; ++i) {
                    // The strict comparison keeps the earlier shot on a tie, for both measures.
                    if (entropies[i].at<float>(y, x) > entropies[e].at<float>(y, x))
                        e = i;
                    if (deviations[i].at<float>(y, x) > deviations[d].at<float>(y, x))
                        d = i;
                }
                // Counts pixels where the measures disagree. Without at least one, the mean of two
                // choices would be indistinguishable from simply picking a shot.
                mixed += e != d;
                const cv::Vec3f a = shots[size_t(e)].at<cv::Vec3f>(y, x), b = shots[size_t(d)].at<cv::Vec3f>(y, x);
                // The comparison is on floats, so the expected value is formed in single precision
                // as (a + b) * 0.5 rather than in double.
                QCOMPARE(fused.at<cv::Vec3f>(y, x), cv::Vec3f((a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f));
            }
        QVERIFY(mixed > 0);
    }

    void smallShotsFuse_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::newRow("16x16") << 16 << 16;
        QTest::newRow("2x9") << 2 << 9;
        QTest::newRow("1x1") << 1 << 1;
    }
    void smallShotsFuse()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        // Sides of 1 and 2 are narrower than a 5-pixel window, so these shots exercise the border
        // handling; only the count and size of the results are checked.
        const std::vector<QImage> out = focusBlend({randomShot(rows, cols, 5), randomShot(rows, cols, 6)});
        QCOMPARE(out.size(), size_t(3));
        QCOMPARE(out[2].size(), QSize(cols, rows));
    }

    void halvesInFocusFuseToTheSharpPicture()
    {
        cv::Mat picture = randomShot(256, 320, 21);
        cv::GaussianBlur(picture, picture, cv::Size(0, 0), 1.2);
        cv::Mat blurred;
        cv::GaussianBlur(picture, blurred, cv::Size(0, 0), 3.0);
        cv::Mat left = picture.clone(), right = picture.clone();
        // Each shot is blurred on the side it is named after: left is sharp only from column 160
        // on, right only before it.
        blurred.colRange(0, 160).copyTo(left.colRange(0, 160));
        blurred.colRange(160, 320).copyTo(right.colRange(160, 320));
        const std::vector<QImage> out = focusBlend({left, right});
        QCOMPARE(out.size(), size_t(3));
        const double fused = focusPsnr(focusMatrix(out[2]), picture);
        const double best = std::max(focusPsnr(left, picture), focusPsnr(right, picture));
        QVERIFY2(fused >= 30.0, qPrintable(QString::number(fused)));
        // Beating the better input by 5 dB shows that detail was taken from both shots; returning
        // either one unchanged would fail.
        QVERIFY2(fused >= best + 5.0, qPrintable(QString("%1 %2").arg(fused).arg(best)));
    }

    void cancelGivesNothing()
    {
        // The abort is raised before blendFocus starts, so no partial list may come back. The next
        // line expects the same empty list when there are no shots.
        QVERIFY(focusBlend({randomShot(80, 80, 1), randomShot(80, 80, 2)}, 2, true).empty());
        QVERIFY(focusBlend({}).empty());
    }
};

LV_TEST_CLASS(TstStackFocus)
#include "tst_stackfocus.moc"
