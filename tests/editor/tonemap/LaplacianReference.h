/*
 * A photo becomes a plane of log luminance, goes through a pyramid filter and is written back as
 * an image, each stage a free function whose result feeds the next: refLogLuminance, refFilter,
 * refWriteBack. refFilter builds on refDown, refUp and refRemap, and both image stages share the
 * table from refExpansion. The second half observes the real kernels instead: ScopedWatch saves
 * them, registers recording wrappers and publishes its Watch through a static pointer, which the
 * wrappers read on every band. One ScopedWatch may live at a time, because that pointer and the
 * saved kernels are shared.
 */
#pragma once

// The local Laplacian filter written plainly, in double precision, for the
// kernel and operator tests: pyramid steps over every tap inside the plane
// divided by the sum of the taps used, the remapping, the reference loop, the
// collapse, the curve and the write-back. And watchers of the operator's
// kernels: the references of each remapping request and the plane the
// post-processing receives.

#include "FilterKernelRegistry.h"
#include "FilterThreadWorker.h"
#include "FilterThreadWorkerReq.h"
#include "KernelLaplacian.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

namespace LaplacianReference {

// Values lie row by row: in a plane 5 wide, (2, 1) is v[7]. at() checks no bounds, so callers clip
// coordinates first.
struct RefPlane
{
    int w = 0, h = 0;
    std::vector<double> v;
    RefPlane() = default;
    RefPlane(int width, int height, double fill = 0.0) : w(width), h(height), v(size_t(width) * height, fill) {}
    double &at(int x, int y) { return v[size_t(y) * w + x]; }
    double at(int x, int y) const { return v[size_t(y) * w + x]; }
};

// Index 0 to 4 stands for offsets -2 to 2. The taps sum to 1.
inline double refTap(int i)
{
    static const double k[5] = {0.05, 0.25, 0.4, 0.25, 0.05};
    return k[i];
}

inline RefPlane refDown(const RefPlane &f)
{
    // Rounding up keeps a coarse sample over the last column of an odd width: 5 gives 3, centred
    // on 0, 2 and 4.
    RefPlane g((f.w + 1) / 2, (f.h + 1) / 2);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            double s = 0, ws = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int fy = 2 * y + dy, fx = 2 * x + dx;
                    if (fy < 0 || fy >= f.h || fx < 0 || fx >= f.w)
                        continue;
                    const double t = refTap(dy + 2) * refTap(dx + 2);
                    s += t * f.at(fx, fy);
                    ws += t;
                }
            // Dividing by the weight used keeps a constant plane constant at the borders, where at
            // x = 0 the horizontal taps left sum to only 0.7.
            g.at(x, y) = s / ws;
        }
    return g;
}

// The coarse plane interpolated to fw x fh.
inline RefPlane refUp(const RefPlane &g, int fw, int fh)
{
    RefPlane f(fw, fh);
    for (int Y = 0; Y < fh; ++Y)
        for (int X = 0; X < fw; ++X) {
            double s = 0, ws = 0;
            for (int j = 0; j < g.h; ++j) {
                // Coarse sample j sits at fine row 2 * j. An even row inside the plane meets taps
                // 0.05, 0.4 and 0.05, an odd one 0.25 twice; both sum to 0.5, so the division
                // below is needed everywhere, not just at borders.
                const int dy = 2 * j - Y;
                if (dy < -2 || dy > 2)
                    continue;
                for (int i = 0; i < g.w; ++i) {
                    const int dx = 2 * i - X;
                    if (dx < -2 || dx > 2)
                        continue;
                    const double t = refTap(dy + 2) * refTap(dx + 2);
                    s += t * g.at(i, j);
                    ws += t;
                }
            }
            f.at(X, Y) = s / ws;
        }
    return f;
}

// Differences from ref up to sigma are detail, shaped by the power alpha; larger ones are edges,
// scaled by beta. The branches meet at a = sigma. With ref 0, sigma 1 and beta 0.5, s = 3 gives 1
// + 0.5 * 2 = 2. sigma must be above 0, since q divides by it.
inline double refRemap(double s, double ref, double alpha, double beta, double sigma)
{
    const double d = s - ref, a = std::fabs(d);
    const double sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
    if (a > sigma)
        return ref + sign * (sigma + beta * (a - sigma));
    const double q = a / sigma;
    // tau fades the power curve in: 0 up to a = 0.01, 0.5625 at 0.015, 1 from 0.02. Below that the
    // response stays linear, as an alpha under 1 would strongly amplify tiny differences.
    const double t = std::max(0.0, std::min(1.0, 100 * a - 1));
    const double tau = t * t * (t - 2) * (t - 2);
    return ref + sign * sigma * (tau * std::pow(q, alpha) + (1 - tau) * q);
}

inline std::vector<double> refExpansion()
{
    std::vector<double> e(256);
    for (int i = 0; i < 256; ++i)
        e[size_t(i)] = std::exp(double(KernelLaplacian::s_laplacianLogResponse[i]) + std::log(4.0));
    return e;
}

inline RefPlane refLogLuminance(const QImage &src)
{
    const std::vector<double> e = refExpansion();
    RefPlane v(src.width(), src.height());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            // The weights 1, 40 and 20 sum to 61, so subtracting log(61) makes this the log of a
            // weighted mean.
            v.at(x, y) = std::log(e[qBlue(p)] + 40 * e[qGreen(p)] + 20 * e[qRed(p)]) - std::log(61.0);
        }
    return v;
}

// The output log luminance (before the curve) of the filter; K references.
inline RefPlane refFilter(const RefPlane &v, double alpha, double beta, double sigma, int K)
{
    const int m = std::min(v.w, v.h);
    // A smaller side of 48 gives 6 levels, with sides 48, 24, 12, 6, 3 and 2. The side must be at
    // least 2: with 1, L would be 0 and there would be no top level.
    const int L = int(std::ceil(std::log(double(m)) / std::log(2.0)));
    std::vector<RefPlane> G{v};
    for (int i = 1; i < L; ++i)
        G.push_back(refDown(G.back()));
    std::vector<RefPlane> P;
    for (int i = 0; i < L; ++i)
        P.emplace_back(G[size_t(i)].w, G[size_t(i)].h);
    double maxv = 0, minv = DBL_MAX;
    for (double x : v.v) {
        maxv = std::max(maxv, x);
        minv = std::min(minv, x);
    }
    // The K references include both ends of the range, so K must be at least 2.
    const double step = (maxv - minv) / (K - 1);
    for (int j = 0; j < K; ++j) {
        const double ref = minv + j * step;
        std::vector<RefPlane> T{v};
        for (double &x : T[0].v)
            x = refRemap(x, ref, alpha, beta, sigma);
        for (int i = 1; i < L; ++i)
            T.push_back(refDown(T.back()));
        for (int i = 0; i + 1 < L; ++i) {
            const RefPlane up = refUp(T[size_t(i + 1)], T[size_t(i)].w, T[size_t(i)].h);
            for (size_t n = 0; n < up.v.size(); ++n) {
                const double lap = T[size_t(i)].v[n] - up.v[n];
                const double a = std::fabs(G[size_t(i)].v[n] - ref);
                // Linear interpolation between the two nearest references: with step 1, a value of
                // 2.25 takes 0.75 from reference 2 and 0.25 from reference 3. The weight comes
                // from the unremapped pyramid G at the same level.
                if (a < step)
                    P[size_t(i)].v[n] += (1 - a / step) * lap;
            }
        }
    }
    // The coarsest level has no Laplacian, so the loop above leaves it at zero; the unremapped
    // residual fills it.
    P[size_t(L - 1)] = G[size_t(L - 1)];
    // Coarse to fine, since each level must be complete before it is expanded into the next.
    for (int k = L - 1; k >= 1; --k) {
        const RefPlane up = refUp(P[size_t(k)], P[size_t(k - 1)].w, P[size_t(k - 1)].h);
        for (size_t n = 0; n < up.v.size(); ++n)
            P[size_t(k - 1)].v[n] += up.v[n];
    }
    return P[0];
}

// The curve and the write-back of an output log luminance onto src.
inline QImage refWriteBack(const QImage &src, const RefPlane &out, double gamma)
{
    double mn = DBL_MAX, mx = -DBL_MAX;
    for (double x : out.v) {
        mn = std::min(mn, x);
        mx = std::max(mx, x);
    }
    const double range = mx - mn;
    const double lummax = std::exp(mx - 0.05 * range);
    // The range must not be 0. Whatever its size, the minimum maps to about 0.012 and the maximum
    // to about 1.26, which is clipped to 1 below.
    const double exponent = std::log(100.0) / (0.99 * range);
    const std::vector<double> e = refExpansion();
    QImage dst(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            const double lum = (20 * e[qRed(p)] + 40 * e[qGreen(p)] + e[qBlue(p)]) / 61.0;
            // One factor, new luminance over old, scales all three channels, so their linear
            // ratios hold until clipping.
            const double k = std::pow(std::exp(out.at(x, y)) / lummax, exponent) / lum;
            const int A = qAlpha(p);
            auto ch = [&](int c) {
                const double q = std::min(1.0, std::max(0.0, e[c] * k));
                // The cast truncates, and the limit A keeps the pixel valid as premultiplied: q =
                // 0.5 with gamma 1 gives 127, but 100 where alpha is 100.
                return std::min(int(255 * std::pow(q, gamma)), A);
            };
            dst.setPixel(x, y, qRgba(ch(qRed(p)), ch(qGreen(p)), ch(qBlue(p)), A));
        }
    return dst;
}

// Watchers: while one is alive the remapping and post-processing kernels are
// replaced in the registry by wrappers that record, then run the real ones.
// Controllers copy the table when they are made: make the watcher first.
struct Watch
{
    // Guards refs, plane and planeSeen while the wrappers write them; take it to read them during
    // a run.
    QMutex mutex;
    QList<float> refs;        // "ref" of each remapping request
    std::vector<float> plane; // the post-processing's input (one band runs)
    bool planeSeen = false;
    int remapBands = 0;
    std::function<void(int request)> onRemap; // per request, before the real kernel
};

inline Watch *&currentWatch()
{
    static Watch *w = nullptr;
    return w;
}

// Keeps its value after the watch ends, so a controller still holding a copied table with the
// wrapper can reach the real kernel.
inline FilterThreadWorker::WorkerFunction &realRemap()
{
    static FilterThreadWorker::WorkerFunction f;
    return f;
}

inline FilterThreadWorker::WorkerFunction &realPost()
{
    static FilterThreadWorker::WorkerFunction f;
    return f;
}

inline void watchedRemap(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Watch *w = currentWatch();
    // Only the band starting at 0 records, so a request split over several bands counts once.
    if (w && band.value(QStringLiteral("startN")).toInt() == 0) {
        int request;
        {
            QMutexLocker lock(&w->mutex);
            w->refs << band.value(QStringLiteral("ref")).toFloat();
            request = w->refs.size() - 1;
        }
        // Called after the lock is released, so the hook may lock the mutex to read refs; request
        // is the index of its own entry there.
        if (w->onRemap)
            w->onRemap(request);
    }
    realRemap().function(req, band, runner);
}

inline void watchedPost(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    Watch *w = currentWatch();
    if (w && band.value(QStringLiteral("startN")).toInt() == 0) {
        const float *dst = static_cast<const float *>(band.value(QStringLiteral("dst")).value<void *>());
        const qint64 n = qint64(req->srcWidth) * req->srcHeight;
        QMutexLocker lock(&w->mutex);
        // Copied before the real kernel runs, so later writes to dst don't show. A further request
        // replaces the plane.
        w->plane.assign(dst, dst + n);
        w->planeSeen = true;
    }
    realPost().function(req, band, runner);
}

struct ScopedWatch
{
    Watch watch;
    ScopedWatch()
    {
        // The real entries must be saved before the wrappers are registered, as the wrappers call
        // them; passing on their spec keeps it unchanged.
        const FilterThreadWorker::Table table = FilterKernelRegistry::table();
        realRemap() = table.value(QStringLiteral("LaplacianRemapLuminance"));
        realPost() = table.value(QStringLiteral("LaplacianPostprocess"));
        FilterKernelRegistry::add(QStringLiteral("LaplacianRemapLuminance"), watchedRemap, false, realRemap().spec);
        FilterKernelRegistry::add(QStringLiteral("LaplacianPostprocess"), watchedPost, false, realPost().spec);
        currentWatch() = &watch;
    }
    ~ScopedWatch()
    {
        // Cleared first, so bands starting later skip recording. Runs must have ended by now,
        // because a band that has already read the pointer goes on using the Watch.
        currentWatch() = nullptr;
        FilterKernelRegistry::add(QStringLiteral("LaplacianRemapLuminance"), realRemap().function, false,
                                  realRemap().spec);
        FilterKernelRegistry::add(QStringLiteral("LaplacianPostprocess"), realPost().function, false,
                                  realPost().spec);
    }
};

} // namespace LaplacianReference
