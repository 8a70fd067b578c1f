#include "FilterImageStacksWorker.h"

#include "ImageStacksTypes.h"

#include <QPolygon>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

// Exhaustive k-nearest matching of float descriptors under the L1 distance, the
// distance rows spread over the filter threads by query row.

namespace {

constexpr int kMatchTrainBits = 18;
constexpr int kMatchTrainMask = (1 << kMatchTrainBits) - 1;

void matchDistances(const uchar *query, const uchar *train, size_t trainStep, int count, int length, uchar *distances,
                    const uchar *mask)
{
    ImageStaking::batchDistL1_32f(reinterpret_cast<const float *>(query), reinterpret_cast<const float *>(train),
                                  trainStep, count, length, reinterpret_cast<float *>(distances), mask);
}

} // namespace

namespace ImageStaking {

void batchDistL1_32f(const float *query, const float *train, size_t trainStep, int count, int length,
                     float *distances, const uchar *)
{
    const size_t stride = trainStep / sizeof(float);
    for (int r = 0; r < count; ++r) {
        const float *t = train + size_t(r) * stride;
        float sum = 0.0f;
        for (int e = 0; e < length; ++e)
            sum += std::fabs(query[e] - t[e]);
        distances[r] = sum;
    }
}

BatchDistInvoker::BatchDistInvoker(const cv::Mat &query, const cv::Mat &train, cv::Mat &dist, cv::Mat &nidx, int K,
                                   const cv::Mat &mask, int update, BatchDistFunction func, std::atomic<bool> *failed)
    : query(&query), train(&train), dist(&dist), nidx(&nidx), mask(&mask), K(K), update(update), func(func),
      failed(failed)
{
}

BatchDistInvoker::~BatchDistInvoker() = default;

void BatchDistInvoker::operator()(const cv::Range &range) const
{
    try {
        const int count = train->rows;
        std::vector<float> scratch(size_t(std::max(count, 1)));
        for (int i = range.start; i < range.end; ++i) {
            const uchar *q = query->ptr(i);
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
                if (!(d < bestDist[K - 1]))
                    continue;
                int slot = K - 1;
                for (; slot > 0 && bestDist[slot - 1] > d; --slot) {
                    bestDist[slot] = bestDist[slot - 1];
                    bestIdx[slot] = bestIdx[slot - 1];
                }
                bestDist[slot] = d;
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

bool FilterImageStacksWorker::batchDistance(const cv::Mat &query, const cv::Mat &train, cv::Mat &dist, cv::Mat &nidx,
                                            int K, const cv::Mat &mask, int update, int progressStart,
                                            int progressEnd)
{
    K = std::min(K, train.rows);
    const int columns = K > 0 ? K : train.rows;
    dist.create(query.rows, columns, CV_32F);
    nidx.create(query.rows, columns, CV_32S);
    if (update == 0 && K > 0) {
        dist.setTo(cv::Scalar::all(double(FLT_MAX)));
        nidx.setTo(cv::Scalar::all(-1));
    }
    std::atomic<bool> failed(false);
    ImageStaking::BatchDistInvoker body(query, train, dist, nidx, K, mask, update, matchDistances, &failed);
    callThread(body.bodyName(), query.rows, &body, progressStart, progressEnd);
    return !failed.load();
}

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
        for (int j = 0; idx && j < nidx.cols && idx[j] >= 0; ++j)
            list.push_back({q, idx[j] & kMatchTrainMask, idx[j] >> kMatchTrainBits, d[j]});
        if (list.empty() && compact)
            matches.pop_back();
    }
    return ok;
}

QRectF FilterImageStacksWorker::getAdjustRect(const cv::Mat &H, QRectF rect)
{
    cv::Mat h;
    H.convertTo(h, CV_64F);
    if (h.rows != 3 || h.cols != 3)
        return QRectF();
    const double *m = h.ptr<double>();
    const QTransform transform(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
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
    const QRectF inner(xs[1], ys[1], xs[2] - xs[1], ys[2] - ys[1]);
    return inner.intersected(rect);
}
