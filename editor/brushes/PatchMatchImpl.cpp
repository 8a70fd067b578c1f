/*
 * Provides the building blocks of a multi-scale patch match fill on float images: image storage,
 * morphology, blurring, gradients, resampling, patch distances and the repainting of the hole. A
 * shift map ties the matching steps together: planes 0 and 1 hold the offset from a pixel to its
 * match, plane 2 the distance of the two patches. initialise_displacement_field fills it,
 * calclulate_patch_distances renews plane 2, and the reconstruct functions turn the shifts into
 * pixel values. Functions that return an image hand a new one to the caller, who deletes it, and
 * null for input they cannot use. Random draws share the state of KernelRandom.
 */
#include "PatchMatchImpl.h"

#include "KernelInpaintPatch.h"
#include "KernelRandom.h"

#include <QSize>

#include <QTime>

#include <climits>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <new>
#include <vector>

namespace PatchMatchImpl {

// --- nTupleImage -------------------------------------------------------------

nTupleImage::nTupleImage() = default;

// Planes lie one after another, so a value is at x + y * rowStep + c * tupleStep. In an image of 4
// by 3, pixel (1, 2) of plane 1 is at 1 + 8 + 12 = 21. The half patch sizes round down: a patch of
// 7 reaches 3 pixels to each side.
void nTupleImage::_setGeometry(int w, int h, int t, int pw, int ph)
{
    // A size whose value count does not fit an int stays a null image.
    if (w <= 0 || h <= 0 || t <= 0 || (long long)w * h * t > INT_MAX)
        return;
    width = w;
    height = h;
    tupleSize = t;
    patchWidth = pw;
    patchHeight = ph;
    halfPatchWidth = int(std::floor(pw * 0.5));
    halfPatchHeight = int(std::floor(ph * 0.5));
    pixelCount = w * h;
    rowStep = w;
    tupleStep = w * h;
}

// Must follow _setGeometry, whose sizes decide the length. Without zeroing the values are
// indeterminate, so the caller has to write them all before reading any.
void nTupleImage::_allocate(bool zero)
{
    if (width <= 0)
        return;
    const size_t count = size_t(valueCount());
    values = zero ? new (std::nothrow) float[count]() : new (std::nothrow) float[count];
    if (!values) {
        // With no memory the sizes go back to 0, so that bounds checks and loops do not trust a
        // geometry that has no values behind it.
        tupleSize = width = height = patchWidth = patchHeight = 0;
        halfPatchWidth = halfPatchHeight = pixelCount = rowStep = tupleStep = 0;
        return;
    }
    // Set nowhere but here, so the destructor frees just the buffers that this method allocated.
    ownsValues = 1;
}

// Makes a deep copy with a buffer of its own, even when the other image borrows its values. A null
// or empty source leaves this image empty.
nTupleImage::nTupleImage(nTupleImage *other)
{
    if (!other || other->isNull())
        return;
    _setGeometry(other->width, other->height, other->tupleSize, other->patchWidth, other->patchHeight);
    _allocate(false);
    if (values)
        std::memcpy(values, other->values, size_t(valueCount()) * sizeof(float));
}

nTupleImage::nTupleImage(int w, int h, int t) : nTupleImage(w, h, t, 0, 0) {}

nTupleImage::nTupleImage(int w, int h, int t, int pw, int ph)
{
    _setGeometry(w, h, t, pw, ph);
    _allocate(true);
}

nTupleImage::nTupleImage(int w, int h, int t, int pw, int ph, Unset)
{
    _setGeometry(w, h, t, pw, ph);
    _allocate(false);
}

// Borrows the caller's buffer: ownership is not taken, so the buffer must outlive the image and
// hold w * h * t floats in plane order. Writing to the image writes to that buffer.
nTupleImage::nTupleImage(int w, int h, int t, int pw, int ph, float *v)
{
    if (!v)
        return;
    _setGeometry(w, h, t, pw, ph);
    if (width > 0)
        values = v;
}

nTupleImage::~nTupleImage()
{
    if (width > 0 && ownsValues == 1)
        delete[] values;
}

float *nTupleImage::get_value_ptr(int x, int y, int c)
{
    if (!values || x < 0 || y < 0 || c < 0 || x >= width || y >= height || c >= tupleSize)
        return nullptr;
    // The offsets are computed in long long so that the products cannot overflow an int before
    // they are added.
    return values + x + (long long)y * rowStep + (long long)c * tupleStep;
}

float nTupleImage::get_value(int x, int y, int c) const
{
    // Reads outside the image give -1 instead of failing, and several callers rely on it. A stored
    // -1 cannot be told apart from such a read.
    if (!values || x < 0 || y < 0 || c < 0 || x >= width || y >= height || c >= tupleSize)
        return -1.0f;
    return values[x + (long long)y * rowStep + (long long)c * tupleStep];
}

void nTupleImage::set_value(int x, int y, int c, float v)
{
    // Writes outside the image are dropped, which lets callers loop over a range that reaches past
    // the edge.
    if (float *p = get_value_ptr(x, y, c))
        *p = v;
}

void nTupleImage::set_all_image_values(float v)
{
    for (long long i = 0; i < valueCount(); ++i)
        values[i] = v;
}

void nTupleImage::add(float v)
{
    for (long long i = 0; i < valueCount(); ++i)
        values[i] += v;
}

void nTupleImage::multiply(float v)
{
    for (long long i = 0; i < valueCount(); ++i)
        values[i] *= v;
}

void nTupleImage::absolute_value()
{
    for (long long i = 0; i < valueCount(); ++i)
        values[i] = std::fabs(values[i]);
}

void nTupleImage::binarise()
{
    // Anything not above 0 becomes 0, including negative values and NaN, since the comparison is
    // false for them.
    for (long long i = 0; i < valueCount(); ++i)
        values[i] = values[i] > 0.0f ? 1.0f : 0.0f;
}

float nTupleImage::max_value() const
{
    // Starts at 0, so an empty image and one with nothing but negative values both give 0.
    float m = 0.0f;
    for (long long i = 0; i < valueCount(); ++i)
        if (values[i] > m)
            m = values[i];
    return m;
}

float nTupleImage::min_value() const
{
    // The start value is also the result for an empty image, and a ceiling: values above 100000
    // are not reported.
    float m = 100000.0f;
    for (long long i = 0; i < valueCount(); ++i)
        if (values[i] < m)
            m = values[i];
    return m;
}

float nTupleImage::mean_value() const
{
    const long long n = valueCount();
    if (n == 0)
        return 0.0f;
    float sum = 0.0f;
    for (long long i = 0; i < n; ++i)
        sum += values[i];
    return sum / float(n);
}

float nTupleImage::sum_nTupleImage() const
{
    int sum = 0;
    // Each value is rounded before it is added, so 0.4 contributes nothing and 0.6 counts as 1.
    // The result is therefore a count on a 0/1 mask, not an exact sum of fractions.
    for (long long i = 0; i < valueCount(); ++i)
        sum += int(round_value(values[i]));
    return float(sum);
}

// --- utilities ---------------------------------------------------------------

float round_value(float v)
{
    // Halves go upwards on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2, while -2.6
    // becomes -3.
    if (v >= 0.0f)
        return v - std::floor(v) < 0.5f ? std::floor(v) : std::ceil(v);
    return v - std::ceil(v) < -0.5f ? std::floor(v) : std::ceil(v);
}

float rand_float_range(float a, float b)
{
    // Equal ends return without a draw, so the random sequence does not advance for them.
    if (a == b)
        return a;
    return a + KernelRandom::unit() * (b - a);
}

int rand_int_range(int a, int b)
{
    if (a == b)
        return b;
    if (b < a)
        return a;
    // Both ends are included: 3 and 5 give 3 + draw % 3, that is 3, 4 or 5. The width is computed
    // in long long because b - a + 1 can exceed an int.
    return int(a + KernelRandom::draw() % ((long long)b - a + 1));
}

void seed_random_numbers(double seed)
{
    // Goes through a signed 64-bit integer because converting a negative double straight to an
    // unsigned type is undefined. A seed of -1 becomes 4294967295.
    KernelRandom::seed(uint(qint64(seed)));
}

long getMilliSecs()
{
    // Counts from midnight, so it suits short time differences; one taken across midnight comes
    // out negative.
    const QTime now = QTime::currentTime();
    return now.isValid() ? long(now.msecsSinceStartOfDay()) : 0;
}

bool check_in_boundaries(const nTupleImage *image, int x, int y)
{
    return image && x >= 0 && x < image->width && y >= 0 && y < image->height;
}

bool check_in_inner_boundaries(const nTupleImage *image, int x, int y)
{
    // True where a whole patch around the pixel fits into the image. With a width of 10 and a
    // patch of 7 the half width is 3, so x may be 3 to 6. An image narrower than its patch has no
    // such pixel.
    return image && x >= image->halfPatchWidth && x < image->width - image->halfPatchWidth
           && y >= image->halfPatchHeight && y < image->height - image->halfPatchHeight;
}

void copy_pixel_values_nTuple_image(nTupleImage *source, nTupleImage *target, int xs, int ys, int xt, int yt)
{
    if (!source || !target || source->tupleSize != target->tupleSize)
        return;
    // A source position outside its image copies -1 into every plane of the target pixel, because
    // that is what get_value returns there.
    for (int c = 0; c < source->tupleSize; ++c)
        target->set_value(xt, yt, c, source->get_value(xs, ys, c));
}

// --- image operations --------------------------------------------------------

namespace {

bool pmNull(const nTupleImage *image)
{
    return !image || image->isNull();
}

// A new image with the input's patch size, zero-filled (or, for a result that writes
// every value, left unset), or null.
nTupleImage *pmLike(const nTupleImage *image, int w, int h, int planes, bool zeroed = true)
{
    auto *out = zeroed ? new (std::nothrow) nTupleImage(w, h, planes, image->patchWidth, image->patchHeight)
                       : new (std::nothrow)
                             nTupleImage(w, h, planes, image->patchWidth, image->patchHeight, nTupleImage::unset);
    // A null image stands for a refused size or failed allocation. It is deleted here so that
    // callers have one test to make, for a null pointer.
    if (out && out->isNull()) {
        delete out;
        return nullptr;
    }
    return out;
}

// A size ceil(v) that stays a usable int.
int pmCeilSize(double v)
{
    // NaN fails both comparisons and gives 0 like a negative or too large size. pmLike then
    // refuses the size, so the caller returns null.
    return v > 0 && v < double(INT_MAX) ? int(std::ceil(v)) : 0;
}

nTupleImage *pmMorphology(nTupleImage *image, nTupleImage *element, bool dilate)
{
    // The element carries its x offsets in plane 0 and its y offsets in plane 1, hence the need
    // for two planes. An element of width 0 is allowed and means no offsets at all.
    if (pmNull(image) || !element || (element->width > 0 && element->tupleSize < 2))
        return nullptr;
    nTupleImage *out = pmLike(image, image->width, image->height, 1);
    if (!out)
        return nullptr;
    if (element->width == 0) {
        // Without offsets the result is plane 0 unchanged; further planes are not carried over, as
        // in the normal case.
        std::memcpy(out->values, image->values, size_t(image->tupleStep) * sizeof(float));
        return out;
    }
    // The kernel's per-row morphology of plane 0, on the whole plane.
    InpaintPatch::morphology(image->values, out->values, element->values, QSize(image->width, image->height),
                             QSize(element->width, element->height), dilate);
    return out;
}

float pmGreyAt(const nTupleImage *image, long long i)
{
    const float *p = image->values;
    const long long step = image->tupleStep;
    // These are the Rec. 709 luma weights, with red in plane 0. They add up to 1, so the range is
    // kept: (100, 200, 50) gives 21.26 + 143.04 + 3.61 = 167.91.
    return float(0.0722 * p[i + 2 * step] + (0.7152 * p[i + step] + 0.2126 * p[i]));
}

nTupleImage *pmGrey(nTupleImage *image)
{
    // Three planes are needed because pmGreyAt reads two plane steps ahead; a fourth plane would
    // be ignored.
    if (pmNull(image) || image->tupleSize < 3)
        return nullptr;
    nTupleImage *out = pmLike(image, image->width, image->height, 1);
    if (!out)
        return nullptr;
    for (long long i = 0; i < image->tupleStep; ++i)
        out->values[i] = pmGreyAt(image, i);
    return out;
}

nTupleImage *pmGradient(nTupleImage *image, bool alongX, nTupleImage *occlusion)
{
    if (pmNull(image))
        return nullptr;
    const int w = image->width, h = image->height;
    // An occlusion that does not cover the image cannot say which pixels are known.
    if (occlusion && (occlusion->isNull() || occlusion->width != w || occlusion->height != h))
        return nullptr;
    nTupleImage *out = pmLike(image, w, h, 1);
    if (!out)
        return nullptr;
    // With exactly three planes the result is the length of the three colour differences and never
    // negative. With any other count it is the signed difference of plane 0 alone.
    const bool norm = image->tupleSize == 3;
    const int planes = norm ? 3 : 1;
    const float *occ = occlusion ? occlusion->values : nullptr;
    const auto known = [&](int x, int y) { return !occ || occ[x + (long long)y * w] == 0.0f; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // An occluded pixel has no gradient of its own (0); a known one takes
            // its differences from known neighbours only, one-sided beside the hole.
            if (!known(x, y))
                continue;
            // Neighbours are held at the border, where the difference becomes one-sided. In the
            // row 10, 20, 40 the pixel at x = 1 gets (40 - 10) / 2 = 15 and the one at x = 0 gets
            // (20 - 10) / 1 = 10.
            int xf = x, xb = x, yf = y, yb = y;
            if (alongX) {
                xf = qMin(x + 1, w - 1);
                xb = qMax(x - 1, 0);
            } else {
                yf = qMin(y + 1, h - 1);
                yb = qMax(y - 1, 0);
            }
            // Taken before occluded neighbours are swapped for the pixel itself. If the 40 in the
            // row 10, 20, 40 is occluded, x = 1 gets (20 - 10) / 2 = 5; measuring afterwards would
            // give 10.
            const int d = alongX ? xf - xb : yf - yb;
            // An occluded neighbour reads as the pixel itself (the hole filled with
            // its nearest known pixel), over the same distance.
            if (!known(xf, yf)) {
                xf = x;
                yf = y;
            }
            if (!known(xb, yb)) {
                xb = x;
                yb = y;
            }
            float g[3] = {0, 0, 0};
            // A 1-pixel image has no difference to take.
            if (d > 0) {
                for (int c = 0; c < planes; ++c) {
                    const float *p = image->values + (long long)c * image->tupleStep;
                    g[c] = (p[xf + (long long)yf * w] - p[xb + (long long)yb * w]) / float(d);
                }
            }
            out->values[x + (long long)y * w] = norm ? std::sqrt(g[2] * g[2] + (g[1] * g[1] + g[0] * g[0])) : g[0];
        }
    }
    return out;
}

} // namespace

// The copy includes the patch size and has its own values, so changing one image leaves the other
// alone.
nTupleImage *copy_image_nTuple(nTupleImage *image)
{
    if (pmNull(image))
        return nullptr;
    auto *out = new (std::nothrow) nTupleImage(image);
    if (out && out->isNull()) {
        delete out;
        return nullptr;
    }
    return out;
}

// Mean absolute difference over the masked pixels, with plane 0 of the mask deciding for all
// planes. Two masked pixels with three planes that each differ by 2 give 12 / 6 = 2. The second
// image and the mask may be larger; what lies beyond the first image is ignored. Unusable input
// gives 0, the same as equal images.
float calculate_residual(nTupleImage *a, nTupleImage *b, nTupleImage *mask)
{
    if (pmNull(a) || pmNull(b) || pmNull(mask) || b->width < a->width || b->height < a->height
        || b->tupleSize < a->tupleSize || mask->width < a->width || mask->height < a->height)
        return 0.0f;
    float sum = 0.0f;
    long long count = 0;
    for (int c = 0; c < a->tupleSize; ++c) {
        for (int y = 0; y < a->height; ++y) {
            for (int x = 0; x < a->width; ++x) {
                if (!(mask->values[x + (long long)y * mask->rowStep] > 0.0f))
                    continue;
                // Each image is indexed with its own steps because their sizes may differ.
                sum += std::fabs(a->values[x + (long long)y * a->rowStep + (long long)c * a->tupleStep]
                                 - b->values[x + (long long)y * b->rowStep + (long long)c * b->tupleStep]);
                ++count;
            }
        }
    }
    // No counted pixel: nothing differs (not 0 / 0, which no threshold compares).
    return count > 0 ? sum / float(count) : 0.0f;
}

nTupleImage *create_structuring_element(const char *name, int w, int h)
{
    // "rectangle" is the one shape known here; other names give null, which pmMorphology in turn
    // answers with null.
    if (!name || std::strcmp(name, "rectangle") != 0)
        return nullptr;
    auto *element = new (std::nothrow) nTupleImage(w, h, 2);
    if (!element || element->isNull()) {
        // A size of 0 or below is an element without offsets.
        delete element;
        return new (std::nothrow) nTupleImage();
    }
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Offsets are centred with integer division: a width of 3 gives -1, 0, 1 and a width
            // of 4 gives -2, -1, 0, 1. An odd size therefore keeps the element symmetric.
            element->set_value(i, j, 0, float(i - w / 2));
            element->set_value(i, j, 1, float(j - h / 2));
        }
    }
    return element;
}

nTupleImage *imerode(nTupleImage *image, nTupleImage *element)
{
    return pmMorphology(image, element, false);
}

nTupleImage *imdilate(nTupleImage *image, nTupleImage *element)
{
    return pmMorphology(image, element, true);
}

nTupleImage *create_convolution_kernel(const char *name, int w, int h, float sigma)
{
    auto *kernel = new (std::nothrow) nTupleImage(w, h, 1);
    if (!kernel || kernel->isNull()) {
        // A size of 0 or below is a kernel without weights.
        delete kernel;
        return new (std::nothrow) nTupleImage();
    }
    // The weights have 1 at the centre and are not scaled to a sum of 1; with sigma 1 the direct
    // neighbour gets exp(-0.5), about 0.607. Sigma must not be 0, which would make the centre 0 /
    // 0. For an even size the last index falls outside the kernel and set_value drops it. An
    // unknown name leaves all weights at 0.
    if (name && std::strcmp(name, "gaussian") == 0) {
        for (int i = -(w / 2); i <= w / 2; ++i) {
            for (int j = -(h / 2); j <= h / 2; ++j) {
                const float e = -float(i * i + j * j) / (2.0f * sigma * sigma);
                kernel->set_value(i + w / 2, j + h / 2, 0, float(std::exp(e)));
            }
        }
    } else if (name && std::strcmp(name, "average") == 0) {
        kernel->set_all_image_values(1.0f);
    }
    return kernel;
}

// Convolves all planes with the same kernel and the same choice of sources. No occlusion passes a
// null table on; an occlusion that is present but empty takes the second branch below and rules
// out every source.
nTupleImage *normalised_convolution_masked(nTupleImage *image, nTupleImage *kernel, nTupleImage *occlusion)
{
    if (pmNull(image) || !kernel)
        return nullptr;
    // Every value is written below.
    nTupleImage *out = pmLike(image, image->width, image->height, image->tupleSize, false);
    if (!out)
        return nullptr;
    const int w = image->width, h = image->height;
    if (kernel->isNull()) {
        // No weights: nothing counts anywhere.
        std::fill(out->values, out->values + out->valueCount(), 0.0f);
        return out;
    }
    // Which sources count: inside the occlusion with a value of exactly 0 (an
    // occlusion of another size counts nothing beyond its own). The convolution
    // reads an occlusion laid out as a plane of the image as it is.
    const float *counts = nullptr;
    std::vector<float> occluded;
    if (occlusion && !occlusion->isNull() && occlusion->width == w && occlusion->height == h
        && occlusion->rowStep == w) {
        counts = occlusion->values;
    } else if (occlusion) {
        // Starts with every pixel ruled out, then copies the part both sizes share. For an image
        // 10 wide and an occlusion 8 wide, columns 8 and 9 keep their 1 and do not count. The
        // vector must live until the convolution below has run, because counts points into it.
        occluded.assign(size_t(image->tupleStep), 1.0f);
        const int ow = occlusion->isNull() ? 0 : qMin(w, occlusion->width);
        const int oh = occlusion->isNull() ? 0 : qMin(h, occlusion->height);
        for (int y = 0; y < oh; ++y) {
            const float *from = occlusion->values + (long long)y * occlusion->rowStep;
            float *to = occluded.data() + (long long)y * w;
            for (int x = 0; x < ow; ++x)
                to[x] = from[x] == 0.0f ? 0.0f : 1.0f;
        }
        counts = occluded.data();
    }
    InpaintPatch::maskedConvolutionRows(image->values, image->tupleSize, counts, kernel->values, w, h, kernel->width,
                                        kernel->height, 0, h, out->values);
    return out;
}

// Takes the nearest source pixel up and to the left, without averaging. A width of 5 with factor 2
// gives ceil(2.5) = 3 columns, read from 0, 2 and 4. Nothing is smoothed here, so a caller who
// wants that has to blur before.
nTupleImage *sub_sample_image(nTupleImage *image, float factor)
{
    if (pmNull(image) || !(factor > 0.0f))
        return nullptr;
    const int w = pmCeilSize(double(float(image->width) / factor));
    const int h = pmCeilSize(double(float(image->height) / factor));
    nTupleImage *out = pmLike(image, w, h, image->tupleSize);
    if (!out)
        return nullptr;
    // The source columns do not depend on the row or plane, so they are computed once.
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        columns[size_t(x)] = int(float(x) * factor);
    for (int c = 0; c < image->tupleSize; ++c) {
        for (int y = 0; y < h; ++y) {
            float *row = out->values + (long long)y * w + (long long)c * out->tupleStep;
            const int sy = int(float(y) * factor);
            // Rounding in float can push the last index past the image; such a row is marked with
            // -1 instead of being read, and columns get the same treatment below.
            if (sy >= image->height) {
                for (int x = 0; x < w; ++x)
                    row[x] = -1.0f;
                continue;
            }
            const float *src = image->values + (long long)sy * image->rowStep + (long long)c * image->tupleStep;
            for (int x = 0; x < w; ++x)
                row[x] = columns[size_t(x)] < image->width ? src[columns[size_t(x)]] : -1.0f;
        }
    }
    return out;
}

// The reference sets just the size, the factor still decides where a value comes from. This
// restores odd sizes: 5 pixels halved give 3, which would double to 6, but with a reference 5 wide
// the columns read 0, 0, 1, 1, 2. A reference larger than the scaled image gets -1 beyond it.
nTupleImage *up_sample_image(nTupleImage *image, float factor, nTupleImage *reference)
{
    if (pmNull(image) || !(factor > 0.0f))
        return nullptr;
    const bool ref = reference && !reference->isNull();
    const int w = ref ? reference->width : pmCeilSize(double(float(image->width) * factor));
    const int h = ref ? reference->height : pmCeilSize(double(float(image->height) * factor));
    nTupleImage *out = pmLike(image, w, h, image->tupleSize);
    if (!out)
        return nullptr;
    const float s = 1.0f / factor;
    for (int c = 0; c < image->tupleSize; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out->values[x + (long long)y * w + (long long)c * out->tupleStep] =
                    image->get_value(int(std::floor(float(x) * s)), int(std::floor(float(y) * s)), c);
    return out;
}

// Doubles the size with a sampling grid one pixel to the right of up_sample_image: columns 0, 1
// and 2 read source 0, columns 3 and 4 read source 1, column 5 reads source 2. Values are copied
// as they are, so shifts stay in units of the smaller image.
nTupleImage *up_sample_image_2(nTupleImage *image, nTupleImage *reference)
{
    if (pmNull(image))
        return nullptr;
    const bool ref = reference && !reference->isNull();
    const int w = ref ? reference->width : pmCeilSize(2.0 * image->width);
    const int h = ref ? reference->height : pmCeilSize(2.0 * image->height);
    nTupleImage *out = pmLike(image, w, h, image->tupleSize);
    if (!out)
        return nullptr;
    // A reference larger than twice the image reads past it: guarded, so −1.
    for (int c = 0; c < image->tupleSize; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out->values[x + (long long)y * w + (long long)c * out->tupleStep] =
                    image->get_value(qMax(0, (x - 1) / 2), qMax(0, (y - 1) / 2), c);
    return out;
}

nTupleImage *lab_to_grey(nTupleImage *image)
{
    return pmGrey(image);
}

nTupleImage *rgb_to_grey(nTupleImage *image)
{
    return pmGrey(image);
}

// The occlusion is optional, but when given it must have the size of the image, otherwise the
// result is null.
nTupleImage *image_gradient_x(nTupleImage *image, nTupleImage *occlusion)
{
    return pmGradient(image, true, occlusion);
}

nTupleImage *image_gradient_y(nTupleImage *image, nTupleImage *occlusion)
{
    return pmGradient(image, false, occlusion);
}

// --- matching ----------------------------------------------------------------

paramPM *initialise_patch_match_parameters(int patchWidth, int patchHeight, int imageWidth, int imageHeight)
{
    auto *p = new (std::nothrow) paramPM;
    if (!p)
        return nullptr;
    // The caller owns the returned block. With partialComparison at 0, ssd_patch_measure compares
    // occluded pixels like known ones; a caller who wants them left out has to change it. The
    // search radius starts at the longer image side, so a window clipped to the image can cover
    // all of it.
    p->patchWidth = patchWidth;
    p->patchHeight = patchHeight;
    p->iterations = 3;
    p->maxSearchRadius = qMax(imageWidth, imageHeight);
    p->searchRatio = 0.5f;
    p->partialComparison = 0;
    return p;
}

paramInpaint *initialise_inpainting_parameters(int levels, bool useFeatures, float residualThreshold,
                                               int maxIterations)
{
    auto *p = new (std::nothrow) paramInpaint;
    if (!p)
        return nullptr;
    p->levels = levels;
    p->useFeatures = useFeatures;
    p->residualThreshold = residualThreshold;
    p->maxIterations = maxIterations;
    return p;
}

namespace {

// A stored shift as an int; one that is not a number or lies beyond any image
// becomes one far outside every image.
int pmShift(float v)
{
    // 2^30 is the limit because callers add a pixel coordinate to the result, and the sum must
    // still fit an int. NaN fails the comparison and lands on the negative side, which the later
    // boundary tests reject.
    if (std::fabs(v) < 1073741824.0f)
        return int(v);
    return v > 0 ? (1 << 30) : -(1 << 30);
}

bool pmSameSize(const nTupleImage *i, const nTupleImage *a)
{
    return i && !i->isNull() && i->width == a->width && i->height == a->height;
}

// Whether a target is no patch centre: occluded (value above 0 inside a non-empty
// occlusion) or outside b's inner region.
bool pmRejected(const nTupleImage *b, const nTupleImage *occlusion, int tx, int ty)
{
    // The boundary test is needed on its own, since check_is_occluded answers false for positions
    // outside the occlusion. The cast is for its parameter type; it does not write.
    if (!check_in_inner_boundaries(b, tx, ty))
        return true;
    return check_is_occluded(const_cast<nTupleImage *>(occlusion), tx, ty);
}

} // namespace

// Sum of squared differences between the patch around (xa, ya) in a and the one around (xb, yb) in
// b, divided by the number of pixels used. A full 7 by 7 patch that differs by 7 in one value
// gives 49 / 49 = 1. A bound of -1 means no limit. The result -1 means that the bound was passed
// or the input was unusable, so callers must not take it for a small distance.
float ssd_patch_measure(nTupleImage *a, nTupleImage *b, nTupleImage *occlusion, int xa, int ya, int xb, int yb,
                        float bound, const paramPM *params)
{
    if (pmNull(a) || pmNull(b) || !params)
        return -1.0f;
    const bool partial = params->partialComparison != 0;
    // Gradients count just as a pair; with one of them missing both are ignored.
    nTupleImage *gx = params->gradX && params->gradY ? params->gradX : nullptr;
    nTupleImage *gy = gx ? params->gradY : nullptr;
    // Matching an image against itself at a centre of its inner region is the
    // kernel's per-pixel measure.
    if (a == b && a->tupleSize == 3 && check_in_inner_boundaries(b, xb, yb)
        && (partial ? pmSameSize(occlusion, a) : true) && (!gx || (pmSameSize(gx, a) && pmSameSize(gy, a)))) {
        return InpaintPatch::patchDistance(a->values, partial ? occlusion->values : nullptr,
                                           gx ? gx->values : nullptr, gy ? gy->values : nullptr, xa, ya, bound, xb,
                                           yb, QSize(a->width, a->height), QSize(a->patchWidth, a->patchHeight),
                                           partial);
    }
    if (a->patchHeight < 1)
        return 0.0f;
    const int ax0 = xa - a->halfPatchWidth, ay0 = ya - a->halfPatchHeight;
    const int bx0 = xb - b->halfPatchWidth, by0 = yb - b->halfPatchHeight;
    long long count = 0;
    if (partial) {
        for (int j = 0; j < a->patchHeight; ++j)
            for (int i = 0; i < a->patchWidth; ++i)
                count += check_in_boundaries(a, ax0 + i, ay0 + j)
                         && (occlusion ? occlusion->get_value(ax0 + i, ay0 + j, 0) : -1.0f) == 0.0f;
    } else {
        // Counts the part of the patch that lies inside the image: a patch of 7 at xa = 1 covers
        // columns 0 to 4, so away from the upper and lower border n is 5 * 7 = 35. Distances at
        // the border thus stay comparable with those inside.
        count = (long long)(qMin(xa + a->halfPatchWidth, a->width - 1) - qMax(xa - a->halfPatchWidth, 0) + 1)
                * (qMin(ya + a->halfPatchHeight, a->height - 1) - qMax(ya - a->halfPatchHeight, 0) + 1);
    }
    // At least 1, so that a patch without any counted pixel does not divide by zero.
    const float n = float(qMax<long long>(count, 1));
    const bool occValues = occlusion && !occlusion->isNull();
    float d = 0.0f;
    for (int j = 0; j < a->patchHeight; ++j) {
        for (int i = 0; i < a->patchWidth; ++i) {
            const int pax = ax0 + i, pay = ay0 + j, pbx = bx0 + i, pby = by0 + j;
            if (!check_in_boundaries(a, pax, pay))
                continue;
            if (partial && occValues && check_in_boundaries(occlusion, pax, pay)
                && occlusion->get_value(pax, pay, 0) == 1.0f)
                continue;
            for (int c = 0; c < a->tupleSize; ++c) {
                // Pixels of a outside the image were skipped above, but b is not tested: where its
                // patch reaches past the edge, get_value supplies -1 for the comparison.
                const float diff = a->get_value(pax, pay, c) - b->get_value(pbx, pby, c);
                d += diff * diff / n;
            }
            if (gx) {
                const float ex = gx->get_value(pax, pay, 0) - gx->get_value(pbx, pby, 0);
                const float ey = gy->get_value(pax, pay, 0) - gy->get_value(pbx, pby, 0);
                // Squared gradient differences weigh 50 times as much as squared colour
                // differences, so an edge out of place costs more than a slight change of tone: a
                // difference of 1 adds 50 / n instead of 1 / n.
                d += ex * 50.0f * ex / n;
                d += ey * 50.0f * ey / n;
            }
            // Every term is at least 0, so once the sum passes the bound it cannot come back and
            // the rest of the patch need not be read.
            if (bound != -1.0f && d > bound)
                return -1.0f;
        }
    }
    return d;
}

// Recomputes plane 2 for the shifts as they stand, without changing them. It is needed after pixel
// values change, since stored distances do not follow. Pixels too close to the border for a whole
// patch get kNoPatch. The shift targets are not checked here; check_disp_field does that.
void calclulate_patch_distances(nTupleImage *a, nTupleImage *b, nTupleImage *shiftMap, nTupleImage *occlusion,
                                const paramPM *params)
{
    if (pmNull(a) || pmNull(b) || pmNull(shiftMap) || !params || shiftMap->tupleSize < 3)
        return;
    for (int y = 0; y < shiftMap->height; ++y) {
        for (int x = 0; x < shiftMap->width; ++x) {
            float d = kNoPatch;
            if (check_in_inner_boundaries(a, x, y))
                d = ssd_patch_measure(a, b, occlusion, x, y, x + pmShift(shiftMap->get_value(x, y, 0)),
                                      y + pmShift(shiftMap->get_value(x, y, 1)), -1.0f, params);
            shiftMap->set_value(x, y, 2, d);
        }
    }
}

namespace {

// Returns 0 when all tested shifts point to a possible patch centre and -1 otherwise, also for
// unusable input. Pixels closer to the border than half a patch are not tested, so their shifts
// may be anything.
int pmCheckShifts(nTupleImage *shiftMap, nTupleImage *a, nTupleImage *b, nTupleImage *occlusion, bool withOcclusion)
{
    if (pmNull(shiftMap) || pmNull(a) || pmNull(b))
        return -1;
    const int hx = a->halfPatchWidth, hy = a->halfPatchHeight;
    int result = 0;
    for (int y = hy; y < shiftMap->height - hy; ++y) {
        for (int x = hx; x < shiftMap->width - hx; ++x) {
            const int tx = x + pmShift(shiftMap->get_value(x, y, 0));
            const int ty = y + pmShift(shiftMap->get_value(x, y, 1));
            const bool valid = withOcclusion
                                   ? !pmRejected(b, occlusion, tx, ty)
                                   : tx >= hx && tx < b->width - hx && ty >= hy && ty < b->height - hy;
            if (!valid)
                result = -1;
        }
    }
    return result;
}

// One coordinate of a draw: inside the window [lo, hi] after an occluded first
// guess, else from the first centre on; a range below 1 counts as 1.
int pmDrawCentre(bool window, int lo, int hi, int size, int patch, int half)
{
    // Inside the window a real number is rounded, so both ends are possible but half as likely as
    // the centres between them.
    if (window)
        return int(round_value(rand_float_range(float(lo), float(hi))));
    // For a size of 20 and a patch of 7 the range is 20 - 8 - 1 = 11, giving centres 3 to 13,
    // which lie within the inner region of 3 to 16. The lower limit of 1 avoids a modulo by zero
    // in tiny images.
    const int range = qMax(1, size - 2 * int(std::ceil(patch * 0.5)) - 1);
    return half + KernelRandom::draw() % range;
}

} // namespace

int check_disp_field(nTupleImage *shiftMap, nTupleImage *a, nTupleImage *b, nTupleImage *occlusion)
{
    return pmCheckShifts(shiftMap, a, b, occlusion, true);
}

int check_shift_map(nTupleImage *shiftMap, nTupleImage *a, nTupleImage *b)
{
    return pmCheckShifts(shiftMap, a, b, nullptr, false);
}

// Gives each pixel a starting shift: the first guess if it leads to a usable centre, else random
// draws. Planes 0 and 1 receive the shift, plane 2 its distance, so no separate call is needed to
// compute distances.
void initialise_displacement_field(nTupleImage *shiftMap, nTupleImage *a, nTupleImage *b, nTupleImage *firstGuess,
                                   nTupleImage *occlusion, const paramPM *params)
{
    if (pmNull(shiftMap) || pmNull(a) || pmNull(b) || !params || shiftMap->tupleSize < 3)
        return;
    const int hx = int(std::floor(b->patchWidth * 0.5)), hy = int(std::floor(b->patchHeight * 0.5));
    const bool guessed = firstGuess && !firstGuess->isNull();
    const int r = params->maxSearchRadius;
    // Each pixel gets at most this many draws; the last one stays.
    constexpr int kDraws = 501;
    for (int y = 0; y < shiftMap->height; ++y) {
        // Seeding by row makes the draws of a row independent of how many the rows before it took.
        // The second seed comes from the first draw. Any seed set by the caller is replaced, and
        // the generator is left in the state of the last row.
        KernelRandom::seed(uint(y + 77));
        KernelRandom::seed(uint(KernelRandom::draw()));
        for (int x = 0; x < shiftMap->width; ++x) {
            int dx = 0, dy = 0;
            bool window = false;
            int wx0 = 0, wx1 = 0, wy0 = 0, wy1 = 0;
            bool taken = false;
            if (guessed) {
                const int tx = x + pmShift(firstGuess->get_value(x, y, 0));
                const int ty = y + pmShift(firstGuess->get_value(x, y, 1));
                // A guess outside the inner region is dropped and the draws cover the whole image.
                // One that is inside but occluded still says roughly where to look, so draws stay
                // within r of it, cut to the centres that exist.
                if (check_in_inner_boundaries(b, tx, ty)) {
                    if (!check_is_occluded(occlusion, tx, ty)) {
                        dx = tx - x;
                        dy = ty - y;
                        taken = true;
                    } else {
                        window = true;
                        wx0 = qMax(tx - r, hx);
                        wx1 = qMin(tx + r, b->width - hx - 1);
                        wy0 = qMax(ty - r, hy);
                        wy1 = qMin(ty + r, b->height - hy - 1);
                    }
                }
            }
            for (int draw = 0; !taken && draw < kDraws; ++draw) {
                // An image exactly as wide as the patch leaves no choice of column, so the
                // horizontal shift stays 0. The same holds for the height below.
                const int cx = b->width == b->patchWidth ? x
                                                         : pmDrawCentre(window, wx0, wx1, b->width, b->patchWidth, hx);
                const int cy = b->height == b->patchHeight
                                   ? y
                                   : pmDrawCentre(window, wy0, wy1, b->height, b->patchHeight, hy);
                dx = cx - x;
                dy = cy - y;
                // The tests run on the drawn centre, so the loop ends at the first usable one. If
                // the image offers none, the limit on draws is what ends it.
                taken = !pmRejected(b, occlusion, cx, cy);
            }
            shiftMap->set_value(x, y, 0, float(dx));
            shiftMap->set_value(x, y, 1, float(dy));
            float d = kNoPatch;
            // A pixel whose draws all missed keeps the last one, without a distance.
            if (taken && check_in_inner_boundaries(a, x, y)) {
                d = ssd_patch_measure(a, b, occlusion, x, y, x + dx, y + dy, -1.0f, params);
                // In the reconstruction -1 marks an entry to leave out, so it must not be stored
                // as a distance here.
                if (d == -1.0f)
                    d = kNoPatch;
            }
            shiftMap->set_value(x, y, 2, d);
        }
    }
}

bool check_already_used_patch(nTupleImage *shiftMap, int x, int y, int dx, int dy)
{
    // Without a map no shift is in use. The stored floats are cut to ints, which is exact for
    // whole shifts.
    if (!shiftMap)
        return false;
    return int(shiftMap->get_value(x, y, 0)) == dx && int(shiftMap->get_value(x, y, 1)) == dy;
}

bool check_is_occluded(nTupleImage *occlusion, int x, int y)
{
    // A missing or empty occlusion hides nothing, and neither does a position outside it; callers
    // who care about the edge test it separately. Any value above 0 counts, so pixels marked 2 are
    // occluded as well.
    if (!occlusion || occlusion->width == 0 || occlusion->tupleSize == 0 || !check_in_boundaries(occlusion, x, y))
        return false;
    return occlusion->get_value(x, y, 0) > 0.0f;
}

namespace {

// The index of the smallest weight that is not −1 (the first of equals); 0 when
// none is below 2^31.
int pmBestIndex(const float *weights, int count)
{
    int best = 0;
    float smallest = 2147483648.0f;
    for (int k = 0; k < count; ++k) {
        if (weights[k] != -1.0f && weights[k] < smallest) {
            smallest = weights[k];
            best = k;
        }
    }
    return best;
}

// The value at fraction p of the ascending weights that are not −1; −1 when none is.
float pmPercentile(const float *weights, int count, float p)
{
    std::vector<float> sorted;
    sorted.reserve(size_t(qMax(count, 0)));
    for (int k = 0; k < count; ++k)
        if (weights[k] != -1.0f)
            sorted.push_back(weights[k]);
    if (sorted.empty())
        return -1.0f;
    std::sort(sorted.begin(), sorted.end());
    const int k = int(sorted.size());
    // With the weights 4, -1, 1, 9 and p = 0.75 the sorted values are 1, 4, 9, the index is
    // floor(2 * 0.75) = 1 and the result is 4. The bounds keep a p outside 0 to 1 from leaving the
    // vector.
    const int index = qBound(0, int(std::floor(float(k - 1) * p)), k - 1);
    return sorted[size_t(index)];
}

// Repaints the occluded pixels in place. Each neighbour in the patch window proposes a colour by
// applying its own shift to this pixel, and the stored distances say how far to trust it. Type 1
// copies through the pixel's own shift, type 3 takes the best proposal, and other values blend
// them all. During initialisation just neighbours with occlusion 0 have a say, and a pixel without
// any is left as it is.
void pmReconstruct(nTupleImage *image, nTupleImage *occlusion, nTupleImage *gradX, nTupleImage *gradY,
                   nTupleImage *shiftMap, float sigmaColour, int type, bool initialisation)
{
    if (pmNull(image) || pmNull(occlusion) || pmNull(shiftMap) || image->patchWidth > image->width
        || image->patchHeight > image->height)
        return;
    const bool features = gradX && gradY && !gradX->isNull() && !gradY->isNull();
    // The window and proposal tables of one pixel.
    constexpr int kWindow = 100, kColours = 300;
    const int hx = image->halfPatchWidth, hy = image->halfPatchHeight;
    const int planes = image->tupleSize;
    const long long window = (long long)(2 * hx + 1) * (2 * hy + 1);
    // Guards the fixed tables below. A 9 by 9 window has 81 entries and 243 values with three
    // planes, which fits; 11 by 11 has 121, and the image is left unchanged.
    if (window > kWindow || window * planes > kColours)
        return;
    const float p = sigmaColour / 100.0f;
    float weights[kWindow];
    float colours[kColours];
    int sx[kWindow], sy[kWindow];
    for (int y = 0; y < occlusion->height; ++y) {
        for (int x = 0; x < occlusion->width; ++x) {
            const float o = occlusion->get_value(x, y, 0);
            // Pixels marked 0 or 2 are not repainted. Outside initialisation their shifts still
            // take part as neighbours of others.
            if (o == 0.0f || o == 2.0f)
                continue;
            if (type == 1) {
                const int tx = x + pmShift(shiftMap->get_value(x, y, 0));
                const int ty = y + pmShift(shiftMap->get_value(x, y, 1));
                for (int c = 0; c < planes; ++c)
                    image->set_value(x, y, c, image->get_value(tx, ty, c));
                continue;
            }
            int count = 0;
            bool any = false;
            for (int yn = qMax(y - hy, 0); yn <= qMin(y + hy, image->height - 1); ++yn) {
                for (int xn = qMax(x - hx, 0); xn <= qMin(x + hx, image->width - 1); ++xn) {
                    // The neighbour's shift is added to x, not to xn: if its patch matches
                    // elsewhere, this pixel's counterpart lies at the same offset within that
                    // other patch.
                    sx[count] = x + pmShift(shiftMap->get_value(xn, yn, 0));
                    sy[count] = y + pmShift(shiftMap->get_value(xn, yn, 1));
                    const bool takes = !initialisation || occlusion->get_value(xn, yn, 0) == 0.0f;
                    // Holds the distance for now and is turned into a weight further down. The -1
                    // keeps the tables aligned, so that index k means the same neighbour in all of
                    // them.
                    weights[count] = takes ? shiftMap->get_value(xn, yn, 2) : -1.0f;
                    any = any || takes;
                    ++count;
                }
            }
            if (!any)
                continue;
            // Proposals plane after plane, count per plane.
            for (int c = 0; c < planes; ++c)
                for (int k = 0; k < count; ++k)
                    colours[k + c * count] = image->get_value(sx[k], sy[k], c);
            if (type == 3) {
                estimate_best_colour(image, weights, count, colours, x, y);
                continue;
            }
            // The spread adapts to the pixel: sigmaColour is a percentage that picks one of the
            // sorted distances. A picked distance of 4 gives s = 2 and D = 8, so distance 4 weighs
            // exp(-0.5), about 0.607, and distance 16 about 0.135. The minimum of 0.1 avoids a
            // division by zero when the matches are perfect.
            const float s = qMax(std::sqrt(pmPercentile(weights, count, p)), 0.1f);
            const float D = 2.0f * s * s;
            float S = 0.0f;
            for (int k = 0; k < count; ++k) {
                // Weights made by exp are never negative, so -1 still marks the entries to skip in
                // the sums that follow.
                if (weights[k] == -1.0f)
                    continue;
                weights[k] = float(std::exp(-(double(weights[k]) / double(D))));
                S += weights[k];
            }
            // Every weight underflowed: the pixel keeps its value rather than 0 / 0.
            if (!(S > 0.0f))
                continue;
            for (int c = 0; c < planes; ++c) {
                float sum = 0.0f;
                for (int k = 0; k < count; ++k)
                    if (weights[k] != -1.0f)
                        sum += weights[k] * colours[k + c * count];
                image->set_value(x, y, c, sum / S);
            }
            // The gradients are blended with the same weights and sources as the colours, so that
            // later distances compare matching features. Types 1 and 3 have moved on before this
            // point and leave the gradients alone.
            if (features) {
                float sumX = 0.0f, sumY = 0.0f;
                for (int k = 0; k < count; ++k) {
                    if (weights[k] == -1.0f)
                        continue;
                    sumX += weights[k] * gradX->get_value(sx[k], sy[k], 0);
                    sumY += weights[k] * gradY->get_value(sx[k], sy[k], 0);
                }
                gradX->set_value(x, y, 0, sumX / S);
                gradY->set_value(x, y, 0, sumY / S);
            }
        }
    }
}

} // namespace

void reconstruct_image_and_features(nTupleImage *image, nTupleImage *occlusion, nTupleImage *gradX,
                                    nTupleImage *gradY, nTupleImage *shiftMap, float sigmaColour,
                                    int reconstructionType, bool initialisation)
{
    pmReconstruct(image, occlusion, gradX, gradY, shiftMap, sigmaColour, reconstructionType, initialisation);
}

void reconstruct_image(nTupleImage *image, nTupleImage *occlusion, nTupleImage *shiftMap, float sigmaColour,
                       int reconstructionType, bool initialisation)
{
    // Passes no gradients, so nothing but the image is written; use the variant above when
    // distances are measured with gradients too.
    pmReconstruct(image, occlusion, nullptr, nullptr, shiftMap, sigmaColour, reconstructionType, initialisation);
}

// Writes the proposal with the smallest distance to one pixel. The colours must lie plane after
// plane with count entries each: with count 49, plane 2 of proposal 5 is at 5 + 98 = 103. If all
// weights are -1, proposal 0 is used. The return value is 1 in all cases and tells nothing about
// success.
int estimate_best_colour(nTupleImage *image, float *weights, int count, float *colours, int x, int y)
{
    if (!image || !weights || !colours || count <= 0)
        return 1;
    const int best = pmBestIndex(weights, count);
    for (int c = 0; c < image->tupleSize; ++c)
        image->set_value(x, y, c, colours[best + c * count]);
    return 1;
}

float get_adaptive_sigma(float *weights, int count, float sigmaPercent)
{
    if (!weights)
        return 0.0f;
    const float d = pmPercentile(weights, count, sigmaPercent / 100.0f);
    // The distances are squared measures, hence the root. When no weight counts, the percentile is
    // -1 and the result 0. Unlike in pmReconstruct there is no lower limit, so a caller who
    // divides by the result has to handle 0.
    return d >= 0.0f ? std::sqrt(d) : 0.0f;
}

} // namespace PatchMatchImpl
