/*
 * Builds blur masks, transforms them and other planes with Fourier transforms, and copies blocks
 * of 32-bit pixels. A mask buffer holds two planes of width * height floats, the real one first
 * and the imaginary one right behind it, which is the layout transform2D runs without copying. The
 * mask makers return the sum of the real plane, so 0 means that there is no usable mask. 2D
 * transforms go through FFTW plans cached per size under the object's own mutex, while planning
 * and destroying plans also take the planner mutex shared through FilterFourier. The 1D transform
 * uses its own sine tables and needs power-of-two lengths.
 */
#include "FilterBokehblurEngine.h"

#include "CoResource.h"

#include <QImage>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

constexpr double kBokehPi = 3.14159265358979323846;
// Resource images above this many pixels a side are not loaded as masks.
constexpr int kBokehMaskImageSide = 4096;

// One stop of the radial gradient: position runs from 0 at the centre to 1 at the radius, grey
// from 0 to 255.
struct BokehStop
{
    double position;
    int grey;
};

// Paints outline with antialiasing and a radial grey gradient around the buffer's
// centre reaching its last stop at radius, then fills the real plane with the
// greys / 255 and the imaginary plane with 0.
float paintBokehMask(float *buffer, const QPainterPath &outline, std::initializer_list<BokehStop> stops, int radius,
                     int width, int height)
{
    const size_t count = size_t(width) * size_t(height);
    // Clearing both planes first means that a picture that cannot be allocated leaves an all-zero
    // mask, in line with the returned sum 0.
    std::fill(buffer, buffer + 2 * count, 0.0f);
    if (width < 1 || height < 1)
        return 0;
    // Black with grey paint: the red channel is the grey level.
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull())
        return 0;
    picture.fill(Qt::black);
    const float cx = width * 0.5f;
    const float cy = height * 0.5f;
    // Centre and focal point coincide, so the rings are concentric. With the polygon's stops and
    // radius 20, a pixel 10 away from the centre gets grey 145, or about 0.57. Beyond the radius
    // the last stop's grey continues.
    QRadialGradient gradient(QPointF(cx, cy), radius, QPointF(cx, cy));
    for (const BokehStop &stop : stops)
        gradient.setColorAt(stop.position, QColor(stop.grey, stop.grey, stop.grey));
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // A pen would stroke the outline and make the shape larger than its path.
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawPath(outline);
    }
    float sum = 0;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        float *out = buffer + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            out[x] = float(qRed(line[x])) / 255.0f;
            sum += out[x];
        }
    }
    return sum;
}

// Degree 0 points up and angles grow clockwise on the screen, because y grows downwards: around
// (50, 50) with rho 10, 90 degrees gives (60, 50).
QPointF bokehPolar(float cx, float cy, float rho, float degrees)
{
    const float theta = degrees * float(kBokehPi / 180.0);
    return QPointF(cx + rho * std::sin(theta), cy - rho * std::cos(theta));
}

} // namespace

// ------------------------------------------------------------------------- FFT

FilterBokehblurEngine::FFT::FFT(int stages)
    : mStages(qMax(0, stages))
    , mTables(new float[size_t(3) * size_t(qMax(1, mStages))])
{
    // Stage i joins blocks into spans of 2^(i+1) samples, and theta is the angle between its
    // neighbouring twiddle factors. The table is three runs of mStages floats. For i = 1 theta is
    // -pi/2, so the second run holds -1 and the third -1.
    for (int i = 0; i < mStages; ++i) {
        const double theta = -2.0 * kBokehPi / std::ldexp(1.0, i + 1);
        const float a = float(std::sin(theta / 2));
        mTables[i] = a;
        // This equals cos(theta) - 1, but taken from the half angle it keeps its precision for
        // small angles, where subtracting 1 from the cosine would lose digits.
        mTables[mStages + i] = -2.0f * a * a;
        mTables[2 * mStages + i] = float(std::sin(theta));
    }
}

FilterBokehblurEngine::FFT::~FFT()
{
    {
        // FFTW allows only execution from several threads at once; destroying a plan needs the
        // same lock as making one. mPlansMutex is not taken, so no other thread may still be using
        // this object.
        QMutexLocker planner(&FilterFourier::plannerMutex());
        for (auto &entry : mPlans)
            for (void *plan : {entry.second.following, entry.second.preceding})
                if (plan)
                    fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
    }
    delete[] mTables;
}

int FilterBokehblurEngine::FFT::log2(int n)
{
    // n & (n - 1) clears the lowest set bit, so it is 0 just for powers of two: 8 gives 3, while
    // 12 leaves 8 and gives -1.
    if (n < 1 || (n & (n - 1)) != 0)
        return -1;
    int k = 0;
    while ((1 << k) < n)
        ++k;
    return k;
}

// Puts the samples into bit-reversed order, which butterflies() expects. j follows i with its bits
// mirrored: for n = 8 it runs 0, 4, 2, 6, 1, 5, 3, 7. n has to be a power of two.
void FilterBokehblurEngine::FFT::scramble(int n, float *re, float *im)
{
    int j = 0;
    for (int i = 0; i < n; ++i) {
        // Swapping only when i is the larger index exchanges each pair once; a second swap would
        // undo the first.
        if (i > j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        int m = n;
        int h = m / 2;
        while (true) {
            h = m / 2;
            // Adds one to j from the top bit down, clearing set bits as the carry passes. Without
            // m > 3 the last index would bring h to 0, and the loop would never end.
            if (j >= h && m > 3) {
                j -= h;
                m = h;
            } else {
                break;
            }
        }
        j += h;
    }
}

void FilterBokehblurEngine::FFT::butterflies(int n, int stages, int direction, float *re, float *im) const
{
    const float *cosines = mTables + mStages;
    const float *sines = mTables + 2 * mStages;
    // The second bound keeps table reads inside mStages, so the object has to be built with at
    // least as many stages as the longest transform needs.
    for (int s = 0; s < stages && s < mStages; ++s) {
        const int half = 1 << s;
        const int span = 2 * half;
        float wr = 1.0f;
        float wi = 0.0f;
        const float b = cosines[s];
        // The inverse uses the conjugate factors, so only the sine changes its sign.
        const float q = float(direction) * sines[s];
        for (int j = 0; j < half; ++j) {
            for (int k = j; k + half < n; k += span) {
                const float xr = re[k + half];
                const float xi = im[k + half];
                const float tr = wr * xr - wi * xi;
                const float ti = wi * xr + wr * xi;
                // The upper half is written first, since it needs re[k] and im[k] before the sum
                // replaces them.
                re[k + half] = re[k] - tr;
                im[k + half] = im[k] - ti;
                re[k] += tr;
                im[k] += ti;
            }
            // Turns the factor by theta, as w + w * (cos - 1, sin). The new real part waits in
            // nextR because the next line still needs the old one. In forward stage 1, (1, 0)
            // becomes (0, -1).
            const float nextR = (b * wr - q * wi) + wr;
            wi = wi + (b * wi + q * wr);
            wr = nextR;
        }
    }
    // Only the inverse divides by n, so forward followed by inverse gives the input back.
    if (direction < 0 && n > 0) {
        const float scale = 1.0f / float(n);
        for (int i = 0; i < n; ++i) {
            re[i] *= scale;
            im[i] *= scale;
        }
    }
}

// n has to be 1 << stages, which log2() supplies. Only the tables are read, so threads may share
// the object as long as their arrays differ.
void FilterBokehblurEngine::FFT::transform1D(float *re, float *im, int stages, int n, bool forward) const
{
    scramble(n, re, im);
    butterflies(n, stages, forward ? 1 : -1, re, im);
}

FilterBokehblurEngine::FFT::Plans FilterBokehblurEngine::FFT::planFor(int width, int height) const
{
    const std::pair<int, int> size(width, height);
    // Held through the planning too, so two threads asking for one size do not both plan it. The
    // planner mutex is taken inside this one; keep that order, or two threads could block each
    // other.
    QMutexLocker lock(&mPlansMutex);
    const auto found = mPlans.find(size);
    if (found != mPlans.end())
        return found->second;
    Plans plans;
    {
        // Rows of width samples, height of them, in place; planned unaligned so
        // that any planes at the planned distance may be executed on.
        QMutexLocker planner(&FilterFourier::plannerMutex());
        const size_t count = size_t(width) * size_t(height);
        // Scratch planes that only fix the distance between real and imaginary part. A split plan
        // may later run on other arrays only if that distance is the same.
        float *planes = fftwf_alloc_real(2 * count);
        if (planes) {
            fftwf_iodim dims[2];
            dims[0].n = height;
            dims[0].is = width;
            dims[0].os = width;
            dims[1].n = width;
            dims[1].is = 1;
            dims[1].os = 1;
            const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
            float *first = planes;
            float *second = planes + count;
            plans.following = fftwf_plan_guru_split_dft(2, dims, 0, nullptr, first, second, first, second, flags);
            // The same transform with the real plane behind the imaginary one. The inverse swaps
            // the two pointers, so adjacent planes need this plan to run in place without a copy.
            plans.preceding = fftwf_plan_guru_split_dft(2, dims, 0, nullptr, second, first, second, first, flags);
            // Both plans or none: callers test only following and rely on preceding being there as
            // well.
            if (!plans.following || !plans.preceding) {
                if (plans.following)
                    fftwf_destroy_plan(static_cast<fftwf_plan>(plans.following));
                if (plans.preceding)
                    fftwf_destroy_plan(static_cast<fftwf_plan>(plans.preceding));
                plans = Plans();
            }
            fftwf_free(planes);
        }
    }
    // A failed pair is stored too, so that size is not planned again during the object's life.
    mPlans.emplace(size, plans);
    return plans;
}

// Plans ahead and tells whether the size can be transformed. transform2D returns nothing and
// leaves the planes unchanged when there is no plan, so this is the way to find out.
bool FilterBokehblurEngine::FFT::prepare(int width, int height) const
{
    return width >= 1 && height >= 1 && planFor(width, height).following;
}

void FilterBokehblurEngine::FFT::runForward(const Plans &plans, float *re, float *im, int width, int height) const
{
    const size_t count = size_t(width) * size_t(height);
    // The distance is taken from integers, since subtracting pointers into unrelated arrays is
    // undefined. For 64 x 64 samples a plane is 16384 bytes, and a gap of exactly plus or minus
    // that picks one of the two plans.
    const auto gap = qint64(reinterpret_cast<quintptr>(im)) - qint64(reinterpret_cast<quintptr>(re));
    const auto planeBytes = qint64(count * sizeof(float));
    if (gap == planeBytes) {
        fftwf_execute_split_dft(static_cast<fftwf_plan>(plans.following), re, im, re, im);
        return;
    }
    if (gap == -planeBytes) {
        fftwf_execute_split_dft(static_cast<fftwf_plan>(plans.preceding), re, im, re, im);
        return;
    }
    // Planes elsewhere go through adjacent ones.
    std::vector<float> planes(2 * count);
    std::copy(re, re + count, planes.begin());
    std::copy(im, im + count, planes.begin() + ptrdiff_t(count));
    fftwf_execute_split_dft(static_cast<fftwf_plan>(plans.following), planes.data(), planes.data() + count,
                            planes.data(), planes.data() + count);
    std::copy(planes.begin(), planes.begin() + ptrdiff_t(count), re);
    std::copy(planes.begin() + ptrdiff_t(count), planes.end(), im);
}

void FilterBokehblurEngine::FFT::transform2D(float *re, float *im, int width, int height, bool forward) const
{
    if (width < 1 || height < 1 || !re || !im)
        return;
    const Plans plans = planFor(width, height);
    if (!plans.following)
        return;
    if (forward) {
        runForward(plans, re, im, width, height);
        return;
    }
    // The inverse is the forward transform with real and imaginary parts swapped.
    runForward(plans, im, re, width, height);
    const size_t count = size_t(width) * size_t(height);
    // FFTW does not scale its results, so a round trip would multiply the samples by count; for 64
    // x 64 the factor here is 1/4096.
    const float scale = 1.0f / float(count);
    for (size_t i = 0; i < count; ++i) {
        re[i] *= scale;
        im[i] *= scale;
    }
}

// ----------------------------------------------------------------------- masks

float FilterBokehblurEngine::makeMask(int type, float *buffer, float angle, int radius, int width, int height)
{
    // The added angles set each shape's resting position. At angle 0 the pentagon has a flat edge
    // on top, and the star has a point there. Any type outside 1 to 5 gets the hard-edged
    // five-sided mask.
    switch (type) {
    case 1:
        return makePolygonMask(buffer, 5, angle - 36, radius, width, height);
    case 2:
        return makePolygonMask(buffer, 8, angle, radius, width, height);
    case 3:
        return makeCircleMask(buffer, angle, radius, width, height);
    case 4:
        return makeStarMask(buffer, angle + 36, radius, width, height);
    case 5:
        return makeHeartMask(buffer, angle, radius, width, height);
    default:
        return makeNormalMask(buffer, angle + 180, 5, radius, width, height);
    }
}

float FilterBokehblurEngine::makePolygonMask(float *buffer, int sides, float angle, int radius, int width,
                                             int height)
{
    const float cx = width * 0.5f;
    const float cy = height * 0.5f;
    const float r = float(radius);
    QPainterPath outline;
    if (sides > 0) {
        const float step = 360.0f / float(sides);
        // The extra pass at i == sides returns to the first corner and closes the outline. With
        // sides 0 the path stays empty and the sum is 0.
        for (int i = 0; i <= sides; ++i) {
            const QPointF p = bokehPolar(cx, cy, r, float(i) * step + angle);
            if (i == 0)
                outline.moveTo(p);
            else
                outline.lineTo(p);
        }
    }
    return paintBokehMask(buffer, outline, {{0, 128}, {0.5, 145}, {0.8, 188}, {1, 255}}, radius, width, height);
}

float FilterBokehblurEngine::makeCircleMask(float *buffer, float angle, int radius, int width, int height)
{
    const float x0 = (width - 2.0f * radius) * 0.5f;
    const float y0 = (height - 2.0f * radius) * 0.5f;
    QPainterPath outline;
    outline.moveTo(x0 + 2.0f * radius, y0 + radius);
    outline.arcTo(QRectF(x0, y0, 2.0 * radius, 2.0 * radius), angle, angle + 360);
    return paintBokehMask(buffer, outline, {{0, 128}, {0.5, 145}, {0.9, 188}, {1, 255}}, radius, width, height);
}

float FilterBokehblurEngine::makeStarMask(float *buffer, float angle, int radius, int width, int height)
{
    const float cx = width * 0.5f;
    const float cy = height * 0.5f;
    const float r = float(radius);
    const float inner = std::sqrt(2.0f * (0.3090170026893479f * r) * (0.3090170026893479f * r));
    QPainterPath outline;
    // Each pass adds an outer point and the inner corner 36 degrees further on; the sixth repeats
    // the first pair. The inner radius comes to about 0.437 of r, so 8.74 for radius 20.
    for (int i = 0; i <= 5; ++i) {
        const QPointF outer = bokehPolar(cx, cy, r, float(72 * i - 36) + angle);
        if (i == 0)
            outline.moveTo(outer);
        else
            outline.lineTo(outer);
        outline.lineTo(bokehPolar(cx, cy, inner, float(72 * i) + angle));
    }
    return paintBokehMask(buffer, outline, {{0, 128}, {0.6, 188}, {1, 255}}, radius, width, height);
}

float FilterBokehblurEngine::makeHeartMask(float *buffer, float, int radius, int width, int height)
{
    const float cx = width * 0.5f;
    const float cy = height * 0.5f;
    const float half = radius / 2.0f;
    QPainterPath outline;
    QPointF first;
    // Upper edge: two half circles side by side, in units of half the radius. u = 0 gives v = -1,
    // the notch, and u = 1 or -1 gives -2, the tops, one radius above the centre.
    for (int k = -200; k <= 200; ++k) {
        const double u = k / 100.0;
        const double d = std::fabs(u) - 1.0;
        const double v = -1.0 - std::sqrt(std::max(0.0, 1.0 - d * d));
        const QPointF p(cx + u * half, cy + v * half);
        if (k == -200) {
            outline.moveTo(p);
            first = p;
        } else {
            outline.lineTo(p);
        }
    }
    for (int k = 200; k >= -200; --k) {
        const double u = k / 100.0;
        // Lower edge, walked back from right to left. At u = 2 it gives v = -1 and so meets the
        // upper edge; at u = 0 it gives pi - 1, a tip about 1.07 radii below the centre. The clamp
        // keeps rounding from pushing acos out of its domain.
        const double v = kBokehPi - 1.0 - std::acos(std::clamp(1.0 - std::fabs(u), -1.0, 1.0));
        outline.lineTo(QPointF(cx + u * half, cy + v * half));
    }
    outline.lineTo(first);
    return paintBokehMask(buffer, outline, {{0, 128}, {0.6, 188}, {1, 255}}, radius, width, height);
}

float FilterBokehblurEngine::makeNormalMask(float *buffer, float angle, int sides, int radius, int width,
                                            int height)
{
    const size_t count = size_t(width) * size_t(height);
    std::fill(buffer, buffer + 2 * count, 0.0f);
    const double r = radius;
    const double turn = double(angle * 0.017453292f);
    const double a = sides != 0 ? 2.0 * kBokehPi / sides : 0.0;
    const double half = sides != 0 ? kBokehPi / sides : 0.0;
    float sum = 0;
    for (int i = 0; i < height; ++i) {
        const double dy = i - height * 0.5;
        for (int j = 0; j < width; ++j) {
            const double dx = j - width * 0.5;
            const double d2 = dx * dx + dy * dy;
            bool inside = d2 < r * r;
            if (inside && sides != 0) {
                const double phi = std::atan2(dy, dx) + turn;
                // Folds the angle into one sector, 0 up to a, so that a single edge test serves
                // all sides.
                double psi = phi - a * std::trunc(phi / a);
                if (psi < 0)
                    psi += a;
                // Compares the distance along the sector's middle with that of the edge. With five
                // sides and radius 20 the edge lies 20 * cos(36) = 16.18 from the centre there,
                // while the corners reach 20.
                inside = r > std::sqrt(d2) * std::cos(psi - half) / std::cos(half);
            }
            if (inside) {
                buffer[size_t(i) * size_t(width) + size_t(j)] = 1.0f;
                sum += 1.0f;
            }
        }
    }
    return sum;
}

float FilterBokehblurEngine::makeImageMask(float *buffer, const QImage &image)
{
    if (image.isNull() || image.depth() != 8)
        return 0;
    const int width = image.width();
    const int height = image.height();
    const size_t count = size_t(width) * size_t(height);
    // Only the imaginary plane needs clearing, as the loop writes the whole real plane. The size
    // comes from the image, so the buffer has to hold twice its pixel count; a refused image
    // leaves the buffer as it was.
    std::fill(buffer + count, buffer + 2 * count, 0.0f);
    float sum = 0;
    for (int y = 0; y < height; ++y) {
        const uchar *line = image.constScanLine(y);
        float *out = buffer + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            out[x] = float(line[x]) / 255.0f;
            sum += out[x];
        }
    }
    return sum;
}

float FilterBokehblurEngine::makeImageMask(float *buffer, const QString &name, int radius, int width, int height)
{
    const size_t count = size_t(width) * size_t(height);
    std::fill(buffer, buffer + 2 * count, 0.0f);
    if (width < 1 || height < 1 || radius < 0)
        return 0;
    const QString file = CoResource::contentFile(name, QStringLiteral(":/res"));
    if (file.isEmpty())
        return 0;
    QImageReader reader(file);
    // The size is asked before decoding, so an oversized picture is never unpacked. A format that
    // cannot tell its size in advance is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kBokehMaskImageSide || size.height() > kBokehMaskImageSide)
        return 0;
    const QImage loaded = reader.read();
    if (loaded.isNull())
        return 0;
    const int e = 2 * radius + 1;
    const QImage grey = loaded.scaled(e, e, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return 0;
    // Centres the square, and the offsets turn negative when it is larger than the mask: width 31
    // with radius 20 gives e = 41 and left = -5, so image columns 5 to 35 are used. The sum counts
    // only pixels that land inside.
    const int top = (height - e) / 2;
    const int left = (width - e) / 2;
    float sum = 0;
    for (int y = 0; y < e; ++y) {
        const int row = top + y;
        if (row < 0 || row >= height)
            continue;
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < e; ++x) {
            const int column = left + x;
            if (column < 0 || column >= width)
                continue;
            const float v = float(line[x]) / 255.0f;
            buffer[size_t(row) * size_t(width) + size_t(column)] = v;
            sum += v;
        }
    }
    return sum;
}

// ------------------------------------------------------------------ block copies

void FilterBokehblurEngine::getRGB(const unsigned *src, int srcStride, int x, int y, int width, int height,
                                   unsigned *dst, int dstOffset, int dstStride)
{
    // Offsets and strides count pixels, not bytes. Nothing is checked against the images' sizes,
    // so the block has to lie inside both, and the two must not overlap because of memcpy. A
    // negative width copies nothing.
    for (int row = 0; row < height; ++row)
        std::memcpy(dst + dstOffset + ptrdiff_t(row) * dstStride, src + ptrdiff_t(y + row) * srcStride + x,
                    size_t(qMax(0, width)) * sizeof(unsigned));
}

void FilterBokehblurEngine::setRGB(unsigned *dst, int dstStride, int x, int y, int width, int height,
                                   const unsigned *src, int srcOffset, int srcStride)
{
    // The mirror of getRGB under the same conditions: here x and y place the block in the
    // destination, and the offset applies to the source.
    for (int row = 0; row < height; ++row)
        std::memcpy(dst + ptrdiff_t(y + row) * dstStride + x, src + srcOffset + ptrdiff_t(row) * srcStride,
                    size_t(qMax(0, width)) * sizeof(unsigned));
}
