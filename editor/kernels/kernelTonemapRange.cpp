#include "KernelBand.h"
#include "KernelShortcuts.h"
#include "KernelSimd.h"
#include "KernelTonemap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The range of the colour channels of 32-bit pixels and its stretch to 0 .. 255:
// the smallest and largest red, green or blue byte of the source (alpha left
// out), merged once per band, and the destination's colour channels mapped from
// a minimum-maximum range in place, each held at its pixel's alpha (a level
// below the minimum at 0: outside the range the minimum gave).

namespace KernelTonemap {

namespace {

LV_KERNEL_CLONES void rangeOfRow(const uint32_t *row, int width, int &lo, int &hi)
{
    uint32_t l = uint32_t(lo), h = uint32_t(hi);
    for (int x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        l = std::min(l, std::min(r, std::min(g, b)));
        h = std::max(h, std::max(r, std::max(g, b)));
    }
    lo = int(l);
    hi = int(h);
}

// The stretch of a channel level: (level − min) / range in single precision,
// times 255 in double, truncated, held within 0 .. 255.
int stretchOf(int level, int min, float range)
{
    const double v = double((float(level - min)) / range) * 255.0;
    return v <= 0.0 ? 0 : v >= 255.0 ? 255 : int(v);
}

// Each colour of a row stretched (stretchOf) and held at the pixel's alpha.
LV_KERNEL_CLONES void stretchRow(uint32_t *row, int width, int min, float range)
{
    using KernelSimd::v8f;
    using KernelSimd::v8i;
    using KernelSimd::v8u;
    typedef double v8d __attribute__((vector_size(64)));
    const v8i lowest = {min, min, min, min, min, min, min, min};
    const v8f by = {range, range, range, range, range, range, range, range};
    const v8i zero = {0, 0, 0, 0, 0, 0, 0, 0};
    const v8i top = {255, 255, 255, 255, 255, 255, 255, 255};
    // Vectors in and out by reference: a 256-bit value handed to or returned from
    // a function changes its ABI where AVX is not enabled for it.
    auto stretch = [&](const v8u &level, const v8i &alpha, v8u &out) {
        const v8f f = __builtin_convertvector(__builtin_convertvector(level, v8i) - lowest, v8f) / by;
        v8i v = __builtin_convertvector(__builtin_convertvector(f, v8d) * 255.0, v8i);
        v = v < zero ? zero : v;
        v = v > top ? top : v;
        out = __builtin_convertvector(v < alpha ? v : alpha, v8u);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        v8u p;
        std::memcpy(&p, row + x, sizeof p);
        const v8i a = __builtin_convertvector(p >> 24, v8i);
        v8u r, g, b;
        stretch((p >> 16) & 255, a, r);
        stretch((p >> 8) & 255, a, g);
        stretch(p & 255, a, b);
        const v8u out = (p & 0xff000000u) | r << 16 | g << 8 | b;
        std::memcpy(row + x, &out, sizeof out);
    }
    for (; x < width; ++x) {
        const uint32_t p = row[x];
        const int a = int(p >> 24);
        auto one = [&](uint32_t level) { return uint32_t(std::min(stretchOf(int(level), min, range), a)); };
        row[x] = (p & 0xff000000u) | one((p >> 16) & 255) << 16 | one((p >> 8) & 255) << 8 | one(p & 255);
    }
}

#if defined(__x86_64__)
// stretchRow without a division, from a range's levels (StretchShortcut): the
// stretch of a level at distance d = level - min (0 below min) is the floor of
// 255 d / range, taken by a 16-bit multiply-high and shift, less one where the
// single-precision quotient rounds below a whole number, read from a bit table
// of the 256 distances. Eight pixels at a time; returns the first pixel left.
struct StretchShortcut
{
    bool usable = false;
    uint8_t minimum = 0;
    uint16_t multiplier = 0;
    int shift = 0;
    uint8_t lessOne[32] = {}; // bit d & 7 of byte d >> 3
};

// The multiply-high floor of 255 d / range (held at 255), as the shortcut takes it.
int shortcutFloor(int d, uint16_t multiplier, int shift)
{
    return std::min(255, int((uint32_t(255 * d) * multiplier) >> 16 >> shift));
}

// The shortcut's numbers for min and range, usable when for every level its
// floor less its bit is stretchOf: checked over all 256 levels.
StretchShortcut stretchShortcut(int min, float range)
{
    StretchShortcut s;
    const int r = int(range);
    if (min < 0 || min > 255 || float(r) != range || r < 1 || r > 255)
        return s;
    for (int shift = 0; shift < 16 && !s.usable; ++shift) {
        const uint32_t multiplier = ((1u << (16 + shift)) + uint32_t(r) - 1) / uint32_t(r);
        if (multiplier > 0xffffu)
            break;
        bool fits = true;
        uint8_t bits[32] = {};
        for (int level = 0; level < 256 && fits; ++level) {
            const int d = std::max(level - min, 0);
            const int lessOne = shortcutFloor(d, uint16_t(multiplier), shift) - stretchOf(level, min, range);
            if (lessOne == 1)
                bits[d >> 3] |= uint8_t(1u << (d & 7));
            const bool set = bits[d >> 3] >> (d & 7) & 1;
            // Levels below min share distance 0, whose bit must agree.
            fits = (lessOne == 0 || lessOne == 1) && set == (lessOne == 1);
        }
        if (fits) {
            s.usable = true;
            s.minimum = uint8_t(min);
            s.multiplier = uint16_t(multiplier);
            s.shift = shift;
            std::memcpy(s.lessOne, bits, sizeof bits);
        }
    }
    return s;
}

__attribute__((target("avx2"))) int stretchRowAvx2(uint32_t *row, int width, const StretchShortcut &s)
{
    const __m256i minimum = _mm256_set1_epi8(char(s.minimum));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i by255 = _mm256_set1_epi16(255);
    const __m256i multiplier = _mm256_set1_epi16(short(s.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(s.shift);
    const __m128i bitsLow = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.lessOne));
    const __m128i bitsHigh = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.lessOne + 16));
    const __m256i lowBytes = _mm256_broadcastsi128_si256(bitsLow);
    const __m256i highBytes = _mm256_broadcastsi128_si256(bitsHigh);
    const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16,
                                           32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i alphaOf = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7,
                                             7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i alphaBytes = _mm256_set1_epi32(int(0xff000000u));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + x));
        const __m256i d = _mm256_subs_epu8(p, minimum);
        const __m256i low = _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), by255), multiplier);
        const __m256i high = _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), by255), multiplier);
        const __m256i floor = _mm256_packus_epi16(_mm256_srl_epi16(low, shift), _mm256_srl_epi16(high, shift));
        // Byte d >> 3 of the bit table (32 bytes in two shuffles), bit d & 7 of it.
        const __m256i group = _mm256_and_si256(_mm256_srli_epi16(d, 3), _mm256_set1_epi8(31));
        const __m256i bytes = _mm256_blendv_epi8(_mm256_shuffle_epi8(lowBytes, group), _mm256_shuffle_epi8(highBytes, group),
                                                 _mm256_cmpgt_epi8(group, _mm256_set1_epi8(15)));
        const __m256i bit = _mm256_shuffle_epi8(bitOf, _mm256_and_si256(d, _mm256_set1_epi8(7)));
        const __m256i stretched = _mm256_add_epi8(floor, _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit));
        const __m256i held = _mm256_min_epu8(stretched, _mm256_shuffle_epi8(p, alphaOf));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + x), _mm256_blendv_epi8(held, p, alphaBytes));
    }
    return x;
}
#endif

} // namespace

void kernelTonemapMinmaxRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    int *min = buffer<int>(band, "min");
    int *max = buffer<int>(band, "max");
    if (!min || !max || !req->src || req->srcWidth <= 0) {
        runner->initProgress(req, 0, 0);
        return;
    }
    const uint32_t *src = reinterpret_cast<const uint32_t *>(req->src);
    const int width = req->srcWidth;
    int lo = 255, hi = 0;
    // Rows taken as the threads come free; the band folds in the rows it did.
    KernelBand::eachFreeRow(req, band, runner, false,
                            [&](int y) { rangeOfRow(src + qint64(y) * width, width, lo, hi); });
    merge(runner, [&] {
        *min = std::min(*min, lo);
        *max = std::max(*max, hi);
    });
}

void kernelTonemapNormalizeRGB(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const int min = band.value(QStringLiteral("min")).toInt();
    const int max = band.value(QStringLiteral("max")).toInt();
    const float range = float(max) - float(min);
    // An empty range changes nothing.
    if (!(range > 0.0f) || !req->dst || req->dstWidth <= 0)
        return;
    uint32_t *dst = reinterpret_cast<uint32_t *>(req->dst);
    const int width = req->dstWidth;
#if defined(__x86_64__)
    StretchShortcut shortcut;
    if (KernelShortcuts::avx2())
        shortcut = stretchShortcut(min, range);
#endif
    KernelBand::eachFreeRow(req, band, runner, true, [&](int y) {
        uint32_t *row = dst + qint64(y) * width;
        int x = 0;
#if defined(__x86_64__)
        if (shortcut.usable)
            x = stretchRowAvx2(row, width, shortcut);
#endif
        stretchRow(row + x, width - x, min, range);
    });
}

} // namespace KernelTonemap
