/*
 * Checks the matcher that finds, for each query row, the k train rows with the smallest sum of
 * absolute differences. matchRun calls knnMatch inside a job and returns one list per query,
 * nearest first. The expected order comes from a brute-force sum in double precision or from small
 * tables worked out by hand. The last test covers the rectangle left over when a transform moves
 * the frame.
 */
#include "LvTest.h"

#include "StackFixture.h"

#include <cmath>
#include <limits>

using namespace StackFixture;

namespace {

using MatchLists = std::vector<std::vector<ImageStaking::DMatch>>;

// The lists passed as start are handed to knnMatch as they are, which lets a test see whether old
// content is cleared.
MatchLists matchRun(const cv::Mat &query, const cv::Mat &train, int k, bool compact, int threads = 3,
                    MatchLists start = {})
{
    MatchLists lists = std::move(start);
    runJob(threads, [&](StackJobWorker &w, int from, int to) { w.knnMatch(query, train, lists, k, compact, from, to); });
    return lists;
}

cv::Mat matchDescriptors(int rows, int cols, quint64 seed)
{
    cv::Mat m(rows, cols, CV_32FC1);
    // A given seed yields the same descriptors on each run, so failures can be repeated.
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0.0, 1.0);
    return m;
}

} // namespace

// Exhaustive k-nearest matching under the L1 distance.
class TstStackMatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyQueryOrTrain()
    {
        // Three old lists go in; with an empty query, none may remain.
        MatchLists old(3);
        QVERIFY(matchRun(cv::Mat(), matchDescriptors(4, 8, 1), 2, false, 2, old).empty());
        // With no train rows, each of the three queries keeps its own empty list, so positions
        // still match query rows. In compact mode the empty lists are dropped, leaving none.
        const MatchLists none = matchRun(matchDescriptors(3, 8, 2), cv::Mat(0, 8, CV_32FC1), 2, false);
        QCOMPARE(none.size(), size_t(3));
        for (const auto &list : none)
            QVERIFY(list.empty());
        QVERIFY(matchRun(matchDescriptors(3, 8, 2), cv::Mat(0, 8, CV_32FC1), 2, true).empty());
    }

    void listsHoldTheNearestInOrder()
    {
        const cv::Mat query = matchDescriptors(23, 16, 3), train = matchDescriptors(40, 16, 4);
        MatchLists first;
        // 23 queries do not divide evenly among 8 threads, so uneven shares are covered as well as
        // the single-threaded run.
        for (int threads : {1, 8}) {
            const MatchLists lists = matchRun(query, train, 3, false, threads);
            QCOMPARE(lists.size(), size_t(23));
            for (int q = 0; q < 23; ++q) {
                // The direct sums, sorted with the lower row first on ties.
                std::vector<std::pair<double, int>> all;
                for (int r = 0; r < 40; ++r) {
                    double s = 0;
                    for (int e = 0; e < 16; ++e)
                        s += std::fabs(double(query.at<float>(q, e)) - train.at<float>(r, e));
                    all.push_back({s, r});
                }
                // Pairs sort by distance and then by row, which is the tie rule expected of the
                // matcher.
                std::sort(all.begin(), all.end());
                QCOMPARE(lists[size_t(q)].size(), size_t(3));
                for (int j = 0; j < 3; ++j) {
                    const ImageStaking::DMatch &m = lists[size_t(q)][size_t(j)];
                    QCOMPARE(m.queryIdx, q);
                    QCOMPARE(m.imgIdx, 0);
                    QCOMPARE(m.trainIdx, all[size_t(j)].second);
                    // The tolerance covers the gap between single and double precision sums.
                    QVERIFY(std::fabs(m.distance - all[size_t(j)].first) < 1e-4);
                }
            }
            if (first.empty()) {
                first = lists;
            } else {
                // Between thread counts the distances must be identical, not merely close, so the
                // split of work may not influence the sums.
                for (size_t q = 0; q < lists.size(); ++q)
                    for (size_t j = 0; j < 3; ++j)
                        QCOMPARE(lists[q][j].distance, first[q][j].distance);
            }
        }
    }

    void kAboveTheTrainCountKeepsAll()
    {
        // One train row with k = 2 gives lists of one entry, with no filler for the second place.
        const MatchLists lists = matchRun(matchDescriptors(2, 4, 5), matchDescriptors(1, 4, 6), 2, false);
        QCOMPARE(lists.size(), size_t(2));
        QCOMPARE(lists[0].size(), size_t(1));
        QCOMPARE(lists[1][0].trainIdx, 0);
    }

    void tiesKeepTheLowerRowAndNonFiniteNeverEnters()
    {
        const cv::Mat query = (cv::Mat_<float>(1, 2) << 0, 0);
        const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
        // The distances from (0, 0) are infinity, 2, NaN, 2 and 2. With k = 2 the tie goes to rows
        // 1 and 3, and row 4 is left out although it is just as near.
        const cv::Mat train = (cv::Mat_<float>(5, 2) << inf, 0, 1, 1, nan, 0, 2, 0, 0, 2);
        const MatchLists two = matchRun(query, train, 2, false);
        QCOMPARE(two[0].size(), size_t(2));
        QCOMPARE(two[0][0].trainIdx, 1);
        QCOMPARE(two[0][1].trainIdx, 3);
        QCOMPARE(two[0][0].distance, 2.0f);
        const MatchLists one = matchRun(query, train, 1, false);
        QCOMPARE(one[0].size(), size_t(1));
        QCOMPARE(one[0][0].trainIdx, 1);
        // Only non-finite rows: nothing enters.
        const cv::Mat bad = (cv::Mat_<float>(2, 2) << inf, 0, nan, 0);
        QVERIFY(matchRun(query, bad, 2, false)[0].empty());
        // Both queries end up without a match, so compact mode removes both lists.
        const MatchLists compact = matchRun((cv::Mat_<float>(2, 2) << 0, 0, 1, 1), bad, 2, true);
        QVERIFY(compact.empty());
    }

    void adjustRectOfAShift()
    {
        const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, 50, 0, 1, 0, 0, 0, 1);
        // The frame moves to 50 .. 450 across; its overlap with the original 0 .. 400 starts at 50
        // and is 350 wide.
        QCOMPARE(FilterImageStacksWorker::getAdjustRect(shift, QRectF(0, 0, 400, 300)), QRectF(50, 0, 350, 300));
        // The identity is given in single precision here, the other matrices in double, so both
        // element types have to be read correctly.
        QCOMPARE(FilterImageStacksWorker::getAdjustRect(cv::Mat::eye(3, 3, CV_32F), QRectF(0, 0, 40, 30)),
                 QRectF(0, 0, 40, 30));
        // A turn by 90 degrees about the origin leaves nothing of the frame.
        const cv::Mat turn = (cv::Mat_<double>(3, 3) << 0, -1, 0, 1, 0, 0, 0, 0, 1);
        QVERIFY(FilterImageStacksWorker::getAdjustRect(turn, QRectF(0, 0, 40, 30)).isEmpty());
    }
};

LV_TEST_CLASS(TstStackMatch)
#include "tst_stackmatch.moc"
