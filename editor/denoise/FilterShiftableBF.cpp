#include "FilterShiftableBF.h"

#include "CoParallel.h"
#include "ImageUtil.h"
#include "KernelSimd.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace ShiftableBF {

namespace {

// i reflected about the borders of 0 .. n - 1 (border repeated) until inside.
inline int reflect(int i, int n)
{
    while (i < 0 || i >= n) {
        if (i < 0)
            i = -1 - i;
        if (i >= n)
            i = 2 * n - 1 - i;
    }
    return i;
}

// Four neighbouring complex values (real and imaginary parts of each in turn):
// the lanes of the blurs' passes, which run four rows or columns side by side with
// the same operations on each lane as on a lone complex value. Held in buffers of
// doubles, so aligned as doubles (a struct, since a template argument would lose
// the vector's alignment attribute).
typedef double LaneVector __attribute__((vector_size(64), aligned(8)));
struct Lanes
{
    LaneVector v;
};
LV_KERNEL_INLINE Lanes operator+(Lanes a, Lanes b)
{
    return {a.v + b.v};
}
LV_KERNEL_INLINE Lanes operator-(Lanes a, Lanes b)
{
    return {a.v - b.v};
}
LV_KERNEL_INLINE Lanes operator*(double a, Lanes b)
{
    return {a * b.v};
}
LV_KERNEL_INLINE Lanes operator/(Lanes a, double b)
{
    return {a.v / b};
}
LV_KERNEL_INLINE Lanes &operator+=(Lanes &a, Lanes b)
{
    a.v += b.v;
    return a;
}
constexpr int kLaneValues = 4;

// A cache line, in bytes and in doubles.
constexpr size_t kLineBytes = 64, kLineDoubles = kLineBytes / sizeof(double);

// Each thread band of inGroupBands gets at least this many groups of lines.
constexpr int kMinGroupsPerBand = 4;
// How many rows ahead the column pass asks for the values it copies.
constexpr int kPrefetchRows = 8;

// Four doubles, for the passes that run side by side over runs of doubles.
typedef double HalfVector __attribute__((vector_size(32)));
// Two doubles: a complex value in a register.
typedef double PairVector __attribute__((vector_size(16)));

// The lines long enough for dericheSweep: the start sums of both passes lie inside
// the span P .. n - P - 1 their recursions fill.
LV_KERNEL_INLINE bool dericheLineFits(int n, int P)
{
    return n >= 2 * P + 6;
}

// Padded rows the row pass of dericheBlur2D filters side by side, and interior
// columns its column pass does: each double of a position is a line of its own, so
// that the recursions of neighbouring lines overlap instead of waiting on each other.
constexpr int kSweepRows = 8;
constexpr int kSweepColumns = 32;
// The width of the passes' lines in full groups of rows or strips of columns.
constexpr int kFullWidth = 32;

// body(i, T{}) for the doubles i .. i + 3 of a position four at a time (T a vector
// of four), then for the doubles left over one at a time (T double): the same
// operations on each double either way.
template <typename Body>
LV_KERNEL_INLINE void acrossWidth(int width, Body body)
{
    int i = 0;
    for (; i + 4 <= width; i += 4)
        body(i, HalfVector{});
    for (; i < width; ++i)
        body(i, 0.0);
}

// deriche1D on width lines at once, of n values each: value k of line i at x + k *
// xStep + i, its result at line + k * width + i. The causal pass fills line with
// its values (dericheForward); the anticausal pass then adds its own to them as it
// goes, from the far end back (dericheBackward, positions from down to to, which
// continues where the call before it stopped), instead of filling a line of its
// own (outside P .. n - P - 1 both are 0, so the sum is too), keeping the last
// three values of its recursion in ring (3 x width doubles), indexed by position
// modulo 3. The same expressions in the same order for each line as deriche1D.
// The recursion steps of dericheForward for positions from .. to (W the width
// when it is known while compiling, else 0 and width it).
template <int W>
LV_KERNEL_INLINE void forwardSteps(const double *x, ptrdiff_t xStep, double *line, int from, int to, int width,
                                   int n, const DericheCoefficients &c)
{
    const double n0 = c.n0, n1 = c.n1, n2 = c.n2, d1 = c.d1, d2 = c.d2, d3 = c.d3, S = c.S;
    const int w = W ? W : width;
    // Lines a stride apart are too far for the processor to see the pattern.
    constexpr int ahead = 8;
    const bool far = xStep > 64;
    for (int k = from; k <= to; ++k) {
        const double *x0 = x + ptrdiff_t(k) * xStep, *x1 = x0 - xStep, *x2 = x1 - xStep;
        double *y0 = line + ptrdiff_t(k) * w;
        const double *y1 = y0 - w, *y2 = y1 - w, *y3 = y2 - w;
        if (far && k + ahead < n)
            for (int i = 0; i < w; i += 8)
                __builtin_prefetch(x0 + ahead * xStep + i);
        acrossWidth(w, [&](int i, auto zero) {
            using T = decltype(zero);
            const T v = (n0 * KernelSimd::loadAs<T>(x0 + i) + n1 * KernelSimd::loadAs<T>(x1 + i) + n2 * KernelSimd::loadAs<T>(x2 + i)) / S -
                        d1 * KernelSimd::loadAs<T>(y1 + i) - d2 * KernelSimd::loadAs<T>(y2 + i) - d3 * KernelSimd::loadAs<T>(y3 + i);
            KernelSimd::storeAs(y0 + i, v);
        });
    }
}

// The recursion steps of dericheBackward for positions from down to to, all of
// them inside P .. n - P - 4 (W as for forwardSteps), after(k) once position k's
// sums are in line.
template <int W, typename After>
LV_KERNEL_INLINE void backwardSteps(const double *x, ptrdiff_t xStep, double *line, double *ring, int from, int to,
                                    int width, const DericheCoefficients &c, After after)
{
    const double m1 = c.m1, m2 = c.m2, m3 = c.m3, d1 = c.d1, d2 = c.d2, d3 = c.d3, S = c.S;
    const int w = W ? W : width;
    constexpr int ahead = 8;
    const bool far = xStep > 64;
    // The ring's slots of k + 1, k + 2 and k + 3 (the slot of k), turned each step.
    double *s1 = ring + ptrdiff_t((from + 1) % 3) * w, *s2 = ring + ptrdiff_t((from + 2) % 3) * w,
           *s3 = ring + ptrdiff_t(from % 3) * w;
    for (int k = from; k >= to; --k) {
        double *sum = line + ptrdiff_t(k) * w;
        const double *x1 = x + ptrdiff_t(k + 1) * xStep, *x2 = x1 + xStep, *x3 = x2 + xStep;
        if (far && k - ahead >= 0)
            for (int i = 0; i < w; i += 8)
                __builtin_prefetch(x1 - (ahead + 1) * xStep + i);
        const double *y1 = s1, *y2 = s2;
        double *y3 = s3;
        acrossWidth(w, [&](int i, auto zero) {
            using T = decltype(zero);
            const T v = (m1 * KernelSimd::loadAs<T>(x1 + i) + m2 * KernelSimd::loadAs<T>(x2 + i) + m3 * KernelSimd::loadAs<T>(x3 + i)) / S -
                        d1 * KernelSimd::loadAs<T>(y1 + i) - d2 * KernelSimd::loadAs<T>(y2 + i) - d3 * KernelSimd::loadAs<T>(y3 + i);
            KernelSimd::storeAs(y3 + i, v);
            KernelSimd::storeAs(sum + i, KernelSimd::loadAs<T>(sum + i) + v);
        });
        after(k);
        // k's slot becomes that of k - 1 + 1; k + 1's that of k - 1 + 2; k + 2's that of k - 1 + 3.
        double *t = s2;
        s2 = s1;
        s1 = s3;
        s3 = t;
    }
}

LV_KERNEL_CLONES void dericheForward(const double *x, ptrdiff_t xStep, double *line, int n, int width,
                                     const DericheCoefficients &c, int P)
{
    const auto in = [x, xStep](int k) { return x + ptrdiff_t(k) * xStep; };
    const auto at = [line, width](int k) { return line + ptrdiff_t(k) * width; };
    for (int j = 0; j < 3; ++j)
        acrossWidth(width, [&](int i, auto zero) {
            using T = decltype(zero);
            T sum = zero;
            for (int q = 0; q <= P; ++q)
                sum = sum + c.gauss[size_t(q)] * KernelSimd::loadAs<T>(in(q + j) + i);
            KernelSimd::storeAs(at(P + j) + i, sum);
        });
    if (width == kFullWidth)
        forwardSteps<kFullWidth>(x, xStep, line, P + 3, n - P - 1, width, n, c);
    else
        forwardSteps<0>(x, xStep, line, P + 3, n - P - 1, width, n, c);
}

LV_KERNEL_CLONES void dericheBackward(const double *x, ptrdiff_t xStep, double *line, double *ring, int n,
                                      int width, int from, int to, const DericheCoefficients &c, int P)
{
    const auto in = [x, xStep](int k) { return x + ptrdiff_t(k) * xStep; };
    const auto at = [line, width](int k) { return line + ptrdiff_t(k) * width; };
    const auto ys = [ring, width](int k) { return ring + ptrdiff_t(k % 3) * width; };
    for (int k = from; k >= to; --k) {
        double *sum = at(k);
        if (k < P || k > n - P - 1) {
            acrossWidth(width, [&](int i, auto zero) { KernelSimd::storeAs(sum + i, zero + zero); });
        } else if (k > n - P - 4) {
            // The start values, from the last P values of the input.
            const int j = n - 1 - P - k;
            acrossWidth(width, [&](int i, auto zero) {
                using T = decltype(zero);
                T start = zero;
                for (int q = 0; q < P; ++q)
                    start = start + c.gauss[size_t(q)] * KernelSimd::loadAs<T>(in(n - 1 - j - q) + i);
                KernelSimd::storeAs(ys(k) + i, start);
                KernelSimd::storeAs(sum + i, KernelSimd::loadAs<T>(sum + i) + start);
            });
        } else {
            const int last = std::max(to, P);
            const auto none = [](int) {};
            if (width == kFullWidth)
                backwardSteps<kFullWidth>(x, xStep, line, ring, k, last, width, c, none);
            else
                backwardSteps<0>(x, xStep, line, ring, k, last, width, c, none);
            k = last;
        }
    }
}

// Both passes of deriche1D on width lines, the result in line.
void dericheSweep(const double *x, ptrdiff_t xStep, double *line, double *ring, int n, int width,
                  const DericheCoefficients &c, int P)
{
    dericheForward(x, xStep, line, n, width, c, P);
    dericheBackward(x, xStep, line, ring, n, width, n - 1, 0, c, P);
}

// Runs group(g, scratch) for g in [0, groups) on up to threads threads in bands of
// whole groups, each band with a scratch of doubles doubles of its own; false
// when a scratch cannot be allocated.
template <typename Group>
bool inGroupBands(int groups, int threads, size_t doubles, const Group &group)
{
    std::atomic<bool> failed{false};
    const int n = std::max(1, std::min(threads, groups / kMinGroupsPerBand));
    CoParallel::inBands(groups, n, [&](int first, int end) {
        try {
            // On a cache line: the passes' 32-byte loads and stores then never
            // straddle two lines.
            std::vector<double> scratch(doubles + kLineDoubles);
            void *start = scratch.data();
            size_t space = scratch.size() * sizeof(double);
            double *aligned = static_cast<double *>(std::align(kLineBytes, doubles * sizeof(double), start, space));
            for (int g = first; g < end; ++g)
                group(g, aligned);
        } catch (const std::bad_alloc &) {
            failed = true;
        }
    });
    return !failed;
}

// Pads the margins of P, runs line over every padded row and then over every
// interior column, kLaneValues lines at a time copied into a lane line and back;
// line takes a scratch of lineCells x n lanes. Rows and columns are split over
// threads in bands of whole groups.
template <typename Line>
bool blur2D(int rows, int cols, int P, complex *buf, int stride, int lineCells, int threads, Line line)
{
    symmetric_padding(rows, cols, buf, P, stride);
    const int width = cols + 2 * P, height = rows + 2 * P;
    const size_t longest = size_t(std::max(width, height));
    constexpr size_t doubles = sizeof(Lanes) / sizeof(double);
    const size_t scratch = size_t(lineCells + 1) * longest * doubles;
    auto lanesOf = [](double *scratch) { return reinterpret_cast<Lanes *>(scratch); };
    auto tmpOf = [longest](double *scratch) {
        return reinterpret_cast<Lanes *>(scratch + longest * doubles);
    };
    auto laneOf = [](Lanes &v, int k) -> double * { return reinterpret_cast<double *>(&v) + 2 * k; };
    // Rows y0 .. y0 + 3 of the padded image (those below height) as lanes.
    const int rowGroups = (height + kLaneValues - 1) / kLaneValues;
    const bool rowsDone = inGroupBands(rowGroups, threads, scratch, [&](int g, double *s) {
        Lanes *lanes = lanesOf(s);
        const int y0 = g * kLaneValues, count = std::min(kLaneValues, height - y0);
        for (int x = 0; x < width; ++x) {
            lanes[x] = Lanes{};
            for (int k = 0; k < count; ++k) {
                const complex v = buf[size_t(y0 + k) * stride + x];
                laneOf(lanes[x], k)[0] = v.real();
                laneOf(lanes[x], k)[1] = v.imag();
            }
        }
        line(lanes, tmpOf(s), width);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < count; ++k)
                buf[size_t(y0 + k) * stride + x] = complex(laneOf(lanes[x], k)[0], laneOf(lanes[x], k)[1]);
    });
    if (!rowsDone)
        return false;
    // Interior columns x0 .. x0 + 3 (those inside the interior).
    static_assert(sizeof(Lanes) == kLaneValues * sizeof(complex), "a lane value is four complex values");
    return inGroupBands((cols + kLaneValues - 1) / kLaneValues, threads, scratch, [&](int g, double *s) {
        Lanes *lanes = lanesOf(s);
        const int x0 = P + g * kLaneValues, count = std::min(kLaneValues, P + cols - x0);
        for (int y = 0; y < height; ++y) {
            const complex *row = buf + size_t(y) * stride + x0;
            // Rows lie a stride apart, too far for the processor to see the pattern.
            if (y + kPrefetchRows < height) {
                __builtin_prefetch(row + size_t(kPrefetchRows) * stride);
                __builtin_prefetch(row + size_t(kPrefetchRows) * stride + count - 1);
            }
            lanes[y] = Lanes{};
            for (int k = 0; k < count; ++k) {
                laneOf(lanes[y], k)[0] = row[k].real();
                laneOf(lanes[y], k)[1] = row[k].imag();
            }
        }
        line(lanes, tmpOf(s), height);
        for (int y = 0; y < height; ++y)
            for (int k = 0; k < count; ++k)
                buf[size_t(y) * stride + x0 + k] = complex(laneOf(lanes[y], k)[0], laneOf(lanes[y], k)[1]);
    });
}

// Deriche's blur of a padded image whose rows and columns are all long enough for
// dericheSweep: the margins of P padded, then kSweepRows padded rows at a time
// copied side by side into a scratch line, filtered and copied back, then the
// interior columns kSweepColumns at a time, their values read as the runs of
// doubles they are in each row. Rows and columns are split over threads in bands
// of whole groups.
bool dericheBlur2D(int rows, int cols, int P, complex *buf, int stride, int threads,
                   const DericheCoefficients &c)
{
    symmetric_padding(rows, cols, buf, P, stride);
    const int width = cols + 2 * P, height = rows + 2 * P;
    constexpr int rowDoubles = 2 * kSweepRows, columnDoubles = 2 * kSweepColumns;
    const size_t rowScratch = size_t(2 * width + 3) * rowDoubles;
    const int rowGroups = (height + kSweepRows - 1) / kSweepRows;
    const bool rowsDone = inGroupBands(rowGroups, threads, rowScratch, [&](int g, double *s) {
        double *lanes = s, *result = s + size_t(width) * rowDoubles;
        double *ring = result + size_t(width) * rowDoubles;
        const int y0 = g * kSweepRows, count = std::min(kSweepRows, height - y0);
        for (int x = 0; x < width; ++x) {
            double *cell = lanes + size_t(x) * rowDoubles;
            for (int k = 0; k < kSweepRows; ++k) {
                const complex v = k < count ? buf[size_t(y0 + k) * stride + x] : complex();
                cell[2 * k] = v.real();
                cell[2 * k + 1] = v.imag();
            }
        }
        dericheSweep(lanes, rowDoubles, result, ring, width, rowDoubles, c, P);
        for (int x = 0; x < width; ++x) {
            const double *cell = result + size_t(x) * rowDoubles;
            for (int k = 0; k < count; ++k)
                buf[size_t(y0 + k) * stride + x] = complex(cell[2 * k], cell[2 * k + 1]);
        }
    });
    if (!rowsDone)
        return false;
    const size_t columnScratch = size_t(height + 3) * columnDoubles;
    const int strips = (cols + kSweepColumns - 1) / kSweepColumns;
    return inGroupBands(strips, threads, columnScratch, [&](int g, double *s) {
        const int x0 = P + g * kSweepColumns, count = std::min(kSweepColumns, P + cols - x0);
        const int doubles = 2 * count;
        double *first = reinterpret_cast<double *>(buf + x0);
        const ptrdiff_t step = 2 * ptrdiff_t(stride);
        dericheSweep(first, step, s, s + size_t(height) * doubles, height, doubles, c, P);
        for (int y = 0; y < height; ++y)
            std::memcpy(first + y * step, s + size_t(y) * doubles, sizeof(double) * size_t(doubles));
    });
}

// The passes of both filters on a line of complex values or of lanes: the same
// expressions, on each real and imaginary part alike.
template <typename V>
LV_KERNEL_INLINE void youngCausal(const V *x, V *y, int n, const YoungCoefficients &c)
{
    if (n > 0)
        y[0] = c.B * x[0];
    if (n > 1)
        y[1] = c.B * x[1] + c.b1 * y[0];
    if (n > 2)
        y[2] = c.B * x[2] + c.b1 * y[1] + c.b2 * y[0];
    for (int k = 3; k < n; ++k)
        y[k] = c.B * x[k] + c.b1 * y[k - 1] + c.b2 * y[k - 2] + c.b3 * y[k - 3];
}

template <typename V>
LV_KERNEL_INLINE void youngAnticausal(const V *x, V *y, int n, int stop, const YoungCoefficients &c)
{
    if (n < 3)
        return;
    y[n - 1] = c.B * x[n - 1];
    y[n - 2] = c.B * x[n - 2] + c.b1 * y[n - 1];
    y[n - 3] = c.B * x[n - 3] + c.b1 * y[n - 2] + c.b2 * y[n - 1];
    for (int k = n - 4; k >= stop; --k)
        y[k] = c.B * x[k] + c.b1 * y[k + 1] + c.b2 * y[k + 2] + c.b3 * y[k + 3];
}

template <typename V>
LV_KERNEL_INLINE void dericheCausal(const V *x, V *y, int n, const DericheCoefficients &c, int P)
{
    for (int j = 0; j < 3 && P + j < n; ++j) {
        V sum = V{};
        for (int i = 0; i <= P && i + j < n; ++i)
            sum += c.gauss[i] * x[i + j];
        y[P + j] = sum;
    }
    for (int k = P + 3; k <= n - P - 1; ++k)
        y[k] = (c.n0 * x[k] + c.n1 * x[k - 1] + c.n2 * x[k - 2]) / c.S - c.d1 * y[k - 1] - c.d2 * y[k - 2] -
               c.d3 * y[k - 3];
}

template <typename V>
LV_KERNEL_INLINE void dericheAnticausal(const V *x, V *y, int n, const DericheCoefficients &c, int P)
{
    for (int j = 0; j < 3 && n - 1 - P - j >= 0; ++j) {
        V sum = V{};
        for (int i = 0; i < P && n - 1 - j - i >= 0; ++i)
            sum += c.gauss[i] * x[n - 1 - j - i];
        y[n - 1 - P - j] = sum;
    }
    for (int k = n - P - 4; k >= P; --k)
        y[k] = (c.m1 * x[k + 1] + c.m2 * x[k + 2] + c.m3 * x[k + 3]) / c.S - c.d1 * y[k + 1] - c.d2 * y[k + 2] -
               c.d3 * y[k + 3];
}

template <typename V>
LV_KERNEL_INLINE void deriche1D(V *data, V *tmp, int n, const DericheCoefficients &c, int P)
{
    V *causal = tmp, *anticausal = tmp + n;
    std::fill(tmp, tmp + 2 * size_t(n), V{});
    dericheCausal(data, causal, n, c, P);
    dericheAnticausal(data, anticausal, n, c, P);
    for (int i = 0; i < n; ++i)
        data[i] = causal[i] + anticausal[i];
}

LV_KERNEL_CLONES void youngLanes(Lanes *data, Lanes *tmp, int n, int stop, const YoungCoefficients &c)
{
    youngCausal(data, tmp, n, c);
    youngAnticausal(tmp, data, n, stop, c);
}

LV_KERNEL_CLONES void dericheLanes(Lanes *data, Lanes *tmp, int n, const DericheCoefficients &c, int P)
{
    deriche1D(data, tmp, n, c, P);
}

// Runs job over [0, count) in row bands on threads threads.
template <typename Job>
void inRows(int count, int threads, const Job &job)
{
    CoParallel::inBands(count, std::max(1, threads), job);
}

// The largest local range the series can tell from ceil(3.2 sigmaR), which it
// takes when the range is smaller: no local range of maxfilterfind (whose windows
// see zeros past the plane) exceeds max(largest value, 0) - smallest value, so the
// plane's own range stands for it when that is no larger (and no value is NaN).
double localRange(const double *in, int w, int rows, int cols, double sigmaR, int threads)
{
    struct Extremes
    {
        double low, high;
        bool nan;
    };
    std::vector<Extremes> bands(size_t(std::max(1, threads)), Extremes{0, 0, true});
    std::atomic<int> next{0};
    inRows(rows, threads, [&](int first, int end) {
        Extremes e{in[size_t(first) * cols], 0, false};
        for (size_t i = size_t(first) * cols; i < size_t(end) * cols; ++i) {
            e.low = std::min(e.low, in[i]);
            e.high = std::max(e.high, in[i]);
            e.nan = e.nan || std::isnan(in[i]);
        }
        bands[size_t(next++)] = e;
    });
    Extremes all = bands[0];
    for (int b = 1; b < next; ++b) {
        all.low = std::min(all.low, bands[size_t(b)].low);
        all.high = std::max(all.high, bands[size_t(b)].high);
        all.nan = all.nan || bands[size_t(b)].nan;
    }
    const double bound = all.high - all.low;
    if (!all.nan && bound <= std::ceil(3.2 * sigmaR))
        return bound;
    return maxfilterfind(in, w, rows, cols, threads);
}

// Interior rows of a term the first step of shiftableDeriche makes and blurs side
// by side; interior columns of each strip its work images are laid out in, which
// its second step blurs side by side.
constexpr int kTermRows = 8;
constexpr int kTermColumns = 8;
// How many strips ahead the first step asks for the phasors and units it reads.
constexpr int kPrefetchStrips = 2;
// And for a plane of 8-bit levels, the level steps (a cache line a group's strip).
constexpr int kPrefetchStepStrips = 32;

// The levels of an 8-bit plane, k / kLevelSteps for k = 0 .. kLevelSteps, and the
// step k of a value that is one.
constexpr int kLevelSteps = 255;
LV_KERNEL_INLINE double levelValue(int k)
{
    return double(k) / kLevelSteps;
}
LV_KERNEL_INLINE int levelOf(double v)
{
    return int(v * kLevelSteps + 0.5);
}

// Whether every value of the plane is, bit for bit, one of the levels of an 8-bit
// plane (so neither -0.0 nor NaN).
bool eightBitPlane(const double *in, int rows, int cols, int threads)
{
    double levels[kLevelSteps + 1];
    for (int k = 0; k <= kLevelSteps; ++k)
        levels[k] = levelValue(k);
    std::atomic<bool> all{true};
    inRows(rows, threads, [&](int first, int end) {
        for (int y = first; y < end && all; ++y) {
            bool row = true;
            for (const double *v = in + size_t(y) * cols, *e = v + cols; v < e; ++v)
                row = row && *v >= 0 && *v <= 1 && std::memcmp(&levels[levelOf(*v)], v, sizeof(double)) == 0;
            if (!row)
                all = false;
        }
    });
    return all;
}

// Where pixel (y, x) of a plane of count rows lies in a work image of
// shiftableDeriche, whose columns are in strips of kTermColumns (the last one
// narrower) that lie one after the other, each row by row: a strip's rows are
// next to each other in memory, so its columns can be walked down and up in order.
struct Strips
{
    int count, cols;
    int first(int x) const { return x - x % kTermColumns; }
    int width(int x0) const { return std::min(kTermColumns, cols - x0); }
    size_t at(int y, int x) const
    {
        const int x0 = first(x);
        return size_t(x0) * size_t(count) + size_t(y) * size_t(width(x0)) + size_t(x - x0);
    }
};

// Writes the four doubles of a pixel of a work image that is read again only
// after the whole step, past the caches (p and from 16-byte aligned); streamed()
// orders these writes before the thread's later ones.
LV_KERNEL_INLINE void streamPixel(double *p, const double *from)
{
#if defined(__SSE2__)
    _mm_stream_pd(p, _mm_loadu_pd(from));
    _mm_stream_pd(p + 2, _mm_loadu_pd(from + 2));
#else
    std::memcpy(p, from, 4 * sizeof(double));
#endif
}
LV_KERNEL_INLINE void streamed()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// The four doubles of a pixel's lane cell for a term: u = v t and t, the pixel's
// conj(phasor).
LV_KERNEL_INLINE void termCell(double *cell, double v, complex t)
{
    const complex u = v * t;
    cell[0] = u.real();
    cell[1] = u.imag();
    cell[2] = t.real();
    cell[3] = t.imag();
}

// The cells of a group's rows n .. kTermRows - 1 zero (w columns, laid out as in
// levelTermCells and nextTermCells).
LV_KERNEL_INLINE void zeroTermRows(double *cells, int n, int w)
{
    constexpr int cellStep = 4 * kTermRows;
    for (int k = std::max(n, 0); k < kTermRows; ++k)
        for (int j = 0; j < w; ++j)
            std::memset(cells + 4 * k + size_t(j) * cellStep, 0, sizeof(HalfVector));
}

// The lane cells of one strip's rows 0 .. n - 1 of a group (w columns, the level
// step of column j of row k at steps[k * w + j]) of a plane of 8-bit levels for a
// term, each the cell of its level in levelCells (four doubles a level, termCell
// of the level's value and conj(phasor)), and the cells of the rows n ..
// kTermRows - 1 zero; laid out as those of nextTermCells.
LV_KERNEL_CLONES void levelTermCells(const uint8_t *steps, const double *levelCells, int n, int w, double *cells)
{
    constexpr int cellStep = 4 * kTermRows;
    zeroTermRows(cells, n, w);
    for (int k = 0; k < std::min(n, kTermRows); ++k) {
        double *row = cells + 4 * k;
        const uint8_t *s = steps + size_t(k) * size_t(w);
        for (int j = 0; j < w; ++j)
            std::memcpy(row + size_t(j) * cellStep, levelCells + 4 * size_t(s[j]), sizeof(HalfVector));
    }
}

// The lane cells of one strip's rows 0 .. n - 1 of a group (w columns, their
// phasors and units row after row, value x of row k at values[k * cols + x]) for a
// term after the first, and the cells of the rows n .. kTermRows - 1 zero: each
// phasor is multiplied by its unit and kept, and the cell of column j and row k,
// at cells + j * 4 kTermRows + 4 k, gets termCell of the pixel's value and
// conj(phasor). Two pixels at a time, the complex products as the scalar ones
// (real part ac - bd, imaginary ad + bc, each product rounded on its own); a pair
// with a NaN in its products is done again one pixel at a time, as the scalar
// product then has its own rules.
LV_KERNEL_CLONES void nextTermCells(const double *values, int cols, complex *phasor, const complex *unit, int n,
                                    int w, double *cells)
{
    constexpr int cellStep = 4 * kTermRows;
    typedef long long SignVector __attribute__((vector_size(32)));
    const SignVector conjugate = {0, static_cast<long long>(0x8000000000000000ull), 0,
                                  static_cast<long long>(0x8000000000000000ull)};
    zeroTermRows(cells, n, w);
    for (int k = 0; k < std::min(n, kTermRows); ++k) {
        double *row = cells + 4 * k;
        complex *p = phasor + size_t(k) * size_t(w);
        const complex *q = unit + size_t(k) * size_t(w);
        const double *v = values + size_t(k) * size_t(cols);
        int j = 0;
        for (; j + 2 <= w; j += 2) {
            HalfVector a, b;
            std::memcpy(&a, p + j, sizeof a);
            std::memcpy(&b, q + j, sizeof b);
            const HalfVector re = __builtin_shufflevector(a, a, 0, 0, 2, 2);
            const HalfVector im = __builtin_shufflevector(a, a, 1, 1, 3, 3);
            const HalfVector x = re * b, y = im * __builtin_shufflevector(b, b, 1, 0, 3, 2);
            HalfVector r = __builtin_shufflevector(x - y, x + y, 0, 5, 2, 7);
            const auto nan = r != r;
            if (nan[0] | nan[1] | nan[2] | nan[3]) {
                p[j] *= q[j];
                p[j + 1] *= q[j + 1];
                std::memcpy(&r, p + j, sizeof r);
            } else {
                std::memcpy(static_cast<void *>(p + j), &r, sizeof r);
            }
            const HalfVector t = reinterpret_cast<HalfVector>(reinterpret_cast<SignVector>(r) ^ conjugate);
            const HalfVector u = HalfVector{v[j], v[j], v[j + 1], v[j + 1]} * t;
            const HalfVector left = __builtin_shufflevector(u, t, 0, 1, 4, 5);
            const HalfVector right = __builtin_shufflevector(u, t, 2, 3, 6, 7);
            std::memcpy(row + size_t(j) * cellStep, &left, sizeof left);
            std::memcpy(row + size_t(j + 1) * cellStep, &right, sizeof right);
        }
        for (; j < w; ++j) {
            p[j] *= q[j];
            termCell(row + size_t(j) * cellStep, v[j], std::conj(p[j]));
        }
    }
}

// One row of a strip's sums (w pixels) for a term of coefficient cm: each
// pixel's num and den (0 before the first term) plus the real parts of p u and
// p t, p = cm phasor and u, t the four doubles of its blurred cell, and when last
// num / den into out. For a plane of 8-bit levels, with phasor null, a pixel's
// phasor is levelPhasors[steps[j]], the one of its level. Four pixels at a time,
// the products as the scalar ones (real part ac - bd, each product rounded on its
// own); four pixels with a NaN among those real parts are done again one at a
// time, as the scalar product then has its own rules.
LV_KERNEL_INLINE void addTermRow(const double *cells, const complex *phasor, const uint8_t *steps,
                                 const complex *levelPhasors, double *num, double *den, double *out, int w, double cm,
                                 bool first, bool last)
{
    const auto phasorOf = [&](int j) -> const complex & {
        return phasor ? phasor[j] : levelPhasors[steps[j]];
    };
    const auto one = [&](int j) {
        const complex p = cm * phasorOf(j);
        const double *cell = cells + 4 * j;
        num[j] = (first ? 0.0 : num[j]) + (p * complex(cell[0], cell[1])).real();
        den[j] = (first ? 0.0 : den[j]) + (p * complex(cell[2], cell[3])).real();
        if (last)
            out[j] = num[j] / den[j];
    };
    int j = 0;
    for (; j + 4 <= w; j += 4) {
        HalfVector a, b;
        if (phasor) {
            std::memcpy(&a, phasor + j, sizeof a);
            std::memcpy(&b, phasor + j + 2, sizeof b);
        } else {
            PairVector l0, l1, l2, l3;
            std::memcpy(&l0, &phasorOf(j), sizeof l0);
            std::memcpy(&l1, &phasorOf(j + 1), sizeof l1);
            std::memcpy(&l2, &phasorOf(j + 2), sizeof l2);
            std::memcpy(&l3, &phasorOf(j + 3), sizeof l3);
            a = __builtin_shufflevector(l0, l1, 0, 1, 2, 3);
            b = __builtin_shufflevector(l2, l3, 0, 1, 2, 3);
        }
        const HalfVector pr = cm * __builtin_shufflevector(a, b, 0, 2, 4, 6);
        const HalfVector pi = cm * __builtin_shufflevector(a, b, 1, 3, 5, 7);
        const double *cell = cells + 4 * j;
        HalfVector c0, c1, c2, c3;
        std::memcpy(&c0, cell, sizeof c0);
        std::memcpy(&c1, cell + 4, sizeof c1);
        std::memcpy(&c2, cell + 8, sizeof c2);
        std::memcpy(&c3, cell + 12, sizeof c3);
        // The cells' doubles by kind: u.re, u.im, t.re and t.im of the four pixels.
        const HalfVector e01 = __builtin_shufflevector(c0, c1, 0, 4, 2, 6);
        const HalfVector o01 = __builtin_shufflevector(c0, c1, 1, 5, 3, 7);
        const HalfVector e23 = __builtin_shufflevector(c2, c3, 0, 4, 2, 6);
        const HalfVector o23 = __builtin_shufflevector(c2, c3, 1, 5, 3, 7);
        const HalfVector ur = __builtin_shufflevector(e01, e23, 0, 1, 4, 5);
        const HalfVector tr = __builtin_shufflevector(e01, e23, 2, 3, 6, 7);
        const HalfVector ui = __builtin_shufflevector(o01, o23, 0, 1, 4, 5);
        const HalfVector ti = __builtin_shufflevector(o01, o23, 2, 3, 6, 7);
        const HalfVector nu = pr * ur - pi * ui, de = pr * tr - pi * ti;
        const auto nan = (nu != nu) | (de != de);
        if (nan[0] | nan[1] | nan[2] | nan[3]) {
            for (int q = 0; q < 4; ++q)
                one(j + q);
            continue;
        }
        HalfVector n{}, d{};
        if (!first) {
            std::memcpy(&n, num + j, sizeof n);
            std::memcpy(&d, den + j, sizeof d);
        }
        n += nu;
        d += de;
        std::memcpy(num + j, &n, sizeof n);
        std::memcpy(den + j, &d, sizeof d);
        if (last) {
            const HalfVector q = n / d;
            std::memcpy(out + j, &q, sizeof q);
        }
    }
    for (; j < w; ++j)
        one(j);
}

// Where the sums of one strip of a term go: its pixels' phasors (null for a plane
// of 8-bit levels, whose pixels have their level steps in steps and the levels'
// phasors in levelPhasors), sums and result (the strip's first pixel of each),
// laid out as for addTermRow row after row (w pixels a row, cols in out).
struct StripSums
{
    const complex *phasor;
    const uint8_t *steps;
    const complex *levelPhasors;
    double *num, *den, *out;
    int w, cols;
    double cm;
    bool first, last;
};

// The anticausal pass of dericheSweep over one strip's columns of a padded image
// (width doubles a row, the causal pass's values in line), each interior row's
// sums taken by addTermRow as soon as the pass has reached it, while they are
// still in the caches; the margins' rows of line are left as they are.
LV_KERNEL_CLONES void backwardIntoSums(const double *x, double *line, double *ring, int n, int width,
                                       const DericheCoefficients &c, int P, const StripSums &s)
{
    const auto sums = [&](int k) LV_KERNEL_LAMBDA {
        const size_t r = size_t(k - P), at = r * size_t(s.w);
        addTermRow(line + size_t(k) * size_t(width), s.phasor ? s.phasor + at : nullptr,
                   s.steps ? s.steps + at : nullptr, s.levelPhasors, s.num + at, s.den + at,
                   s.out + r * size_t(s.cols), s.w, s.cm, s.first, s.last);
    };
    // The margin below and the start values, then the steps down to the first
    // interior row.
    dericheBackward(x, width, line, ring, n, width, n - 1, n - P - 3, c, P);
    for (int k = n - P - 1; k >= n - P - 3; --k)
        sums(k);
    if (width == kFullWidth)
        backwardSteps<kFullWidth>(x, width, line, ring, n - P - 4, P, width, c, sums);
    else
        backwardSteps<0>(x, width, line, ring, n - P - 4, P, width, c, sums);
}

// shiftableBF with Deriche's filter on a plane whose padded rows and columns are
// long enough for dericheSweep, the same values: each term's two images, u = in x
// conj(phasor) and t = conj(phasor), are blurred together (the four doubles of a
// pixel side by side). The rows of both are made from the pixels' terms
// kTermRows at a time with their margins mirrored and blurred at once; the top and
// bottom margins are copies of the rows they mirror, as their blurs are. Then each
// strip's columns are blurred, and each row of the result goes straight into the
// sums of its pixels.
// The work images of shiftableDeriche, made at its first plane and kept for the
// planes of the same size after it.
struct DericheWork
{
    using Buffer = std::unique_ptr<double[], ImageUtil::BufferFree>;
    Buffer unit, phasor, sums, blurred;
    // The level steps of a plane of 8-bit levels, laid out as the images.
    std::unique_ptr<uint8_t[], ImageUtil::BufferFree> steps;
};

int shiftableDeriche(int rows, int cols, int sigmaS, const Series &s, const double *in, double *out,
                     int threads, DericheWork &work)
{
    const size_t count = size_t(rows) * size_t(cols);
    const double w0 = 2 * M_PI / s.omega;
    const int P = 3 * sigmaS, width = cols + 2 * P, height = rows + 2 * P;
    const DericheCoefficients c = dericheCoefficients(sigmaS);
    constexpr int pixelDoubles = 4, rowDoubles = pixelDoubles * kTermRows;
    const Strips pixels{rows, cols}, padded{height, cols};
    // Every value of these is written before it is read, by the threads that use it.
    auto doubles = [](DericheWork::Buffer &b, size_t n) {
        if (!b)
            b.reset(static_cast<double *>(ImageUtil::newBuffer(n * sizeof(double))));
        if (!b)
            throw std::bad_alloc();
        return b.get();
    };
    // A plane of 8-bit levels takes its pixels' units and phasors from tables of
    // the levels' ones (the same doubles: the same products of the same values)
    // instead of images of them.
    std::vector<complex> levels, phasors;
    if (eightBitPlane(in, rows, cols, threads))
        for (int k = 0; k <= kLevelSteps; ++k) {
            const double v = levelValue(k);
            levels.push_back(complex(std::cos(w0 * v), std::sin(w0 * v)));
            phasors.push_back(complex(1, 0));
        }
    const complex *table = phasors.empty() ? nullptr : phasors.data();
    std::vector<double> levelCells(4 * phasors.size());
    complex *unit = table ? nullptr : reinterpret_cast<complex *>(doubles(work.unit, 2 * count));
    complex *phasor = table ? nullptr : reinterpret_cast<complex *>(doubles(work.phasor, 2 * count));
    if (table && !work.steps)
        work.steps.reset(static_cast<uint8_t *>(ImageUtil::newBuffer(count)));
    if (table && !work.steps)
        throw std::bad_alloc();
    uint8_t *steps = table ? work.steps.get() : nullptr;
    double *num = doubles(work.sums, 2 * count), *den = num + count;
    double *blurred = doubles(work.blurred, pixelDoubles * size_t(height) * size_t(cols));
    const int strips = (cols + kTermColumns - 1) / kTermColumns;
    const int terms = int(s.coefficients.size());
    for (int m = 0; m < terms; ++m) {
        if (table && m > 0)
            for (size_t k = 0; k < phasors.size(); ++k)
                phasors[k] *= levels[k];
        for (size_t k = 0; k < phasors.size(); ++k)
            termCell(levelCells.data() + 4 * k, levelValue(int(k)), std::conj(phasors[k]));
        const size_t rowScratch = size_t(2 * width + 3) * rowDoubles;
        const int rowGroups = (rows + kTermRows - 1) / kTermRows;
        const bool rowsDone =
            inGroupBands(rowGroups, threads, rowScratch, [&](int g, double *scratch) {
                double *lanes = scratch, *result = lanes + size_t(width) * rowDoubles,
                       *ring = result + size_t(width) * rowDoubles;
                const int y0 = g * kTermRows, n = std::min(kTermRows, rows - y0);
                for (int x0 = 0; x0 < cols; x0 += kTermColumns) {
                    const int w = pixels.width(x0);
                    // The strips' rows of this group lie apart in memory.
                    const int ahead = x0 + kPrefetchStrips * kTermColumns;
                    if (table && m > 0 && x0 + kPrefetchStepStrips * kTermColumns < cols)
                        __builtin_prefetch(steps + pixels.at(y0, x0 + kPrefetchStepStrips * kTermColumns));
                    if (phasor && ahead < cols) {
                        const size_t next = pixels.at(y0, ahead);
                        const int lines = n * pixels.width(ahead) * int(sizeof(complex)) / 64;
                        for (int l = 0; l <= lines; ++l) {
                            __builtin_prefetch(reinterpret_cast<const char *>(phasor + next) + 64 * l);
                            __builtin_prefetch(reinterpret_cast<const char *>(unit + next) + 64 * l);
                        }
                    }
                    double *cells = lanes + size_t(P + x0) * rowDoubles;
                    const double *values = in + size_t(y0) * cols + x0;
                    const size_t first = pixels.at(y0, x0);
                    if (table) {
                        if (m == 0)
                            for (int k = 0; k < n; ++k)
                                for (int j = 0; j < w; ++j)
                                    steps[first + size_t(k) * size_t(w) + size_t(j)] =
                                        uint8_t(levelOf(values[size_t(k) * cols + j]));
                        levelTermCells(steps + first, levelCells.data(), n, w, cells);
                        continue;
                    }
                    if (m > 0) {
                        nextTermCells(values, cols, phasor + first, unit + first, n, w, cells);
                        continue;
                    }
                    for (int j = 0; j < w; ++j) {
                        double *cell = cells + size_t(j) * rowDoubles;
                        for (int k = 0; k < kTermRows; ++k, cell += pixelDoubles) {
                            complex t;
                            if (k < n) {
                                const size_t i = first + size_t(k) * size_t(w) + size_t(j);
                                const double v = values[size_t(k) * cols + j];
                                unit[i] = complex(std::cos(w0 * v), std::sin(w0 * v));
                                phasor[i] = complex(1, 0);
                                t = std::conj(phasor[i]);
                            }
                            termCell(cell, k < n ? values[size_t(k) * cols + j] : 0.0, t);
                        }
                    }
                }
                const size_t cellBytes = sizeof(double) * rowDoubles;
                for (int k = 0; k < P; ++k) {
                    std::memcpy(lanes + size_t(P - 1 - k) * rowDoubles,
                                lanes + size_t(P + reflect(-1 - k, cols)) * rowDoubles, cellBytes);
                    std::memcpy(lanes + size_t(P + cols + k) * rowDoubles,
                                lanes + size_t(P + reflect(cols + k, cols)) * rowDoubles, cellBytes);
                }
                dericheSweep(lanes, rowDoubles, result, ring, width, rowDoubles, c, P);
                for (int x0 = 0; x0 < cols; x0 += kTermColumns) {
                    const int w = padded.width(x0);
                    double *rows0 = blurred + pixelDoubles * padded.at(P + y0, x0);
                    // Row by row, so that each cache line's writes come one after the other.
                    for (int k = 0; k < n; ++k) {
                        const double *cell = result + size_t(P + x0) * rowDoubles + pixelDoubles * k;
                        double *row = rows0 + pixelDoubles * size_t(k) * w;
                        for (int j = 0; j < w; ++j)
                            streamPixel(row + pixelDoubles * j, cell + size_t(j) * rowDoubles);
                    }
                }
                streamed();
            });
        if (!rowsDone)
            return -1;
        const double cm = s.coefficients[size_t(m)];
        const bool last = m == terms - 1;
        constexpr int columnDoubles = pixelDoubles * kTermColumns;
        const size_t columnScratch = size_t(height + 3) * columnDoubles;
        const bool columnsDone = inGroupBands(strips, threads, columnScratch, [&](int g, double *scratch) {
            const int x0 = g * kTermColumns, w = padded.width(x0), doubles = pixelDoubles * w;
            double *first = blurred + pixelDoubles * padded.at(0, x0);
            const size_t rowBytes = sizeof(double) * size_t(doubles);
            for (int k = 0; k < P; ++k) {
                std::memcpy(first + size_t(P - 1 - k) * doubles,
                            first + size_t(P + reflect(-1 - k, rows)) * doubles, rowBytes);
                std::memcpy(first + size_t(P + rows + k) * doubles,
                            first + size_t(P + reflect(rows + k, rows)) * doubles, rowBytes);
            }
            double *line = scratch, *ring = scratch + size_t(height) * doubles;
            dericheForward(first, doubles, line, height, doubles, c, P);
            const size_t i0 = pixels.at(0, x0);
            const StripSums sums{phasor ? phasor + i0 : nullptr, steps ? steps + i0 : nullptr, table, num + i0,
                                 den + i0, out + x0, w, cols, cm, m == 0, last};
            backwardIntoSums(first, line, ring, height, doubles, c, P, sums);
        });
        if (!columnsDone)
            return -1;
    }
    return 0;
}

} // namespace

Series series(double T, double sigmaR, double tol)
{
    Series s;
    s.L = std::max(std::ceil(3.2 * sigmaR), T);
    s.omega = 2 * s.L + 1;
    s.samples = int(s.omega);
    const int n = s.samples;
    std::vector<double> g(n), D(n), R(n);
    double sum = 0;
    for (int l = 0; l < n; ++l) {
        g[l] = std::exp(-0.5 * (l - s.L) * (l - s.L) / (sigmaR * sigmaR));
        sum += g[l];
    }
    const double c0 = sum / s.omega;
    s.coefficients.push_back(c0);
    for (int l = 0; l < n; ++l) {
        D[l] = c0;
        R[l] = g[l] - D[l];
    }
    const double w0 = 2 * M_PI / s.omega;
    for (int k = 1; norm(R.data(), n) > tol && k <= s.L; ++k) {
        double ck = 0;
        for (int l = 0; l < n; ++l)
            ck += g[l] * std::cos((l - s.L) * k * w0);
        ck *= 2 / s.omega;
        s.coefficients.push_back(ck);
        for (int l = 0; l < n; ++l) {
            D[l] += ck * std::cos((l - s.L) * k * w0);
            R[l] = g[l] - D[l];
        }
    }
    s.deriche = s.L / sigmaR < 3.5;
    return s;
}

namespace {

// shiftableBF of one plane, the work images of Deriche's filter in work.
int shiftablePlane(int rows, int cols, int sigmaS, double sigmaR, const double *in, double *out, double tol,
                   int threads, DericheWork &work)
{
    try {
        const size_t count = size_t(rows) * size_t(cols);
        const double T = localRange(in, 6 * sigmaS + 1, rows, cols, sigmaR, threads);
        if (T < 0)
            return -1;
        const Series s = series(T, sigmaR, tol);
        const int P = 3 * sigmaS;
        if (s.deriche && dericheLineFits(cols + 2 * P, P) && dericheLineFits(rows + 2 * P, P))
            return shiftableDeriche(rows, cols, sigmaS, s, in, out, threads, work);
        const double w0 = 2 * M_PI / s.omega;
        const int stride = cols + 2 * P;
        const size_t padded = size_t(rows + 2 * P) * size_t(stride);
        std::vector<complex> unit(count), phasor(count, complex(1, 0)), u(padded), t(padded);
        std::vector<double> num(count, 0.0), den(count, 0.0);
        // Every pixel's terms are its own: the rows go to the threads in bands.
        inRows(rows, threads, [&](int first, int end) {
            for (size_t i = size_t(first) * cols; i < size_t(end) * cols; ++i)
                unit[i] = complex(std::cos(w0 * in[i]), std::sin(w0 * in[i]));
        });
        for (size_t m = 0; m < s.coefficients.size(); ++m) {
            inRows(rows, threads, [&](int first, int end) {
                for (int y = first; y < end; ++y) {
                    complex *ur = u.data() + size_t(y + P) * stride + P;
                    complex *tr = t.data() + size_t(y + P) * stride + P;
                    for (int x = 0; x < cols; ++x) {
                        const size_t i = size_t(y) * cols + x;
                        if (m > 0)
                            phasor[i] *= unit[i];
                        const complex c = std::conj(phasor[i]);
                        ur[x] = in[i] * c;
                        tr[x] = c;
                    }
                }
            });
            const bool ok = s.deriche ? convolve_deriche2D(rows, cols, sigmaS, u.data(), stride, threads) &&
                                            convolve_deriche2D(rows, cols, sigmaS, t.data(), stride, threads)
                                      : convolve_young2D(rows, cols, sigmaS, u.data(), stride, threads) &&
                                            convolve_young2D(rows, cols, sigmaS, t.data(), stride, threads);
            if (!ok)
                return -1;
            const double cm = s.coefficients[m];
            inRows(rows, threads, [&](int first, int end) {
                for (int y = first; y < end; ++y) {
                    const complex *ur = u.data() + size_t(y + P) * stride + P;
                    const complex *tr = t.data() + size_t(y + P) * stride + P;
                    for (int x = 0; x < cols; ++x) {
                        const size_t i = size_t(y) * cols + x;
                        const complex p = cm * phasor[i];
                        num[i] += (p * ur[x]).real();
                        den[i] += (p * tr[x]).real();
                    }
                }
            });
        }
        inRows(rows, threads, [&](int first, int end) {
            for (size_t i = size_t(first) * cols; i < size_t(end) * cols; ++i)
                out[i] = num[i] / den[i];
        });
    } catch (const std::bad_alloc &) {
        return -1;
    } catch (const std::length_error &) {
        return -1;
    }
    return 0;
}

} // namespace

int shiftableBF(int rows, int cols, int sigmaS, double sigmaR, const double *in, double *out, double tol,
                int threads, int planes)
{
    if (rows <= 0 || cols <= 0 || sigmaS < 1 || !(sigmaR > 0) || planes < 1)
        return -1;
    const size_t count = size_t(rows) * size_t(cols);
    DericheWork work;
    for (int p = 0; p < planes; ++p) {
        const size_t at = size_t(p) * count;
        if (shiftablePlane(rows, cols, sigmaS, sigmaR, in + at, out + at, tol, threads, work) != 0)
            return -1;
    }
    return 0;
}

double maxfilterfind(const double *f, int w, int rows, int cols, int threads)
{
    if (rows <= 0 || cols <= 0 || w < 1)
        return 0;
    const int H = w * ((rows + w - 1) / w), W = w * ((cols + w - 1) / w);
    std::vector<double> buf(size_t(H) * W, 0.0);
    for (int y = 0; y < rows; ++y)
        std::copy(f + size_t(y) * cols, f + size_t(y + 1) * cols, buf.begin() + size_t(y) * W);
    const int h = (w - 1) / 2;
    // The running maximum of one line of N (a multiple of w) cells, in place; each
    // thread band has its own line buffers.
    struct Lines
    {
        std::vector<double> line, Lm, Rm;
    };
    auto pass = [&](Lines &l, int N, auto at) {
        l.line.resize(N);
        l.Lm.resize(N);
        l.Rm.resize(N);
        double *line = l.line.data(), *Lm = l.Lm.data(), *Rm = l.Rm.data();
        for (int j = 0; j < N; ++j)
            line[j] = at(j);
        for (int j = 0; j < N; ++j)
            Lm[j] = j % w == 0 ? line[j] : std::max(Lm[j - 1], line[j]);
        for (int j = 0; j < N; ++j)
            Rm[N - 1 - j] = j % w == 0 ? line[N - 1 - j] : std::max(Rm[N - j], line[N - 1 - j]);
        for (int j = 0; j < N; ++j)
            at(j) = std::max(j - h < 0 ? 0.0 : Rm[j - h], j + h >= N ? 0.0 : Lm[j + h]);
    };
    inRows(rows, threads, [&](int first, int end) {
        Lines l;
        for (int y = first; y < end; ++y)
            pass(l, W, [&](int j) -> double & { return buf[size_t(y) * W + j]; });
    });
    inRows(cols, threads, [&](int first, int end) {
        Lines l;
        for (int x = first; x < end; ++x)
            pass(l, H, [&](int j) -> double & { return buf[size_t(j) * W + x]; });
    });
    // The largest of the bands' largest differences.
    std::vector<double> largest(size_t(std::max(1, threads)), 0.0);
    std::atomic<int> next{0};
    inRows(rows, threads, [&](int first, int end) {
        double T = 0;
        for (int y = first; y < end; ++y)
            for (int x = 0; x < cols; ++x)
                T = std::max(T, buf[size_t(y) * W + x] - f[size_t(y) * cols + x]);
        largest[size_t(next++)] = T;
    });
    return *std::max_element(largest.begin(), largest.end());
}

double norm(const double *v, int n)
{
    double m = 0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, std::abs(v[i]));
    return m;
}

void symmetric_padding(int rows, int cols, complex *buf, int pad, int stride)
{
    if (rows <= 0 || cols <= 0 || pad <= 0)
        return;
    for (int y = 0; y < rows; ++y) {
        complex *row = buf + size_t(y + pad) * stride + pad;
        for (int k = 0; k < pad; ++k) {
            row[-1 - k] = row[reflect(-1 - k, cols)];
            row[cols + k] = row[reflect(cols + k, cols)];
        }
    }
    const int width = cols + 2 * pad;
    for (int k = 0; k < pad; ++k) {
        const complex *top = buf + size_t(reflect(-1 - k, rows) + pad) * stride;
        std::copy(top, top + width, buf + size_t(pad - 1 - k) * stride);
        const complex *bottom = buf + size_t(reflect(rows + k, rows) + pad) * stride;
        std::copy(bottom, bottom + width, buf + size_t(pad + rows + k) * stride);
    }
}

// ---- Young and van Vliet ------------------------------------------------------

double youngQ(double sigma)
{
    return sigma > 2 ? 0.98711 * sigma - 0.9633 : 3.97156 - 4.14554 * std::sqrt(1 - 0.26891 * sigma);
}

YoungCoefficients youngCoefficients(double sigma)
{
    YoungCoefficients c;
    const double q = youngQ(sigma), q2 = q * q, q3 = q2 * q;
    c.q = q;
    c.b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    c.b1 = (2.44413 * q + 2.85619 * q2 + 1.26661 * q3) / c.b0;
    c.b2 = -(1.4281 * q2 + 1.26661 * q3) / c.b0;
    c.b3 = 0.422205 * q3 / c.b0;
    c.B = 1 - (c.b1 + c.b2 + c.b3);
    return c;
}

void convolve_youngCausal(const complex *x, complex *y, int n, const YoungCoefficients &c)
{
    youngCausal(x, y, n, c);
}

void convolve_youngAnticausal(const complex *x, complex *y, int n, int stop, const YoungCoefficients &c)
{
    youngAnticausal(x, y, n, stop, c);
}

void convolve_young1D(complex *data, complex *tmp, int n, int stop, const YoungCoefficients &c)
{
    convolve_youngCausal(data, tmp, n, c);
    convolve_youngAnticausal(tmp, data, n, stop, c);
}

bool convolve_young2D(int rows, int cols, int sigma, complex *buf, int stride, int threads)
{
    const YoungCoefficients c = youngCoefficients(sigma);
    const int P = 3 * sigma;
    return blur2D(
        rows, cols, P, buf, stride, 1, threads,
        [&](Lanes *data, Lanes *tmp, int n) { youngLanes(data, tmp, n, P, c); });
}

// ---- Deriche ------------------------------------------------------------------

DericheCoefficients dericheCoefficients(int sigma)
{
    DericheCoefficients c;
    const double s = sigma;
    const double theta = 1.475 / s;
    const double A = -1.021 * std::sin(theta) - 0.8929 * std::cos(theta);
    auto e = [s](double x) { return std::exp(-x / s); };
    c.n0 = 1.0051;
    c.n1 = -(3.796 * e(1.512) * std::cos(theta) - 0.8929 * e(1.556) + A * e(1.512));
    c.n2 = A * e(3.068) + 1.898 * e(3.024);
    c.d1 = -(2 * e(1.512) * std::cos(theta) + e(1.556));
    c.d2 = 2 * e(3.068) * std::cos(theta) + e(3.024);
    c.d3 = -e(4.58);
    c.m1 = c.n1 - c.d1 * c.n0;
    c.m2 = c.n2 - c.d2 * c.n0;
    c.m3 = -c.d3 * c.n0;
    const double d = 1 + c.d1 + c.d2 + c.d3;
    c.S = (c.m1 + c.m2 + c.m3) / d + (c.n0 + c.n1 + c.n2) / d;
    const int P = 3 * sigma;
    c.gauss.resize(P + 1);
    for (int i = 0; i <= P; ++i)
        c.gauss[i] = std::exp(-double(P - i) * (P - i) / (2 * s * s)) / c.S;
    return c;
}

void convolve_dericheCausal(const complex *x, complex *y, int n, const DericheCoefficients &c, int P)
{
    dericheCausal(x, y, n, c, P);
}

void convolve_dericheAnticausal(const complex *x, complex *y, int n, const DericheCoefficients &c, int P)
{
    dericheAnticausal(x, y, n, c, P);
}

void convolve_deriche1D(complex *data, complex *tmp, int n, const DericheCoefficients &c, int P)
{
    deriche1D(data, tmp, n, c, P);
}

bool convolve_deriche2D(int rows, int cols, int sigma, complex *buf, int stride, int threads)
{
    if (sigma < 1)
        return false;
    const int P = 3 * sigma;
    try {
        const DericheCoefficients c = dericheCoefficients(sigma);
        if (dericheLineFits(cols + 2 * P, P) && dericheLineFits(rows + 2 * P, P))
            return dericheBlur2D(rows, cols, P, buf, stride, threads, c);
        return blur2D(rows, cols, P, buf, stride, 2, threads,
                      [&](Lanes *data, Lanes *tmp, int n) { dericheLanes(data, tmp, n, c, P); });
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace ShiftableBF
