#include "FilterDenoiseNLMEngine.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"

#include <QMutexLocker>
#include <cmath>
#include <vector>

// Pixelwise non-local means with patch-wise aggregation over three float planes.
// Each pixel's estimate of its whole patch is added into the shared planes "dst"
// and "buf_count", which the caller normalises once every band has run. A band
// reaches p rows past its own on each side, where its neighbours add too, so it
// gathers everything in private planes over its rows plus 2p and adds them into
// the shared ones once, under the user mutex: no add is lost whatever the
// interleaving of bands.

namespace {

float *floatsOf(const QVariantMap &band, const char *key)
{
    return static_cast<float *>(band.value(QLatin1String(key)).value<void *>());
}

// What every pixel of a band reads and where it adds.
struct Band
{
    const float *P[3];
    const float *lut;
    int ch, W, H, p, R;
    float h2, bias;
    float *acc;     // ch planes of (2p + 1)^2
    float *priv;    // ch planes and the counts over rows top .. bottom - 1
    qint64 privPlane;
    int top;
    bool any = false;
};

// One pixel's estimate of its patch of radius r, added into the band's private
// sums. kR >= 0 is r known at compile time (the interior, where r = p), so that
// the patch loops unroll; -1 takes r as given. The arithmetic is the same in
// both, in the same order.
template <int kR>
inline void nlmPixel(Band &b, int x, int y, int rIn)
{
    const int r = kR >= 0 ? kR : rIn;
    const int W = b.W, side = 2 * b.p + 1, ch = b.ch, p = b.p;
    const int i0 = qMax(x - b.R, r), i1 = qMin(x + b.R, W - 1 - r);
    const int j0 = qMax(y - b.R, r), j1 = qMin(y + b.R, b.H - 1 - r);
    FilterDenoiseNLMEngine::fpClear(b.acc, 0, side * side * ch);
    // The accumulator += w times the patch around (i, j).
    auto addPatch = [&](int i, int j, float w) {
        for (int c = 0; c < ch; ++c) {
            float *out = b.acc + c * side * side;
            for (int dy = -r; dy <= r; ++dy) {
                const float *q = b.P[c] + qint64(j + dy) * W + i;
                float *o = out + (p + dy) * side + p;
                for (int dx = -r; dx <= r; ++dx)
                    o[dx] += w * q[dx];
            }
        }
    };
    float maxW = 0, sumW = 0;
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            if (i == x && j == y)
                continue;
            float d = 0;
            float t = 0;
            for (int c = 0; c < ch; ++c) {
                for (int dy = -r; dy <= r; ++dy) {
                    const float *a = b.P[c] + qint64(y + dy) * W + x;
                    const float *q = b.P[c] + qint64(j + dy) * W + i;
                    for (int dx = -r; dx <= r; ++dx) {
                        const float e = a[dx] - q[dx];
                        d += e * e;
                    }
                }
                // The sum only grows: once out of the table it stays out.
                t = qMax(d - b.bias, 0.0f) / b.h2;
                if (!(t < 29.0f))
                    break;
            }
            if (!(t < 29.0f))
                continue;
            const double s = double(t) * 1000.0;
            const int k = int(s);
            const float w = float(b.lut[k] + (s - k) * (b.lut[k + 1] - b.lut[k]));
            maxW = qMax(maxW, w);
            sumW += w;
            addPatch(i, j, w);
        }
    }
    addPatch(x, y, maxW);
    sumW += maxW;
    if (!(sumW > 1e-8f))
        return;
    b.any = true;
    float *privCount = b.priv + b.privPlane * ch;
    for (int dy = -r; dy <= r; ++dy) {
        const qint64 row = qint64(y + dy - b.top) * W + x;
        for (int dx = -r; dx <= r; ++dx)
            privCount[row + dx] += 1;
        for (int c = 0; c < ch; ++c) {
            const float *o = b.acc + c * side * side + (p + dy) * side + p;
            float *out = b.priv + c * b.privPlane + row;
            for (int dx = -r; dx <= r; ++dx)
                out[dx] += o[dx] / sumW;
        }
    }
}

void kernelNLM(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    const float *src = floatsOf(band, "src");
    float *dst = floatsOf(band, "dst");
    const float *lut = floatsOf(band, "buf_lut");
    float *count = floatsOf(band, "buf_count");
    const int ch = qBound(1, band.value(QStringLiteral("ch")).toInt(), 3);
    const float sigma = float(band.value(QStringLiteral("amount")).toInt());
    const int W = req->srcWidth;
    const int H = req->srcHeight;
    runner->initProgress(req, startY, endY);
    const int first = qMax(startY, 0);
    const int last = qMin(endY, H);
    if (!src || !dst || !lut || !count || W <= 0 || first >= last)
        return;

    Band b;
    b.lut = lut;
    b.ch = ch;
    b.W = W;
    b.H = H;
    float f = 0;
    FilterDenoiseNLMEngine::getParam(sigma, b.p, b.R, f, ch);
    const int p = b.p;
    const int side = 2 * p + 1;
    const float n = float(side * side * ch);
    b.h2 = (f * sigma) * (f * sigma) * n;
    b.bias = 2.0f * n * sigma * sigma;
    const qint64 plane = qint64(W) * H;
    for (int c = 0; c < 3; ++c)
        b.P[c] = src + c * plane;

    // The band's private sums: rows top .. bottom - 1, ch planes and the counts.
    b.top = qMax(0, first - p);
    const int bottom = qMin(H, last + p);
    b.privPlane = qint64(W) * (bottom - b.top);
    std::vector<float> priv(size_t(b.privPlane) * size_t(ch + 1), 0.0f);
    std::vector<float> acc(size_t(side * side * ch));
    b.priv = priv.data();
    b.acc = acc.data();

    for (int y = first; y < last; ++y) {
        for (int x = 0; x < W; ++x) {
            const int r = qMin(qMin(p, qMin(x, y)), qMin(W - 1 - x, H - 1 - y));
            switch (r == p ? p : -1) {
            case 1: nlmPixel<1>(b, x, y, r); break;
            case 2: nlmPixel<2>(b, x, y, r); break;
            case 3: nlmPixel<3>(b, x, y, r); break;
            case 4: nlmPixel<4>(b, x, y, r); break;
            case 5: nlmPixel<5>(b, x, y, r); break;
            default: nlmPixel<-1>(b, x, y, r); break;
            }
        }
        runner->stepProgress();
    }
    if (!b.any)
        return;
    QMutexLocker lock(runner->userMutex());
    const qint64 offset = qint64(b.top) * W;
    for (int c = 0; c <= ch; ++c) {
        const float *from = priv.data() + c * b.privPlane;
        float *to = c < ch ? dst + c * plane + offset : count + offset;
        for (qint64 i = 0; i < b.privPlane; ++i)
            to[i] += from[i];
    }
}

} // namespace

LV_FILTER_KERNEL("NLM", kernelNLM, false,
    FilterParamSpec()
        .setBands(FilterParamSpec::Bands::Rows)
        .addBuffer(QStringLiteral("src"), 3 * int(sizeof(float)), 0, true)
        .addBuffer(QStringLiteral("dst"), 3 * int(sizeof(float)), 0, true)
        .addBuffer(QStringLiteral("buf_count"), int(sizeof(float)), 0, true)
        .addBuffer(QStringLiteral("buf_lut"), 0, FilterDenoiseNLMEngine::wxLutSize() * int(sizeof(float)), true)
        .addInt(QStringLiteral("ch"), 3, 1, 3)
        .addInt(QStringLiteral("amount"), 10, 0, 100));
