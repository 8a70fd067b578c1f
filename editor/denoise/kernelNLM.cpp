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

    int p = 0, R = 0;
    float f = 0;
    FilterDenoiseNLMEngine::getParam(sigma, p, R, f, ch);
    const int side = 2 * p + 1;
    const float n = float(side * side * ch);
    const float h2 = (f * sigma) * (f * sigma) * n;
    const float bias = 2.0f * n * sigma * sigma;
    const qint64 plane = qint64(W) * H;

    // The band's private sums: rows top .. bottom - 1, ch planes and the counts.
    const int top = qMax(0, first - p);
    const int bottom = qMin(H, last + p);
    const qint64 privPlane = qint64(W) * (bottom - top);
    std::vector<float> priv(size_t(privPlane) * size_t(ch + 1), 0.0f);
    float *privCount = priv.data() + privPlane * ch;
    bool any = false;

    std::vector<float> acc(size_t(side * side * ch));
    const float *P[3] = {src, src + plane, src + 2 * plane};

    // The accumulator += w times the patch of radius r around (i, j).
    auto addPatch = [&](int i, int j, int r, float w) {
        for (int c = 0; c < ch; ++c) {
            float *out = acc.data() + c * side * side;
            for (int dy = -r; dy <= r; ++dy) {
                const float *b = P[c] + qint64(j + dy) * W + i;
                float *o = out + (p + dy) * side + p;
                for (int dx = -r; dx <= r; ++dx)
                    o[dx] += w * b[dx];
            }
        }
    };

    for (int y = first; y < last; ++y) {
        for (int x = 0; x < W; ++x) {
            const int r = qMin(qMin(p, qMin(x, y)), qMin(W - 1 - x, H - 1 - y));
            const int i0 = qMax(x - R, r), i1 = qMin(x + R, W - 1 - r);
            const int j0 = qMax(y - R, r), j1 = qMin(y + R, H - 1 - r);
            FilterDenoiseNLMEngine::fpClear(acc.data(), 0, int(acc.size()));
            float maxW = 0, sumW = 0;
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    if (i == x && j == y)
                        continue;
                    float d = 0;
                    for (int c = 0; c < ch; ++c) {
                        for (int dy = -r; dy <= r; ++dy) {
                            const float *a = P[c] + qint64(y + dy) * W + x;
                            const float *b = P[c] + qint64(j + dy) * W + i;
                            for (int dx = -r; dx <= r; ++dx) {
                                const float e = a[dx] - b[dx];
                                d += e * e;
                            }
                        }
                    }
                    const float t = qMax(d - bias, 0.0f) / h2;
                    if (!(t < 29.0f))
                        continue;
                    const double s = double(t) * 1000.0;
                    const int k = int(s);
                    const float w = float(lut[k] + (s - k) * (lut[k + 1] - lut[k]));
                    maxW = qMax(maxW, w);
                    sumW += w;
                    addPatch(i, j, r, w);
                }
            }
            addPatch(x, y, r, maxW);
            sumW += maxW;
            if (sumW > 1e-8f) {
                any = true;
                for (int dy = -r; dy <= r; ++dy) {
                    const qint64 row = qint64(y + dy - top) * W + x;
                    for (int dx = -r; dx <= r; ++dx)
                        privCount[row + dx] += 1;
                    for (int c = 0; c < ch; ++c) {
                        const float *o = acc.data() + c * side * side + (p + dy) * side + p;
                        float *d = priv.data() + c * privPlane + row;
                        for (int dx = -r; dx <= r; ++dx)
                            d[dx] += o[dx] / sumW;
                    }
                }
            }
        }
        runner->stepProgress();
    }
    if (!any)
        return;
    QMutexLocker lock(runner->userMutex());
    const qint64 offset = qint64(top) * W;
    for (int c = 0; c <= ch; ++c) {
        const float *from = priv.data() + c * privPlane;
        float *to = c < ch ? dst + c * plane + offset : count + offset;
        for (qint64 i = 0; i < privPlane; ++i)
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
