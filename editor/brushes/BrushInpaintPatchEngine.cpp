/*
 * Fills the masked part of a picture with content copied from its known part, by multi-scale patch
 * matching in Lab colour. run checks the input, makes one or several fills with inpaint_image and
 * blends them with bipMerge before writing RGB. Each fill goes from the coarsest pyramid level to
 * the finest: initialise_inpainting peels the hole ring by ring at the coarsest, then search
 * passes and rebuilds alternate at every level, and the shift map is upsampled for the next one. A
 * shift map holds the offset to the matched patch in planes 0 and 1 and the match distance in
 * plane 2. Steps go to the filter threads as requests when there is a patch worker and run
 * single-threaded otherwise. The progress range, the last reported value and the pass counter are
 * members shared by these steps, so one engine serves one run at a time.
 */
#include "BrushInpaintPatchEngine.h"

#include "ColorUtil.h"
#include "FilterInpaintPatchWorker.h"
#include "FilterWorkerController.h"
#include "KernelInpaintPatch.h"
#include "KernelLab.h"
#include "KernelRandom.h"

#include <QSize>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

using namespace PatchMatchImpl;

namespace {

bool bipNull(const nTupleImage *image)
{
    return !image || image->isNull();
}

// Compares width and height alone. Callers that index further planes test tupleSize themselves,
// and like must not be null.
bool bipFits(const nTupleImage *image, const nTupleImage *like)
{
    return image && !image->isNull() && image->width == like->width && image->height == like->height;
}

// Turns a stored shift into an int without an undefined conversion: a float outside the int range,
// infinite or NaN has no valid cast. The limit of 2^30 leaves room to add a pixel coordinate, so
// 100 + 2^30 still fits an int and the target then fails the boundary test. NaN fails both
// comparisons and ends at the negative limit.
int bipShift(float v)
{
    if (std::fabs(v) < 1073741824.0f)
        return int(v);
    return v > 0 ? (1 << 30) : -(1 << 30);
}

QSize bipSize(const nTupleImage *image)
{
    return QSize(image->width, image->height);
}

QSize bipPatch(const nTupleImage *image)
{
    return QSize(image->patchWidth, image->patchHeight);
}

// A target that may be no patch centre: outside B's inner region or occluded.
bool bipRejected(nTupleImage *B, nTupleImage *occlusion, int tx, int ty)
{
    // The order matters: the occlusion map is looked up only for a target that has passed the
    // boundary test.
    return !check_in_inner_boundaries(B, tx, ty) || check_is_occluded(occlusion, tx, ty);
}

// Passes the pointer to the planes, not the pixels, and no ownership with it. Callers free or
// reuse the planes as soon as _request returns, so they rely on the request having finished by
// then.
QVariant bipValues(const nTupleImage *image)
{
    return bandAddress(image ? image->values : nullptr);
}

// A zero-filled image of the given size and planes with like's patch size; null
// when it cannot be allocated.
nTupleImage *bipNew(const nTupleImage *like, int w, int h, int planes)
{
    // The nothrow form covers the object itself; isNull covers an object that came out without
    // planes. Folding both into a null result leaves callers a single test.
    auto *out = new (std::nothrow) nTupleImage(w, h, planes, like->patchWidth, like->patchHeight);
    if (out && out->isNull()) {
        delete out;
        return nullptr;
    }
    return out;
}

// Rounds a size up, so an odd side keeps its last pixel: 5 / 2 = 2.5 gives 3. Zero, negative, NaN
// and values too large for an int give 0.
int bipCeil(double v)
{
    return v > 0 && v < double(INT_MAX) ? int(std::ceil(v)) : 0;
}

using BipImage = std::unique_ptr<nTupleImage>;

// The height of the tiles of a banded search pass: small enough that the finest
// level of a dab's work area gives every filter thread a few tiles.
constexpr int kTileRows = 8;

// The independent fills of a search on the filter threads that the result merges.
constexpr int kFills = 3;

// The offsets in image's planes of the pixels mask holds (above 0), row by row.
std::vector<long long> bipMaskedOffsets(const nTupleImage *image, const nTupleImage *mask)
{
    // The mask is read with its own row step while the offsets use image's, so the two may differ
    // in stride but not in size. With a row step of 100, pixel (7, 3) becomes 307. The offsets
    // address plane 0; adding c · tupleStep reaches the same pixel in plane c.
    std::vector<long long> offsets;
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x)
            if (mask->values[x + (long long)y * mask->rowStep] > 0.0f)
                offsets.push_back(x + (long long)y * image->rowStep);
    return offsets;
}

// image's values at offsets, plane by plane: what a residual compares with after a
// pass, without a whole copy of the image.
std::vector<float> bipGather(const nTupleImage *image, const std::vector<long long> &offsets)
{
    // Layout that bipResidual relies on: value c · n + j belongs to plane c of listed pixel j.
    // With n = 4, plane 2 of pixel 1 lies at 9.
    const size_t n = offsets.size();
    std::vector<float> values(n * size_t(image->tupleSize));
    for (int c = 0; c < image->tupleSize; ++c)
        for (size_t j = 0; j < n; ++j)
            values[size_t(c) * n + j] = image->values[offsets[j] + (long long)c * image->tupleStep];
    return values;
}

// The mean absolute change of image from before (bipGather's values at offsets),
// summed in calculate_residual's order: plane by plane, row by row.
float bipResidual(const nTupleImage *image, const std::vector<long long> &offsets, const std::vector<float> &before)
{
    // offsets must be the list that before was gathered with, in the same order, since both are
    // indexed by j.
    const size_t n = offsets.size();
    float sum = 0.0f;
    long long count = 0;
    for (int c = 0; c < image->tupleSize; ++c) {
        for (size_t j = 0; j < n; ++j) {
            sum += std::fabs(image->values[offsets[j] + (long long)c * image->tupleStep] - before[size_t(c) * n + j]);
            ++count;
        }
    }
    // The mean runs over values, not pixels: two pixels in three planes whose changes add up to
    // 1.2 give 1.2 / 6 = 0.2. An empty list gives 0, which inpaint_image takes as converged.
    return count > 0 ? sum / float(count) : 0.0f;
}

// Merges fills into out (Lab, three planes) at the pixels hole lists: per pixel
// the mean of the fills weighted by the closeness of their matches there,
// exp(−d / D) with d a fill's match distance around the pixel and D from the
// distances' upper quartile, as the rebuild of a level weighs the patches covering
// a pixel. Where one fill continues the surroundings far better it prevails; where
// all match alike (fine random grain, where no patch fits well) they are averaged.
// values holds fill k's colour of hole pixel j at (k · n + j) · 3, distances its
// distance at k · n + j (n pixels); a pixel without any scored match keeps out's.
void bipMerge(nTupleImage *out, const std::vector<long long> &hole, const std::vector<float> &values,
              const std::vector<float> &distances, int fills)
{
    const size_t n = hole.size(), count = static_cast<size_t>(fills);
    const long long plane = out->tupleStep;
    std::vector<float> sorted(count), weight(count);
    // A negative distance, one at or above kNoDistance and NaN all count as no match, and so get
    // no weight and no part in the scale.
    const auto scored = [](float d) { return d >= 0.0f && d < InpaintPatch::kNoDistance; };
    for (size_t j = 0; j < n; ++j) {
        int m = 0;
        for (size_t k = 0; k < count; ++k) {
            if (scored(distances[k * n + j]))
                sorted[size_t(m++)] = distances[k * n + j];
        }
        if (m == 0)
            continue;
        // sorted is reused from pixel to pixel: only its first m entries belong to this one, the
        // rest are left from earlier pixels and must stay out of the sort.
        std::sort(sorted.begin(), sorted.begin() + m);
        const float D = InpaintPatch::closenessScale(sorted.data(), m, 0.75f);
        float total = 0.0f;
        for (size_t k = 0; k < count; ++k) {
            const float d = distances[k * n + j];
            // The weights fall off exponentially. With D = 10, distances 10 and 30 weigh exp(−1) =
            // 0.368 and exp(−3) = 0.050, so the closer fill supplies about 88 % of the colour.
            weight[k] = scored(d) ? std::exp(-d / D) : 0.0f;
            total += weight[k];
        }
        // Written as a negation so that a NaN total is skipped along with a zero one, which
        // appears when all weights underflow. The pixel then keeps out's colour instead of a
        // division by zero.
        if (!(total > 0.0f))
            continue;
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (size_t k = 0; k < count; ++k)
                sum += weight[k] * values[(k * n + j) * 3 + size_t(c)];
            // The sum reads the saved colours in values and not out, so out can be one of the
            // fills being merged, as it is in run.
            out->values[hole[j] + c * plane] = sum / total;
        }
    }
}

} // namespace

BrushInpaintPatchEngine::BrushInpaintPatchEngine(FilterWorker *worker, bool kernelIterations, QObject *parent)
    : QObject(parent), kernelIterations(kernelIterations)
{
    // The patch worker shares the given worker's controller, which is how a cancel reaches
    // isCanceled. Without a worker the steps run single-threaded and isCanceled answers false
    // throughout.
    if (worker) {
        mPatchWorker = new FilterInpaintPatchWorker;
        mPatchWorker->setController(worker->controller());
    }
}

BrushInpaintPatchEngine::~BrushInpaintPatchEngine()
{
    delete mPatchWorker;
}

// Sets the range that the next run reports in. run moves progressStart on by one and leaves it
// there, so a later run that is to cover the same range needs this call again. A null worker
// changes the range without connecting anything.
void BrushInpaintPatchEngine::setProgress(int start, int end, FilterWorker *worker)
{
    progressStart = start;
    progressEnd = end;
    if (worker && worker->controller())
        connect(this, &BrushInpaintPatchEngine::progressChanged, worker->controller(),
                &FilterWorkerController::emitProgressChanged);
}

// Sends one named step to the patch worker, which must exist. num is the number of pieces the step
// divides into: rows, columns or tiles. keys is taken by value, so adding the two entries leaves
// the caller's map as it was, and the separable mean reuses its map for the second pass.
void BrushInpaintPatchEngine::_request(const char *func, int num, QVariantMap keys, const QImage &image, int from,
                                       int to)
{
    // A negative range means that the step has no share of the progress: start and end are both
    // set to the current value, so the reported figure stands still. The lower limit of 0 covers a
    // progress value that is still negative.
    if (from < 0 && to < 0)
        from = to = qMax(progressValue, 0);
    keys.insert(QStringLiteral("func"), QLatin1String(func));
    keys.insert(QStringLiteral("num"), num);
    mPatchWorker->processImage(image, keys, from, to);
}

// Works in whole steps: the value is cut to an int and the signal goes out only when that int
// changes, so 12.3 followed by 12.9 emits once. Small steps in the search loops therefore cost no
// signals.
void BrushInpaintPatchEngine::changeProgress(float value)
{
    const int v = int(value);
    if (v == progressValue)
        return;
    progressValue = v;
    Q_EMIT progressChanged(v);
}

bool BrushInpaintPatchEngine::isCanceled() const
{
    // Only a patch worker's controller can be cancelled.
    return mPatchWorker && mPatchWorker->controller() && mPatchWorker->controller()->isCanceled();
}

// --- search --------------------------------------------------------------------

nTupleImage *BrushInpaintPatchEngine::radius_table(nTupleImage *B, const paramPM *params)
{
    if (bipNull(B) || !params)
        return nullptr;
    // The count of radii comes from the longer side of the image, limited by the maximum radius,
    // while the radii themselves start at that maximum. With both at 100 and a ratio of 0.5, ln
    // 100 / ln 2 = 6.64 gives seven radii: 100, 50, 25 and four further halvings, each rounded. A
    // ratio outside 0 to 1 gives none.
    const float W = float(params->maxSearchRadius), alpha = params->searchRatio;
    const float side = float(qMin(qMax(B->width, B->height), params->maxSearchRadius));
    int n = 0;
    if (side > 0.0f && alpha > 0.0f && alpha < 1.0f)
        n = int(std::ceil(-std::log(side) / std::log(alpha)));
    // No radius (a level of one pixel): an empty table, propagation alone.
    auto *radii = n > 0 ? new (std::nothrow) nTupleImage(n, 1, 1) : new (std::nothrow) nTupleImage();
    // An empty table is a valid answer when n is 0, so isNull counts as a failure only for n above
    // 0. Callers tell the two apart by the pointer: null skips the whole pass, an empty table
    // still lets shifts propagate.
    if (!radii || (n > 0 && radii->isNull())) {
        delete radii;
        return nullptr;
    }
    float factor = 1.0f;
    for (int i = 0; i < n; ++i) {
        radii->values[i] = round_value(W * factor);
        factor *= alpha;
    }
    return radii;
}

// Tries the shifts of two neighbours at pixel (x, y) and returns the better distance when it beats
// current. Otherwise it returns -1 with winner -1. winner 0 names the horizontal neighbour, 1 the
// vertical one.
float BrushInpaintPatchEngine::get_min_correct_error(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                                     nTupleImage *occlusion, int x, int y, int oddPass, int *winner,
                                                     float *distances, float current, const paramPM *params)
{
    // Even passes look left and up, odd ones right and down, which are the pixels the scan has
    // already visited. At the border the clamp makes a pixel its own neighbour, and the
    // equal-shift test below then drops it.
    const int nx[2] = {oddPass ? qMin(x + 1, shiftMap->width - 1) : qMax(x - 1, 0), x};
    const int ny[2] = {y, oddPass ? qMin(y + 1, shiftMap->height - 1) : qMax(y - 1, 0)};
    const int dx = bipShift(shiftMap->get_value(x, y, 0)), dy = bipShift(shiftMap->get_value(x, y, 1));
    distances[0] = distances[1] = -1.0f;
    for (int k = 0; k < 2; ++k) {
        const int ndx = bipShift(shiftMap->get_value(nx[k], ny[k], 0));
        const int ndy = bipShift(shiftMap->get_value(nx[k], ny[k], 1));
        // The same shift leads to the same target patch, so measuring it again could not lower the
        // distance.
        if (ndx == dx && ndy == dy)
            continue;
        // The neighbour's shift is applied from this pixel, not from the neighbour: shift (20, 3)
        // tried at (10, 5) gives the centre (30, 8). That target may lie outside or in the hole
        // even though the neighbour's own is valid, hence the test that follows.
        const int cx = x + ndx, cy = y + ndy;
        if (bipRejected(B, occlusion, cx, cy))
            continue;
        distances[k] = ssd_patch_measure(A, B, occlusion, x, y, cx, cy, current, params);
    }
    *winner = -1;
    // Both comparisons are strict, so an equal distance changes nothing and the horizontal
    // neighbour wins a tie: with current 50 and distances 40 and 40 the winner is 0.
    float best = current;
    if (distances[0] != -1.0f && distances[0] < best) {
        best = distances[0];
        *winner = 0;
    }
    if (distances[1] != -1.0f && distances[1] < best) {
        best = distances[1];
        *winner = 1;
    }
    return *winner < 0 ? -1.0f : best;
}

void BrushInpaintPatchEngine::patch_match_propagation_patch_level(nTupleImage *shiftMap, nTupleImage *A,
                                                                  nTupleImage *B, nTupleImage *occlusion,
                                                                  const paramPM *params, int pass, int x, int y)
{
    const int odd = pass % 2 != 0;
    int winner = -1;
    float distances[2];
    const float d = get_min_correct_error(shiftMap, A, B, occlusion, x, y, odd, &winner, distances,
                                          shiftMap->get_value(x, y, 2), params);
    if (winner < 0)
        return;
    // Repeats the neighbour choice and clamping of get_min_correct_error. The two must stay in
    // step, or the shift copied here would not be the one that d was measured for.
    const int nx = winner == 0 ? (odd ? qMin(x + 1, shiftMap->width - 1) : qMax(x - 1, 0)) : x;
    const int ny = winner == 1 ? (odd ? qMin(y + 1, shiftMap->height - 1) : qMax(y - 1, 0)) : y;
    shiftMap->set_value(x, y, 0, shiftMap->get_value(nx, ny, 0));
    shiftMap->set_value(x, y, 1, shiftMap->get_value(nx, ny, 1));
    shiftMap->set_value(x, y, 2, d);
}

void BrushInpaintPatchEngine::patch_match_random_search_patch_level(nTupleImage *shiftMap, nTupleImage *A,
                                                                    nTupleImage *B, nTupleImage *occlusion,
                                                                    nTupleImage *modification, const paramPM *params,
                                                                    int x, int y, nTupleImage *radii)
{
    // Pixels with a zero in modification keep their match. A null modification lets all pixels
    // search.
    if (!radii || (modification && modification->get_value(x, y, 0) == 0.0f))
        return;
    // Half a patch, 2 for a size of 5. Centres are drawn from hx to width − hx − 1, so that the
    // whole patch lies inside B.
    const int hx = shiftMap->patchWidth / 2, hy = shiftMap->patchHeight / 2;
    float current = shiftMap->get_value(x, y, 2);
    for (int k = 0; k < radii->width; ++k) {
        const int r = bipShift(radii->values[k]);
        // The centre of the window is read again for every radius, because a better match found at
        // a larger radius moves it. The search thus narrows around the best match so far rather
        // than around the first one.
        const int cx = x + bipShift(shiftMap->get_value(x, y, 0)), cy = y + bipShift(shiftMap->get_value(x, y, 1));
        const int xmin = qMax(cx - r, hx), xmax = qMin(cx + r, B->width - hx - 1);
        const int ymin = qMax(cy - r, hy), ymax = qMin(cy + r, B->height - hy - 1);
        // No centre in reach: nothing to draw.
        if (xmax < xmin || ymax < ymin)
            continue;
        // x is drawn before y, and a range of one value draws nothing; changing either alters the
        // random sequence for all later pixels. A rejected target is not drawn again: the search
        // goes on with the next radius.
        int xr = xmin, yr = ymin;
        if (xmax != xmin)
            xr += KernelRandom::draw() % (xmax - xmin + 1);
        if (ymax != ymin)
            yr += KernelRandom::draw() % (ymax - ymin + 1);
        if (bipRejected(B, occlusion, xr, yr))
            continue;
        const float d = ssd_patch_measure(A, B, occlusion, x, y, xr, yr, current, params);
        // Any result other than -1 is stored without a further comparison, so this depends on
        // ssd_patch_measure answering -1 for a patch that does not beat current. The shift is
        // stored relative to (x, y), which is the form propagation expects.
        if (d != -1.0f) {
            shiftMap->set_value(x, y, 0, float(xr - x));
            shiftMap->set_value(x, y, 1, float(yr - y));
            shiftMap->set_value(x, y, 2, d);
            current = d;
        } else {
            current = shiftMap->get_value(x, y, 2);
        }
    }
}

// One single-threaded pass over the whole map, updated in place. Each pixel first takes over a
// neighbour's shift and then searches at random around it, so its result is there for the next
// pixel of the same pass.
void BrushInpaintPatchEngine::patch_match_one_iteration_patch_level(nTupleImage *shiftMap, nTupleImage *A,
                                                                    nTupleImage *B, nTupleImage *occlusion,
                                                                    nTupleImage *modification,
                                                                    const paramPM *params, int pass)
{
    if (bipNull(shiftMap) || bipNull(A) || bipNull(B) || !params || shiftMap->tupleSize < 3)
        return;
    nTupleImage *radii = radius_table(B, params);
    if (!radii)
        return;
    const bool odd = pass % 2 != 0;
    const int w = shiftMap->width, h = shiftMap->height;
    const bool features = params->gradX && params->gradY;
    // Matching an image against itself on full-size planes is the kernel's
    // per-pixel step; anything else takes the general form.
    const bool planar = A == B && A->tupleSize == 3 && bipFits(shiftMap, A) && bipPatch(shiftMap) == bipPatch(A)
                        && bipFits(occlusion, A) && bipFits(modification, A)
                        && (!features || (bipFits(params->gradX, A) && bipFits(params->gradY, A)));
    const bool partial = params->partialComparison != 0;
    const float *gx = features ? params->gradX->values : nullptr, *gy = features ? params->gradY->values : nullptr;
    // Odd passes scan from the bottom right corner backwards. Together with the neighbour choice
    // of propagation this lets a good shift travel far across the image within one pass, in
    // opposite directions on alternate passes.
    for (int k = 0; k < h; ++k) {
        const int y = odd ? h - 1 - k : k;
        for (int i = 0; i < w; ++i) {
            const int x = odd ? w - 1 - i : i;
            if (planar) {
                InpaintPatch::propagatePatch(shiftMap->values, A->values, occlusion->values, gx, gy, pass, x, y,
                                             bipSize(A), bipPatch(A), partial);
                InpaintPatch::randomSearchPatch(shiftMap->values, A->values, occlusion->values, modification->values,
                                                gx, gy, x, y, radii->values, radii->width, bipSize(A), bipPatch(A),
                                                partial);
            } else {
                patch_match_propagation_patch_level(shiftMap, A, B, occlusion, params, pass, x, y);
                patch_match_random_search_patch_level(shiftMap, A, B, occlusion, modification, params, x, y, radii);
            }
        }
    }
    delete radii;
}

// Refines shiftMap by params->iterations passes. With a first guess the map is initialised from it
// beforehand; without one the search continues from the map's contents, whose distances must then
// be valid for the current image. The passes match A against itself, so B has to be the same
// image, as both callers pass it. to = 0 means that no progress range is given.
void BrushInpaintPatchEngine::patch_match_ANN(nTupleImage *A, nTupleImage *B, nTupleImage *shiftMap,
                                              nTupleImage *occlusion, nTupleImage *modification,
                                              const paramPM *params, nTupleImage *firstGuess, float from, float to)
{
    if (bipNull(A) || bipNull(B) || bipNull(shiftMap) || !params)
        return;
    if (firstGuess)
        initDisplacementFieldWorker(shiftMap, A, B, firstGuess, occlusion, params);
    // A map that fails the check is left without any pass, yet the progress still moves to the end
    // of the range so that the caller's count stays in line.
    if (check_disp_field(shiftMap, A, B, occlusion) == -1) {
        if (to > 0)
            changeProgress(to);
        return;
    }
    // Equal shares per pass: a range of 10 to 16 with 3 iterations moves on by 2 each time.
    // Cancelling is noticed between passes.
    const float step = to - from > 0 && params->iterations > 0 ? (to - from) / float(params->iterations) : 0.0f;
    for (int i = 0; i < params->iterations && !isCanceled(); ++i) {
        // Without a range the passes report nothing.
        const int v = qMax(progressValue, 0);
        oneIterationPatchWorker(shiftMap, A, occlusion, modification, params, i, to > 0 ? int(from) : v,
                                to > 0 ? int(from + step) : v);
        if (to > 0) {
            from += step;
            changeProgress(from);
        }
    }
    if (to > 0)
        changeProgress(to);
}

// --- pyramids ------------------------------------------------------------------

nTupleImage **BrushInpaintPatchEngine::_pyramid(nTupleImage *image, int levels, bool binary)
{
    if (bipNull(image) || levels < 1)
        return nullptr;
    // The parentheses zero the array. Levels not reached after a failure are then null, which the
    // final check detects and which can be deleted without harm.
    auto **pyramid = new (std::nothrow) nTupleImage *[size_t(levels)]();
    if (!pyramid)
        return nullptr;
    nTupleImage *kernel = create_convolution_kernel("gaussian", 3, 3, 1.5f);
    pyramid[0] = copy_image_nTuple(image);
    if (pyramid[0] && binary)
        pyramid[0]->binarise();
    // Smoothing before halving keeps fine detail from turning into false patterns at the coarser
    // level. The loop stops at the first level that fails. A missing kernel matters only for two
    // or more levels, since level 0 is a plain copy.
    for (int l = 1; l < levels && pyramid[l - 1] && kernel; ++l) {
        nTupleImage *smooth = normConvolutionMaskedWorker(pyramid[l - 1], kernel, nullptr);
        pyramid[l] = subsampleWorker(smooth, 2.0f);
        delete smooth;
        // Smoothing and resampling leave fractions along the edge of a mask, so each level is made
        // binary again before the next one is derived from it.
        if (pyramid[l] && binary)
            pyramid[l]->binarise();
    }
    delete kernel;
    for (int l = 0; l < levels; ++l) {
        if (!pyramid[l]) {
            // A level that could not be made: no pyramid.
            delete_nTupleImage_pyramid(pyramid, levels);
            return nullptr;
        }
    }
    return pyramid;
}

nTupleImage **BrushInpaintPatchEngine::create_nTupleImage_pyramid(nTupleImage *image, int levels)
{
    return _pyramid(image, levels, false);
}

nTupleImage **BrushInpaintPatchEngine::create_nTupleImage_pyramid_binary(nTupleImage *occlusion, int levels)
{
    return _pyramid(occlusion, levels, true);
}

void BrushInpaintPatchEngine::delete_nTupleImage_pyramid(nTupleImage **pyramid, int levels)
{
    if (!pyramid)
        return;
    // Entries may be null: inpaint_image takes levels out of the array while it works, and a
    // failed build leaves gaps. Deleting null does nothing.
    for (int l = 0; l < levels; ++l)
        delete pyramid[l];
    delete[] pyramid;
}

// Builds the smoothed gradient planes that the search compares besides colour. Returns null on
// failure or cancel, with everything made so far released; inpaint_image then goes on with colour
// alone unless the run was cancelled.
multiScaleFeaturePyramid *BrushInpaintPatchEngine::create_feature_pyramid(nTupleImage *image, nTupleImage *occlusion,
                                                                          int levels, int from, int to)
{
    // More than 30 levels would push 1 << levels out of the int range.
    if (bipNull(image) || levels < 1 || levels > 30)
        return nullptr;
    // The averaging window covers one pixel of the level below the coarsest in the halving
    // sequence: 3 levels give a window of 8 pixels along each axis.
    const int k = 1 << levels;
    nTupleImage *kernelX = create_convolution_kernel("average", k, 1, 1.5f);
    nTupleImage *kernelY = create_convolution_kernel("average", 1, k, 1.5f);
    changeProgress(float(from));
    // The gradients read known pixels only: whatever the hole holds (a blemish far
    // from its surroundings' colour) must not make the features the search follows.
    // Each gradient goes as soon as its smoothed form is made, and the smoothed
    // ones become the finest level: no full-size plane is held twice.
    nTupleImage *sx = nullptr, *sy = nullptr;
    const float mid = float(to - from) * 0.5f + float(from);
    if (!isCanceled() && kernelX && kernelY) {
        nTupleImage *gx = gradientXWorker(image, occlusion);
        if (gx && !isCanceled())
            sx = normConvolutionMaskedSeparableWorker(gx, kernelX, kernelY, occlusion, float(from), mid);
        delete gx;
        changeProgress(mid);
        // Without a horizontal result the pair cannot be completed, so the vertical gradient is
        // not computed at all.
        nTupleImage *gy = sx ? gradientYWorker(image, occlusion) : nullptr;
        if (gy && !isCanceled())
            sy = normConvolutionMaskedSeparableWorker(gy, kernelX, kernelY, occlusion, mid, float(to));
        delete gy;
    }
    delete kernelX;
    delete kernelY;
    auto *pyramid = new (std::nothrow) multiScaleFeaturePyramid;
    bool complete = pyramid && sx && sy && !isCanceled();
    if (complete) {
        // The zeroed arrays and nLevels are set together, so that delete_feature_pyramid can walk
        // a pyramid whose later levels were never filled.
        pyramid->normGradXvol = new (std::nothrow) nTupleImage *[size_t(levels)]();
        pyramid->normGradYvol = new (std::nothrow) nTupleImage *[size_t(levels)]();
        pyramid->nLevels = levels;
        complete = pyramid->normGradXvol && pyramid->normGradYvol;
    }
    for (int l = 0; complete && l < levels; ++l) {
        if (l == 0) {
            // The smoothed gradients are the finest level themselves.
            pyramid->normGradXvol[0] = sx;
            pyramid->normGradYvol[0] = sy;
            // The pyramid owns both planes from here on. Clearing the local pointers keeps the
            // deletes after the loop from freeing them a second time.
            sx = sy = nullptr;
        } else {
            // Coarser levels are plain subsamples with no smoothing in between, unlike those of
            // _pyramid: the window of 2^levels pixels has been averaged already.
            pyramid->normGradXvol[l] = subsampleWorker(pyramid->normGradXvol[l - 1], 2.0f);
            pyramid->normGradYvol[l] = subsampleWorker(pyramid->normGradYvol[l - 1], 2.0f);
        }
        complete = pyramid->normGradXvol[l] && pyramid->normGradYvol[l] && !isCanceled();
    }
    delete sx;
    delete sy;
    if (!complete) {
        delete_feature_pyramid(pyramid);
        return nullptr;
    }
    changeProgress(float(to));
    return pyramid;
}

void BrushInpaintPatchEngine::delete_feature_pyramid(multiScaleFeaturePyramid *pyramid)
{
    if (!pyramid)
        return;
    for (int l = 0; l < pyramid->nLevels; ++l) {
        if (pyramid->normGradXvol)
            delete pyramid->normGradXvol[l];
        if (pyramid->normGradYvol)
            delete pyramid->normGradYvol[l];
    }
    delete[] pyramid->normGradXvol;
    delete[] pyramid->normGradYvol;
    delete pyramid;
}

// Single-threaded mean over a box, rows first and then columns. Only the lengths of the two
// kernels count here, their values are not read. The second pass works on the output of the first,
// so the order of the calls is fixed.
nTupleImage *BrushInpaintPatchEngine::normalised_convolution_masked_separable(nTupleImage *image,
                                                                              nTupleImage *kernelX,
                                                                              nTupleImage *kernelY,
                                                                              nTupleImage *occlusion)
{
    if (bipNull(image) || !kernelX || !kernelY || kernelX->width < 1 || kernelY->height < 1)
        return nullptr;
    if (occlusion && !bipFits(occlusion, image))
        return nullptr;
    auto *out = new (std::nothrow)
        nTupleImage(image->width, image->height, image->tupleSize, image->patchWidth, image->patchHeight);
    if (!out || out->isNull()) {
        delete out;
        return nullptr;
    }
    const int w = image->width, h = image->height;
    for (int c = 0; c < image->tupleSize; ++c) {
        for (int y = 0; y < h; ++y) {
            const long long row = (long long)c * image->tupleStep + (long long)y * w;
            InpaintPatch::boxMeanRow(image->values + row, out->values + row,
                                     occlusion ? occlusion->values + (long long)y * w : nullptr, w, kernelX->width);
        }
    }
    normalised_convolution_masked_separable_second(out, kernelY, occlusion, 0, 0);
    return out;
}

// Runs in place: the same plane is source and destination. The two unnamed progress arguments have
// no effect in this form.
void BrushInpaintPatchEngine::normalised_convolution_masked_separable_second(nTupleImage *image,
                                                                             nTupleImage *kernelY,
                                                                             nTupleImage *occlusion, float, float)
{
    if (bipNull(image) || !kernelY || kernelY->height < 1 || (occlusion && !bipFits(occlusion, image)))
        return;
    for (int c = 0; c < image->tupleSize; ++c) {
        float *plane = image->values + (long long)c * image->tupleStep;
        InpaintPatch::boxMeanColumns(plane, plane, occlusion ? occlusion->values : nullptr, image->width,
                                     image->height, kernelY->height, 0, image->width);
    }
}

// --- inpainting ------------------------------------------------------------------

bool BrushInpaintPatchEngine::makeMask(float *values, const QImage *mask)
{
    // Copies the mask bytes into values and reports whether the known area offers anything to copy
    // from: a window of 6 × 6 zero bytes, all outside the hole. The values are written in full
    // even when the answer is false, but not when the mask is null or not 8 bits deep.
    if (!values || !mask || mask->isNull() || mask->depth() != 8)
        return false;
    const int w = mask->width(), h = mask->height();
    for (int y = 0; y < h; ++y) {
        const uchar *row = mask->constScanLine(y);
        float *out = values + (long long)y * w;
        for (int x = 0; x < w; ++x)
            out[x] = float(row[x]);
    }
    // Zero bytes of column x in rows y … y + 5 (rows past the mask count nothing).
    const auto zeros = [&](int x, int y) {
        int n = 0;
        for (int r = y; r < qMin(y + 6, h); ++r)
            n += mask->constScanLine(r)[x] == 0;
        return n;
    };
    // For each row, count holds the zeros of the window starting at column j and is updated by
    // taking one column away and adding another, instead of counting 36 bytes anew. A full window
    // reaches 36, hence the limit of 35. Windows cut off by the bottom edge, or by an image
    // narrower than 6, stay below it.
    for (int i = 0; i < h; ++i) {
        int count = 0;
        for (int x = 0; x < qMin(6, w); ++x)
            count += zeros(x, i);
        for (int j = 0; j < w; ++j) {
            // The window slides on only while j + 10 < width, so the last windows
            // tested start at width − 10.
            const int next = count - zeros(j, i) + (j + 10 < w ? zeros(j + 6, i) : 0);
            // count matters for the first window of a row; from then on it is the previous next,
            // already tested.
            if (count > 35 || next > 35)
                return true;
            count = next;
        }
    }
    return false;
}

// Picks the number of levels so that the coarsest has about 20000 pixels or fewer, each level
// having a quarter of the pixels of the one before. 100000 pixels go to 25000 and then 6250, two
// reductions and so 3 levels. The cap of 7 keeps very large images from being reduced further.
int BrushInpaintPatchEngine::levelCount(qint64 pixels)
{
    if (pixels < 20001)
        return 1;
    double p = double(pixels);
    int n = 0;
    while (p > 20000.0) {
        p *= 0.25;
        ++n;
    }
    return qMin(n + 1, 7);
}

void BrushInpaintPatchEngine::run(const QImage &src, QImage &dst, const QImage *mask, const QRect &rect,
                                  int iterations)
{
    mRect = rect;
    changeProgress(float(progressStart + 1));
    progressStart += 1;
    // Every early return from here to the merge leaves dst as the caller passed it in, so dst
    // should already hold something presentable.
    if (src.isNull() || src.depth() != 32 || dst.size() != src.size() || dst.depth() != 32 || !mask
        || mask->size() != src.size() || mask->depth() != 8)
        return;
    const int w = src.width(), h = src.height();
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[size_t(w) * size_t(h)]);
    // makeMask does two jobs: it fills the buffer that the occlusion map is built from, and it
    // refuses a mask without a clear window to copy from.
    if (!buffer || !makeMask(buffer.get(), mask))
        return;
    BipImage lab(rgb2labWorker(src));
    if (!lab || isCanceled())
        return;
    paramPM patchParams;
    patchParams.patchWidth = lab->patchWidth;
    patchParams.patchHeight = lab->patchHeight;
    patchParams.iterations = iterations > 0 ? iterations : 3;
    // The largest radius spans the whole picture, so a match may come from anywhere in it. The
    // ratio of 0.5 halves the radius from one draw to the next.
    patchParams.maxSearchRadius = qMax(w, h);
    patchParams.searchRatio = 0.5f;
    patchParams.partialComparison = 0;
    PatchMatchImpl::paramInpaint inpaintParams;
    inpaintParams.residualThreshold = 0.1f;
    inpaintParams.maxIterations = 10;
    // A level count below 1 asks inpaint_image to derive it from the picture's size.
    inpaintParams.levels = -1;
    inpaintParams.useFeatures = true;
    nTupleImage occlusion(w, h, 1, lab->patchWidth, lab->patchHeight, buffer.get());
    occlusion.binarise();
    // The search on the filter threads draws new streams at every pass, so fills
    // run one after another differ wherever the photo leaves the match open; each
    // takes an equal share of the progress range.
    const int fills = mPatchWorker && kernelIterations ? kFills : 1;
    const int start = progressStart, end = progressEnd;
    // The fills differ in the hole alone: of each only its hole pixels are kept.
    std::vector<long long> hole;
    if (fills > 1) {
        for (long long i = 0; i < occlusion.valueCount(); ++i)
            if (occlusion.values[i] > 0.0f)
                hole.push_back(i);
    }
    // n stays 0 for a single fill: nothing is saved per pixel, and the copy loop and the merge are
    // skipped.
    const size_t n = hole.size();
    std::vector<float> values(n * 3 * size_t(fills)), distances(n * size_t(fills));
    BipImage last;
    for (int k = 0; k < fills; ++k) {
        // inpaint_image reads its range from these members, so each fill gets its slice through
        // them. A range of 1 to 100 with 3 fills gives 1 to 34, 34 to 67 and 67 to 100. Both
        // members are restored on every way out of the loop.
        progressStart = start + (end - start) * k / fills;
        progressEnd = start + (end - start) * (k + 1) / fills;
        // Fresh copies for every fill, because inpaint_image writes to both structures: the level
        // count, the gradient pointers and the comparison mode.
        paramPM params = patchParams;
        PatchMatchImpl::paramInpaint inpaint = inpaintParams;
        nTupleImage *distance = nullptr;
        BipImage filled(inpaint_image(lab.get(), &occlusion, &params, &inpaint, fills > 1 ? &distance : nullptr));
        // Takes ownership at once, so the distance plane is freed even when the fill itself came
        // back null after a late cancel.
        BipImage closeness(distance);
        if (!filled || (fills > 1 && !closeness) || isCanceled()) {
            progressStart = start;
            progressEnd = end;
            return;
        }
        for (size_t j = 0; j < n; ++j) {
            // Fill k's colour c of hole pixel j goes to (k · n + j) · 3 + c, the order bipMerge
            // reads. With n = 10, fill 1, pixel 4 and plane 2 this is 44.
            for (int c = 0; c < 3; ++c)
                values[(size_t(k) * n + j) * 3 + size_t(c)] = filled->values[hole[j] + c * filled->tupleStep];
            distances[size_t(k) * n + j] = closeness->values[hole[j]];
        }
        // The last fill holds the result; no earlier one is kept whole while the
        // next runs.
        if (k == fills - 1)
            last = std::move(filled);
    }
    progressStart = start;
    progressEnd = end;
    // last serves as the target of the merge, so a pixel for which no fill has a usable match
    // keeps the last fill's colour.
    if (fills > 1)
        bipMerge(last.get(), hole, values, distances, fills);
    lab2rgbWorker(src, dst, last.get());
    if (!isCanceled())
        changeProgress(float(progressEnd));
}

// Gives each pixel the mean match distance over a patch-sized box around it, which steadies the
// weights of bipMerge against single lucky matches. The caller owns the result; null means that an
// allocation failed.
nTupleImage *BrushInpaintPatchEngine::_matchCloseness(nTupleImage *shiftMap)
{
    BipImage d(bipNew(shiftMap, shiftMap->width, shiftMap->height, 1));
    BipImage unscored(bipNew(shiftMap, shiftMap->width, shiftMap->height, 1));
    if (!d || !unscored)
        return nullptr;
    const float *dist = shiftMap->values + 2 * shiftMap->tupleStep;
    for (long long i = 0; i < d->valueCount(); ++i) {
        const bool scored = dist[i] >= 0.0f && dist[i] < InpaintPatch::kNoDistance;
        // Unscored pixels enter as 0 but are marked in the second image, which goes to the mean as
        // its occlusion. They therefore do not pull down the average of their neighbours.
        d->values[i] = scored ? dist[i] : 0.0f;
        unscored->values[i] = scored ? 0.0f : 1.0f;
    }
    BipImage kx(create_convolution_kernel("average", shiftMap->patchWidth, 1, 1.5f));
    BipImage ky(create_convolution_kernel("average", 1, shiftMap->patchHeight, 1.5f));
    if (!kx || !ky)
        return nullptr;
    // The range of -1 to -1 makes the step report the current progress unchanged.
    nTupleImage *out = normConvolutionMaskedSeparableWorker(d.get(), kx.get(), ky.get(), unscored.get(), -1, -1);
    if (out) {
        // The mean may have put a value at unscored pixels too. Setting them to kNoDistance makes
        // bipMerge ignore them.
        for (long long i = 0; i < out->valueCount(); ++i)
            if (unscored->values[i] != 0.0f)
                out->values[i] = InpaintPatch::kNoDistance;
    }
    return out;
}

// Recomputes the hole's pixels from the patches that the shift map points at. When both gradients
// are set they are rebuilt along with the colours, so that the next search compares features that
// belong to the new content.
void BrushInpaintPatchEngine::_rebuild(nTupleImage *image, nTupleImage *occlusion, nTupleImage *shiftMap,
                                       const paramPM *params, int type, bool initialisation)
{
    if (params->gradX && params->gradY)
        reconstructImageFeaturesWorker(image, occlusion, params->gradX, params->gradY, shiftMap, 75.0f, type,
                                       initialisation);
    else
        reconstructImageWorker(image, occlusion, shiftMap, 75.0f, type, initialisation);
}

nTupleImage *BrushInpaintPatchEngine::inpaint_image(nTupleImage *image, nTupleImage *occlusion, paramPM *patchParams,
                                                    PatchMatchImpl::paramInpaint *inpaintParams,
                                                    nTupleImage **distances)
{
    // Cleared before any check, so that the caller finds null after every early return.
    if (distances)
        *distances = nullptr;
    if (bipNull(image) || !bipFits(occlusion, image) || !patchParams || !inpaintParams)
        return nullptr;
    if (inpaintParams->levels < 1)
        inpaintParams->levels = levelCount(qint64(occlusion->width) * occlusion->height);
    const int L = inpaintParams->levels;
    nTupleImage **images = create_nTupleImage_pyramid(image, L);
    nTupleImage **holes = create_nTupleImage_pyramid_binary(occlusion, L);
    const int a = progressStart;
    // The first tenth of the range goes to the feature pyramid, the rest to the levels.
    const int b = int(float(progressEnd - a) * 0.1f + float(a));
    multiScaleFeaturePyramid *features = nullptr;
    if (images && holes && inpaintParams->useFeatures && !isCanceled())
        features = create_feature_pyramid(image, occlusion, L, a, b);
    // Shared by the early return and the normal end. Levels already handed over are null in the
    // arrays by then and are not freed twice.
    const auto release = [&] {
        delete_nTupleImage_pyramid(images, L);
        delete_nTupleImage_pyramid(holes, L);
        delete_feature_pyramid(features);
    };
    if (!images || !holes || isCanceled()) {
        release();
        return nullptr;
    }
    changeProgress(float(b));
    BipImage element(create_structuring_element("rectangle", image->patchWidth, image->patchHeight));
    // Progress is shared out in powers of two, the coarsest level getting most. With L = 3 the
    // levels 3, 2 and 1 take 4/7, 2/7 and 1/7 of what is left after the pyramids.
    const float total = float((1 << L) - 1);
    BipImage S, result;
    float g0 = float(b);
    for (int l = L; l >= 1 && !isCanceled(); --l) {
        const float B = float(1 << (l - 1)) / total * float(progressEnd - b);
        // Each level's images serve that level alone: taken out of the pyramids
        // rather than copied (the next level's image stays, as the size of the
        // upsampled shift map).
        BipImage I(images[l - 1]), O(holes[l - 1]);
        images[l - 1] = holes[l - 1] = nullptr;
        // D marks every pixel whose patch touches the hole. The search gets it twice: as
        // occlusion, so that only patches made entirely of known pixels serve as sources, and as
        // modification, so that only patches reaching into the hole look for new matches.
        BipImage D(dilateWorker(O.get(), element.get()));
        BipImage gx, gy;
        if (features && features->nLevels >= l) {
            gx.reset(features->normGradXvol[l - 1]);
            gy.reset(features->normGradYvol[l - 1]);
            features->normGradXvol[l - 1] = features->normGradYvol[l - 1] = nullptr;
        }
        // Either both gradients are used or neither. patchParams only borrows the pointers: gx and
        // gy die at the end of this loop body, so each way out of it clears them.
        patchParams->gradX = gx && gy ? gx.get() : nullptr;
        patchParams->gradY = gx && gy ? gy.get() : nullptr;
        if (!I || !O || !D) {
            patchParams->gradX = patchParams->gradY = nullptr;
            break;
        }
        int g = int(g0 + 0.1f * B);
        if (l == L) {
            S.reset(bipNew(I.get(), I->width, I->height, 3));
            if (!S) {
                patchParams->gradX = patchParams->gradY = nullptr;
                break;
            }
            initialise_inpainting(I.get(), O.get(), features, S.get(), patchParams, g0, g0 + 0.1f * B);
            // The initialisation switches to partial comparison while parts of the hole are still
            // empty. From here on the hole is filled, and whole patches are compared.
            patchParams->partialComparison = 0;
        } else {
            // The hole of this level still holds its old content. The shifts brought up from the
            // coarser level fill it before any distance is measured.
            _rebuild(I.get(), O.get(), S.get(), patchParams, 0, false);
            changeProgress(float(g));
        }
        bool stop = isCanceled();
        if (!stop) {
            // The rebuild changed the image, and the distances that came with an upsampled map
            // belong to another level. The search keeps a match until a smaller distance turns up,
            // so stale values in plane 2 would block good matches or keep bad ones.
            calcPatchDistancesWorker(I.get(), S.get(), D.get(), patchParams);
            const int p = int(float(g) + 0.1f * B);
            changeProgress(float(p));
            const float E = float(p) + 0.7f * B;
            if (inpaintParams->residualThreshold < 3.4028235e38f) {
                float step = 0.7f * B / 3.0f, cur = float(p);
                // The residual reads the hole's pixels alone: of the image before a
                // pass only those are kept.
                const std::vector<long long> hole = bipMaskedOffsets(I.get(), O.get());
                // Search and rebuild alternate, since new matches change the fill and a new fill
                // changes which patches match. The loop ends when the hole changes by no more than
                // the threshold on average, on a cancel, or after maxIterations rounds.
                for (int pass = 0; pass < inpaintParams->maxIterations; ++pass) {
                    const std::vector<float> before = bipGather(I.get(), hole);
                    patch_match_ANN(I.get(), I.get(), S.get(), D.get(), D.get(), patchParams, nullptr, cur,
                                    cur + step);
                    changeProgress(cur + step);
                    cur += step;
                    _rebuild(I.get(), O.get(), S.get(), patchParams, 0, false);
                    const float residual = bipResidual(I.get(), hole, before);
                    // The number of rounds is unknown in advance, so the progress step is
                    // estimated from the residual: 0.8 gives 2 · log2(8) = 6 and a step of a sixth
                    // of the search share. The second limit, half of what is left up to E, keeps
                    // the bar from overrunning however many rounds follow.
                    if (residual > inpaintParams->residualThreshold)
                        step = qMin(0.7f * B / qMax(1.0f, 2.0f * std::log2(10.0f * residual)), (E - cur) / 2.0f);
                    if (isCanceled() || residual <= inpaintParams->residualThreshold)
                        break;
                }
            }
            changeProgress(float(int(E)));
            stop = isCanceled();
            if (!stop) {
                if (l >= 2) {
                    // Level l − 1 is images[l − 2], which is still in the pyramid at this point.
                    // Its exact size is needed because halving rounds up: 101 becomes 51, and
                    // doubling that would give 102.
                    S.reset(upsampleWorker(S.get(), 2.0f, images[l - 2]));
                    stop = !S;
                } else {
                    // The last rebuild is the weighted mean of the covering patches,
                    // as at every level before: taking the single closest patch would
                    // paste its grain and sensor noise unaveraged and seam it against
                    // its neighbours'.
                    reconstructImageWorker(I.get(), O.get(), S.get(), 75.0f, 0, false);
                    // The finest level's image is this fill's own: it is the result.
                    result = std::move(I);
                    // A null here, from a failed allocation, makes run give up the whole fill.
                    if (distances)
                        *distances = _matchCloseness(S.get());
                }
            }
            // The shares of a level add up: 0.1 for the first fill, 0.1 for the distances, 0.7 for
            // the search and 0.1 here, so the next level starts where this one's share ends.
            g0 = float(int(0.1f * B + float(int(E))));
            if (!stop)
                changeProgress(g0);
        }
        // gx and gy are freed when this pass of the loop ends, and the caller's structure must not
        // keep pointers to them.
        patchParams->gradX = patchParams->gradY = nullptr;
        if (stop)
            break;
    }
    release();
    // Null after a cancel, even if the finest level was done, and also when a level failed before
    // the finest one was reached. The caller owns a non-null result.
    return isCanceled() ? nullptr : result.release();
}

// Gives the coarsest level its first fill. The hole is peeled from the outside in, one ring of
// pixels per round: search, rebuild the ring, shrink the hole. Each ring can thus lean on known
// pixels and on the rings filled before it. The function leaves partialComparison at 1, and the
// caller resets it.
void BrushInpaintPatchEngine::initialise_inpainting(nTupleImage *image, nTupleImage *occlusion,
                                                    multiScaleFeaturePyramid *features, nTupleImage *shiftMap,
                                                    paramPM *params, float from, float to)
{
    if (bipNull(image) || !bipFits(occlusion, image) || !bipFits(shiftMap, image) || !params)
        return;
    params->partialComparison = 1;
    BipImage H(copy_image_nTuple(occlusion));
    seed_random_numbers(3);
    BipImage ring(create_structuring_element("rectangle", 3, 3));
    BipImage patch(create_structuring_element("rectangle", image->patchWidth, image->patchHeight));
    // Covers the patches that touch the original hole. It is made once and stays the same while H
    // shrinks, so pixels of rings already filled keep being searched in later rounds.
    BipImage Dh(dilateWorker(occlusion, patch.get()));
    // The features of the coarsest level, when the caller has not set them.
    BipImage gx, gy;
    // Copies are taken because the rebuild writes to the gradient planes, and the pyramid's own
    // must stay as they are. inpaint_image sets the gradients beforehand, so this branch does not
    // run for it.
    const bool own = features && features->nLevels >= 1 && !(params->gradX && params->gradY);
    if (own) {
        gx.reset(copy_image_nTuple(features->normGradXvol[features->nLevels - 1]));
        gy.reset(copy_image_nTuple(features->normGradYvol[features->nLevels - 1]));
        params->gradX = gx.get();
        params->gradY = gy.get();
    }
    float p = from;
    while (H && Dh && ring) {
        // Counts the pixels still to fill, each value rounded to the nearest whole number. The
        // peel ends when none is left.
        double n = 0;
        for (long long i = 0; i < H->valueCount(); ++i)
            n += std::floor(double(H->values[i]) + 0.5);
        if (n < 1)
            break;
        // Eroding with a 3 × 3 square takes one pixel off every side: a hole of 7 × 7 becomes 5 ×
        // 5, 3 × 3, a single pixel and then empty, so it takes four rounds.
        BipImage He(erodeWorker(H.get(), ring.get()));
        if (!He)
            break;
        // An erosion that cannot shrink the hole (every pixel of the level to fill)
        // would never end the peel: what is left is rebuilt as one ring.
        if (He->sum_nTupleImage() >= H->sum_nTupleImage())
            He->set_all_image_values(0.0f);
        // M separates three cases for the search: 0 is known ground away from the hole, 1 is still
        // empty, and 2 lies within Dh but outside the remaining hole, which means known or already
        // filled pixels whose patch touches the original hole.
        BipImage M(copy_image_nTuple(Dh.get()));
        // The search initialises shiftMap from this guess, so the guess has to be a separate copy
        // of the map that it overwrites.
        BipImage guess(copy_image_nTuple(shiftMap));
        if (!M || !guess)
            break;
        for (long long i = 0; i < M->valueCount(); ++i)
            if (Dh->values[i] - H->values[i] == 1.0f)
                M->values[i] = 2.0f;
        patch_match_ANN(image, image, shiftMap, M.get(), Dh.get(), params, guess.get(), 0, 0);
        if (isCanceled())
            break;
        BipImage R(copy_image_nTuple(H.get()));
        if (!R)
            break;
        // R tells the rebuild what to do: 1 marks the ring to fill now, 2 the pixels inside it
        // that stay empty for this round, 0 everything else. A pixel with H = 1 and He = 0 gets 1.
        for (long long i = 0; i < R->valueCount(); ++i)
            R->values[i] = He->values[i] == 1.0f ? 2.0f : std::fabs(H->values[i] - He->values[i]);
        _rebuild(image, R.get(), shiftMap, params, 0, true);
        H = std::move(He);
        // The number of rings is not known in advance: each one moves the bar by a twenty-fifth of
        // the range, and the bar stops at its end if there are more.
        p = qMin(to, p + (to - from) / 25.0f);
        changeProgress(p);
        if (isCanceled())
            break;
    }
    // The copies are freed on return, so the borrowed pointers must go first.
    if (own)
        params->gradX = params->gradY = nullptr;
    changeProgress(to);
}

// --- steps ---------------------------------------------------------------------
//
// With a patch worker each step is one "InpaintPatch" request: images travel as
// the addresses of their planes, sizes as QSize; the bands write disjoint rows
// (columns for the second pass of the separable mean). Without one, the step is
// the single-threaded operation with the same meaning.

nTupleImage *BrushInpaintPatchEngine::rgb2labWorker(const QImage &src)
{
    if (src.isNull())
        return nullptr;
    // The row conversion reads pixels as 32-bit words, so other depths are converted first.
    const QImage image = src.depth() == 32 ? src : src.convertToFormat(QImage::Format_ARGB32);
    // The patch size of 5 × 5 is set here for the whole run: the search parameters, the occlusion
    // map and the images derived from this one take it over.
    auto *lab = new (std::nothrow) nTupleImage(image.width(), image.height(), 3, 5, 5);
    if (!lab || lab->isNull()) {
        delete lab;
        return nullptr;
    }
    if (mPatchWorker) {
        _request("rgb2lab", image.height(), {{QStringLiteral("dst"), bipValues(lab)}}, image);
        return lab;
    }
    const long long plane = lab->tupleStep;
    for (int y = 0; y < image.height(); ++y) {
        float *L = lab->values + (long long)y * lab->rowStep;
        KernelLab::rgbToLabRow(reinterpret_cast<const uint32_t *>(image.constScanLine(y)), L, L + plane,
                               L + 2 * plane, 1, image.width());
    }
    return lab;
}

// Writes the Lab image into dst with the alpha of src. A mismatch in size, depth or number of
// planes leaves dst unchanged.
void BrushInpaintPatchEngine::lab2rgbWorker(const QImage &src, QImage &dst, nTupleImage *lab)
{
    if (bipNull(lab) || lab->tupleSize < 3 || src.size() != dst.size() || src.depth() != 32 || dst.depth() != 32
        || lab->width != src.width() || lab->height != src.height())
        return;
    // The request passes a bare address for dst, without a row step, so it is used only when the
    // rows follow each other without a gap. Other layouts take the loop below, which asks for each
    // line separately.
    if (mPatchWorker && dst.bytesPerLine() == dst.width() * 4 && src.bytesPerLine() == src.width() * 4) {
        // bits() detaches dst from any copy that shares its pixels.
        _request("lab2rgb", src.height(), {{QStringLiteral("dst"), bandAddress(dst.bits())},
                                           {QStringLiteral("src"), bipValues(lab)}},
                 src);
        return;
    }
    const long long plane = lab->tupleStep;
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const uint32_t *>(src.constScanLine(y));
        auto *out = reinterpret_cast<uint32_t *>(dst.scanLine(y));
        const float *L = lab->values + (long long)y * lab->rowStep;
        for (int x = 0; x < src.width(); ++x) {
            int r, g, b;
            ColorUtil::LabToRgb(L[x], L[x + plane], L[x + 2 * plane], r, g, b);
            // The top byte comes from the source pixel: 0x80112233 with the new colour (255, 0,
            // 16) becomes 0x80FF0010.
            out[x] = (in[x] & 0xff000000u) | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255);
        }
    }
}

nTupleImage *BrushInpaintPatchEngine::_morphology(nTupleImage *image, nTupleImage *element, bool dilate)
{
    // An element without offsets copies the plane: the single-threaded form does that.
    if (!mPatchWorker || bipNull(image) || !element || element->isNull() || element->tupleSize < 2)
        return dilate ? imdilate(image, element) : imerode(image, element);
    // One plane whatever image holds, as the callers pass masks.
    nTupleImage *out = bipNew(image, image->width, image->height, 1);
    if (!out)
        return nullptr;
    _request(dilate ? "dilate" : "erode", image->height,
             {{QStringLiteral("src"), bipValues(image)},
              {QStringLiteral("srcSize"), bipSize(image)},
              {QStringLiteral("mask"), bipValues(element)},
              {QStringLiteral("maskSize"), bipSize(element)},
              {QStringLiteral("dst"), bipValues(out)}});
    return out;
}

nTupleImage *BrushInpaintPatchEngine::dilateWorker(nTupleImage *image, nTupleImage *element)
{
    return _morphology(image, element, true);
}

nTupleImage *BrushInpaintPatchEngine::erodeWorker(nTupleImage *image, nTupleImage *element)
{
    return _morphology(image, element, false);
}

// Resamples all planes of image to the given size, in either direction. It needs a patch worker
// and a valid image, which both callers check before.
nTupleImage *BrushInpaintPatchEngine::_resample(nTupleImage *image, float factor, const QSize &size, bool up)
{
    nTupleImage *out = bipNew(image, size.width(), size.height(), image->tupleSize);
    if (!out)
        return nullptr;
    _request(up ? "upsample" : "subsample", size.height(),
             {{QStringLiteral("src"), bipValues(image)},
              {QStringLiteral("srcSize"), bipSize(image)},
              {QStringLiteral("dst"), bipValues(out)},
              {QStringLiteral("dstSize"), size},
              {QStringLiteral("factor"), factor},
              {QStringLiteral("tupleSize"), image->tupleSize}});
    return out;
}

nTupleImage *BrushInpaintPatchEngine::subsampleWorker(nTupleImage *image, float factor)
{
    // The negated test also sends a NaN factor to the single-threaded form.
    if (!mPatchWorker || bipNull(image) || !(factor > 0.0f))
        return sub_sample_image(image, factor);
    return _resample(image, factor,
                     QSize(bipCeil(double(float(image->width) / factor)), bipCeil(double(float(image->height) / factor))),
                     false);
}

// Enlarges a shift map and scales its shifts with it: at factor 2 a shift of (10, −4) has to
// become (20, −8) to span the same part of the picture. A valid reference sets the size; without
// one it is the old size times the factor, rounded up.
nTupleImage *BrushInpaintPatchEngine::upsampleWorker(nTupleImage *image, float factor, nTupleImage *reference)
{
    if (mPatchWorker && !bipNull(image) && factor > 0.0f) {
        const bool ref = reference && !reference->isNull();
        return _resample(image, factor,
                         ref ? bipSize(reference)
                             : QSize(bipCeil(double(float(image->width) * factor)),
                                     bipCeil(double(float(image->height) * factor))),
                         true);
    }
    nTupleImage *out = up_sample_image(image, factor, reference);
    // The plain resampling leaves the values as they are, so the shifts are scaled here in a
    // separate step.
    if (out)
        out->multiply(factor);
    return out;
}

void BrushInpaintPatchEngine::calcPatchDistancesWorker(nTupleImage *image, nTupleImage *shiftMap,
                                                       nTupleImage *occlusion, const paramPM *params)
{
    // The request form reads three planes of the map and full-size planes of everything else.
    // Input that does not fit goes to the single-threaded function, with image on both sides of
    // the match.
    if (!mPatchWorker || bipNull(image) || !bipFits(shiftMap, image) || shiftMap->tupleSize < 3
        || !bipFits(occlusion, image) || !params) {
        calclulate_patch_distances(image, image, shiftMap, occlusion, params);
        return;
    }
    QVariantMap keys{{QStringLiteral("imgIn"), bipValues(image)},
                     {QStringLiteral("srcSize"), bipSize(image)},
                     {QStringLiteral("shiftMap"), bipValues(shiftMap)},
                     {QStringLiteral("occ"), bipValues(occlusion)},
                     {QStringLiteral("patchSize"), bipPatch(image)},
                     {QStringLiteral("partialComparison"), params->partialComparison}};
    // The gradient entries are left out altogether when there are no features, so the step then
    // measures colour alone.
    if (params->gradX && params->gradY) {
        keys.insert(QStringLiteral("gradX"), bipValues(params->gradX));
        keys.insert(QStringLiteral("gradY"), bipValues(params->gradY));
    }
    _request("calcPatchDistances", image->height, keys);
}

void BrushInpaintPatchEngine::oneIterationPatchWorker(nTupleImage *shiftMap, nTupleImage *image,
                                                      nTupleImage *occlusion, nTupleImage *modification,
                                                      const paramPM *params, int pass, int from, int to)
{
    const bool features = params && params->gradX && params->gradY;
    // The conditions for the tiled form: three colour planes, and maps and gradients of the
    // image's size. If one fails, or kernel iterations are switched off, the pass runs in scan
    // order on this thread, where each pixel sees the updates made before it.
    if (!mPatchWorker || !kernelIterations || bipNull(image) || image->tupleSize != 3 || !bipFits(shiftMap, image)
        || shiftMap->tupleSize < 3 || !bipFits(occlusion, image) || !bipFits(modification, image) || !params
        || (features && (!bipFits(params->gradX, image) || !bipFits(params->gradY, image)))) {
        patch_match_one_iteration_patch_level(shiftMap, image, image, occlusion, modification, params, pass);
        return;
    }
    BipImage radii(radius_table(image, params));
    // The tiles read their neighbours' rows from the map as the pass found it.
    BipImage before(copy_image_nTuple(shiftMap));
    // Without the table or the copy this pass is left out and the map keeps its valid state. With
    // them, the height is cut into tiles by rounding up: 100 rows make (100 + 7) / 8 = 13 tiles,
    // the last of 4 rows.
    if (!radii || !before)
        return;
    // Tiles of a fixed height, each with its own random stream, whatever the
    // number of filter threads: the same photo heals alike on every machine. The
    // streams differ from pass to pass, as a generator running on would.
    _request("iterationPatch", (image->height + kTileRows - 1) / kTileRows,
             {{QStringLiteral("src"), bipValues(image)},
              {QStringLiteral("srcSize"), bipSize(image)},
              {QStringLiteral("shiftMap"), bipValues(shiftMap)},
              {QStringLiteral("shiftBefore"), bipValues(before.get())},
              {QStringLiteral("occ"), bipValues(occlusion)},
              {QStringLiteral("mod"), bipValues(modification)},
              {QStringLiteral("gradX"), bipValues(features ? params->gradX : nullptr)},
              {QStringLiteral("gradY"), bipValues(features ? params->gradY : nullptr)},
              {QStringLiteral("partialComparison"), params->partialComparison},
              {QStringLiteral("patchSize"), bipPatch(image)},
              {QStringLiteral("iteration"), pass},
              {QStringLiteral("tileRows"), kTileRows},
              {QStringLiteral("seed"), ++mPasses},
              {QStringLiteral("wValues"), bipValues(radii.get())},
              {QStringLiteral("wValuesNum"), radii->isNull() ? 0 : radii->width}},
             QImage(), from, to);
}

nTupleImage *BrushInpaintPatchEngine::normConvolutionMaskedWorker(nTupleImage *image, nTupleImage *kernel,
                                                                  nTupleImage *occlusion)
{
    if (!mPatchWorker || bipNull(image) || bipNull(kernel) || (occlusion && !bipFits(occlusion, image)))
        return normalised_convolution_masked(image, kernel, occlusion);
    nTupleImage *out = bipNew(image, image->width, image->height, image->tupleSize);
    if (!out)
        return nullptr;
    QVariantMap keys{{QStringLiteral("tupleSize"), image->tupleSize},
                     {QStringLiteral("src"), bipValues(image)},
                     {QStringLiteral("srcSize"), bipSize(image)},
                     {QStringLiteral("dst"), bipValues(out)},
                     {QStringLiteral("kernel"), bipValues(kernel)},
                     {QStringLiteral("kernelSize"), bipSize(kernel)}};
    if (occlusion)
        keys.insert(QStringLiteral("occ"), bipValues(occlusion));
    _request("convolutionMasked", image->height, keys);
    return out;
}

// The threaded form of the box mean, with half of the progress range for each pass. The caller
// owns the result, and input that does not fit gives null.
nTupleImage *BrushInpaintPatchEngine::normConvolutionMaskedSeparableWorker(nTupleImage *image, nTupleImage *kernelX,
                                                                           nTupleImage *kernelY,
                                                                           nTupleImage *occlusion, float from, float to)
{
    if (!mPatchWorker)
        return normalised_convolution_masked_separable(image, kernelX, kernelY, occlusion);
    if (bipNull(image) || !kernelX || !kernelY || kernelX->width < 1 || kernelY->height < 1
        || (occlusion && !bipFits(occlusion, image)))
        return nullptr;
    nTupleImage *out = bipNew(image, image->width, image->height, image->tupleSize);
    if (!out)
        return nullptr;
    // The middle of the range is worked out in floats before it is cut to an int. A range of -1 to
    // -1 stays -1 throughout, which _request reads as no range.
    const int a = int(from), b = int(to), mid = int((to - from) * 0.5f + from);
    QVariantMap keys{{QStringLiteral("tupleSize"), image->tupleSize},
                     {QStringLiteral("src"), bipValues(image)},
                     {QStringLiteral("srcSize"), bipSize(image)},
                     {QStringLiteral("dst"), bipValues(out)},
                     {QStringLiteral("kernel"), bipValues(kernelX)},
                     {QStringLiteral("kernelSize"), QSize(kernelX->width, kernelX->height)}};
    if (occlusion)
        keys.insert(QStringLiteral("occ"), bipValues(occlusion));
    _request("convolutionMaskedX", image->height, keys, QImage(), a, mid);
    // The second pass reads and writes out, so it must follow the first and cannot be divided by
    // rows: a column's mean needs all the rows above and below it. Its pieces are therefore
    // columns, counted by the width.
    keys.insert(QStringLiteral("src"), bipValues(out));
    keys.insert(QStringLiteral("kernel"), bipValues(kernelY));
    keys.insert(QStringLiteral("kernelSize"), QSize(kernelY->width, kernelY->height));
    _request("convolutionMaskedY", image->width, keys, QImage(), mid, b);
    return out;
}

nTupleImage *BrushInpaintPatchEngine::_gradient(nTupleImage *image, nTupleImage *occlusion, bool alongX)
{
    // The kernel takes the norm over three planes.
    if (!mPatchWorker || bipNull(image) || image->tupleSize != 3 || (occlusion && !bipFits(occlusion, image)))
        return alongX ? image_gradient_x(image, occlusion) : image_gradient_y(image, occlusion);
    nTupleImage *out = bipNew(image, image->width, image->height, 1);
    if (!out)
        return nullptr;
    // The output travels under a key that names the direction, unlike the other steps, which call
    // it dst.
    QVariantMap keys{{QStringLiteral("src"), bipValues(image)},
                     {QStringLiteral("srcSize"), bipSize(image)},
                     {alongX ? QStringLiteral("gradX") : QStringLiteral("gradY"), bipValues(out)}};
    if (occlusion)
        keys.insert(QStringLiteral("occ"), bipValues(occlusion));
    _request(alongX ? "gradientX" : "gradientY", image->height, keys);
    return out;
}

nTupleImage *BrushInpaintPatchEngine::gradientXWorker(nTupleImage *image, nTupleImage *occlusion)
{
    return _gradient(image, occlusion, true);
}

nTupleImage *BrushInpaintPatchEngine::gradientYWorker(nTupleImage *image, nTupleImage *occlusion)
{
    return _gradient(image, occlusion, false);
}

// Rebuilds image in place, and with features the two gradient planes as well: no separate
// destination is passed. Callers that need the previous state have to save it first, as
// inpaint_image does for the residual.
void BrushInpaintPatchEngine::_reconstruct(nTupleImage *image, nTupleImage *occlusion, nTupleImage *gradX,
                                           nTupleImage *gradY, nTupleImage *shiftMap, float sigma, int type,
                                           bool initialisation, bool features)
{
    if (!mPatchWorker || bipNull(image) || !bipFits(occlusion, image) || !bipFits(shiftMap, image)
        || shiftMap->tupleSize < 3 || (features && (!bipFits(gradX, image) || !bipFits(gradY, image)))) {
        if (features)
            reconstruct_image_and_features(image, occlusion, gradX, gradY, shiftMap, sigma, type, initialisation);
        else
            reconstruct_image(image, occlusion, shiftMap, sigma, type, initialisation);
        return;
    }
    QVariantMap keys{{QStringLiteral("src"), bipValues(image)},
                     {QStringLiteral("srcSize"), bipSize(image)},
                     {QStringLiteral("shiftMap"), bipValues(shiftMap)},
                     {QStringLiteral("occ"), bipValues(occlusion)},
                     {QStringLiteral("patchSize"), bipPatch(image)},
                     {QStringLiteral("sigmaColour"), sigma},
                     {QStringLiteral("reconstructionType"), type},
                     {QStringLiteral("initialisation"), initialisation}};
    // Both gradients are known to fit the image at this point, as the test at the top sends any
    // other case to the single-threaded form.
    if (features) {
        keys.insert(QStringLiteral("gradX"), bipValues(gradX));
        keys.insert(QStringLiteral("gradY"), bipValues(gradY));
    }
    _request(features ? "reconstructImageFeatures" : "reconstructImage", image->height, keys);
}

void BrushInpaintPatchEngine::reconstructImageFeaturesWorker(nTupleImage *image, nTupleImage *occlusion,
                                                             nTupleImage *gradX, nTupleImage *gradY,
                                                             nTupleImage *shiftMap, float sigma, int type,
                                                             bool initialisation)
{
    _reconstruct(image, occlusion, gradX, gradY, shiftMap, sigma, type, initialisation, true);
}

void BrushInpaintPatchEngine::reconstructImageWorker(nTupleImage *image, nTupleImage *occlusion,
                                                     nTupleImage *shiftMap, float sigma, int type,
                                                     bool initialisation)
{
    _reconstruct(image, occlusion, nullptr, nullptr, shiftMap, sigma, type, initialisation, false);
}

void BrushInpaintPatchEngine::initDisplacementFieldWorker(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                                          nTupleImage *firstGuess, nTupleImage *occlusion,
                                                          const paramPM *params)
{
    // The kernel matches an image against itself.
    if (!mPatchWorker || A != B || bipNull(A) || !bipFits(shiftMap, A) || shiftMap->tupleSize < 3
        || !bipFits(firstGuess, A) || !bipFits(occlusion, A) || !params) {
        initialise_displacement_field(shiftMap, A, B, firstGuess, occlusion, params);
        return;
    }
    // A gradient without its partner is ignored: both addresses are then sent as null and the step
    // works on colour alone.
    const bool features = params->gradX && params->gradY;
    _request("initDisplacementField", A->height,
             {{QStringLiteral("src"), bipValues(A)},
              {QStringLiteral("srcSize"), bipSize(A)},
              {QStringLiteral("shiftMap"), bipValues(shiftMap)},
              {QStringLiteral("firstGuess"), bipValues(firstGuess)},
              {QStringLiteral("gradX"), bipValues(features ? params->gradX : nullptr)},
              {QStringLiteral("gradY"), bipValues(features ? params->gradY : nullptr)},
              {QStringLiteral("occ"), bipValues(occlusion)},
              {QStringLiteral("patchSize"), bipPatch(A)},
              {QStringLiteral("partialComparison"), params->partialComparison}});
}
