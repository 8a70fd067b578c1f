#include "FilterNewsprintEngine.h"

#include "KernelSimd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct NewsprintSpot
{
    int index;
    double value;
};

int compareNewsprintSpots(const void *a, const void *b)
{
    const double x = static_cast<const NewsprintSpot *>(a)->value;
    const double y = static_cast<const NewsprintSpot *>(b)->value;
    return x < y ? -1 : x > y ? 1 : 0;
}

// v mod n in 0 .. n - 1, also for negative v.
inline int newsprintWrap(long long v, int n)
{
    const long long m = v % n;
    return int(m < 0 ? m + n : m);
}

// v rounded to the nearest integer, halves away from zero (as llround, without
// the library call): v minus its truncation is exact, so only the half decides.
inline long long newsprintRound(double v)
{
    const long long i = static_cast<long long>(v);
    const double fraction = v - double(i);
    return i + (fraction >= 0.5) - (fraction <= -0.5);
}

// Where one screen samples along a row: the matrix column (or row) of successive
// pixels, rounded half away from zero and wrapped. Neighbouring pixels lie at
// most oversample + 1 units apart, so the wrap follows by steps instead of a
// division per pixel.
struct NewsprintAxis
{
    long long rounded = 0;
    int wrapped = 0;

    void start(double v, int n)
    {
        rounded = newsprintRound(v);
        wrapped = newsprintWrap(rounded, n);
    }
    void next(double v, int n)
    {
        const long long r = newsprintRound(v);
        wrapped += int(r - rounded);
        rounded = r;
        while (wrapped < 0)
            wrapped += n;
        while (wrapped >= n)
            wrapped -= n;
    }
};

// The weight of each set of the nine samples of a 3 x 3 window (bit 3k + l for
// row k, column l): 4 at the centre, 2 beside it, 1 at the corners.
constexpr std::array<unsigned char, 512> newsprintWindowWeights()
{
    std::array<unsigned char, 512> table{};
    for (int bits = 0; bits < 512; ++bits) {
        int weight = 0;
        for (int k = 0; k < 3; ++k) {
            for (int l = 0; l < 3; ++l) {
                if (bits & (1 << (3 * k + l)))
                    weight += (k == 1 ? 2 : 1) * (l == 1 ? 2 : 1);
            }
        }
        table[size_t(bits)] = static_cast<unsigned char>(weight);
    }
    return table;
}

constexpr std::array<unsigned char, 512> kNewsprintWindowWeights = newsprintWindowWeights();

// The pixels of a row sampled at a time along one screen axis.
constexpr int kNewsprintBlock = 256;

// Where one screen axis samples pixels first .. first + count - 1: the position
// x o a + b of each, rounded half away from zero as newsprintRound does (in 32
// bits, which the caller has checked the positions fit) and wrapped into 0 .. n - 1.
// Lane by lane, so that it runs in vectors.
LV_KERNEL_CLONES void newsprintAxisBlock(int first, int count, int o, double a, double b, int n, int32_t *out)
{
    const double dn = double(n);
    for (int i = 0; i < count; ++i) {
        const double v = double(first + i) * o * a + b;
        const int32_t t = int32_t(v);
        const double fraction = v - double(t);
        const int32_t r = t + int32_t(fraction >= 0.5) - int32_t(fraction <= -0.5);
        // The quotient truncated towards zero is the floor or one above it.
        int32_t m = r - int32_t(double(r) / dn) * n;
        m += m < 0 ? n : 0;
        out[i] = m >= n ? m - n : m;
    }
}

} // namespace

FilterNewsprintEngine::FilterNewsprintEngine(int cellWidth, int oversample)
{
    mOversample = std::max(1, oversample);
    const long long cell = std::max(1LL, std::llabs(static_cast<long long>(cellWidth)));
    if (cell > kMaxCellWidth || mOversample > kMaxCellWidth)
        return;
    mWidth = int(mOversample * cell);
    const int h = mOversample / 2;
    const int h1 = h + 1;
    mNormaliser = h1 * h1 * h1 * h1;
    for (int c = 0; c < 3; ++c) {
        mCos[c] = std::cos(mAngle[c]);
        mSin[c] = std::sin(mAngle[c]);
    }
    const int n = mWidth;
    mPaddedWidth = n + 2 * h;
    const size_t bytes = size_t(n) * size_t(n);
    const size_t paddedBytes = size_t(mPaddedWidth) * size_t(mPaddedWidth);
    bool ok = true;
    for (int c = 0; c < 3 && ok; ++c) {
        mMatrix[c] = static_cast<unsigned char *>(std::malloc(bytes));
        mPadded[c] = static_cast<unsigned char *>(std::malloc(paddedBytes));
        ok = mMatrix[c] && mPadded[c];
    }
    // One rule for all three: the first matrix's sort stands for all of them.
    ok = ok && _buildMatrix(mMatrix[0]);
    if (!ok) {
        for (unsigned char *&m : mMatrix) {
            std::free(m);
            m = nullptr;
        }
        for (unsigned char *&m : mPadded) {
            std::free(m);
            m = nullptr;
        }
        return;
    }
    for (int c = 0; c < 3; ++c) {
        if (c > 0)
            std::memcpy(mMatrix[c], mMatrix[0], bytes);
        for (int r = -h; r < n + h; ++r) {
            unsigned char *line = mPadded[c] + size_t(r + h) * size_t(mPaddedWidth);
            const unsigned char *from = mMatrix[c] + size_t(newsprintWrap(r, n)) * size_t(n);
            for (int col = -h; col < n + h; ++col)
                line[col + h] = from[newsprintWrap(col, n)];
        }
    }
#if defined(__SSE2__)
    if (h == 1) {
        mWindows = static_cast<unsigned char *>(std::malloc(bytes * 16));
        if (mWindows) {
            unsigned char *w = mWindows;
            for (int r = 0; r < n; ++r) {
                for (int col = 0; col < n; ++col, w += 16) {
                    const unsigned char *t = mPadded[0] + size_t(r) * size_t(mPaddedWidth) + size_t(col);
                    for (int k = 0; k < 3; ++k) {
                        for (int l = 0; l < 3; ++l)
                            w[3 * k + l] = t[size_t(k) * size_t(mPaddedWidth) + size_t(l)] ^ 0x80u;
                    }
                    std::memset(w + 9, 0x7f, 7);
                }
            }
        }
    }
#endif
}

FilterNewsprintEngine::~FilterNewsprintEngine()
{
    for (unsigned char *m : mMatrix)
        std::free(m);
    for (unsigned char *m : mPadded)
        std::free(m);
    std::free(mWindows);
}

bool FilterNewsprintEngine::isValid() const
{
    return mMatrix[0] && mMatrix[1] && mMatrix[2];
}

// Thresholds rising with the spot value 1 - (u^2 + v^2) over the cell (u, v from
// -1 to 1): a dot grows from the centre as the channel darkens. Equal spot values
// keep whatever order the sort leaves them in.
bool FilterNewsprintEngine::_buildMatrix(unsigned char *matrix) const
{
    const int n = mWidth;
    const size_t count = size_t(n) * size_t(n);
    std::unique_ptr<NewsprintSpot, decltype(&std::free)> spots(
        static_cast<NewsprintSpot *>(std::malloc(count * sizeof(NewsprintSpot))), &std::free);
    if (!spots)
        return false;
    const double last = n > 1 ? double(n - 1) : 1.0;
    NewsprintSpot *spot = spots.get();
    for (int i = 0; i < n; ++i) {
        const double v = 2.0 * (i / last - 0.5);
        for (int j = 0; j < n; ++j, ++spot) {
            const double u = 2.0 * (j / last - 0.5);
            spot->index = i * n + j;
            spot->value = std::clamp(1.0 - (u * u + v * v), -1.0, 1.0);
        }
    }
    std::qsort(spots.get(), count, sizeof(NewsprintSpot), compareNewsprintSpots);
    for (size_t k = 0; k < count; ++k)
        matrix[spots.get()[k].index] = static_cast<unsigned char>(255 * k / count);
    return true;
}

// Each pixel's unit (x o, y o) turned by a screen's angle theta lands at
// (x o cos theta - y o sin theta, x o sin theta + y o cos theta), which is
// r cos(phi + theta), r sin(phi + theta) of its polar form; the sines are the
// engine's.
void FilterNewsprintEngine::processLine(int y, const unsigned int *source, unsigned int *destination,
                                        int count) const
{
    if (count < 1 || !isValid())
        return;
    const int n = mWidth;
    const int o = mOversample;
    const int h = o / 2;
    const int pw = mPaddedWidth;
    const unsigned int normaliser = unsigned(mNormaliser);
    const double yo = double(y) * o;
#if defined(__SSE2__)
    // With the windows' table and positions within 32 bits: a block of pixels'
    // window places along each axis first, then the pixels.
    if (mWindows && (double(count) + double(y)) * o < double(1 << 30)) {
        int32_t columns[kNewsprintBlock];
        int32_t rows[kNewsprintBlock];
        int32_t places[3][kNewsprintBlock];
        for (int first = 0; first < count; first += kNewsprintBlock) {
            const int length = std::min(kNewsprintBlock, count - first);
            for (int c = 0; c < 3; ++c) {
                // x o cos - y o sin as x o cos + -(y o sin): the same sum.
                newsprintAxisBlock(first, length, o, mCos[c], -(yo * mSin[c]), n, columns);
                newsprintAxisBlock(first, length, o, mSin[c], yo * mCos[c], n, rows);
                for (int i = 0; i < length; ++i)
                    places[c][i] = rows[i] * n + columns[i];
            }
            for (int i = 0; i < length; ++i) {
                const unsigned int p = source[first + i];
                const unsigned int alpha = p >> 24;
                unsigned int out[3];
                for (int c = 0; c < 3; ++c) {
                    const unsigned int value = (p >> (16 - 8 * c)) & 255;
                    const __m128i window =
                        _mm_loadu_si128(reinterpret_cast<const __m128i *>(mWindows + 16 * size_t(places[c][i])));
                    const __m128i below = _mm_cmplt_epi8(window, _mm_set1_epi8(char(value ^ 0x80u)));
                    const unsigned int weight = kNewsprintWindowWeights[_mm_movemask_epi8(below) & 0x1ff];
                    out[c] = std::min(weight * 255u / 16u, alpha);
                }
                destination[first + i] = alpha << 24 | out[0] << 16 | out[1] << 8 | out[2];
            }
        }
        return;
    }
#endif
    NewsprintAxis column[3];
    NewsprintAxis row[3];
    for (int c = 0; c < 3; ++c) {
        column[c].start(-yo * mSin[c], n);
        row[c].start(yo * mCos[c], n);
    }
    for (int x = 0; x < count; ++x) {
        const double xo = double(x) * o;
        const unsigned int p = source[x];
        const unsigned int alpha = p >> 24;
        unsigned int out[3];
        for (int c = 0; c < 3; ++c) {
            if (x > 0) {
                column[c].next(xo * mCos[c] - yo * mSin[c], n);
                row[c].next(xo * mSin[c] + yo * mCos[c], n);
            }
            const unsigned int value = (p >> (16 - 8 * c)) & 255;
#if defined(__SSE2__)
            if (mWindows) {
                // The nine thresholds below the value as bits, weighed by their table.
                const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                    mWindows + 16 * (size_t(row[c].wrapped) * size_t(n) + size_t(column[c].wrapped))));
                const __m128i below = _mm_cmplt_epi8(window, _mm_set1_epi8(char(value ^ 0x80u)));
                const unsigned int weight = kNewsprintWindowWeights[_mm_movemask_epi8(below) & 0x1ff];
                out[c] = std::min(weight * 255u / 16u, alpha);
                continue;
            }
#endif
            // The window's top-left sample in the padded matrix.
            const unsigned char *t = mPadded[c] + size_t(row[c].wrapped) * size_t(pw) + size_t(column[c].wrapped);
            unsigned int weight;
            if (h == 1) {
                const unsigned char *t1 = t + pw;
                const unsigned char *t2 = t1 + pw;
                weight = unsigned(t[0] < value) + 2 * unsigned(t[1] < value) + unsigned(t[2] < value)
                         + 2 * unsigned(t1[0] < value) + 4 * unsigned(t1[1] < value) + 2 * unsigned(t1[2] < value)
                         + unsigned(t2[0] < value) + 2 * unsigned(t2[1] < value) + unsigned(t2[2] < value);
            } else {
                weight = 0;
                for (int k = 0; k <= 2 * h; ++k) {
                    const unsigned int wk = unsigned(h + 1 - std::abs(k - h));
                    const unsigned char *line = t + size_t(k) * size_t(pw);
                    for (int l = 0; l <= 2 * h; ++l) {
                        if (line[l] < value)
                            weight += wk * unsigned(h + 1 - std::abs(l - h));
                    }
                }
            }
            out[c] = std::min(weight * 255u / normaliser, alpha);
        }
        destination[x] = alpha << 24 | out[0] << 16 | out[1] << 8 | out[2];
    }
}
