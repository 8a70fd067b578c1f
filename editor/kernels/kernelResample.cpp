#include "FilterKernelRegistry.h"
#include "KernelBand.h"

#include <cmath>
#include <vector>

// Resampling in a working space given by two tables: "togamma" (256 floats, the
// working value of each byte) and "fromgamma" (200001 bytes, the byte of the
// working value i / 200000). Both kernels filter each source row once across,
// into a small ring of filtered rows, and then combine the rows of each
// destination row's window.

namespace {

constexpr int kFromGammaLast = 200000;

// One axis: for each destination index, its taps (source index and weight) and
// the divisor of its sum.
struct ResampleAxis
{
    std::vector<int> first;  // index into source/weight, one per destination index, plus the end
    std::vector<int> source;
    std::vector<float> weight;
    std::vector<float> span; // divisor of the sum (area kernel), 1 for Lanczos

    int taps(int i) const { return first[size_t(i) + 1] - first[size_t(i)]; }
};

// Area weights of the span [a, b) of source indices below size: each index t
// covered in part gets the part it covers.
void areaTaps(float a, float b, int offset, int size, ResampleAxis &axis)
{
    float t = a;
    while (t < b) {
        const float next = std::floor(t + 1.0f);
        const float w = b - t > 1.0f ? next - t : b - t;
        const int index = offset + int(t);
        // Rounding can carry the last span just past the image.
        if (index >= 0 && index < size) {
            axis.source.push_back(index);
            axis.weight.push_back(w);
        }
        t = next;
    }
}

ResampleAxis areaAxis(int from, int to)
{
    ResampleAxis axis;
    const float scale = float(from) / float(to);
    float a = 0.0f;
    for (int j = 0; j < to; ++j) {
        const float b = a + scale;
        axis.first.push_back(int(axis.source.size()));
        areaTaps(a, b, 0, from, axis);
        axis.span.push_back(b - a);
        a = b;
    }
    axis.first.push_back(int(axis.source.size()));
    return axis;
}

// The Lanczos-2 window stretched by 1.25 over the source indices from
// trunc(u - 2) up to ceil(u + 2), never the last index; weights normalised.
ResampleAxis lanczosAxis(int from, int to)
{
    constexpr float pi = 3.141593f;
    ResampleAxis axis;
    const float scale = float(from) / float(to);
    for (int i = 0; i < to; ++i) {
        const float u = (float(i) + 0.5f) * scale;
        const int begin = qMax(0, int(u - 2.0f));
        const int end = qMin(int(std::ceil(u + 2.0f)), from - 1);
        axis.first.push_back(int(axis.source.size()));
        float sum = 0.0f;
        for (int s = begin; s < end; ++s) {
            const float d = (float(s) + 0.5f - u) / 1.25f;
            const float w = d == 0.0f ? 1.0f : 2.0f * std::sin(pi * d) * std::sin(pi * d / 2.0f) / ((pi * d) * (pi * d));
            axis.source.push_back(s);
            axis.weight.push_back(w);
            sum += w;
        }
        // A one-pixel side has no index but the last one to read.
        if (begin >= end) {
            axis.source.push_back(0);
            axis.weight.push_back(1.0f);
        } else if (sum != 0.0f) {
            for (size_t k = size_t(axis.first.back()); k < axis.weight.size(); ++k)
                axis.weight[k] /= sum;
        }
        axis.span.push_back(1.0f);
    }
    axis.first.push_back(int(axis.source.size()));
    return axis;
}

// Source rows filtered across into destination columns, four floats a pixel,
// kept in a ring indexed by the source row.
class FilteredRows
{
public:
    FilteredRows(const FilterThreadWorkerReq *req, const ResampleAxis &columns, const float *toGamma, int ringSize)
        : mReq(req)
        , mColumns(columns)
        , mToGamma(toGamma)
        , mWidth(req->dstWidth)
        , mRows(size_t(ringSize), -1)
        , mData(size_t(ringSize) * size_t(req->dstWidth) * 4)
    {
    }

    const float *row(int y)
    {
        const size_t slot = size_t(y) % mRows.size();
        float *out = mData.data() + slot * size_t(mWidth) * 4;
        if (mRows[slot] == y)
            return out;
        mRows[slot] = y;
        const uchar *src = mReq->src + qint64(y) * mReq->srcWidth * 4;
        for (int j = 0; j < mWidth; ++j) {
            float c0 = 0, c1 = 0, c2 = 0, c3 = 0;
            for (int k = mColumns.first[size_t(j)]; k < mColumns.first[size_t(j) + 1]; ++k) {
                const uchar *p = src + mColumns.source[size_t(k)] * 4;
                const float w = mColumns.weight[size_t(k)];
                c0 += w * mToGamma[p[0]];
                c1 += w * mToGamma[p[1]];
                c2 += w * mToGamma[p[2]];
                c3 += w * mToGamma[p[3]];
            }
            out[j * 4] = c0;
            out[j * 4 + 1] = c1;
            out[j * 4 + 2] = c2;
            out[j * 4 + 3] = c3;
        }
        return out;
    }

private:
    const FilterThreadWorkerReq *mReq;
    const ResampleAxis &mColumns;
    const float *mToGamma;
    int mWidth;
    std::vector<int> mRows;
    std::vector<float> mData;
};

// The byte of a working value: negative values read entry 0, values of 1 and
// above (rounding, or a table above 1) the last entry.
inline uchar fromGammaOf(const uchar *fromGamma, float t)
{
    if (!(t > 0.0f))
        return fromGamma[0];
    return fromGamma[t < 1.0f ? qMin(int(t * float(kFromGammaLast)), kFromGammaLast) : kFromGammaLast];
}

struct ResampleRequest
{
    const float *toGamma = nullptr;
    const uchar *fromGamma = nullptr;
    KernelBand::Rows rows;

    ResampleRequest(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
    {
        toGamma = static_cast<const float *>(band.value(QStringLiteral("togamma")).value<void *>());
        fromGamma = static_cast<const uchar *>(band.value(QStringLiteral("fromgamma")).value<void *>());
        const int startY = band.value(QStringLiteral("startY")).toInt();
        const int endY = band.value(QStringLiteral("endY")).toInt();
        runner->initProgress(req, startY, endY);
        if (!toGamma || !fromGamma || !req->src || !req->dst || req->srcWidth <= 0 || req->srcHeight <= 0
            || req->dstWidth <= 0 || endY <= startY)
            return;
        rows.first = qMax(startY, 0);
        rows.last = qMin(endY, req->dstHeight);
    }
};

void kernelScaleDownSupersample(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const ResampleRequest r(req, band, runner);
    if (r.rows.first >= r.rows.last)
        return;
    const int W = req->srcWidth, H = req->srcHeight, W2 = req->dstWidth;
    const ResampleAxis columns = areaAxis(W, W2);
    const float sy = float(H) / float(req->dstHeight);
    const int window = int(std::ceil(sy + 1.0f));
    FilteredRows filtered(req, columns, r.toGamma, window + 1);
    ResampleAxis rowTaps;
    std::vector<float> sum(size_t(W2) * 4);
    for (int y = r.rows.first; y < r.rows.last; ++y) {
        const float top = float(y) * sy;
        const int M = int(top);
        rowTaps.source.clear();
        rowTaps.weight.clear();
        // The window's rows past the image are left out.
        const float lo = top - float(M), hi = float(y + 1) * sy - float(M);
        areaTaps(lo, hi, M, H, rowTaps);
        const float height = hi - lo;
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (size_t k = 0; k < rowTaps.source.size(); ++k) {
            const float *f = filtered.row(rowTaps.source[k]);
            const float w = rowTaps.weight[k];
            for (int i = 0; i < W2 * 4; ++i)
                sum[size_t(i)] += w * f[i];
        }
        uchar *dst = req->dst + qint64(y) * W2 * 4;
        for (int j = 0; j < W2; ++j) {
            const float area = columns.span[size_t(j)] * height;
            for (int c = 0; c < 4; ++c)
                dst[j * 4 + c] = fromGammaOf(r.fromGamma, sum[size_t(j) * 4 + size_t(c)] / area);
        }
        runner->stepProgress();
    }
}

void kernelScaleUpLanczos(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const ResampleRequest r(req, band, runner);
    if (r.rows.first >= r.rows.last)
        return;
    const int W2 = req->dstWidth;
    const ResampleAxis columns = lanczosAxis(req->srcWidth, W2);
    const ResampleAxis rowAxis = lanczosAxis(req->srcHeight, req->dstHeight);
    FilteredRows filtered(req, columns, r.toGamma, 6);
    std::vector<float> sum(size_t(W2) * 4);
    for (int y = r.rows.first; y < r.rows.last; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = rowAxis.first[size_t(y)]; k < rowAxis.first[size_t(y) + 1]; ++k) {
            const float *f = filtered.row(rowAxis.source[size_t(k)]);
            const float w = rowAxis.weight[size_t(k)];
            for (int i = 0; i < W2 * 4; ++i)
                sum[size_t(i)] += w * f[i];
        }
        auto *dst = reinterpret_cast<uint32_t *>(req->dst + qint64(y) * W2 * 4);
        const float *s = sum.data();
        for (int j = 0; j < W2; ++j, s += 4) {
            // Bytes in memory order: blue, green, red, alpha.
            dst[j] = KernelBand::clampedArgb(fromGammaOf(r.fromGamma, s[3]), fromGammaOf(r.fromGamma, s[2]),
                                             fromGammaOf(r.fromGamma, s[1]), fromGammaOf(r.fromGamma, s[0]));
        }
        runner->stepProgress();
    }
}

FilterParamSpec resampleSpec()
{
    return FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addBuffer(QStringLiteral("togamma"), 0, 256 * int(sizeof(float)), true)
        .addBuffer(QStringLiteral("fromgamma"), 0, kFromGammaLast + 1, true);
}

} // namespace

LV_FILTER_KERNEL("ScaleDownSupersample", kernelScaleDownSupersample, false, resampleSpec());
LV_FILTER_KERNEL("ScaleUpLanczos", kernelScaleUpLanczos, false, resampleSpec());
