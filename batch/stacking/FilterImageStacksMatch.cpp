/*
 * Aligns shots onto the first by matching their features. alignImage takes one pending shot per
 * round, calls findMatches against shots already placed, estimates a homography from the pairs and
 * warps the shot into the frame of the first. findMatches detects features once per shot through a
 * cache and calls knnMatch, which runs batchDistance over the filter threads. The rectangle
 * covered by all shots shrinks with every warp and is cut out of each at the end. If any shot
 * cannot be placed or too little is left, the unaligned input is used for all of them.
 */
#include "FilterImageStacksWorker.h"

#include "CoSettings.h"
#include "ImageStacksTypes.h"

#include <opencv2/calib3d.hpp>

#include <QPolygon>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

// Exhaustive k-nearest matching of float descriptors under the L1 distance, the
// distance rows spread over the filter threads by query row; the pairs of two
// shots' features that pass the ratio test; and the alignment of a list of shots
// onto its first by homographies of those pairs.

namespace {

// A match index packs two numbers: the low 18 bits hold the row in a train set, the bits above
// hold the set. Row 5 of set 1 is 262144 + 5 = 262149; the mask gives back 5 and the shift 1. A
// train set must therefore have no more than 262144 rows.
constexpr int kMatchTrainBits = 18;
constexpr int kMatchTrainMask = (1 << kMatchTrainBits) - 1;
// Fewer pairs than this give no homography; more than kEnoughPairs end the search
// for a partner.
constexpr size_t kMinPairs = 5;
constexpr size_t kEnoughPairs = 60;

// Adapts the byte pointers of the invoker's function type to the float version below.
void matchDistances(const uchar *query, const uchar *train, size_t trainStep, int count, int length, uchar *distances,
                    const uchar *mask)
{
    ImageStaking::batchDistL1_32f(reinterpret_cast<const float *>(query), reinterpret_cast<const float *>(train),
                                  trainStep, count, length, reinterpret_cast<float *>(distances), mask);
}

} // namespace

namespace ImageStaking {

// Writes one sum of absolute differences per train row. The mask parameter has no name and no
// effect, so every row is measured.
void batchDistL1_32f(const float *query, const float *train, size_t trainStep, int count, int length,
                     float *distances, const uchar *)
{
    // The step is given in bytes while the pointers count floats: 512 bytes are 128 elements. It
    // can exceed length if the rows are padded.
    const size_t stride = trainStep / sizeof(float);
    int r = 0;
    // Eight rows at a time, each summed on its own in element order: eight
    // independent chains of additions instead of one.
    for (; r + 8 <= count; r += 8) {
        const float *t = train + size_t(r) * stride;
        float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
        for (int e = 0; e < length; ++e) {
            const float q = query[e];
            s0 += std::fabs(q - t[e]);
            s1 += std::fabs(q - t[stride + e]);
            s2 += std::fabs(q - t[2 * stride + e]);
            s3 += std::fabs(q - t[3 * stride + e]);
            s4 += std::fabs(q - t[4 * stride + e]);
            s5 += std::fabs(q - t[5 * stride + e]);
            s6 += std::fabs(q - t[6 * stride + e]);
            s7 += std::fabs(q - t[7 * stride + e]);
        }
        float *d = distances + r;
        d[0] = s0;
        d[1] = s1;
        d[2] = s2;
        d[3] = s3;
        d[4] = s4;
        d[5] = s5;
        d[6] = s6;
        d[7] = s7;
    }
    // Takes the rows that do not fill a block of eight, such as rows 16 to 18 of 19. It adds in
    // the same element order, so a row's sum does not depend on which loop handles it.
    for (; r < count; ++r) {
        const float *t = train + size_t(r) * stride;
        float sum = 0.0f;
        for (int e = 0; e < length; ++e)
            sum += std::fabs(query[e] - t[e]);
        distances[r] = sum;
    }
}

// Stores the addresses of the matrices and the flag, not copies, so all of them must outlive this
// object and anything made by copyBody.
BatchDistInvoker::BatchDistInvoker(const cv::Mat &query, const cv::Mat &train, cv::Mat &dist, cv::Mat &nidx, int K,
                                   const cv::Mat &mask, int update, BatchDistFunction func, std::atomic<bool> *failed)
    : query(&query), train(&train), dist(&dist), nidx(&nidx), mask(&mask), K(K), update(update), func(func),
      failed(failed)
{
}

BatchDistInvoker::~BatchDistInvoker() = default;

// Each query row writes just its own row of dist and nidx, and the scratch buffer belongs to the
// call, so separate ranges can run at the same time without a lock. Exceptions are caught here and
// reported through the flag, which batchDistance reads once the threads are done.
void BatchDistInvoker::operator()(const cv::Range &range) const
{
    try {
        const int count = train->rows;
        std::vector<float> scratch(size_t(std::max(count, 1)));
        for (int i = range.start; i < range.end; ++i) {
            const uchar *q = query->ptr(i);
            // Without a neighbour count, the plain distances to all train rows go straight into
            // dist and nidx is left untouched.
            if (K <= 0) {
                if (count > 0)
                    func(q, train->ptr(), train->step, count, query->cols, dist->ptr(i), nullptr);
                continue;
            }
            func(q, train->ptr(), train->step, count, query->cols, reinterpret_cast<uchar *>(scratch.data()), nullptr);
            float *bestDist = dist->ptr<float>(i);
            int *bestIdx = nidx->ptr<int>(i);
            for (int j = 0; j < count; ++j) {
                const float d = scratch[size_t(j)];
                // The best list is sorted ascending, so a distance that does not beat its last
                // entry can be skipped. Written this way, the test also rejects NaN, and on a tie
                // the row found earlier stays.
                if (!(d < bestDist[K - 1]))
                    continue;
                int slot = K - 1;
                // Shifts larger entries up by one to make room. With K = 2 and a list of 3, 7, a
                // distance of 5 gives 3, 5, and a following 2 gives 2, 3.
                for (; slot > 0 && bestDist[slot - 1] > d; --slot) {
                    bestDist[slot] = bestDist[slot - 1];
                    bestIdx[slot] = bestIdx[slot - 1];
                }
                bestDist[slot] = d;
                // Adding update puts the number of the train set into the high bits, which
                // knnMatch separates again.
                bestIdx[slot] = j + update;
            }
        }
    } catch (const cv::Exception &) {
        if (failed)
            failed->store(true);
    } catch (const std::bad_alloc &) {
        if (failed)
            failed->store(true);
    }
}

QString BatchDistInvoker::bodyName() const
{
    return QStringLiteral("BatchDistInvoker");
}

ImageStacksBody *BatchDistInvoker::copyBody() const
{
    return new BatchDistInvoker(*this);
}

void BatchDistInvoker::runRange(int start, int end)
{
    (*this)(cv::Range(start, end));
}

} // namespace ImageStaking

// Returns false if any range failed, in which case dist and nidx may be partly filled. K is first
// limited to the number of train rows, so the output can have fewer columns than asked for, and
// none if train is empty.
bool FilterImageStacksWorker::batchDistance(const cv::Mat &query, const cv::Mat &train, cv::Mat &dist, cv::Mat &nidx,
                                            int K, const cv::Mat &mask, int update, int progressStart,
                                            int progressEnd)
{
    K = std::min(K, train.rows);
    const int columns = K > 0 ? K : train.rows;
    dist.create(query.rows, columns, CV_32F);
    nidx.create(query.rows, columns, CV_32S);
    // The largest float lets any ordinary distance enter the list, and -1 marks a slot as unused.
    // With a nonzero update the contents stay, so the neighbours of a further train set compete
    // with those already found.
    if (update == 0 && K > 0) {
        dist.setTo(cv::Scalar::all(double(FLT_MAX)));
        nidx.setTo(cv::Scalar::all(-1));
    }
    std::atomic<bool> failed(false);
    ImageStaking::BatchDistInvoker body(query, train, dist, nidx, K, mask, update, matchDistances, &failed);
    callThread(body.bodyName(), query.rows, &body, progressStart, progressEnd);
    return !failed.load();
}

// Appends one list per query row, nearest first, to what matches already holds. With compact, rows
// without neighbours are left out, and the position in matches then no longer equals the query
// row; findMatches passes false and keeps one list per row.
bool FilterImageStacksWorker::knnMatch(const cv::Mat &query, const cv::Mat &train,
                                       std::vector<std::vector<ImageStaking::DMatch>> &matches, int k, bool compact,
                                       int progressStart, int progressEnd)
{
    const std::vector<cv::Mat> trainSets{train};
    if (query.empty() || trainSets.empty()) {
        matches.clear();
        return true;
    }
    matches.reserve(matches.size() + size_t(query.rows));
    ProgressUtil::ProgressHelper stages(progressStart, progressEnd);
    stages.addEven("image", int(trainSets.size()), 10.0);
    stages.analyze();
    cv::Mat dist, nidx;
    bool ok = true;
    for (size_t i = 0; i < trainSets.size(); ++i) {
        const ImageStaking::StageRange r = ImageStaking::stageRange(stages, "image", int(i));
        ok = batchDistance(query, trainSets[i], dist, nidx, k, cv::Mat(), int(i) << kMatchTrainBits, r.from, r.to) &&
             ok;
    }
    for (int q = 0; q < query.rows; ++q) {
        matches.emplace_back();
        std::vector<ImageStaking::DMatch> &list = matches.back();
        list.reserve(size_t(k));
        const int *idx = nidx.empty() ? nullptr : nidx.ptr<int>(q);
        const float *d = dist.empty() ? nullptr : dist.ptr<float>(q);
        // Stops at the first -1, since used slots come first. If nidx has no columns, idx is null
        // and the list stays empty.
        for (int j = 0; idx && j < nidx.cols && idx[j] >= 0; ++j)
            list.push_back({q, idx[j] & kMatchTrainMask, idx[j] >> kMatchTrainBits, d[j]});
        if (list.empty() && compact)
            matches.pop_back();
    }
    return ok;
}

// Finds an upright rectangle inside the outline of the warped rect, limited to rect itself.
// Anything other than a 3 x 3 matrix gives an empty rectangle.
QRectF FilterImageStacksWorker::getAdjustRect(const cv::Mat &H, QRectF rect)
{
    cv::Mat h;
    H.convertTo(h, CV_64F);
    if (h.rows != 3 || h.cols != 3)
        return QRectF();
    const double *m = h.ptr<double>();
    // Qt multiplies row vectors from the left while OpenCV uses column vectors, so the matrix goes
    // in transposed: m[2] and m[5], the translation, land in the third row.
    const QTransform transform(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
    // Rounds halves upward for negative values as well: 2.5 becomes 3 and -2.5 becomes -2.
    auto halfUp = [](qreal v) { return int(std::floor(v + 0.5)); };
    const QRect whole(halfUp(rect.x()), halfUp(rect.y()), halfUp(rect.width()), halfUp(rect.height()));
    const QPolygon corners = transform.mapToPolygon(whole);
    if (corners.size() < 4)
        return QRectF();
    std::array<int, 4> xs{}, ys{};
    for (int i = 0; i < 4; ++i) {
        xs[size_t(i)] = corners.at(i).x();
        ys[size_t(i)] = corners.at(i).y();
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // The two middle values of the sorted coordinates bound the inner area. Corners at x = 3, 103,
    // 98 and -2 sort to -2, 3, 98, 103, so the rectangle runs from 3 to 98 and is 95 wide.
    const QRectF inner(xs[1], ys[1], xs[2] - xs[1], ys[2] - ys[1]);
    return inner.intersected(rect);
}

// Appends point pairs at equal positions in points1 and points2, in pixels of the full images. A
// cache with keypoints is used as it is and must belong to the image passed with it; an empty one
// is filled here and saves the detection next time.
void FilterImageStacksWorker::findMatches(cv::Mat &image1, cv::Mat &image2, std::vector<cv::Point2f> &points1,
                                          std::vector<cv::Point2f> &points2, ImageStaking::MatchBuf &cache1,
                                          ImageStaking::MatchBuf &cache2, int progressStart, int progressEnd)
{
    const cv::Size d1 = detectionSize(image1.cols, image1.rows), d2 = detectionSize(image2.cols, image2.rows);
    // Detection stages are planned just for the caches still to be filled, so a match between two
    // known shots gives its whole progress range to the search.
    const bool filled1 = !cache1.keypoints.empty(), filled2 = !cache2.keypoints.empty();
    ProgressUtil::ProgressHelper stages(progressStart, progressEnd);
    if (!filled1)
        stages.add("key1", 93);
    if (!filled2)
        stages.add("key2", 93);
    stages.add("knn", 37);
    stages.analyze();
    auto fill = [&](cv::Mat &image, ImageStaking::MatchBuf &cache, const char *stage) {
        std::vector<ImageStaking::KeyPoint> keypoints;
        cv::Mat descriptors;
        const ImageStaking::StageRange r = ImageStaking::stageRange(stages, stage);
        findKeypoints(image, keypoints, descriptors, r.from, r.to);
        cache.keypoints = keypoints;
        cache.descriptors = descriptors.clone();
    };
    if (!filled1)
        fill(image1, cache1, "key1");
    if (!filled2)
        fill(image2, cache2, "key2");
    std::vector<std::vector<ImageStaking::DMatch>> lists;
    const ImageStaking::StageRange r = ImageStaking::stageRange(stages, "knn");
    // Without keypoints on one side the search is skipped and no pairs are added. A failed search
    // is raised as an OpenCV error, which processImage catches and logs.
    if (!cache1.keypoints.empty() && !cache2.keypoints.empty() &&
        !knnMatch(cache1.descriptors, cache2.descriptors, lists, 2, false, r.from, r.to))
        CV_Error(cv::Error::StsError, "descriptor matching failed");
    if (isAborted())
        return;
    // Keypoints are given in the size used for detection, so they are scaled back. For an image
    // 4000 wide examined at 1000 the factor is 4, and x = 250.5 becomes 1002.
    const double sx1 = d1.width > 0 ? double(image1.cols) / d1.width : 1.0;
    const double sy1 = d1.height > 0 ? double(image1.rows) / d1.height : 1.0;
    const double sx2 = d2.width > 0 ? double(image2.cols) / d2.width : 1.0;
    const double sy2 = d2.height > 0 ? double(image2.rows) / d2.height : 1.0;
    const int n = std::min(int(lists.size()), cache2.descriptors.rows - 1);
    for (int i = 0; i < n; ++i) {
        const std::vector<ImageStaking::DMatch> &list = lists[size_t(i)];
        // Accepts a match if the nearest distance is below 0.7 times the second nearest, which
        // drops ambiguous features. Distances 6 and 10 pass because 7 > 6; 8 and 10 do not. Two
        // distances of 0 fail too, as 0 is not greater than 0.
        if (list.size() < 2 || !(0.7 * double(list[1].distance) > double(list[0].distance)))
            continue;
        const ImageStaking::KeyPoint &a = cache1.keypoints[size_t(list[0].queryIdx)];
        const ImageStaking::KeyPoint &b = cache2.keypoints[size_t(list[0].trainIdx)];
        points1.emplace_back(float(a.x * sx1), float(a.y * sy1));
        points2.emplace_back(float(b.x * sx2), float(b.y * sy2));
    }
}

// Returns all shots cut to one common area. With an abort it returns the shots placed so far,
// uncut, and runJob discards them. Without the "usealign" flag the shots come back unchanged.
std::vector<cv::Mat> FilterImageStacksWorker::alignImage(std::vector<cv::Mat> shots, const QVariantMap &parameters,
                                                         int progressStart, int progressEnd)
{
    if (!parameters.value(QStringLiteral("usealign")).toBool() || shots.empty())
        return shots;
    // Keeps the original matrices and their order for the fallback, as the rounds may place the
    // shots in another order. The copies share pixels, so this costs little memory.
    const std::vector<cv::Mat> input = shots;
    const int w0 = shots[0].cols, h0 = shots[0].rows;
    struct Entry
    {
        cv::Mat shot;
        ImageStaking::MatchBuf cache;
    };
    std::vector<Entry> aligned{{shots[0], {}}};
    std::vector<Entry> pending;
    for (size_t i = 1; i < shots.size(); ++i)
        pending.push_back({shots[i], {}});
    QRectF common(0, 0, w0, h0);
    bool allAligned = true;
    QString cause;
    auto current = [&] {
        std::vector<cv::Mat> list;
        for (const Entry &e : aligned)
            list.push_back(e.shot);
        return list;
    };

    ProgressUtil::ProgressHelper stages(progressStart, progressEnd);
    stages.addEven("align", int(pending.size()), 100.0);
    stages.analyze();
    for (int round = 0; !pending.empty(); ++round) {
        const ImageStaking::StageRange rr = ImageStaking::stageRange(stages, "align", round);
        const bool first = aligned.size() == 1;
        // With four shots the first round has up to 3 attempts, and the next ones up to 2 and 3,
        // as the aligned list grows. The stages are planned for the full number even though enough
        // pairs can end the search sooner.
        const int attempts = first ? int(pending.size()) : int(aligned.size());
        ProgressUtil::ProgressHelper steps(rr.from, rr.to);
        steps.addEven("match", attempts, 100.0);
        steps.add("perspective", 45);
        steps.analyze();
        std::vector<cv::Point2f> best1, best2;
        size_t chosen = 0;
        for (int k = 0; k < attempts; ++k) {
            if (isAborted())
                return current();
            // The first round tries every pending shot against the reference;
            // later ones the first pending shot against the aligned, newest first.
            const size_t candidate = first ? size_t(k) : 0;
            const size_t other = first ? 0 : aligned.size() - 1 - size_t(k);
            std::vector<cv::Point2f> p1, p2;
            const ImageStaking::StageRange r = ImageStaking::stageRange(steps, "match", k);
            findMatches(pending[candidate].shot, aligned[other].shot, p1, p2, pending[candidate].cache,
                        aligned[other].cache, r.from, r.to);
            // The strict comparison keeps the earlier partner on a tie. If no attempt yields a
            // pair, chosen stays 0, so a shot still leaves pending in this round and the loop
            // comes to an end.
            if (p1.size() > best1.size()) {
                best1 = p1;
                best2 = p2;
                chosen = candidate;
                if (best1.size() > kEnoughPairs)
                    break;
            }
        }
        cv::Mat shot = pending[chosen].shot;
        if (best1.size() < kMinPairs) {
            aligned.push_back({shot, {}});
            allAligned = false;
            cause = QStringLiteral("too few matching features (%1 pairs)").arg(best1.size());
        } else {
            // Maps points of the pending shot to the placed one. Placed shots that were warped
            // already lie in the frame of the first, so the matrix leads straight there and need
            // not be chained with earlier ones. RANSAC counts a pair as fitting within 3 pixels;
            // an empty matrix means that no model was found.
            const cv::Mat H = cv::findHomography(best1, best2, cv::RANSAC, 3.0, cv::noArray(), 2000, 0.995);
            if (isAborted())
                return current();
            if (H.rows == 3 && H.cols == 3) {
                common = common.intersected(getAdjustRect(H, QRectF(0, 0, w0, h0)));
                cv::Mat warped;
                const ImageStaking::StageRange r = ImageStaking::stageRange(steps, "perspective");
                if (!warpPerspective(shot, warped, H, cv::Size(w0, h0), r.from, r.to))
                    CV_Error(cv::Error::StsError, "the perspective warp failed");
                // The cache starts empty because the warp moved the pixels: keypoints found in the
                // original shot would no longer be at the right positions. The next match against
                // this shot detects them anew.
                aligned.push_back({warped, {}});
            } else {
                aligned.push_back({shot, {}});
                allAligned = false;
                cause = QStringLiteral("no homography");
            }
            if (isAborted())
                return current();
        }
        pending.erase(pending.begin() + std::ptrdiff_t(chosen));
    }

    if (allAligned && (common.width() <= 5 || common.height() <= 5))
        cause = QStringLiteral("a common area of %1 x %2 pixels").arg(common.width()).arg(common.height());
    // One failed shot or a common area of 5 pixels or less on a side discards every warp. The
    // originals are put back in input order, which works because each round moves exactly one
    // shot, so both lists have the same length. The area becomes the smallest width and height
    // from the top left corner.
    if (!allAligned || common.width() <= 5 || common.height() <= 5) {
        common = QRectF(0, 0, w0, h0);
        for (size_t i = 0; i < aligned.size(); ++i) {
            aligned[i].shot = input[i];
            common = common.intersected(QRectF(0, 0, input[i].cols, input[i].rows));
        }
        mAlignmentFellBack = true;
        CoSettings::addLog(QStringLiteral("ImageStacks"),
                           QStringLiteral("Alignment fell back: the shots were merged unaligned (%1)").arg(cause));
    }
    if (isAborted())
        return current();
    // The area must lie inside every shot, since OpenCV raises an error for a region outside the
    // matrix. Warped shots are w0 x h0 and the area starts from that size and only shrinks; in the
    // fallback it is intersected with each input size.
    const cv::Rect region(int(std::ceil(common.x())), int(std::ceil(common.y())), int(common.width()),
                          int(common.height()));
    std::vector<cv::Mat> result;
    // The clone detaches each result from the larger shot and leaves its rows without gaps.
    for (const Entry &e : aligned)
        result.push_back(e.shot(region).clone());
    return result;
}
