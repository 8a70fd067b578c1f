/*
 * Checks how the stacking worker aligns shots onto the first one, calling its alignImage and
 * findMatches inside a filter job. alignRun sends whole shots through alignImage and hands back
 * the list together with the fallback flag. alignPairs goes one level deeper: it fills the match
 * caches by hand, so the acceptance rules can be tested with exact numbers instead of detected
 * features. The shots come from generated pictures with fixed seeds, so each run sees the same
 * input.
 */
#include "LvTest.h"

#include "CoSettings.h"
#include "StackFixture.h"

#include <cmath>

using namespace StackFixture;

namespace {

using AlignShots = std::vector<cv::Mat>;

// Aligns shots in a filter job; fellBack receives the worker's flag.
AlignShots alignRun(const AlignShots &shots, const QVariantMap &parameters, bool *fellBack = nullptr,
                    bool cancelFirst = false)
{
    AlignShots out;
    StackJobWorker worker;
    runJobOn(worker, 3, [&](StackJobWorker &w, int from, int to) {
        // The abort is requested within the job, before alignment starts, so the outcome does not
        // depend on timing.
        if (cancelFirst)
            w.controller()->abortRequest(QStringLiteral("test"));
        out = w.alignImage(shots, parameters, from, to);
    });
    // The worker is a local of this function and not of the job, so its flag can still be read
    // once the job has run.
    if (fellBack)
        *fellBack = worker.alignmentFellBack();
    return out;
}

const QVariantMap kAlignOn{{"usealign", true}};

ImageStaking::KeyPoint alignPoint(float x, float y)
{
    ImageStaking::KeyPoint kp;
    kp.x = x;
    kp.y = y;
    kp.size = 9;
    return kp;
}

// The pairs findMatches gives for filled caches: query rows against train rows
// (one-value descriptors), train keypoints at (10 r, 20 r), query at (q, 3 q).
std::vector<std::pair<cv::Point2f, cv::Point2f>> alignPairs(const std::vector<float> &query,
                                                            const std::vector<float> &train)
{
    ImageStaking::MatchBuf a, b;
    // Keypoint q belongs to descriptor row q, so both must be filled in the same order and number.
    for (size_t q = 0; q < query.size(); ++q)
        a.keypoints.push_back(alignPoint(float(q), float(3 * q)));
    for (size_t r = 0; r < train.size(); ++r)
        b.keypoints.push_back(alignPoint(float(10 * r), float(20 * r)));
    // Each value becomes one row of a single column, so the distance between two descriptors is
    // simply the difference of their values.
    a.descriptors = cv::Mat(query, true);
    b.descriptors = cv::Mat(train, true);
    // 3000 x 10 is detected at 1500 x 5: positions come back doubled.
    cv::Mat image1(10, 3000, CV_32FC3, cv::Scalar::all(0)), image2(10, 100, CV_32FC3, cv::Scalar::all(0));
    std::vector<cv::Point2f> p1, p2;
    runJob(2, [&](StackJobWorker &w, int from, int to) { w.findMatches(image1, image2, p1, p2, a, b, from, to); });
    std::vector<std::pair<cv::Point2f, cv::Point2f>> pairs;
    for (size_t i = 0; i < p1.size(); ++i)
        pairs.push_back({p1[i], p2[i]});
    return pairs;
}

} // namespace

// Alignment of shots onto the first by matched features.
class TstStackAlign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneShotOrNoAlignmentKeepsTheList()
    {
        const cv::Mat one = asShot(texturedPicture(120, 160, 1));
        const AlignShots single = alignRun({one}, kAlignOn);
        QCOMPARE(single.size(), size_t(1));
        QCOMPARE(maxDifference(single[0], one), 0.0);
        const AlignShots two{one, asShot(texturedPicture(100, 150, 2))};
        // A missing "usealign" has to act like false.
        for (const QVariantMap &p : {QVariantMap{{"usealign", false}}, QVariantMap()}) {
            const AlignShots same = alignRun(two, p);
            QCOMPARE(same.size(), size_t(2));
            QCOMPARE(same[1].size(), cv::Size(150, 100));
            // Compares the data pointers: without alignment the shot is passed on with its pixels
            // shared, neither copied nor cropped to a common size.
            QCOMPARE(same[1].data, two[1].data);
        }
    }

    void identicalShotsKeepOneSize()
    {
        const cv::Mat shot = asShot(texturedPicture(240, 320, 3));
        // Starts as true, so the check below passes only if the worker's false was really written
        // into it.
        bool fellBack = true;
        const AlignShots out = alignRun({shot, shot.clone()}, kAlignOn, &fellBack);
        QCOMPARE(out.size(), size_t(2));
        QCOMPARE(out[0].size(), out[1].size());
        QVERIFY(out[0].cols <= 320 && out[0].rows <= 240);
        // Alignment may trim a few border pixels, up to 4 in each direction here, but must not
        // enlarge the shots.
        QVERIFY(out[0].cols >= 316 && out[0].rows >= 236);
        QVERIFY(!fellBack);
    }

    void aShiftedShotIsWarpedBack()
    {
        const cv::Mat picture = asShot(texturedPicture(300, 450, 5));
        // Picture column c lies at c - 50 in the reference and at c in the moved shot. Both
        // contain columns 50 to 399, so about 350 columns remain after alignment, with 2 either
        // way allowed.
        const cv::Mat reference = picture.colRange(50, 450).clone(), moved = picture.colRange(0, 400).clone();
        bool fellBack = true;
        const AlignShots out = alignRun({reference, moved}, kAlignOn, &fellBack);
        QCOMPARE(out.size(), size_t(2));
        QVERIFY(!fellBack);
        QCOMPARE(out[0].size(), out[1].size());
        QVERIFY2(out[0].cols >= 348 && out[0].cols <= 352, qPrintable(QString::number(out[0].cols)));
        QVERIFY(out[0].rows >= 296);
        cv::Mat diff;
        cv::absdiff(out[0], out[1], diff);
        const cv::Scalar mean = cv::mean(diff);
        // Resampling changes values slightly, so the mean difference per channel is limited
        // instead of requiring equal pixels.
        QVERIFY2(mean[0] < 2 && mean[1] < 2 && mean[2] < 2, qPrintable(QString::number(mean[0])));
    }

    void texturelessShotsFallBackInInputOrder()
    {
        // The sizes cross over: one shot is wider, the other taller. The common size takes the
        // smaller of each, 399 x 300, and the levels 100 and 140 tell which shot is which.
        const cv::Mat a(300, 400, CV_32FC3, cv::Scalar::all(100)), b(301, 399, CV_32FC3, cv::Scalar::all(140));
        const QString before = CoSettings::getLogs();
        bool fellBack = false;
        const AlignShots out = alignRun({a, b}, kAlignOn, &fellBack);
        QCOMPARE(out.size(), size_t(2));
        QCOMPARE(out[0].size(), cv::Size(399, 300));
        QCOMPARE(out[1].size(), cv::Size(399, 300));
        QCOMPARE(out[0].at<cv::Vec3f>(0, 0)[0], 100.0f);
        QCOMPARE(out[1].at<cv::Vec3f>(299, 398)[0], 140.0f);
        QVERIFY(fellBack);
        // The log also holds earlier entries; cutting off the length it had before leaves only
        // what this run added.
        const QString log = CoSettings::getLogs().mid(before.size());
        QVERIFY(log.contains("Alignment fell back"));
        QVERIFY(log.contains("too few"));
    }

    void theRatioTestAndTheRowsExamined()
    {
        // 0.7 x 5 is 3.5 exactly: equality rejects.
        QVERIFY(alignPairs({0}, {3.5f, 5, 100}).empty());
        // Just below the limit: 3.495 is less than 0.7 x 5 = 3.5, so the pair is kept.
        const auto accepted = alignPairs({0}, {3.495f, 5, 100});
        QCOMPARE(accepted.size(), size_t(1));
        QCOMPARE(accepted[0].first, cv::Point2f(0, 0));
        QCOMPARE(accepted[0].second, cv::Point2f(0, 0));
        // Four query rows that all pass, three train rows: two lists examined.
        const auto limited = alignPairs({0, 0.01f, 0.02f, 0.03f}, {1, 5, 100});
        // Even the last query row would pass, with 0.97 against 0.7 x 4.97 = 3.479, so only the
        // row limit can reduce four pairs to two.
        QCOMPARE(limited.size(), size_t(2));
        // Query row 1 lies at (1, 3) in the halved image and comes back as (2, 6). The train image
        // is not scaled.
        QCOMPARE(limited[1].first, cv::Point2f(2, 6));
        QCOMPARE(limited[1].second, cv::Point2f(0, 0));
        // No second train row: nothing examined.
        QVERIFY(alignPairs({0, 0}, {1}).empty());
    }

    void aCancelReturnsThePartialList()
    {
        const cv::Mat picture = asShot(texturedPicture(200, 300, 8));
        const AlignShots out = alignRun({picture, picture.clone(), picture.clone()}, kAlignOn, nullptr, true);
        // Only the first shot is returned, at its full size: no cropping takes place after a
        // cancel.
        QCOMPARE(out.size(), size_t(1));
        QCOMPARE(out[0].size(), cv::Size(300, 200));
    }
};

LV_TEST_CLASS(TstStackAlign)
#include "tst_stackalign.moc"
