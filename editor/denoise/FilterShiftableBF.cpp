#include "FilterShiftableBF.h"

#include "CoParallel.h"
#include "KernelSimd.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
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

// The passes of blur2D give each thread band at least this many groups of lines.
constexpr int kMinGroupsPerBand = 4;
// How many rows ahead the column pass asks for the values it copies.
constexpr int kPrefetchRows = 8;

// One lane value held as two halves of four doubles, so that the recursions keep
// their last values in registers: the same operations on each double as Lanes.
typedef double HalfVector __attribute__((vector_size(32)));
struct Quad
{
    HalfVector lo, hi;
};
LV_KERNEL_INLINE Quad operator+(Quad a, Quad b)
{
    return {a.lo + b.lo, a.hi + b.hi};
}
LV_KERNEL_INLINE Quad operator-(Quad a, Quad b)
{
    return {a.lo - b.lo, a.hi - b.hi};
}
LV_KERNEL_INLINE Quad operator*(double a, Quad b)
{
    return {a * b.lo, a * b.hi};
}
LV_KERNEL_INLINE Quad operator/(Quad a, double b)
{
    return {a.lo / b, a.hi / b};
}
LV_KERNEL_INLINE Quad loadQuad(const char *p)
{
    Quad q;
    std::memcpy(&q.lo, p, sizeof q.lo);
    std::memcpy(&q.hi, p + sizeof q.lo, sizeof q.hi);
    return q;
}
LV_KERNEL_INLINE void storeQuad(char *p, Quad q)
{
    std::memcpy(p, &q.lo, sizeof q.lo);
    std::memcpy(p + sizeof q.lo, &q.hi, sizeof q.hi);
}

// The lines long enough for dericheLine: the start sums of both passes lie inside
// the span P .. n - P - 1 their recursions fill.
LV_KERNEL_INLINE bool dericheLineFits(int n, int P)
{
    return n >= 2 * P + 6;
}

// Lines a column pass filters side by side (groups of four columns next to each
// other), so that each row is read as one run of memory and the lines' recursions
// wait less on each other.
constexpr int kStripGroups = 16;

// deriche1D on groups lines of n lane values each, value i of line g at data + i *
// step + g lane values, in place, with tmp (n x groups lane values) for the causal
// pass: the same expressions in the same order for each line, the anticausal pass
// adding the causal value as it goes instead of filling a line of its own (outside
// P .. n - P - 1 both are 0, so the sum is too). The last three values of each
// recursion and of its input sit in rings indexed by position modulo 3.
LV_KERNEL_CLONES void dericheLines(char *data, ptrdiff_t step, int groups, Lanes *tmp, int n,
                                   const DericheCoefficients &c, int P)
{
    constexpr ptrdiff_t cell = sizeof(Lanes);
    const auto at = [data, step](int i, int g) { return data + ptrdiff_t(i) * step + g * cell; };
    char *causal = reinterpret_cast<char *>(tmp);
    const auto line = [causal, groups](int i, int g) { return causal + (ptrdiff_t(i) * groups + g) * cell; };
    const Quad zero = {};
    // Rows of a column lie a stride apart, too far for the processor to see.
    constexpr int ahead = 2 * kPrefetchRows;
    const bool far = step > ptrdiff_t(groups) * cell;
    Quad x[3][kStripGroups], y[3][kStripGroups], start[3][kStripGroups];
    for (int g = 0; g < groups; ++g) {
        for (int j = 0; j < 3; ++j) {
            Quad sum = zero;
            for (int i = 0; i <= P; ++i)
                sum = sum + c.gauss[size_t(i)] * loadQuad(at(i + j, g));
            y[(P + j) % 3][g] = sum;
            storeQuad(line(P + j, g), sum);
        }
        x[(P + 1) % 3][g] = loadQuad(at(P + 1, g));
        x[(P + 2) % 3][g] = loadQuad(at(P + 2, g));
    }
    for (int k = P + 3; k <= n - P - 1; ++k) {
        const int r0 = k % 3, r1 = (k + 2) % 3, r2 = (k + 1) % 3; // k, k - 1, k - 2 (and k - 3)
        for (int g = 0; g < groups; ++g) {
            if (far && k + ahead < n)
                __builtin_prefetch(at(k + ahead, g));
            const Quad x0 = loadQuad(at(k, g));
            const Quad v = (c.n0 * x0 + c.n1 * x[r1][g] + c.n2 * x[r2][g]) / c.S - c.d1 * y[r1][g] -
                           c.d2 * y[r2][g] - c.d3 * y[r0][g];
            storeQuad(line(k, g), v);
            x[r0][g] = x0;
            y[r0][g] = v;
        }
    }
    for (int g = 0; g < groups; ++g) {
        for (int j = 0; j < 3; ++j) {
            Quad sum = zero;
            for (int i = 0; i < P; ++i)
                sum = sum + c.gauss[size_t(i)] * loadQuad(at(n - 1 - j - i, g));
            start[j][g] = sum;
            y[(n - 1 - P - j) % 3][g] = sum;
        }
        for (int j = 1; j <= 3; ++j)
            x[(n - P - j) % 3][g] = loadQuad(at(n - P - j, g));
        for (int j = 0; j < 3; ++j)
            storeQuad(at(n - 1 - P - j, g), loadQuad(line(n - 1 - P - j, g)) + start[j][g]);
    }
    for (int k = n - P - 4; k >= P; --k) {
        const int r0 = k % 3, r1 = (k + 1) % 3, r2 = (k + 2) % 3; // k (and k + 3), k + 1, k + 2
        for (int g = 0; g < groups; ++g) {
            if (far && k - ahead >= 0)
                __builtin_prefetch(at(k - ahead, g));
            const Quad x0 = loadQuad(at(k, g));
            const Quad v = (c.m1 * x[r1][g] + c.m2 * x[r2][g] + c.m3 * x[r0][g]) / c.S - c.d1 * y[r1][g] -
                           c.d2 * y[r2][g] - c.d3 * y[r0][g];
            storeQuad(at(k, g), loadQuad(line(k, g)) + v);
            x[r0][g] = x0;
            y[r0][g] = v;
        }
    }
    const Quad sumOfZeros = zero + zero;
    for (int i = 0; i < P; ++i) {
        for (int g = 0; g < groups; ++g) {
            storeQuad(at(i, g), sumOfZeros);
            storeQuad(at(n - 1 - i, g), sumOfZeros);
        }
    }
}

// Pads the margins of P, runs line over every padded row and then over every
// interior column, kLaneValues lines at a time copied into a lane line and back;
// line takes a scratch of lineCells x n lanes. Rows and columns are split over
// threads in bands of whole groups.
template <typename Line, typename InPlace>
bool blur2D(int rows, int cols, int P, complex *buf, int stride, int lineCells, int threads, Line line,
            InPlace inPlace)
{
    symmetric_padding(rows, cols, buf, P, stride);
    const int width = cols + 2 * P, height = rows + 2 * P;
    const size_t longest = size_t(std::max(width, height));
    auto bands = [&](int groups, auto group) {
        std::atomic<bool> failed{false};
        const int n = std::max(1, std::min(threads, groups / kMinGroupsPerBand));
        CoParallel::inBands(groups, n, [&](int first, int end) {
            try {
                constexpr size_t doubles = sizeof(Lanes) / sizeof(double);
                std::vector<double> tmp(size_t(std::max(lineCells, kStripGroups)) * longest * doubles),
                    lanes(longest * doubles);
                for (int g = first; g < end; ++g)
                    group(g, reinterpret_cast<Lanes *>(lanes.data()), reinterpret_cast<Lanes *>(tmp.data()));
            } catch (const std::bad_alloc &) {
                failed = true;
            }
        });
        return !failed;
    };
    auto laneOf = [](Lanes &v, int k) -> double * { return reinterpret_cast<double *>(&v) + 2 * k; };
    // Rows y0 .. y0 + 3 of the padded image (those below height) as lanes.
    const bool rowsDone = bands((height + kLaneValues - 1) / kLaneValues, [&](int g, Lanes *lanes, Lanes *tmp) {
        const int y0 = g * kLaneValues, count = std::min(kLaneValues, height - y0);
        for (int x = 0; x < width; ++x) {
            lanes[x] = Lanes{};
            for (int k = 0; k < count; ++k) {
                const complex v = buf[size_t(y0 + k) * stride + x];
                laneOf(lanes[x], k)[0] = v.real();
                laneOf(lanes[x], k)[1] = v.imag();
            }
        }
        if (!inPlace(reinterpret_cast<char *>(lanes), ptrdiff_t(sizeof(Lanes)), 1, tmp, width))
            line(lanes, tmp, width);
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < count; ++k)
                buf[size_t(y0 + k) * stride + x] = complex(laneOf(lanes[x], k)[0], laneOf(lanes[x], k)[1]);
    });
    if (!rowsDone)
        return false;
    // Interior columns x0 .. x0 + 3 (those inside the interior), whose values sit
    // side by side in each row; a strip of kStripGroups of them at a time.
    static_assert(sizeof(Lanes) == kLaneValues * sizeof(complex), "a lane value is four complex values");
    auto column = [&](int g, Lanes *lanes, Lanes *tmp) {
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
        line(lanes, tmp, height);
        for (int y = 0; y < height; ++y)
            for (int k = 0; k < count; ++k)
                buf[size_t(y) * stride + x0 + k] = complex(laneOf(lanes[y], k)[0], laneOf(lanes[y], k)[1]);
    };
    const int groups = (cols + kLaneValues - 1) / kLaneValues, whole = cols / kLaneValues;
    return bands((groups + kStripGroups - 1) / kStripGroups, [&](int strip, Lanes *lanes, Lanes *tmp) {
        const int g0 = strip * kStripGroups, g1 = std::min(groups, g0 + kStripGroups);
        // Whole groups are laid out in each row as lane values one after the other.
        const int full = std::max(0, std::min(g1, whole) - g0);
        int g = g0;
        if (full > 0
            && inPlace(reinterpret_cast<char *>(buf + P + g0 * kLaneValues),
                       ptrdiff_t(stride) * ptrdiff_t(sizeof(complex)), full, tmp, height))
            g += full;
        for (; g < g1; ++g)
            column(g, lanes, tmp);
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

int shiftableBF(int rows, int cols, int sigmaS, double sigmaR, const double *in, double *out, double tol,
                int threads)
{
    if (rows <= 0 || cols <= 0 || sigmaS < 1 || !(sigmaR > 0))
        return -1;
    try {
        const size_t count = size_t(rows) * size_t(cols);
        const double T = maxfilterfind(in, 6 * sigmaS + 1, rows, cols, threads);
        if (T < 0)
            return -1;
        const Series s = series(T, sigmaR, tol);
        const double w0 = 2 * M_PI / s.omega;
        const int P = 3 * sigmaS;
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
        rows, cols, P, buf, stride, 1, threads, [&](Lanes *data, Lanes *tmp, int n) { youngLanes(data, tmp, n, P, c); },
        [](char *, ptrdiff_t, int, Lanes *, int) { return false; });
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
        return blur2D(
            rows, cols, P, buf, stride, 2, threads,
            [&](Lanes *data, Lanes *tmp, int n) { dericheLanes(data, tmp, n, c, P); },
            [&](char *data, ptrdiff_t step, int groups, Lanes *tmp, int n) {
                if (!dericheLineFits(n, P))
                    return false;
                dericheLines(data, step, groups, tmp, n, c, P);
                return true;
            });
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace ShiftableBF
