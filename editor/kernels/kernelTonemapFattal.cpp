/*
 * Derives a damped gradient field from log luminance and, at the far end, maps a log-domain plane
 * back to colour. Halved levels of the luminance yield gradient magnitudes, which become
 * attenuation factors; these weight the differences of the luminance, and the divergence folds the
 * two weighted planes into one. Planes and scalars arrive by name in the band map, so one kernel's
 * output plane serves as another's input. Several kernels read rows next to their own band, which
 * means the plane they read must be complete before they start and must not be the one they write.
 */
#include "KernelSimd.h"
#include "KernelTonemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The kernels of gradient-domain compression: the log luminance, a pyramid of
// 1-2-1 blurs, halvings and doublings, the gradient magnitudes of a level and
// their sum, the attenuation factors, the attenuated gradient field and its
// divergence, the exponential of the solution and the colour put back onto the
// new luminance. Bands count rows of planes "width" floats wide (columns in the
// second pass of the blur, elements for the log luminance).

namespace KernelTonemap {

namespace {

// The 1-2-1 weights of the blur inside a line and at its ends.
LV_KERNEL_INLINE float fattalBlurInside(float before, float at, float after)
{
    // The weights add up to 1, so a flat line keeps its value: before 1, at 4, after 3 gives (8 +
    // 1 + 3) / 4 = 3.
    return (2.0f * at + before + after) * 0.25f;
}
LV_KERNEL_INLINE float fattalBlurEnd(float at, float next)
{
    // Same as the inside formula with the absent neighbour replaced by the element itself: at 4,
    // next 8 gives (12 + 8) / 4 = 5.
    return (3.0f * at + next) * 0.25f;
}

// One row of pass 0; a row of one element is its own neighbour.
LV_KERNEL_CLONES void fattalBlurRow(const float *in, float *out, int width)
{
    // Without this exit in[1] and in[width - 2], here in[-1], would be read outside the row.
    if (width == 1) {
        out[0] = fattalBlurEnd(in[0], in[0]);
        return;
    }
    out[0] = fattalBlurEnd(in[0], in[1]);
    // The row cannot be blurred in place: out[x - 1] is already written when in[x - 1] is read for
    // column x.
    for (int x = 1; x < width - 1; ++x)
        out[x] = fattalBlurInside(in[x - 1], in[x], in[x + 1]);
    out[width - 1] = fattalBlurEnd(in[width - 1], in[width - 2]);
}

// Columns first .. last - 1 of one row of pass 1, from the rows above, at and
// below it (above or below is the row itself at the plane's ends).
LV_KERNEL_CLONES void fattalBlurColumns(const float *above, const float *at, const float *below, float *out, int first,
                                  int last, bool top, bool bottom)
{
    // In a plane of one row both flags are set and below is the row itself, so the weights 3 and 1
    // fall on the same element and its value is kept.
    if (top || bottom) {
        const float *next = top ? below : above;
        for (int x = first; x < last; ++x)
            out[x] = fattalBlurEnd(at[x], next[x]);
        return;
    }
    for (int x = first; x < last; ++x)
        out[x] = fattalBlurInside(above[x], at[x], below[x]);
}

// Averages 2 x 2 blocks: upper 1, 2 over lower 3, 6 gives 12 * 0.25 = 3. Both source rows must
// hold at least 2 * width elements.
LV_KERNEL_CLONES void tonemapDownsampleRow(const float *upper, const float *lower, float *out, int width)
{
    using KernelSimd::v8f;
    int x = 0;
    // Eight means at a time: the even and odd elements of each pair of rows taken
    // apart within 128-bit lanes (means 0, 1, 4, 5, 2, 3, 6, 7), added in the
    // order of the plain loop, then put in order.
    for (; x + 8 <= width; x += 8) {
        v8f u0, u1, l0, l1;
        // Copying through memcpy puts no alignment demand on the rows, which may begin at any
        // float when the width is not a multiple of eight.
        std::memcpy(&u0, upper + 2 * x, sizeof u0);
        std::memcpy(&u1, upper + 2 * x + 8, sizeof u1);
        std::memcpy(&l0, lower + 2 * x, sizeof l0);
        std::memcpy(&l1, lower + 2 * x + 8, sizeof l1);
        // Indices 0 to 7 pick from the first operand and 8 to 15 from the second, so this adds
        // element 2k to element 2k + 1 of the upper row for eight means at once.
        v8f sum = __builtin_shufflevector(u0, u1, 0, 2, 8, 10, 4, 6, 12, 14)
                  + __builtin_shufflevector(u0, u1, 1, 3, 9, 11, 5, 7, 13, 15);
        // The lower row is added in two separate steps because float addition depends on its
        // order; grouping it first could make these means differ in the last bits from those of
        // the remainder loop.
        sum = sum + __builtin_shufflevector(l0, l1, 0, 2, 8, 10, 4, 6, 12, 14);
        sum = sum + __builtin_shufflevector(l0, l1, 1, 3, 9, 11, 5, 7, 13, 15);
        sum = sum * 0.25f;
        // Position 2 takes slot 4, which holds mean 2, and position 4 takes slot 2, which holds
        // mean 4; the permutation is its own inverse.
        sum = __builtin_shufflevector(sum, sum, 0, 1, 4, 5, 2, 3, 6, 7);
        std::memcpy(out + x, &sum, sizeof sum);
    }
    for (; x < width; ++x)
        out[x] = (upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1]) * 0.25f;
}

// Gradient magnitudes of row y (neighbours held within the plane); returns their sum.
LV_KERNEL_CLONES double fattalGradientRow(const float *src, float *dst, int width, int height, int y, float divider)
{
    // Offsets count from the start of the whole plane, not of the band, since the rows above and
    // below may belong to another band.
    const float *row = src + qint64(y) * width;
    const float *up = src + qint64(std::max(y - 1, 0)) * width;
    const float *down = src + qint64(std::min(y + 1, height - 1)) * width;
    float *out = dst + qint64(y) * width;
    // Summed in double so that small magnitudes are not lost against a total grown over many
    // elements.
    double sum = 0.0;
    for (int x = 0; x < width; ++x) {
        const float left = row[x > 0 ? x - 1 : 0];
        const float right = row[x + 1 < width ? x + 1 : width - 1];
        // The opposite sign conventions of gx and gy do not matter, as both are squared. With
        // divider 2, left 6, right 0, down 8 and up 0 the parts are 3 and 4 and the magnitude 5.
        // At an edge the difference spans one step but is still divided by the same divider.
        const float gx = (left - right) / divider;
        const float gy = (down[x] - up[x]) / divider;
        const float g = sqrtf(gy * gy + gx * gx);
        out[x] = g;
        sum += g;
    }
    return sum;
}

// The next column or row of x in a line of size elements: x + 1, the one before
// the last for the last, and x itself in a line of one.
inline int fattalNextIndex(int x, int size)
{
    // In a line of 5, column 3 leads to 4 and column 4 back to 3; the max keeps a line of one at
    // index 0 instead of -1.
    return x + 1 < size ? x + 1 : std::max(size - 2, 0);
}

} // namespace

void kernelFattalLogluminance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    float *level = buffer<float>(band, "level");
    const float *gray = buffer<float>(band, "gray");
    const float maxlum = band.value(QStringLiteral("maxlum")).toFloat();
    const Units u = indexUnits(req, band, runner);
    if (!level || !gray || !elementsFit(req, u))
        return;
    // Without a luminance maximum (a black picture) every element is the floor.
    const float floor = logf(0.0001f);
    eachUnit(runner, u, false, [&](int n) {
        // The small offset keeps logf away from 0: a gray of 0 yields about -9.21, equal to the
        // floor, and a gray equal to maxlum yields log(100.0001), about 4.61.
        level[n] = maxlum != 0.0f ? logf(gray[n] * 100.0f / maxlum + 0.0001f) : floor;
    });
}

// Runs one half of a separable blur, chosen by "pass": 0 blurs rows from input into temp, 1 blurs
// columns from temp into dest. Pass 1 reads temp over the full height whatever its band, so every
// row of pass 0 has to be finished first. Any other pass value writes nothing.
void kernelFattalGaussblur(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int pass = band.value(QStringLiteral("pass")).toInt();
    const int width = band.value(QStringLiteral("width")).toInt();
    const int height = band.value(QStringLiteral("height")).toInt();
    const float *input = buffer<float>(band, "input");
    float *temp = buffer<float>(band, "temp");
    float *dest = buffer<float>(band, "dest");
    const Units u = indexUnits(req, band, runner);
    // Units may be rows or columns, so the plane is checked here as a whole and the upper bound of
    // the units inside each pass. The 64-bit product keeps large dimensions from overflowing int.
    if (width <= 0 || height <= 0 || qint64(width) * height > planeElements(req) || u.first < 0 || !temp)
        return;
    if (pass == 0) {
        if (!input || u.last > height)
            return;
        eachUnit(runner, u, true, [&](int y) {
            const qint64 at = qint64(y) * width;
            fattalBlurRow(input + at, temp + at, width);
        });
    } else if (pass == 1) {
        if (!dest || u.last > width)
            return;
        // Columns in blocks swept row by row (rows stream through the cache), each
        // block's columns then counted.
        constexpr int kBlock = 2048;
        // A band of columns 0 to 5000 is swept as 0 to 2048, 2048 to 4096 and 4096 to 5000.
        for (int first = u.first; first < u.last; first += kBlock) {
            const int last = std::min(first + kBlock, u.last);
            for (int y = 0; y < height; ++y) {
                const float *at = temp + qint64(y) * width;
                // At the first and last row the row itself stands in for the absent neighbour, so
                // no pointer outside temp is formed.
                fattalBlurColumns(y > 0 ? at - width : at, at, y + 1 < height ? at + width : at, dest + qint64(y) * width,
                            first, last, y == 0, y == height - 1);
            }
            // Progress advances once per column, matching the units of this pass. A cancellation
            // is noticed only after a whole block is written, and leaves the later blocks of dest
            // untouched.
            for (int x = first; x < last; ++x) {
                runner->stepProgress();
                if (runner->isCanceled())
                    return;
            }
        }
    }
}

void kernelTonemapDownsample(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const int swidth = band.value(QStringLiteral("swidth")).toInt();
    float *dst = buffer<float>(band, "dst");
    const float *src = buffer<float>(band, "src");
    const Units u = indexUnits(req, band, runner);
    // The source may be wider than twice the target: with swidth 7 and width 3 the last source
    // column is left out. The last test makes sure that source row 2 * u.last - 1 lies inside the
    // plane.
    if (!dst || !src || !rowsFit(req, u, width) || swidth < 2 * qint64(width)
        || 2 * qint64(u.last) * swidth > planeElements(req))
        return;
    eachUnit(runner, u, true, [&](int y) {
        const float *upper = src + 2 * qint64(y) * swidth;
        tonemapDownsampleRow(upper, upper + swidth, dst + qint64(y) * width, width);
    });
}

// Enlarges by repetition, without interpolation: each target element takes the source element at
// half its coordinates, clamped to the last row and column.
void kernelTonemapUpsample(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const int swidth = band.value(QStringLiteral("swidth")).toInt();
    const int sheight = band.value(QStringLiteral("sheight")).toInt();
    float *dst = buffer<float>(band, "dst");
    const float *src = buffer<float>(band, "src");
    const Units u = indexUnits(req, band, runner);
    if (!dst || !src || !rowsFit(req, u, width) || swidth <= 0 || sheight <= 0
        || qint64(swidth) * sheight > planeElements(req))
        return;
    eachUnit(runner, u, true, [&](int y) {
        // A target of 7 rows over a source of 3 asks for row 6 / 2 = 3, which is held at 2.
        const float *row = src + qint64(std::min(y / 2, sheight - 1)) * swidth;
        float *out = dst + qint64(y) * width;
        const int pairs = std::min(width / 2, swidth);
        for (int sx = 0; sx < pairs; ++sx)
            out[2 * sx] = out[2 * sx + 1] = row[sx];
        // Covers what the pairs leave over: with width 7 and swidth 3, three pairs fill columns 0
        // to 5 and column 6 repeats source element 2.
        for (int x = 2 * pairs; x < width; ++x)
            out[x] = row[std::min(x / 2, swidth - 1)];
    });
}

void kernelFattalGradients(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const int height = band.value(QStringLiteral("height")).toInt();
    const float divider = band.value(QStringLiteral("divider")).toFloat();
    double *grad = buffer<double>(band, "grad");
    float *dst = buffer<float>(band, "dst");
    const float *src = buffer<float>(band, "src");
    const Units u = indexUnits(req, band, runner);
    if (!grad || !dst || !src || !rowsFit(req, u, width) || height <= 0 || u.last > height
        || qint64(width) * height > planeElements(req))
        return;
    // Gathered per band and added to the shared total once, inside merge. The total is added to
    // and not reset here, so grad must hold its starting value before the first band runs.
    double sum = 0.0;
    eachUnit(runner, u, true, [&](int y) { sum += fattalGradientRow(src, dst, width, height, y, divider); });
    merge(runner, [&] { *grad += sum; });
}

void kernelFattalApplyGradients(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float avggrad = band.value(QStringLiteral("avggrad")).toFloat();
    const float alfa = band.value(QStringLiteral("alfa")).toFloat();
    const float beta = band.value(QStringLiteral("beta")).toFloat();
    const float noise = band.value(QStringLiteral("noise")).toFloat();
    const bool newfattal = band.value(QStringLiteral("newfattal")).toBool();
    const float *src = buffer<float>(band, "src");
    float *dst = buffer<float>(band, "dst");
    const Units u = indexUnits(req, band, runner);
    if (!src || !dst || !rowsFit(req, u, width))
        return;
    // The gradient size, noise included, that gets factor 1. With a = 1, noise 0 and beta 0.5 the
    // exponent is -0.5, so a gradient of 4 gets factor 0.5 and one of 0.25 gets 2.
    const float a = avggrad * alfa;
    const float e = beta - 1.0f;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            // A flat level (no average gradient) is left unattenuated.
            const float v = a != 0.0f ? powf((std::max(src[at + x], 0.0001f) + noise) / a, e) : 1.0f;
            // With newfattal the factor multiplies what dst already holds, so dst must be filled
            // beforehand; otherwise its old content is ignored.
            dst[at + x] = newfattal ? dst[at + x] * v : v;
        }
    });
}

void kernelFattalAttenuate(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const int height = band.value(QStringLiteral("height")).toInt();
    const float *src = buffer<float>(band, "src");
    const float *fi = buffer<float>(band, "fi");
    float *dstx = buffer<float>(band, "dstx");
    float *dsty = buffer<float>(band, "dsty");
    const Units u = indexUnits(req, band, runner);
    if (!src || !fi || !dstx || !dsty || !rowsFit(req, u, width) || height <= 0 || u.last > height
        || qint64(width) * height > planeElements(req))
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        // In the last row this is the row before it, so the difference there is the negated one of
        // that row; the last column behaves alike.
        const qint64 below = qint64(fattalNextIndex(y, height)) * width;
        for (int x = 0; x < width; ++x) {
            const qint64 i = at + x;
            const qint64 right = at + fattalNextIndex(x, width);
            const qint64 down = below + x;
            // The mean of two neighbouring factors times the difference of the luminance, the
            // halving placed on the difference: factors 0.5 and 1 with values 2 and 6 give 1.5 *
            // (4 * 0.5) = 3.
            dstx[i] = float(double(fi[right] + fi[i]) * (double(src[right] - src[i]) * 0.5));
            dsty[i] = float(double(fi[down] + fi[i]) * (double(src[down] - src[i]) * 0.5));
        }
    });
}

// Takes backward differences, the counterpart of the forward ones in kernelFattalAttenuate. It
// looks back only, hence no height is needed, but the first row of a band reads srcy from the row
// above it.
void kernelFattalDivergence(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float *gx = buffer<float>(band, "srcx");
    const float *gy = buffer<float>(band, "srcy");
    float *dst = buffer<float>(band, "dst");
    const Units u = indexUnits(req, band, runner);
    if (!gx || !gy || !dst || !rowsFit(req, u, width))
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            const qint64 i = at + x;
            float d = gx[i] + gy[i];
            if (x > 0)
                d -= gx[i - 1];
            if (y > 0)
                d -= gy[i - width];
            // On the first column and row the own value counts twice, as if the element before
            // were its negative. This mirrors the far edges, where kernelFattalAttenuate stores
            // negated differences. A corner with gx 3 and gy 1 yields 8.
            if (x == 0)
                d += gx[i];
            if (y == 0)
                d += gy[i];
            dst[i] = d;
        }
    });
}

void kernelFattalExponentiate(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float gamma = band.value(QStringLiteral("gamma")).toFloat();
    const float *src = buffer<float>(band, "src");
    float *dst = buffer<float>(band, "dst");
    const Units u = indexUnits(req, band, runner);
    if (!src || !dst || !rowsFit(req, u, width))
        return;
    // Each result depends on its own element alone, so src and dst may be the same plane.
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            dst[at + x] = expf(src[at + x] * gamma);
    });
}

void kernelFattalSaturation(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int width = band.value(QStringLiteral("width")).toInt();
    const float saturation = band.value(QStringLiteral("saturation")).toFloat();
    float *planes[3] = {buffer<float>(band, "red"), buffer<float>(band, "green"), buffer<float>(band, "blue")};
    const float *gray = buffer<float>(band, "gray");
    const float *calc = buffer<float>(band, "calc");
    const Units u = indexUnits(req, band, runner);
    if (!planes[0] || !planes[1] || !planes[2] || !gray || !calc || !rowsFit(req, u, width))
        return;
    eachUnit(runner, u, true, [&](int y) {
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x) {
            // Both luminances are floored, which keeps the division below from meeting 0.
            const float L = std::max(gray[at + x], 0.0001f);
            const float Ln = std::max(calc[at + x], 0.0001f);
            // Colour 0.8 over old luminance 0.2 is a ratio of 4; saturation 0.5 makes it 2, and a
            // new luminance of 0.3 gives 0.6. Saturation 0 turns every ratio into 1, hence a grey
            // picture. The planes are overwritten, so a second run would start from changed
            // colours.
            for (float *plane : planes) {
                // fmaxf: a negative or undefined ratio counts as 0.
                plane[at + x] = powf(fmaxf(plane[at + x] / L, 0.0f), saturation) * Ln;
            }
        }
    });
}

} // namespace KernelTonemap
