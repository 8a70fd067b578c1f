/*
 * Computes a median filter from histograms instead of sorting, so the work per pixel hardly grows
 * with the radius. Each column keeps a histogram of the rows in reach, updated by one row out and
 * one row in; the window's histogram is then slid across those columns. Values are split into a
 * coarse half (upper four bits) and a fine half (lower four), and fine bins are brought up to date
 * only when the median falls in them. ctmf() cuts wide pictures into overlapping stripes for
 * ctmf_helper(), and ctmf_y() runs a band of rows.
 */
#include "FilterMedianEngine.h"

#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
namespace ctmfimpl {

// Window histograms the stripe budget allows (544 bytes each).
constexpr int kStripeHistograms = 941;
// The largest radius whose window count fits the 16-bit counters.
constexpr int kMaxRadius = 127;

using Counter = uint16_t;

inline void add16(const Counter *a, Counter *y)
{
    for (int i = 0; i < 16; ++i)
        y[i] = Counter(y[i] + a[i]);
}

inline void sub16(const Counter *a, Counter *y)
{
    for (int i = 0; i < 16; ++i)
        y[i] = Counter(y[i] - a[i]);
}

inline void muladd16(int k, const Counter *a, Counter *y)
{
    for (int i = 0; i < 16; ++i)
        y[i] = Counter(y[i] + k * a[i]);
}

struct KernelHistogram
{
    Counter coarse[16];
    Counter fine[16][16];
};

} // namespace ctmfimpl
} // namespace

void FilterMedianEngine::ctmf_helper(const unsigned char *src, unsigned char *dst, int width, int height,
                                     int srcStep, int dstStep, int r, int cn, bool padLeft, bool padRight)
{
    using namespace ctmfimpl;
    const int n = width;
    const int m = height;
    if (n <= 0 || m <= 0 || cn <= 0 || !src || !dst)
        return;
    // At 127 a full window holds 255 x 255 = 65025 pixels, which fits a 16-bit counter; 128 would
    // give 66049 and wrap.
    r = qBound(0, r, kMaxRadius);
    // Half the window without its middle pixel. The median is the first value whose running count
    // exceeds t: with r = 1 the window has 9 pixels, t is 4, and the fifth smallest is taken.
    const int t = 2 * r * r + 2 * r;

    // Column histograms: the coarse part of column j of channel c at 16 * (n c + j),
    // the fine part of coarse bin k at 16 * (n (16 c + k) + j), so that one bin's
    // fine parts of neighbouring columns lie side by side.
    std::vector<Counter> hCoarse(size_t(16) * n * cn, 0);
    std::vector<Counter> hFine(size_t(16) * 16 * n * cn, 0);
    std::vector<KernelHistogram> H(static_cast<size_t>(cn));
    std::vector<int> luc(size_t(16) * cn);

    // A count of -1 removes a row: the conversion to an unsigned counter wraps, and adding it
    // wraps back to one less.
    auto countRow = [&](const unsigned char *row, int times) {
        for (int j = 0; j < n; ++j) {
            for (int c = 0; c < cn; ++c) {
                const int v = row[cn * j + c];
                hCoarse[size_t(16) * (size_t(n) * c + j) + (v >> 4)] += Counter(times);
                hFine[size_t(16) * (size_t(n) * (16 * c + (v >> 4)) + j) + (v & 15)] += Counter(times);
            }
        }
    };

    // Builds the window of the row above the picture, with row 0 repeated for what lies outside,
    // so that the main loop can start with its usual step. For r = 1 row 0 is counted three times;
    // at i = 0 one of these goes and row 1 comes in.
    countRow(src, r + 1);
    for (int i = 0; i < r; ++i)
        countRow(src + qint64(srcStep) * qMin(i, m - 1), 1);

    for (int i = 0; i < m; ++i) {
        // The row taken out must still hold the values it was counted with, so dst must not
        // overlap src.
        countRow(src + qint64(srcStep) * qMax(0, i - r - 1), -1);
        countRow(src + qint64(srcStep) * qMin(m - 1, i + r), 1);

        for (int c = 0; c < cn; ++c) {
            KernelHistogram &h = H[size_t(c)];
            std::memset(&h, 0, sizeof h);
            const Counter *coarseC = hCoarse.data() + size_t(16) * n * c;
            // Collects 2r columns, one short of a window, because the loop below adds column j + r
            // before it looks for the median. With padding, column 0 also stands in for the r
            // columns to its left.
            if (padLeft)
                muladd16(r, coarseC, h.coarse);
            for (int j = 0; j < (padLeft ? r : 2 * r); ++j)
                add16(coarseC + size_t(16) * qMin(j, n - 1), h.coarse);
            // Matches an update mark of 0: a window that ends just before column 0 consists of 2r
            // + 1 copies of that column.
            for (int k = 0; k < 16; ++k)
                muladd16(2 * r + 1, hFine.data() + size_t(16) * n * (16 * c + k), h.fine[k]);
            std::fill(luc.begin() + 16 * c, luc.begin() + 16 * c + 16, 0);
        }

        // Without padding the outer r columns are not written; the neighbouring stripe covers
        // them.
        const int jEnd = padRight ? n : n - r;
        for (int j = padLeft ? 0 : r; j < jEnd; ++j) {
            for (int c = 0; c < cn; ++c) {
                KernelHistogram &h = H[size_t(c)];
                const Counter *coarseC = hCoarse.data() + size_t(16) * n * c;
                int *lucC = luc.data() + 16 * c;
                add16(coarseC + size_t(16) * qMin(j + r, n - 1), h.coarse);

                int sum = 0;
                int k = 0;
                for (; k < 16; ++k) {
                    sum += h.coarse[k];
                    if (sum > t) {
                        // Takes the bin back out, so that sum counts only the pixels below it and
                        // the fine search can carry on from there.
                        sum -= h.coarse[k];
                        break;
                    }
                }
                k = qMin(k, 15);

                const Counter *fineK = hFine.data() + size_t(16) * n * (16 * c + k);
                Counter *segment = h.fine[k];
                // The mark is the column just past the window for which this fine bin was last
                // current. If that window no longer overlaps the present one, the bin is rebuilt
                // from 2r + 1 columns; otherwise it slides. With r = 2 and j = 10 the window is
                // columns 8 to 12: a mark of 8 rebuilds, a mark of 9 slides four columns.
                if (lucC[k] <= j - r) {
                    std::memset(segment, 0, 16 * sizeof(Counter));
                    for (int q = j - r; q < qMin(j + r + 1, n); ++q)
                        add16(fineK + size_t(16) * q, segment);
                    // Columns past the right edge count as copies of the last one.
                    if (j + r + 1 > n)
                        muladd16(j + r + 1 - n, fineK + size_t(16) * (n - 1), segment);
                } else {
                    for (int q = lucC[k]; q < j + r + 1; ++q) {
                        sub16(fineK + size_t(16) * qMax(q - 2 * r - 1, 0), segment);
                        add16(fineK + size_t(16) * qMin(q, n - 1), segment);
                    }
                }
                lucC[k] = j + r + 1;

                // Removes the leftmost column only after the search, leaving 2r columns for the
                // next pixel.
                sub16(coarseC + size_t(16) * qMax(j - r, 0), h.coarse);

                int b = 0;
                for (; b < 16; ++b) {
                    sum += segment[b];
                    if (sum > t)
                        break;
                }
                // Joins the two halves again: coarse bin 11 and fine bin 7 give 183.
                dst[qint64(dstStep) * i + cn * j + c] = static_cast<unsigned char>(16 * k + qMin(b, 15));
            }
        }
    }
}

void FilterMedianEngine::ctmf(const unsigned char *src, unsigned char *dst, int width, int height, int r, int cn)
{
    using namespace ctmfimpl;
    if (!src || !dst || width <= 0 || height <= 0 || cn <= 0)
        return;
    r = qBound(0, r, kMaxRadius);
    const int step = width;
    if (width <= 2 * r || 2 * r >= kStripeHistograms) {
        ctmf_helper(src, dst, width, height, step, step, r, cn, true, true);
        return;
    }
    // Neighbouring stripes overlap by 2r columns, so each advances by less than its size. A width
    // of 2000 with r = 10 gives 3 stripes of 680 columns starting at 0, 660 and 1320, which write
    // columns 0 to 669, 670 to 1329 and 1330 to 1999.
    const int stripes = int(std::ceil(double(width - 2 * r) / double(kStripeHistograms - 2 * r)));
    const int stripeSize = int(std::ceil(double(width + stripes * 2 * r - 2 * r) / double(stripes)));
    for (int i = 0; i < width; i += stripeSize - 2 * r) {
        int stripe = stripeSize;
        // A remainder narrower than one window could not form a stripe of its own, so the current
        // stripe takes it in and becomes the last.
        if (i + stripeSize - 2 * r >= width || width - (i + stripeSize - 2 * r) < 2 * r + 1)
            stripe = width - i;
        const bool last = stripe == width - i;
        ctmf_helper(src + cn * i, dst + cn * i, stripe, height, step, step, r, cn, i == 0, last);
        if (last)
            break;
    }
}

// endY is inclusive, so equal bounds filter one row. Rows outside the band are not read: at its
// top and bottom the band's own edge rows are repeated, as at the edges of a picture.
void FilterMedianEngine::ctmf_y(const unsigned char *src, unsigned char *dst, int width, int r, int cn, int startY,
                                int endY)
{
    if (!src || !dst || width <= 0 || startY < 0 || endY < startY)
        return;
    const qint64 offset = qint64(width) * startY;
    ctmf(src + offset, dst + offset, width, endY - startY + 1, r, cn);
}
