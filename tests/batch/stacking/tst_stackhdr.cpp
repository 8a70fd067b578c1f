/*
 * Checks the HDR merge: each shot gets the tone-mapping look, the looked shots are fused, and the
 * list returned holds the received shots followed by the fused picture. hdrLookOf runs FilterHDR
 * directly to give a reference for blendHDR, which hdrBlend calls on copies. The remaining tests
 * cover the fusion alone, its pyramid depth, the progress reported by stage and cancellation at
 * several points.
 */
#include "LvTest.h"

#include "FilterHDR.h"
#include "StackFixture.h"
#include "ToneMappingParameters.h"

using namespace StackFixture;

namespace {

// A smooth coloured shot with texture, whole values 0 .. 255.
cv::Mat hdrShot(int rows, int cols, float gain)
{
    cv::Mat m(rows, cols, CV_32FC3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // A diagonal pattern that repeats every 23 steps gives texture to the first channel,
            // while the other two are plain ramps. At gain 1 the top left pixel is (40, 60, 90).
            const float t = float((x * 7 + y * 3) % 23) / 23.0f;
            // Flooring keeps the values whole, so converting a shot to 8 bits loses nothing and
            // pixels can be compared exactly.
            m.at<cv::Vec3f>(y, x) = cv::Vec3f(std::min(255.0f, std::floor(gain * (40 + 100 * t))),
                                              std::min(255.0f, std::floor(gain * (60 + 30 * float(y) / rows))),
                                              std::min(255.0f, std::floor(gain * (90 + 60 * float(x) / cols))));
        }
    return m;
}

// The HDR look the merge gives one shot, run on the look directly.
QImage hdrLookOf(const cv::Mat &shot)
{
    QImage expected(shot.cols, shot.rows, QImage::Format_ARGB32);
    runJob(2, [&](StackJobWorker &w, int from, int to) {
        cv::Mat bytes;
        shot.convertTo(bytes, CV_8UC3);
        // These settings have to equal the ones blendHDR applies to its shots, since the tests
        // compare the two results to within 1.
        ToneMappingParameters record;
        record.pixel_bytes = 3;
        record.passes[0].power = 35.0f;
        record.passes[0].blur = 18.0f;
        FilterHDR look;
        look.setController(w.controller());
        look.apply_parameters(record);
        // The look works in place on bytes, so the loop below reads the finished pixels from the
        // same buffer.
        look.process_8bit_rgb_image(bytes.ptr<uchar>(), shot.cols, shot.rows, from, to);
        for (int y = 0; y < shot.rows; ++y)
            for (int x = 0; x < shot.cols; ++x) {
                const cv::Vec3b p = bytes.at<cv::Vec3b>(y, x);
                // Element 2 is red and element 0 blue, hence the swapped order.
                expected.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            }
    });
    return expected;
}

std::vector<QImage> hdrBlend(const std::vector<cv::Mat> &shots, int threads = 3)
{
    std::vector<QImage> out;
    runJob(threads, [&](StackJobWorker &w, int from, int to) {
        // Copying a cv::Mat shares its pixels. The clones keep the caller's shots untouched and
        // give {shot, shot} two separate buffers; otherwise an in-place change to one would also
        // hit the other.
        std::vector<cv::Mat> copies;
        for (const cv::Mat &s : shots)
            copies.push_back(s.clone());
        out = w.blendHDR(copies, {}, from, to);
    });
    return out;
}

} // namespace

// Exposure fusion of HDR-looked shots.
class TstStackHdr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneOrTwoIdenticalShotsGiveTheLook()
    {
        const cv::Mat shot = hdrShot(48, 64, 1.0f);
        const QImage look = hdrLookOf(shot);
        const std::vector<QImage> one = hdrBlend({shot});
        QCOMPARE(one.size(), size_t(2));
        // One level of difference is allowed for rounding on the way through the float fusion.
        QVERIFY(maxImageDifference(one[1], look) <= 1);
        const std::vector<QImage> two = hdrBlend({shot, shot});
        QCOMPARE(two.size(), size_t(3));
        QVERIFY(maxImageDifference(two[2], look) <= 1);
        // The shots come back as received, not looked.
        for (int y = 0; y < shot.rows; y += 7)
            for (int x = 0; x < shot.cols; x += 5) {
                // The float values are whole, so the casts to int are exact. Every 7th row and 5th
                // column is sampled.
                const cv::Vec3f p = shot.at<cv::Vec3f>(y, x);
                QCOMPARE(one[0].pixel(x, y), qRgb(int(p[2]), int(p[1]), int(p[0])));
            }
    }

    void neutralShotsFuseToTheirMean()
    {
        std::vector<cv::Mat> prepared;
        // Flat grey shots have no detail or colour to favour one of them, so the result is the
        // plain mean: (60 + 120 + 180) / 3 = 120. The fused matrix is scaled to 0 .. 1, giving 120
        // / 255, about 0.47.
        for (float v : {60.0f, 120.0f, 180.0f})
            prepared.push_back(cv::Mat(20, 30, CV_32FC3, cv::Scalar(v, v, v)));
        cv::Mat fused;
        runJob(4, [&](StackJobWorker &w, int from, int to) { w.HDRmergeProcess(prepared, fused, from, to); });
        QCOMPARE(fused.size(), cv::Size(30, 20));
        QVERIFY(maxDifference(fused, cv::Mat(20, 30, CV_32FC3, cv::Scalar::all(120.0 / 255.0))) < 1e-5);
    }

    void depth()
    {
        // The depth is floor(log2(smaller side)): 3 gives 1, 1000 gives 9 because it is below
        // 1024, and 3000 gives 11.
        const int sides[] = {1, 2, 3, 1000, 1024, 3000};
        const int depths[] = {0, 1, 1, 9, 10, 11};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(FilterImageStacksWorker::hdrDepth(sides[i], sides[i] + 5), depths[i]);
        const std::vector<QImage> small = hdrBlend({hdrShot(5, 7, 1.0f), hdrShot(5, 7, 0.6f)});
        QCOMPARE(small.size(), size_t(3));
        QCOMPARE(small[2].size(), QSize(7, 5));
        QVERIFY(hdrBlend({}).empty());
    }

    void progressFollowsTheStages()
    {
        const std::vector<cv::Mat> shots{hdrShot(32, 40, 0.5f), hdrShot(32, 40, 1.0f), hdrShot(32, 40, 1.4f)};
        std::vector<QImage> out;
        // One thread and a range of 0 to 1000 make the stage edges predictable. Three looks split
        // the first 20 into 6, 13 and 20, rounded down; four result images split the last 280 into
        // steps of 70.
        const QList<int> progress = runJobWithProgress(1, [&](StackJobWorker &w, int from, int to) {
            out = w.blendHDR(shots, {}, from, to);
        }, 0, 1000);
        QCOMPARE(out.size(), size_t(4));
        // "hdr" 0-6-13-20, "merge" 20-720, "result" 720-790-860-930-1000.
        for (int edge : {6, 13, 20, 790, 860, 930, 1000})
            QVERIFY2(progress.contains(edge), qPrintable(QString::number(edge)));
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i] >= progress[i - 1]);
        // Searching from the end finds the last report of the merge stage. The edge checks above
        // already proved that a value of at most 720 exists, so the iterator can be dereferenced.
        // 715 leaves a little room for rounding.
        const int lastMerge = *std::find_if(progress.rbegin(), progress.rend(), [](int v) { return v <= 720; });
        QVERIFY(lastMerge >= 715);
        QVERIFY(progress.first() >= 0 && progress.last() == 1000);
    }

    void cancelGivesNothing_data()
    {
        // With progress running from 0 to 1000, 3 falls in the first look and 200 in the merge. 0
        // stands for an abort raised before blendHDR is called.
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("looks") << 3;
        QTest::newRow("merge") << 200;
        QTest::newRow("before") << 0;
    }
    void cancelGivesNothing()
    {
        QFETCH(int, cancelAt);
        const std::vector<cv::Mat> shots{hdrShot(300, 400, 0.5f), hdrShot(300, 400, 1.0f), hdrShot(300, 400, 1.4f)};
        // Filled beforehand, so the list is empty at the end only if blendHDR returned an empty
        // one.
        std::vector<QImage> out{QImage()};
        runJobWithProgress(1, [&](StackJobWorker &w, int from, int to) {
            if (cancelAt == 0)
                w.controller()->abortRequest(QStringLiteral("test"));
            out = w.blendHDR(shots, {}, from, to);
        }, 0, 1000, cancelAt);
        QVERIFY(out.empty());
    }
};

LV_TEST_CLASS(TstStackHdr)
#include "tst_stackhdr.moc"
