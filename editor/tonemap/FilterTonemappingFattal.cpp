/*
 * Compresses a picture's dynamic range by shrinking its luminance gradients and rebuilding a
 * luminance plane from what is left. run_hdr_fattal02 drives the stages in a fixed order: log
 * luminance, pyramid and gradients, attenuation factors, attenuated field and divergence, Poisson
 * solve, exponentiation, percentile scaling and recolouring. Much of the pixel work goes by name
 * to _runPlaneRows with a map of plane addresses and sizes, so those planes must outlive the call.
 * The stages share the engine's progress table and abort state. A helper's false means it could
 * not do its work; an abort alone still yields true, so callers also ask isAborted().
 */
#include "FilterTonemappingEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

// The gradient-domain operator of 2002: gradients of the log luminance are
// attenuated where they are large, by factors built coarse to fine over a
// Gaussian pyramid, and the field is integrated back by a Poisson solve through
// the two-dimensional cosine transform (DCT-I), whose basis diagonalises the
// discrete Laplacian with mirrored borders.

namespace {

using Plane = Array2D<float>;
using PlanePtr = std::unique_ptr<Plane>;

// A new plane of cols × rows, null when it cannot be had.
PlanePtr newPlane(qint64 cols, qint64 rows)
{
    // The nothrow new reports failure by null and resize by its return value; callers test one
    // pointer for both.
    PlanePtr plane(new (std::nothrow) Plane());
    if (!plane || !plane->resize(cols, rows))
        return nullptr;
    return plane;
}

constexpr double kFattalPi = 3.14159265358979323846;

// Packs two int bounds into the pair that _runPlaneRows takes as its progress range.
QPair<double, double> wholeRange(int start, int end)
{
    return qMakePair(double(start), double(end));
}

// A tracker over a stage's range.
ProgressUtil::ProgressHelper trackerOver(const QPair<double, double> &range)
{
    return ProgressUtil::ProgressHelper(int(range.first), int(range.second));
}

void fattalRun(FilterTonemappingEngine &engine, const QImage &src, QImage &dst, const QVariantMap &parameters,
               const QVariantMap &)
{
    // bounded() comes first, so the values converted below have passed through the operator's own
    // spec and are not read straight from the caller's map.
    const QVariantMap p = FilterTonemappingEngine::tonemapParamSpec(QStringLiteral("fattal02")).bounded(parameters);
    engine.run_hdr_fattal02(src, dst, p.value(QStringLiteral("gamma")).toFloat(),
                            p.value(QStringLiteral("alpha")).toFloat(), p.value(QStringLiteral("beta")).toFloat(),
                            p.value(QStringLiteral("saturation")).toFloat(),
                            p.value(QStringLiteral("noise")).toFloat(), p.value(QStringLiteral("detail")).toInt());
}

} // namespace

// The string matches the one by which fattalRun looks up its parameter spec; rename both together.
LV_TONEMAP_OPERATOR(FilterTonemappingEngine::Operator{"fattal02", false, nullptr, fattalRun});

// Counts levels so that the coarsest keeps at least 8 samples on its shorter side. For 1000 × 600
// that side runs 600, 300, 150, 75, 37, 18, 9 and the loop stops at 4, giving 7 levels, the last 9
// samples high.
int FilterTonemappingEngine::fattalLevelCount(qint64 cols, qint64 rows)
{
    qint64 m = std::min(cols, rows);
    int levels = 0;
    while (m > 7) {
        ++levels;
        m /= 2;
    }
    // A side of 7 or less never enters the loop; the floor of 1 still gives such a picture its
    // full-size level, which pyramids[0] relies on.
    return std::max(levels, 1);
}

// When a stage cannot run, or there is nothing to compress, out becomes a copy of the source. When
// one of the abort checks ends the run, out is left as it was.
void FilterTonemappingEngine::run_hdr_fattal02(const QImage &source, QImage &out, float gamma, float alpha,
                                               float beta, float saturation, float noise, int detail)
{
    progress.clear();
    progress.analyze(stageTable(Stages::Fattal02));
    const qint64 w = source.width(), h = source.height();
    // The attenuation needs a neighbour column and row, the cosine transform two
    // samples a side.
    if (w < 2 || h < 2) {
        out = source;
        return;
    }
    Plane L;
    // L is reserved before any pixel work, so a lack of memory for the result plane shows at once.
    // It is first written by FattalExponentiate.
    if (!L.resize(w, h) || !run_prepare(source, gamma)) {
        out = source;
        return;
    }
    if (isAborted())
        return;
    float avlum = 0.0f, maxlum = 0.0f, minlum = 0.0f;
    calculateLuminance(avlum, maxlum, minlum);
    if (isAborted())
        return;
    // A black picture has no luminance to compress.
    if (!(maxlum > 0.0f) || !std::isfinite(maxlum)) {
        // A NaN maximum ends up here too, because the comparison is negated.
        out = source;
        return;
    }
    // detail is the number of finest levels that get no attenuation of their own in
    // calculateFiMatrix; 0 attenuates at each level.
    detail = std::max(0, std::min(detail, 3));

    PlanePtr H = newPlane(w, h);
    if (!H) {
        out = source;
        return;
    }
    // This stage is handed w * h items, where the later ones get a count of rows or columns.
    _runPlaneRows("FattalLogluminance",
                  {{QStringLiteral("level"), bandAddress(H->data())},
                   {QStringLiteral("gray"), bandAddress(gray.data())},
                   {QStringLiteral("maxlum"), maxlum}},
                  w, h, int(w * h), progress.range("loglum"));
    if (isAborted())
        return;

    const int nlevels = fattalLevelCount(w, h);
    PlanePtr FI = newPlane(w, h);
    if (!FI) {
        out = source;
        return;
    }
    bool ok = true;
    {
        // The bare pointer arrays serve the helpers' signatures, while owned and gradients hold
        // the planes for release. Slot 0 of owned stays empty, since pyramids[0] is H, which lives
        // on past this block.
        std::vector<Plane *> pyramids(size_t(nlevels), nullptr);
        // The braces still call the size constructor: a size_t does not convert to PlanePtr, so no
        // one-element list can be formed.
        std::vector<PlanePtr> owned{size_t(nlevels)};
        std::vector<PlanePtr> gradients{size_t(nlevels)};
        std::vector<Plane *> gradientPlanes(size_t(nlevels), nullptr);
        std::vector<float> avgGrad(size_t(nlevels), 0.0f);
        pyramids[0] = H.get();
        ok = createGaussianPyramids(*H, pyramids.data(), nlevels);
        // Ownership is taken before ok is looked at, because a failed or aborted build may already
        // have released some levels into the raw slots. The remaining slots are null, which reset
        // accepts.
        for (int k = 1; k < nlevels; ++k)
            owned[size_t(k)].reset(pyramids[size_t(k)]);
        if (ok && !isAborted()) {
            ProgressUtil::ProgressHelper tracker = trackerOver(progress.range("gradient"));
            // Index 0 is the full-size level here but the coarsest one in calculateFiMatrix, and
            // the two exponents have opposite signs accordingly.
            tracker.addPower("grad", nlevels, -1.0);
            tracker.analyze();
            for (int i = 0; i < nlevels && ok && !isAborted(); ++i) {
                gradients[size_t(i)] = newPlane(pyramids[size_t(i)]->getCols(), pyramids[size_t(i)]->getRows());
                if (!gradients[size_t(i)]) {
                    ok = false;
                    break;
                }
                gradientPlanes[size_t(i)] = gradients[size_t(i)].get();
                const QPair<double, double> r = tracker.range("grad", i);
                avgGrad[size_t(i)] = calculateGradients(*pyramids[size_t(i)], *gradients[size_t(i)], i, int(r.first),
                                                        int(r.second));
            }
        }
        // The final true is what makes detail count: without it calculateFiMatrix attenuates at
        // every level.
        if (ok && !isAborted())
            ok = calculateFiMatrix(*FI, gradientPlanes.data(), avgGrad.data(), nlevels, detail, alpha, beta, noise,
                                   true);
    }
    // The pyramid and the gradients were freed at the end of the block; H and FI remain for the
    // attenuation.
    if (!ok) {
        out = source;
        return;
    }
    if (isAborted())
        return;

    // The field keeps its x and y parts in separate planes, because the divergence takes the two
    // as separate inputs.
    PlanePtr Gx = newPlane(w, h), Gy = newPlane(w, h);
    if (!Gx || !Gy) {
        out = source;
        return;
    }
    _runPlaneRows("FattalAttenuate",
                  {{QStringLiteral("src"), bandAddress(H->data())},
                   {QStringLiteral("dstx"), bandAddress(Gx->data())},
                   {QStringLiteral("dsty"), bandAddress(Gy->data())},
                   {QStringLiteral("fi"), bandAddress(FI->data())},
                   {QStringLiteral("width"), int(w)},
                   {QStringLiteral("height"), int(h)}},
                  w, h, int(h), progress.range("attenuate"));
    // Neither the log luminance nor the factors are read again.
    H.reset();
    FI.reset();
    if (isAborted())
        return;
    PlanePtr DivG = newPlane(w, h);
    if (!DivG) {
        out = source;
        return;
    }
    _runPlaneRows("FattalDivergence",
                  {{QStringLiteral("dst"), bandAddress(DivG->data())},
                   {QStringLiteral("srcx"), bandAddress(Gx->data())},
                   {QStringLiteral("srcy"), bandAddress(Gy->data())},
                   {QStringLiteral("width"), int(w)},
                   {QStringLiteral("height"), int(h)}},
                  w, h, int(h), progress.range("divergence"));
    // Gx is kept although the divergence is done with it: the solver takes it as scratch for the
    // spectrum, which saves a plane.
    Gy.reset();
    if (isAborted())
        return;
    PlanePtr U = newPlane(w, h);
    if (!U || !solvePdeFft(*DivG, *U, *Gx)) {
        // A failure that coincides with an abort counts as an abort, and out is not touched.
        if (!isAborted())
            out = source;
        return;
    }
    DivG.reset();
    Gx.reset();
    if (isAborted())
        return;

    // The kernel gets a gamma of 1; the caller's gamma has already gone to run_prepare.
    _runPlaneRows("FattalExponentiate",
                  {{QStringLiteral("dst"), bandAddress(L.data())},
                   {QStringLiteral("src"), bandAddress(U->data())},
                   {QStringLiteral("gamma"), 1.0f},
                   {QStringLiteral("width"), int(w)},
                   {QStringLiteral("height"), int(h)}},
                  w, h, int(h), progress.range("exponentiate"));
    U.reset();
    if (isAborted())
        return;
    float lo = 0.0f, hi = 0.0f;
    const QPair<double, double> percent = progress.range("minmaxpercent");
    // Cutting at the fractions 0.001 and 0.995 keeps a few extreme pixels from setting the scale
    // for the whole picture.
    findMinMaxPercentile(L.data(), int(w), int(h), 0.001f, lo, 0.995f, hi, int(percent.first), int(percent.second));
    if (isAborted())
        return;
    // Without a spread between the cut-off's ends there is nothing to scale.
    if (!(hi > lo) || !std::isfinite(hi - lo)) {
        // A flat plane would mean a division by zero below, and a NaN or infinite spread would
        // spoil every pixel.
        out = source;
        return;
    }
    progress.range("cutoff");
    const float spread = hi - lo;
    float *l = L.data();
    // Only the lower end is clipped. With lo = 0.2 and hi = 1.2, a value of 0.1 gives -0.1 and
    // becomes 0, while 1.7 gives 1.5 and stays above 1. A NaN also becomes 0, since it fails the
    // comparison.
    for (qint64 i = 0, n = L.size(); i < n; ++i) {
        const float v = (l[i] - lo) / spread;
        l[i] = v > 0.0f ? v : 0.0f;
    }

    _runPlaneRows("FattalSaturation",
                  {{QStringLiteral("red"), bandAddress(red.data())},
                   {QStringLiteral("green"), bandAddress(green.data())},
                   {QStringLiteral("blue"), bandAddress(blue.data())},
                   {QStringLiteral("gray"), bandAddress(gray.data())},
                   {QStringLiteral("calc"), bandAddress(L.data())},
                   {QStringLiteral("saturation"), saturation},
                   {QStringLiteral("width"), int(w)},
                   {QStringLiteral("height"), int(h)}},
                  w, h, int(h), progress.range("saturation"));
    if (isAborted())
        return;
    run_result(source, out);
}

// Each level is the previous one blurred and halved: pyramids[k - 1] is blurred into B, and B is
// sampled down into pyramids[k]. The caller must have set pyramids[0] and owns the other planes
// afterwards, even when the return is false. After an abort the return is true and the slots not
// yet reached keep what they held.
bool FilterTonemappingEngine::createGaussianPyramids(Array2D<float> &H, Array2D<float> **pyramids, int nlevels)
{
    ProgressUtil::ProgressHelper tracker = trackerOver(progress.range("pyramid"));
    for (int i = 0; i < nlevels; ++i) {
        // The shares halve from level to level: with three levels the weights are 8, 4 and 2.
        const double weight = std::ldexp(1.0, nlevels - i);
        if (i >= 1)
            tracker.add(QByteArray("downsample").append(QByteArray::number(i)).constData(), 3.0 * weight);
        tracker.add(QByteArray("gauss").append(QByteArray::number(i)).constData(), 6.0 * weight);
    }
    tracker.analyze();

    // The blur goes to a plane of its own, so the level itself stays unblurred for
    // calculateGradients.
    PlanePtr B = newPlane(H.getCols(), H.getRows());
    if (!B)
        return false;
    QPair<double, double> r = tracker.range("gauss", 0);
    if (!gaussianBlur(*pyramids[0], *B, int(r.first), int(r.second)))
        return false;
    progressChanged(int(r.second));
    qint64 w = H.getCols(), h = H.getRows();
    for (int k = 1; k < nlevels && !isAborted(); ++k) {
        // Halving rounds down as in fattalLevelCount: 75 becomes 37, the largest size downSample's
        // guard accepts for that source.
        w /= 2;
        h /= 2;
        PlanePtr level = newPlane(w, h);
        if (!level)
            return false;
        // The slot is filled before any later return, which lets the caller free the level
        // whatever happens next.
        pyramids[k] = level.release();
        r = tracker.range("downsample", k);
        downSample(*B, *pyramids[k], int(r.first), int(r.second));
        if (isAborted())
            break;
        progressChanged(int(r.second));
        // The coarsest level has no successor, so it needs no blurred copy.
        if (k < nlevels - 1) {
            // B may be replaced only now, after downSample has read the old one.
            B = newPlane(w, h);
            if (!B)
                return false;
            r = tracker.range("gauss", k);
            if (!gaussianBlur(*pyramids[k], *B, int(r.first), int(r.second)))
                return false;
            progressChanged(int(r.second));
        }
    }
    return true;
}

// Blurs in two passes, with T carrying the result between them. src and dst may be the same plane;
// calculateFiMatrix relies on that. False means mismatched sizes, an empty source or no memory for
// T.
bool FilterTonemappingEngine::gaussianBlur(const Array2D<float> &src, Array2D<float> &dst, int progressStart,
                                           int progressEnd)
{
    const qint64 w = src.getCols(), h = src.getRows();
    if (src.isEmpty() || dst.getCols() != w || dst.getRows() != h)
        return false;
    // A side of one or two samples is left unblurred; a plane blurred onto itself then does not
    // even need the copy.
    if (w <= 2 || h <= 2) {
        if (&src != &dst)
            std::copy(src.data(), src.data() + src.size(), dst.data());
        return true;
    }
    ProgressUtil::ProgressHelper tracker(progressStart, progressEnd);
    tracker.add("blurx", 10);
    tracker.add("blury", 10);
    tracker.analyze();
    Plane T;
    if (!T.resize(w, h))
        return false;
    QVariantMap keys = {
        {QStringLiteral("input"), bandAddress(src.data())}, {QStringLiteral("temp"), bandAddress(T.data())},
        {QStringLiteral("dest"), bandAddress(dst.data())},  {QStringLiteral("width"), int(w)},
        {QStringLiteral("height"), int(h)},                 {QStringLiteral("pass"), 0},
    };
    _runPlaneRows("FattalGaussblur", keys, w, h, int(h), tracker.range("blurx"));
    if (isAborted())
        return true;
    // The second pass reuses the same map with only its pass number changed, and its count is w,
    // because it is shared out by columns.
    keys.insert(QStringLiteral("pass"), 1);
    _runPlaneRows("FattalGaussblur", keys, w, h, int(w), tracker.range("blury"));
    return true;
}

// dst may be at most half of src on each side, rounded down. If the sizes do not fit, dst stays
// unchanged and the caller gets no sign of it.
void FilterTonemappingEngine::downSample(const Array2D<float> &src, Array2D<float> &dst, int progressStart,
                                         int progressEnd)
{
    if (src.isEmpty() || dst.isEmpty() || dst.getCols() > src.getCols() / 2 || dst.getRows() > src.getRows() / 2)
        return;
    // width and height describe the destination, swidth and sheight the source; upSample keeps the
    // same meaning.
    const QVariantMap keys = {
        {QStringLiteral("src"), bandAddress(src.data())}, {QStringLiteral("dst"), bandAddress(dst.data())},
        {QStringLiteral("width"), int(dst.getCols())},    {QStringLiteral("height"), int(dst.getRows())},
        {QStringLiteral("swidth"), int(src.getCols())},   {QStringLiteral("sheight"), int(src.getRows())},
    };
    // Declared as the source's size, the larger of the two.
    _runPlaneRows("TonemapDownsample", keys, src.getCols(), src.getRows(), int(dst.getRows()),
                  wholeRange(progressStart, progressEnd));
}

// The guard runs the other way here: dst must be no smaller than src on either side. The ratio
// need not be exactly two, so a level of 37 columns can grow back into one of 75.
void FilterTonemappingEngine::upSample(const Array2D<float> &src, Array2D<float> &dst, int progressStart,
                                       int progressEnd)
{
    if (src.isEmpty() || dst.isEmpty() || src.getCols() > dst.getCols() || src.getRows() > dst.getRows())
        return;
    const QVariantMap keys = {
        {QStringLiteral("src"), bandAddress(src.data())}, {QStringLiteral("dst"), bandAddress(dst.data())},
        {QStringLiteral("width"), int(dst.getCols())},    {QStringLiteral("height"), int(dst.getRows())},
        {QStringLiteral("swidth"), int(src.getCols())},   {QStringLiteral("sheight"), int(src.getRows())},
    };
    _runPlaneRows("TonemapUpsample", keys, dst.getCols(), dst.getRows(), int(dst.getRows()),
                  wholeRange(progressStart, progressEnd));
}

// Fills G for one level and returns that level's mean gradient, which calculateFiMatrix hands to
// its kernel as avggrad. An empty H or a G of another size gives 0 and leaves G alone.
float FilterTonemappingEngine::calculateGradients(Array2D<float> &H, Array2D<float> &G, int level, int progressStart,
                                                  int progressEnd)
{
    const qint64 w = H.getCols(), h = H.getRows();
    if (H.isEmpty() || G.getCols() != w || G.getRows() != h)
        return 0.0f;
    // The kernel receives this variable's address, so it must stay alive until _runPlaneRows
    // returns; the mean is taken from it afterwards.
    double sum = 0.0;
    // This is the distance, in full-size pixels, between the two neighbours on either side of a
    // sample: 2 at level 0, 16 at level 3, where one sample stands for 8 pixels.
    const float divider = std::ldexp(1.0f, level + 1);
    const QVariantMap keys = {
        {QStringLiteral("src"), bandAddress(H.data())}, {QStringLiteral("dst"), bandAddress(G.data())},
        {QStringLiteral("grad"), bandAddress(&sum)},    {QStringLiteral("divider"), divider},
        {QStringLiteral("width"), int(w)},              {QStringLiteral("height"), int(h)},
    };
    _runPlaneRows("FattalGradients", keys, w, h, int(h), wholeRange(progressStart, progressEnd));
    return float(sum / double(w * h));
}

// Works from the coarsest level down to 0. With newfattal, a level's factors are enlarged into the
// next finer plane and blurred there, and the next round starts from them. Level 0 uses FI itself,
// so the finished factors need no copy.
bool FilterTonemappingEngine::calculateFiMatrix(Array2D<float> &FI, Array2D<float> **gradients, float *avgGrad,
                                                int nlevels, int detail, float alfa, float beta, float noise,
                                                bool newfattal)
{
    if (nlevels < 1 || !gradients || !avgGrad)
        return false;
    ProgressUtil::ProgressHelper tracker = trackerOver(progress.range("fimatrix"));
    tracker.addPower("grad", nlevels, 1.0);
    tracker.analyze();

    std::vector<PlanePtr> owned{size_t(nlevels)};
    std::vector<Plane *> fi(size_t(nlevels), nullptr);
    const int top = nlevels - 1;
    // With a single level the coarsest plane is also the result.
    if (top == 0) {
        fi[0] = &FI;
    } else {
        owned[size_t(top)] = newPlane(gradients[top]->getCols(), gradients[top]->getRows());
        if (!owned[size_t(top)])
            return false;
        fi[size_t(top)] = owned[size_t(top)].get();
    }
    // No coarser level fills this plane, so it starts from 1, the neutral value of a product.
    if (newfattal)
        std::fill(fi[size_t(top)]->data(), fi[size_t(top)]->data() + fi[size_t(top)]->size(), 1.0f);

    for (int k = top; k >= 0; --k) {
        ProgressUtil::ProgressHelper step = trackerOver(tracker.range("grad", top - k));
        step.add("apply", 10);
        step.add("upsample", 10);
        step.add("blur", 10);
        step.analyze();
        Plane &g = *gradients[k];
        // With 7 levels and detail = 2, levels 6 down to 2 are attenuated, while 1 and 0 only keep
        // what was enlarged into them. The coarsest level is always attenuated, so a one-level
        // pyramid gets its factors even with detail = 3.
        if (k == top || k >= detail || !newfattal) {
            const QVariantMap keys = {
                {QStringLiteral("src"), bandAddress(g.data())},
                {QStringLiteral("dst"), bandAddress(fi[size_t(k)]->data())},
                {QStringLiteral("avggrad"), avgGrad[k]},
                {QStringLiteral("alfa"), alfa},
                {QStringLiteral("beta"), beta},
                {QStringLiteral("noise"), noise},
                {QStringLiteral("newfattal"), newfattal},
                {QStringLiteral("width"), int(g.getCols())},
                {QStringLiteral("height"), int(g.getRows())},
            };
            _runPlaneRows("FattalApplyGradients", keys, g.getCols(), g.getRows(), int(g.getRows()), step.range("apply"));
        }
        if (isAborted())
            return true;
        // The finer plane must exist before upSample writes to it. Its size is taken from the
        // gradients, since doubling this level's size would miss the odd sizes that were rounded
        // down.
        if (k >= 1) {
            if (k == 1) {
                fi[0] = &FI;
            } else {
                owned[size_t(k - 1)] = newPlane(gradients[k - 1]->getCols(), gradients[k - 1]->getRows());
                if (!owned[size_t(k - 1)])
                    return false;
                fi[size_t(k - 1)] = owned[size_t(k - 1)].get();
            }
        }
        // Level 0 has no finer plane to feed, and without newfattal the levels do not feed each
        // other.
        if (newfattal && k > 0) {
            QPair<double, double> r = step.range("upsample");
            upSample(*fi[size_t(k)], *fi[size_t(k - 1)], int(r.first), int(r.second));
            if (isAborted())
                return true;
            r = step.range("blur");
            if (!gaussianBlur(*fi[size_t(k - 1)], *fi[size_t(k - 1)], int(r.first), int(r.second)))
                return false;
            if (isAborted())
                return true;
        }
        // A finer level's factors are made from this one's: it is done with.
        owned[size_t(k)].reset();
    }
    return true;
}

// Finds U whose discrete Laplacian is F: a forward transform, one division per coefficient, a
// backward transform and a shift. B is scratch of the same size; its old contents are lost to the
// spectrum.
bool FilterTonemappingEngine::solvePdeFft(Array2D<float> &F, Array2D<float> &U, Array2D<float> &B)
{
    const qint64 w = F.getCols(), h = F.getRows();
    if (w < 2 || h < 2 || U.getCols() != w || U.getRows() != h || B.getCols() != w || B.getRows() != h)
        return false;
    ProgressUtil::ProgressHelper tracker = trackerOver(progress.range("solvepde"));
    // The two transforms get 2037 of the 2089 parts of this stage's progress.
    tracker.add("normal2ev", 998);
    tracker.add("eigen", 32);
    tracker.add("ev2normal", 1039);
    tracker.add("negative", 20);
    tracker.analyze();

    QPair<double, double> r = tracker.range("normal2ev");
    if (!transform_normal2ev(F, B, int(r.first), int(r.second)))
        return false;
    if (isAborted())
        return true;
    progressChanged(int(r.second));

    std::vector<double> ly, lx;
    try {
        ly.resize(size_t(h));
        lx.resize(size_t(w));
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (qint64 i = 0; i < h; ++i) {
        // These are the eigenvalues of the one-dimensional second difference. For h = 5 they run
        // from 0 at i = 0 through -2 at i = 2 to -4 at i = 4. The denominator cannot be 0, as h is
        // at least 2.
        const double s = std::sin(kFattalPi * double(i) / double(2 * h - 2));
        ly[size_t(i)] = -4.0 * (s * s);
    }
    for (qint64 j = 0; j < w; ++j) {
        const double s = std::sin(kFattalPi * double(j) / double(2 * w - 2));
        lx[size_t(j)] = -4.0 * (s * s);
    }
    r = tracker.range("eigen");
    for (qint64 y = 0; y < h; ++y) {
        float *row = B.data() + y * w;
        const double ey = ly[size_t(y)];
        // Both terms are 0 at x = y = 0 and their sum is negative everywhere else, down to -8 in
        // the far corner. The first element's quotient is therefore meaningless and must be
        // overwritten before the backward transform.
        for (qint64 x = 0; x < w; ++x)
            row[x] = float(double(row[x]) / (lx[size_t(x)] + ey));
        if (isAborted())
            return true;
    }
    progressChanged(int(r.second));
    // The constant term's divisor is 0: its coefficient is dropped.
    B(0, 0) = 0.0f;

    r = tracker.range("ev2normal");
    if (!transform_ev2normal(B, U, int(r.first), int(r.second)))
        return false;
    if (isAborted())
        return true;
    progressChanged(int(r.second));

    r = tracker.range("negative");
    // The equation fixes U only up to a constant, and this chooses it. A maximum of 0.7 lowers
    // every value by 0.7; since m starts at 0, a plane with no positive value is not moved. Either
    // way nothing ends above 0.
    float m = 0.0f;
    float *u = U.data();
    const qint64 n = U.size();
    for (qint64 i = 0; i < n; ++i)
        if (u[i] > m)
            m = u[i];
    if (isAborted())
        return true;
    for (qint64 i = 0; i < n; ++i)
        u[i] -= m;
    progressChanged(int(r.second));
    return true;
}

// Turns samples into cosine coefficients: the raw transform, then the scaling that makes each
// coefficient the weight of its cosine. After an abort T may be left unscaled.
bool FilterTonemappingEngine::transform_normal2ev(Array2D<float> &A, Array2D<float> &T, int progressStart,
                                                  int progressEnd)
{
    const qint64 w = A.getCols(), h = A.getRows();
    if (w < 2 || h < 2 || T.getCols() != w || T.getRows() != h)
        return false;
    ProgressUtil::ProgressHelper tracker(progressStart, progressEnd);
    tracker.add("dcty", 533);
    tracker.add("dctx", 453);
    tracker.add("post", 10);
    tracker.analyze();
    if (!_dct2d(A, T, tracker))
        return false;
    if (isAborted())
        return true;

    tracker.range("post");
    // For w = 5 and h = 3 this is 1 / (2 × 4) = 0.125.
    const float factor = 1.0f / float((h - 1) * (w - 1));
    float *t = T.data();
    for (qint64 i = 0, n = T.size(); i < n; ++i)
        t[i] *= factor;
    // The first and last terms of each direction count half. A corner is reached by both loops and
    // so ends at a quarter.
    for (qint64 x = 0; x < w; ++x) {
        T(x, 0) *= 0.5f;
        T(x, h - 1) *= 0.5f;
    }
    for (qint64 y = 0; y < h; ++y) {
        T(0, y) *= 0.5f;
        T(w - 1, y) *= 0.5f;
    }
    return true;
}

// Rebuilds samples from coefficients. A is scaled in place before the transform, so the spectrum
// is spent afterwards.
bool FilterTonemappingEngine::transform_ev2normal(Array2D<float> &A, Array2D<float> &T, int progressStart,
                                                  int progressEnd)
{
    const qint64 w = A.getCols(), h = A.getRows();
    if (w < 2 || h < 2 || T.getCols() != w || T.getRows() != h)
        return false;
    ProgressUtil::ProgressHelper tracker(progressStart, progressEnd);
    tracker.add("prepare", 26);
    tracker.add("dcty", 545);
    tracker.add("dctx", 465);
    tracker.analyze();

    tracker.range("prepare");
    // Inner coefficients take 1/4, edges 1/2 and corners stay as they are, because the transform
    // counts inner terms twice in each direction and end terms once. Together with
    // transform_normal2ev every coefficient then carries the same 1 / (4 (h - 1) (w - 1));
    // changing one side alone breaks the round trip.
    for (qint64 y = 1; y < h - 1; ++y)
        for (qint64 x = 1; x < w - 1; ++x)
            A(x, y) *= 0.25f;
    if (w > 2) {
        for (qint64 x = 1; x < w - 1; ++x) {
            A(x, 0) *= 0.5f;
            A(x, h - 1) *= 0.5f;
        }
    }
    if (h > 2) {
        for (qint64 y = 1; y < h - 1; ++y) {
            A(0, y) *= 0.5f;
            A(w - 1, y) *= 0.5f;
        }
    }
    if (isAborted())
        return true;
    return _dct2d(A, T, tracker);
}

// Serves both directions, as DCT-I is its own inverse up to scale; the scaling is left to the
// callers. The tracker passed in must already have stages named dcty and dctx.
bool FilterTonemappingEngine::_dct2d(Array2D<float> &A, Array2D<float> &T, ProgressUtil::ProgressHelper &tracker)
{
    const qint64 w = A.getCols(), h = A.getRows();
    Plane M;
    if (!M.resize(w, h))
        return false;
    QVariantMap keys = {
        {QStringLiteral("src"), bandAddress(A.data())}, {QStringLiteral("dst"), bandAddress(M.data())},
        {QStringLiteral("pass"), 0},                    {QStringLiteral("width"), int(w)},
        {QStringLiteral("height"), int(h)},
    };
    _runPlaneRows("TonemapDct2d", keys, w, h, int(h), tracker.range("dcty"));
    if (isAborted())
        return true;
    // M, just written, becomes the source, and T receives the final result. A is only ever passed
    // as a source.
    keys.insert(QStringLiteral("src"), bandAddress(M.data()));
    keys.insert(QStringLiteral("dst"), bandAddress(T.data()));
    keys.insert(QStringLiteral("pass"), 1);
    _runPlaneRows("TonemapDct2d", keys, w, h, int(w), tracker.range("dctx"));
    return true;
}
