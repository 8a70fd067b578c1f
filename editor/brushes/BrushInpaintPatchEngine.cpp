#include "BrushInpaintPatchEngine.h"

#include "ColorUtil.h"
#include "KernelInpaintPatch.h"
#include "KernelLab.h"
#include "KernelRandom.h"

#include <QSize>

#include <cmath>
#include <cstdint>
#include <new>

using namespace PatchMatchImpl;

namespace {

bool bipNull(const nTupleImage *image)
{
    return !image || image->isNull();
}

bool bipFits(const nTupleImage *image, const nTupleImage *like)
{
    return image && !image->isNull() && image->width == like->width && image->height == like->height;
}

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
    return !check_in_inner_boundaries(B, tx, ty) || check_is_occluded(occlusion, tx, ty);
}

} // namespace

BrushInpaintPatchEngine::BrushInpaintPatchEngine(QObject *parent) : QObject(parent) {}

BrushInpaintPatchEngine::~BrushInpaintPatchEngine() = default;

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
    return false;
}

// --- search --------------------------------------------------------------------

nTupleImage *BrushInpaintPatchEngine::radius_table(nTupleImage *B, const paramPM *params)
{
    if (bipNull(B) || !params)
        return nullptr;
    const float W = float(params->maxSearchRadius), alpha = params->searchRatio;
    const float side = float(qMin(qMax(B->width, B->height), params->maxSearchRadius));
    int n = 0;
    if (side > 0.0f && alpha > 0.0f && alpha < 1.0f)
        n = int(std::ceil(-std::log(side) / std::log(alpha)));
    // No radius (a level of one pixel): an empty table, propagation alone.
    auto *radii = n > 0 ? new (std::nothrow) nTupleImage(n, 1, 1) : new (std::nothrow) nTupleImage();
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

float BrushInpaintPatchEngine::get_min_correct_error(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                                     nTupleImage *occlusion, int x, int y, int oddPass, int *winner,
                                                     float *distances, float current, const paramPM *params)
{
    const int nx[2] = {oddPass ? qMin(x + 1, shiftMap->width - 1) : qMax(x - 1, 0), x};
    const int ny[2] = {y, oddPass ? qMin(y + 1, shiftMap->height - 1) : qMax(y - 1, 0)};
    const int dx = bipShift(shiftMap->get_value(x, y, 0)), dy = bipShift(shiftMap->get_value(x, y, 1));
    distances[0] = distances[1] = -1.0f;
    for (int k = 0; k < 2; ++k) {
        const int ndx = bipShift(shiftMap->get_value(nx[k], ny[k], 0));
        const int ndy = bipShift(shiftMap->get_value(nx[k], ny[k], 1));
        if (ndx == dx && ndy == dy)
            continue;
        const int cx = x + ndx, cy = y + ndy;
        if (bipRejected(B, occlusion, cx, cy))
            continue;
        distances[k] = ssd_patch_measure(A, B, occlusion, x, y, cx, cy, current, params);
    }
    *winner = -1;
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
    if (!radii || (modification && modification->get_value(x, y, 0) == 0.0f))
        return;
    const int hx = shiftMap->patchWidth / 2, hy = shiftMap->patchHeight / 2;
    float current = shiftMap->get_value(x, y, 2);
    for (int k = 0; k < radii->width; ++k) {
        const int r = bipShift(radii->values[k]);
        const int cx = x + bipShift(shiftMap->get_value(x, y, 0)), cy = y + bipShift(shiftMap->get_value(x, y, 1));
        const int xmin = qMax(cx - r, hx), xmax = qMin(cx + r, B->width - hx - 1);
        const int ymin = qMax(cy - r, hy), ymax = qMin(cy + r, B->height - hy - 1);
        // No centre in reach: nothing to draw.
        if (xmax < xmin || ymax < ymin)
            continue;
        int xr = xmin, yr = ymin;
        if (xmax != xmin)
            xr += KernelRandom::draw() % (xmax - xmin + 1);
        if (ymax != ymin)
            yr += KernelRandom::draw() % (ymax - ymin + 1);
        if (bipRejected(B, occlusion, xr, yr))
            continue;
        const float d = ssd_patch_measure(A, B, occlusion, x, y, xr, yr, current, params);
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

void BrushInpaintPatchEngine::patch_match_ANN(nTupleImage *A, nTupleImage *B, nTupleImage *shiftMap,
                                              nTupleImage *occlusion, nTupleImage *modification,
                                              const paramPM *params, nTupleImage *firstGuess, float from, float to)
{
    if (bipNull(A) || bipNull(B) || bipNull(shiftMap) || !params)
        return;
    if (firstGuess)
        initDisplacementFieldWorker(shiftMap, A, B, firstGuess, occlusion, params);
    if (check_disp_field(shiftMap, A, B, occlusion) == -1) {
        if (to > 0)
            changeProgress(to);
        return;
    }
    const float step = to - from > 0 && params->iterations > 0 ? (to - from) / float(params->iterations) : 0.0f;
    for (int i = 0; i < params->iterations; ++i) {
        oneIterationPatchWorker(shiftMap, A, occlusion, modification, params, i, int(from), int(from + step));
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
    auto **pyramid = new (std::nothrow) nTupleImage *[size_t(levels)]();
    if (!pyramid)
        return nullptr;
    nTupleImage *kernel = create_convolution_kernel("gaussian", 3, 3, 1.5f);
    pyramid[0] = copy_image_nTuple(image);
    if (pyramid[0] && binary)
        pyramid[0]->binarise();
    for (int l = 1; l < levels && pyramid[l - 1] && kernel; ++l) {
        nTupleImage *smooth = normConvolutionMaskedWorker(pyramid[l - 1], kernel, nullptr);
        pyramid[l] = subsampleWorker(smooth, 2.0f);
        delete smooth;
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
    for (int l = 0; l < levels; ++l)
        delete pyramid[l];
    delete[] pyramid;
}

multiScaleFeaturePyramid *BrushInpaintPatchEngine::create_feature_pyramid(nTupleImage *image, nTupleImage *occlusion,
                                                                          int levels, int from, int to)
{
    if (bipNull(image) || levels < 1 || levels > 30)
        return nullptr;
    const int k = 1 << levels;
    nTupleImage *kernelX = create_convolution_kernel("average", k, 1, 1.5f);
    nTupleImage *kernelY = create_convolution_kernel("average", 1, k, 1.5f);
    changeProgress(float(from));
    nTupleImage *gx = gradientXWorker(image);
    nTupleImage *gy = gradientYWorker(image);
    nTupleImage *sx = nullptr, *sy = nullptr;
    const float mid = float(to - from) * 0.5f + float(from);
    if (!isCanceled() && gx && gy && kernelX && kernelY) {
        sx = normConvolutionMaskedSeparableWorker(gx, kernelX, kernelY, occlusion, float(from), mid);
        changeProgress(mid);
        sy = normConvolutionMaskedSeparableWorker(gy, kernelX, kernelY, occlusion, mid, float(to));
    }
    delete gx;
    delete gy;
    delete kernelX;
    delete kernelY;
    auto *pyramid = new (std::nothrow) multiScaleFeaturePyramid;
    bool complete = pyramid && sx && sy && !isCanceled();
    if (complete) {
        pyramid->normGradXvol = new (std::nothrow) nTupleImage *[size_t(levels)]();
        pyramid->normGradYvol = new (std::nothrow) nTupleImage *[size_t(levels)]();
        pyramid->nLevels = levels;
        complete = pyramid->normGradXvol && pyramid->normGradYvol;
    }
    for (int l = 0; complete && l < levels; ++l) {
        if (l == 0) {
            pyramid->normGradXvol[0] = copy_image_nTuple(sx);
            pyramid->normGradYvol[0] = copy_image_nTuple(sy);
        } else {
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

// --- steps ---------------------------------------------------------------------

nTupleImage *BrushInpaintPatchEngine::rgb2labWorker(const QImage &src)
{
    if (src.isNull())
        return nullptr;
    const QImage image = src.depth() == 32 ? src : src.convertToFormat(QImage::Format_ARGB32);
    auto *lab = new (std::nothrow) nTupleImage(image.width(), image.height(), 3, 5, 5);
    if (!lab || lab->isNull()) {
        delete lab;
        return nullptr;
    }
    const long long plane = lab->tupleStep;
    for (int y = 0; y < image.height(); ++y) {
        float *L = lab->values + (long long)y * lab->rowStep;
        KernelLab::rgbToLabRow(reinterpret_cast<const uint32_t *>(image.constScanLine(y)), L, L + plane,
                               L + 2 * plane, 1, image.width());
    }
    return lab;
}

void BrushInpaintPatchEngine::lab2rgbWorker(const QImage &src, QImage &dst, nTupleImage *lab)
{
    if (bipNull(lab) || lab->tupleSize < 3 || src.size() != dst.size() || src.depth() != 32 || dst.depth() != 32
        || lab->width != src.width() || lab->height != src.height())
        return;
    const long long plane = lab->tupleStep;
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const uint32_t *>(src.constScanLine(y));
        auto *out = reinterpret_cast<uint32_t *>(dst.scanLine(y));
        const float *L = lab->values + (long long)y * lab->rowStep;
        for (int x = 0; x < src.width(); ++x) {
            int r, g, b;
            ColorUtil::LabToRgb(L[x], L[x + plane], L[x + 2 * plane], r, g, b);
            out[x] = (in[x] & 0xff000000u) | uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255);
        }
    }
}

nTupleImage *BrushInpaintPatchEngine::dilateWorker(nTupleImage *image, nTupleImage *element)
{
    return imdilate(image, element);
}

nTupleImage *BrushInpaintPatchEngine::erodeWorker(nTupleImage *image, nTupleImage *element)
{
    return imerode(image, element);
}

nTupleImage *BrushInpaintPatchEngine::subsampleWorker(nTupleImage *image, float factor)
{
    return sub_sample_image(image, factor);
}

nTupleImage *BrushInpaintPatchEngine::upsampleWorker(nTupleImage *image, float factor, nTupleImage *reference)
{
    nTupleImage *out = up_sample_image(image, factor, reference);
    if (out)
        out->multiply(factor);
    return out;
}

void BrushInpaintPatchEngine::calcPatchDistancesWorker(nTupleImage *image, nTupleImage *shiftMap,
                                                       nTupleImage *occlusion, const paramPM *params)
{
    calclulate_patch_distances(image, image, shiftMap, occlusion, params);
}

void BrushInpaintPatchEngine::oneIterationPatchWorker(nTupleImage *shiftMap, nTupleImage *image,
                                                      nTupleImage *occlusion, nTupleImage *modification,
                                                      const paramPM *params, int pass, int, int)
{
    patch_match_one_iteration_patch_level(shiftMap, image, image, occlusion, modification, params, pass);
}

nTupleImage *BrushInpaintPatchEngine::normConvolutionMaskedWorker(nTupleImage *image, nTupleImage *kernel,
                                                                  nTupleImage *occlusion)
{
    return normalised_convolution_masked(image, kernel, occlusion);
}

nTupleImage *BrushInpaintPatchEngine::normConvolutionMaskedSeparableWorker(nTupleImage *image, nTupleImage *kernelX,
                                                                           nTupleImage *kernelY,
                                                                           nTupleImage *occlusion, float, float)
{
    return normalised_convolution_masked_separable(image, kernelX, kernelY, occlusion);
}

nTupleImage *BrushInpaintPatchEngine::gradientXWorker(nTupleImage *image)
{
    return image_gradient_x(image);
}

nTupleImage *BrushInpaintPatchEngine::gradientYWorker(nTupleImage *image)
{
    return image_gradient_y(image);
}

void BrushInpaintPatchEngine::reconstructImageFeaturesWorker(nTupleImage *image, nTupleImage *occlusion,
                                                             nTupleImage *gradX, nTupleImage *gradY,
                                                             nTupleImage *shiftMap, float sigma, int type,
                                                             bool initialisation)
{
    reconstruct_image_and_features(image, occlusion, gradX, gradY, shiftMap, sigma, type, initialisation);
}

void BrushInpaintPatchEngine::reconstructImageWorker(nTupleImage *image, nTupleImage *occlusion,
                                                     nTupleImage *shiftMap, float sigma, int type,
                                                     bool initialisation)
{
    reconstruct_image(image, occlusion, shiftMap, sigma, type, initialisation);
}

void BrushInpaintPatchEngine::initDisplacementFieldWorker(nTupleImage *shiftMap, nTupleImage *A, nTupleImage *B,
                                                          nTupleImage *firstGuess, nTupleImage *occlusion,
                                                          const paramPM *params)
{
    initialise_displacement_field(shiftMap, A, B, firstGuess, occlusion, params);
}
