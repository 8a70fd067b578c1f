/*
 * Registers the "laplacian" operator and carries it out on the engine's gray plane, which holds
 * the log luminance until the last reference is done and is read as Gaussian level 0.
 * run_hdr_laplacian drives the steps: pyramid_down fills G once, then each reference runs
 * remap_lum, pyramid_down and pyramid_up over the scratch pyramid T before it is blended into P.
 * pyramid_up collapses P from coarse to fine, and postprocessing and the final kernel turn its
 * level 0 into pixels. An abort noticed before that last kernel leaves dst untouched, whereas a
 * photo that cannot be mapped is copied to it unchanged.
 */
#include "FilterTonemappingEngine.h"

#include "FilterThreadWorkerReq.h"
#include "ImageUtil.h"
#include "KernelLaplacian.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

// The fast local Laplacian filter (Paris et al. 2011) with a fixed number of
// sampled reference levels, on the log luminance of the photo: a Gaussian
// pyramid G of the log luminance; per reference the remapped log luminance and
// its Laplacian levels in T, blended into the output pyramid P by how close each
// G sample is to the reference; the collapse of P, a global curve and the colour
// written back by luminance ratio. The per-pixel work is done by the
// "Laplacian..." kernels; the first and last rows of each pyramid step are done
// here, so that no band meets a vertical border.

namespace {

constexpr int kLaplacianMaxLevels = 20;
constexpr double kLaplacianLn2 = 0.6931471805599453;
constexpr double kLaplacianLn4 = 1.3862943611198906;
constexpr double kLaplacianLn100 = 4.605170185988092;
// An output log luminance spanning less than this is flat: its curve would
// stretch rounding noise to the full range.
constexpr float kLaplacianFlatRange = 1e-4f;

void laplacianRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
                  const QVariantMap &)
{
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("laplacian")).bounded(parameters);
    engine.run_hdr_laplacian(src, dst, p.value(QStringLiteral("gamma")).toFloat(),
                             p.value(QStringLiteral("alpha")).toFloat(), p.value(QStringLiteral("beta")).toFloat(),
                             p.value(QStringLiteral("sigma")).toFloat(), p.value(QStringLiteral("iteration")).toInt());
}

using LaplacianPlane = ImageUtil::Floats;

LaplacianPlane laplacianZeroed(const QSize &size)
{
    return LaplacianPlane(
        static_cast<float *>(ImageUtil::newZeroedBuffer(size_t(size.width()) * size_t(size.height()), sizeof(float))));
}

// The source's pixels into dst (made when it has not the source's size and depth).
void laplacianPassThrough(const QImage &src, QImage &dst)
{
    if (dst.size() != src.size() || dst.format() != src.format()) {
        dst = src.copy();
        return;
    }
    // Copied row by row, as the two images may pad their lines differently. Four bytes per pixel
    // holds because run_hdr_laplacian hands over a source already in ARGB32_Premultiplied.
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(dst.scanLine(y), src.constScanLine(y), size_t(src.width()) * 4);
}

QPair<double, double> laplacianRange(int start, int end)
{
    return qMakePair(double(start), double(end));
}

} // namespace

LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"laplacian", false, nullptr, laplacianRun});

// The count is the base-2 logarithm of the shorter side, rounded up: 1000 gives 9.97 and so 10
// levels. This matches laplacianLevelSizes, where 1000 shrinks through 500, 250, 125, 63, 32, 16,
// 8 and 4 to 2 at level 9. A side below 2 gives 0, which the caller passes through.
int FilterTonemappingEngine::laplacianLevelCount(int width, int height)
{
    const int m = std::min(width, height);
    if (m < 2)
        return 0;
    return int(std::ceil(std::log(double(m)) / kLaplacianLn2));
}

// Halves each side rounding up, so 125 becomes 63 and a side that reaches 1 stays there. All
// entries are filled, whatever the number of levels in use.
void FilterTonemappingEngine::laplacianLevelSizes(int width, int height, QSize sizes[kLaplacianMaxLevels])
{
    sizes[0] = QSize(width, height);
    for (int i = 0; i + 1 < kLaplacianMaxLevels; ++i)
        sizes[i + 1] = QSize((sizes[i].width() + 1) / 2, (sizes[i].height() + 1) / 2);
}

void FilterTonemappingEngine::remap_lum(const float *src, float *dst, int width, int height, float ref, float alpha,
                                        float beta, float sigma, int progressStart, int progressEnd)
{
    _runPlaneRows("LaplacianRemapLuminance",
                  {{QStringLiteral("src"), bandAddress(src)},
                   {QStringLiteral("dst"), bandAddress(dst)},
                   {QStringLiteral("width"), width},
                   {QStringLiteral("ref"), ref},
                   {QStringLiteral("alpha"), alpha},
                   {QStringLiteral("beta"), beta},
                   {QStringLiteral("sigma"), sigma}},
                  width, height, height, laplacianRange(progressStart, progressEnd));
}

void FilterTonemappingEngine::postprocessing(float *dst, int width, int height, double lummax, double exponent,
                                             int progressStart, int progressEnd)
{
    _runPlaneRows("LaplacianPostprocess",
                  {{QStringLiteral("dst"), bandAddress(dst)},
                   {QStringLiteral("width"), width},
                   {QStringLiteral("height"), height},
                   {QStringLiteral("lummax"), lummax},
                   {QStringLiteral("exponent"), exponent}},
                  width, height, height, laplacianRange(progressStart, progressEnd));
}

// Here level names the coarse plane being written and level - 1 the fine one being read;
// pyramid_up counts the other way round. Coarse rows 0 and ch - 1 are computed on the calling
// thread and the ch - 2 rows between them by the kernel, so a height of 5 splits into 1 + 3 + 1.
void FilterTonemappingEngine::pyramid_down(const float *fine, float *coarse, const QSize *sizes, int level,
                                           int progressStart, int progressEnd)
{
    const int fw = sizes[level - 1].width(), fh = sizes[level - 1].height();
    const int cw = sizes[level].width(), ch = sizes[level].height();
    const float *filter = KernelLaplacian::s_laplacianFilter;
    KernelLaplacian::downsampleRow(fine, fw, fh, coarse, 0, filter);
    if (ch > 2) {
        // The kernel holds its rows within the fine plane's size.
        _runPlaneRows("LaplacianDownsample",
                      {{QStringLiteral("src"), bandAddress(fine)},
                       {QStringLiteral("dst"), bandAddress(coarse)},
                       {QStringLiteral("filter"), bandAddress(filter)},
                       {QStringLiteral("width"), cw},
                       {QStringLiteral("height"), ch},
                       {QStringLiteral("swidth"), fw},
                       {QStringLiteral("sheight"), fh}},
                      fw, fh, ch - 2, laplacianRange(progressStart, progressEnd));
    }
    KernelLaplacian::downsampleRow(fine, fw, fh, coarse + qint64(ch - 1) * cw, ch - 1, filter);
}

// Enlarges coarse to the size of fine and combines it through algebra with what fine already
// holds, writing the outcome back into fine. With difference this turns a Gaussian level into its
// Laplacian; with sum it adds a coarser level during the collapse. level names the fine plane and
// level + 1 the coarse one.
void FilterTonemappingEngine::pyramid_up(const float *coarse, float *fine, float (*algebra)(float, float),
                                         const QSize *sizes, int level, int progressStart, int progressEnd)
{
    const int fw = sizes[level].width(), fh = sizes[level].height();
    const int cw = sizes[level + 1].width(), ch = sizes[level + 1].height();
    const float *filter = KernelLaplacian::s_laplacianFilter;
    ProgressUtil::ProgressHelper passes(progressStart, progressEnd);
    passes.add("pass0", 10);
    passes.add("pass1", 10);
    passes.analyze();
    KernelLaplacian::upsampleRow(coarse, cw, ch, fine, fw, 0, filter, algebra);
    QVariantMap keys = {{QStringLiteral("src"), bandAddress(coarse)},
                        {QStringLiteral("dst"), bandAddress(fine)},
                        {QStringLiteral("filter"), bandAddress(filter)},
                        {QStringLiteral("algebra"), bandAddress(reinterpret_cast<const void *>(algebra))},
                        {QStringLiteral("width"), fw},
                        {QStringLiteral("height"), fh},
                        {QStringLiteral("swidth"), cw},
                        {QStringLiteral("sheight"), ch},
                        {QStringLiteral("pass"), 0}};
    // Between the border rows lie ch - 1 odd rows and ch - 2 even ones, the row counts of the two
    // passes. For fh = 7 and ch = 4 these are rows 1, 3, 5 and rows 2, 4, while rows 0 and 6 are
    // done here.
    if (ch > 1)
        _runPlaneRows("LaplacianUpsample", keys, fw, fh, ch - 1, passes.range("pass0"));
    if (ch > 2) {
        keys.insert(QStringLiteral("pass"), 1);
        _runPlaneRows("LaplacianUpsample", keys, fw, fh, ch - 2, passes.range("pass1"));
    }
    KernelLaplacian::upsampleRow(coarse, cw, ch, fine + qint64(2 * (ch - 1)) * fw, fw, 2 * (ch - 1), filter,
                                 algebra);
    // The call above did row 2 (ch - 1), which is row 6 for ch = 4. That is the last row of 7, but
    // with an even height of 8 row 7 is still left.
    if (fh % 2 == 0)
        KernelLaplacian::upsampleRow(coarse, cw, ch, fine + qint64(fh - 1) * fw, fw, fh - 1, filter, algebra);
}

void FilterTonemappingEngine::run_hdr_laplacian(const QImage &image, QImage &dst, float gamma, float alpha,
                                                float beta, float sigma, int iteration)
{
    const QImage src = image.format() == QImage::Format_ARGB32_Premultiplied
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int K = iteration > 0 ? iteration : 40;
    progress.clear();
    progress.analyze(stageTable(Stages::Laplacian));

    const int W = src.width(), H = src.height();
    const int L = laplacianLevelCount(W, H);
    if (L < 1 || L > kLaplacianMaxLevels || !gray.resize(W, H)) {
        laplacianPassThrough(src, dst);
        return;
    }
    QSize sizes[kLaplacianMaxLevels];
    laplacianLevelSizes(W, H, sizes);

    float expbuf[256];
    // One table serves both ends of the run: LaplacianLogLuminance reads it going in and
    // LaplacianResult coming out. Each entry is 4 exp(response), as ln 4 is added before the
    // exponential. The kernels get its address, so it has to stay in scope until the last of them
    // has returned.
    for (int i = 0; i < 256; ++i)
        expbuf[i] = float(std::exp(double(KernelLaplacian::s_laplacianLogResponse[i]) + kLaplacianLn4));
    // The kernel hands the range back through these two addresses. Because the maximum starts at
    // 0.0, a uniformly negative log luminance still passes the test below and is left to the
    // flatness test after the collapse.
    double maxval = 0.0, minval = DBL_MAX;
    _runPixelRows("LaplacianLogLuminance",
                  {{QStringLiteral("dst"), bandAddress(gray.data())},
                   {QStringLiteral("expbuf"), bandAddress(expbuf)},
                   {QStringLiteral("maxval"), bandAddress(&maxval)},
                   {QStringLiteral("minval"), bandAddress(&minval)}},
                  src, nullptr, progress.range("loglum"));
    if (isAborted())
        return;
    // A log luminance the same everywhere and not negative: no step between
    // references and nothing for the curve to spread.
    if (!(maxval > minval)) {
        laplacianPassThrough(src, dst);
        return;
    }

    // G level 0 is the gray plane itself, which nothing writes during the run.
    std::vector<LaplacianPlane> G(static_cast<size_t>(L)), T(static_cast<size_t>(L)), P(static_cast<size_t>(L));
    bool allocated = true;
    // T is scratch that each reference overwrites, while P gathers what all references contribute
    // and so relies on starting at zero. The loop stops at the first plane that cannot be had.
    for (int i = 0; i < L && allocated; ++i) {
        if (i > 0)
            G[size_t(i)] = laplacianZeroed(sizes[i]);
        T[size_t(i)] = laplacianZeroed(sizes[i]);
        P[size_t(i)] = laplacianZeroed(sizes[i]);
        allocated = (i == 0 || G[size_t(i)]) && T[size_t(i)] && P[size_t(i)];
    }
    if (!allocated) {
        laplacianPassThrough(src, dst);
        return;
    }
    // G[0] stays null, so Gaussian levels have to be fetched through this and not from G directly.
    auto gLevel = [&](int i) -> float * { return i == 0 ? gray.data() : G[size_t(i)].get(); };

    {
        const QPair<double, double> r = progress.range("gaussian");
        ProgressUtil::ProgressHelper levels(int(r.first), int(r.second));
        levels.addPower("level", L - 1, -1);
        levels.analyze();
        for (int i = 1; i < L; ++i) {
            const QPair<double, double> s = levels.range("level", i - 1);
            pyramid_down(gLevel(i - 1), gLevel(i), sizes, i, int(s.first), int(s.second));
        }
    }
    if (isAborted())
        return;

    {
        // K = 1 makes the step infinite: every sample takes the one reference.
        const float step = float((maxval - minval) / double(K - 1));
        // The references run from the smallest log luminance to the largest in K - 1 equal steps:
        // for a range of 0 to 7.8 and K = 40 the step is 0.2 and ref takes 0, 0.2, 0.4 and so on
        // up to 7.8.
        float ref = float(minval);
        const QPair<double, double> r = progress.range("laplacian");
        ProgressUtil::ProgressHelper refs(int(r.first), int(r.second));
        refs.addEven("op", K, 10);
        refs.analyze();
        for (int j = 0; j < K; ++j) {
            const QPair<double, double> o = refs.range("op", j);
            ProgressUtil::ProgressHelper op(int(o.first), int(o.second));
            op.add("remap", 63);
            op.add("pyramid", 40);
            op.addPower("interpolate", L, 12.0 / double(float(std::ldexp(1.0, L))));
            op.analyze();
            const QPair<double, double> rm = op.range("remap");
            remap_lum(gray.data(), T[0].get(), W, H, ref, alpha, beta, sigma, int(rm.first), int(rm.second));

            const QPair<double, double> py = op.range("pyramid");
            ProgressUtil::ProgressHelper pyramid(int(py.first), int(py.second));
            pyramid.addPower("level", L - 1, -1);
            pyramid.analyze();
            // Turns the remapped plane into a Laplacian pyramid in place. T[i + 1] has to be made
            // from T[i] before pyramid_up replaces T[i] by a difference; the other way round, the
            // coarser levels would be built from differences. T[L - 1] stays a Gaussian level and
            // is not blended.
            for (int i = 0; i + 1 < L; ++i) {
                const QPair<double, double> lv = pyramid.range("level", i);
                ProgressUtil::ProgressHelper pair(int(lv.first), int(lv.second));
                pair.add("down", 10);
                pair.add("up", 10);
                pair.analyze();
                std::memset(T[size_t(i + 1)].get(), 0,
                            size_t(sizes[i + 1].width()) * size_t(sizes[i + 1].height()) * sizeof(float));
                const QPair<double, double> down = pair.range("down");
                pyramid_down(T[size_t(i)].get(), T[size_t(i + 1)].get(), sizes, i + 1, int(down.first),
                             int(down.second));
                const QPair<double, double> up = pair.range("up");
                pyramid_up(T[size_t(i + 1)].get(), T[size_t(i)].get(), &KernelLaplacian::difference, sizes, i,
                           int(up.first), int(up.second));
            }
            // The weights come from the Gaussian levels of the photo itself, not of the remapped
            // plane, so each reference counts where the photo is close to it.
            for (int i = 0; i + 1 < L; ++i) {
                const QPair<double, double> in = op.range("interpolate", i);
                _runPlaneRows("LaplacianInterpolate",
                              {{QStringLiteral("src_gaussian"), bandAddress(gLevel(i))},
                               {QStringLiteral("src_laplacian"), bandAddress(T[size_t(i)].get())},
                               {QStringLiteral("dst"), bandAddress(P[size_t(i)].get())},
                               {QStringLiteral("width"), sizes[i].width()},
                               {QStringLiteral("height"), sizes[i].height()},
                               {QStringLiteral("ref"), ref},
                               {QStringLiteral("ref_step"), step}},
                              sizes[i].width(), sizes[i].height(), sizes[i].height(),
                              laplacianRange(int(in.first), int(in.second)));
            }
            ref = ref + step;
            if (isAborted())
                return;
        }
    }

    // The coarsest output level is the photo's own coarse log luminance, the base that the
    // collapse adds detail to. With L = 1 there is no Laplacian level, the loops over levels stay
    // empty and P[0] is just this copy of gray.
    std::memcpy(P[size_t(L - 1)].get(), gLevel(L - 1),
                size_t(sizes[L - 1].width()) * size_t(sizes[L - 1].height()) * sizeof(float));
    G.clear();
    T.clear();
    {
        const QPair<double, double> r = progress.range("reconstruct");
        ProgressUtil::ProgressHelper levels(int(r.first), int(r.second));
        levels.addPower("level", L - 1, 2);
        levels.analyze();
        // Goes from coarse to fine, because P[k] has to be complete before it is enlarged and
        // added to P[k - 1]. For L = 4 the steps are 3 to 2, 2 to 1 and 1 to 0.
        for (int j = 0; j + 1 < L; ++j) {
            const int k = L - 1 - j;
            const QPair<double, double> s = levels.range("level", j);
            pyramid_up(P[size_t(k)].get(), P[size_t(k - 1)].get(), &KernelLaplacian::sum, sizes, k - 1,
                       int(s.first), int(s.second));
        }
    }
    if (isAborted())
        return;
    // P level 0 becomes the result plane.
    LaplacianPlane result = std::move(P[0]);
    P.clear();

    float mn = 0.0f, mx = 0.0f;
    const QPair<double, double> mm = progress.range("minmax");
    getMinMax(result.get(), W, H, mn, mx, int(mm.first), int(mm.second));
    if (isAborted())
        return;
    const float range = mx - mn;
    // An infinite range would pass the comparison alone, hence the separate finite test; both turn
    // NaN away.
    if (!std::isfinite(range) || !(range > kLaplacianFlatRange)) {
        laplacianPassThrough(src, dst);
        return;
    }
    // lummax sits 5 % of the range below the maximum. The exponent makes 99 % of the range span a
    // factor of 100, as exp(exponent * 0.99 * range) = 100. For mn = 0 and mx = 2 the two are
    // exp(1.9) = 6.69 and 4.605 / 1.98 = 2.33.
    const double lummax = std::exp(double(range) * -0.05 + double(mx));
    const double exponent = kLaplacianLn100 / double(range * 0.99f);
    const QPair<double, double> pp = progress.range("postprocess");
    postprocessing(result.get(), W, H, lummax, exponent, int(pp.first), int(pp.second));
    if (isAborted())
        return;

    // An image of the right size with 32 bits per pixel is written in place; any other is
    // replaced, and a null replacement ends the run without a result.
    if (dst.size() != src.size() || dst.depth() != 32)
        dst = ImageUtil::newImage(src.size(), QImage::Format_ARGB32_Premultiplied);
    if (dst.isNull())
        return;
    _runPixelRows("LaplacianResult",
                  {{QStringLiteral("gamma"), gamma},
                   {QStringLiteral("buf"), bandAddress(expbuf)},
                   {QStringLiteral("lumsrc"), bandAddress(result.get())}},
                  src, &dst, progress.range("result"));
}
