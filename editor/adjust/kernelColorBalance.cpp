#include "FilterColorBalanceEngine.h"
#include "FilterKernelRegistry.h"
#include "FilterThreadWorkerReq.h"
#include "KernelBand.h"
#include "KernelLuminosity.h"
#include "KernelShortcuts.h"
#include "Lut.h"
#include "kernelLut.h"

#include <cstring>
#include <vector>

namespace {

using KernelSimd::v8f;
using KernelSimd::v8i;
using KernelSimd::v8u;

// Three channel tables on the pixels of a row, each pixel's luminosity restored
// afterwards (ColorUtil::getL and setL, eight pixels at once), colours limited to
// the alpha; with stream the result goes around the caches. For processors
// without AVX2 and FMA (luminosityRowAvx2 serves those with them). The tables hold
// their entries divided by 255, as setL takes them, and are indexed by the
// pixels' bytes as they lie in memory (loads the processor does at once, where
// indices taken out of vector lanes cost an extraction each).
LV_KERNEL_CLONES void luminosityRow(const uint32_t *s, uint32_t *d, int width, const float (*t)[256], bool stream)
{
    const float *R = t[0], *G = t[1], *B = t[2];
    auto eight = [R, G, B](const uint32_t *px, uint32_t *out, bool toMemory) LV_KERNEL_LAMBDA {
        const auto *in = reinterpret_cast<const uint8_t *>(px);
        v8u w;
        std::memcpy(&w, in, sizeof w);
        v8i r = __builtin_convertvector((w >> 16) & 255, v8i);
        v8i g = __builtin_convertvector((w >> 8) & 255, v8i);
        v8i b = __builtin_convertvector(w & 255, v8i);
        const v8i l = KernelLuminosity::luminosity(r, g, b);
        // Bytes blue, green, red, alpha of each pixel (the processor is little-endian).
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel bytes in memory order");
        v8f fr, fg, fb;
        for (int j = 0; j < 8; ++j) {
            fr[j] = R[in[4 * j + 2]];
            fg[j] = G[in[4 * j + 1]];
            fb[j] = B[in[4 * j]];
        }
        KernelLuminosity::setLuminosityOfUnits(fr, fg, fb, l, r, g, b);
        KernelSimd::putEight(out,
                             KernelSimd::packPremultiplied(__builtin_convertvector(w >> 24, v8i), r, g, b), toMemory);
    };
    KernelSimd::forEightPixels(s, d, width, stream, eight);
}

#if defined(LV_LUMINOSITY_WIDE)
#define LV_BALANCE_WIDE __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")))

// Entry w of the 256-byte table q (four 64-byte quarters) for each byte of w: two
// two-register permutes and a blend on the index's top bit.
LV_BALANCE_WIDE LV_KERNEL_INLINE KernelLuminosity::v16u balanceLook(const __m512i *q, __m512i w, __mmask64 top)
{
    const __m512i low = _mm512_permutex2var_epi8(q[0], w, q[1]);
    const __m512i high = _mm512_permutex2var_epi8(q[2], w, q[3]);
    return KernelLuminosity::v16u(_mm512_mask_blend_epi8(top, low, high));
}

// The three tables on sixteen pixels at in (AVX-512), looked up in registers
// instead of 48 loads; with keep, luminosityRow's steps after them (each entry
// divided by 255, as the float tables hold it, by unitsOfBytes). Colours are
// limited to the alpha; with stream the result goes around the caches.
LV_BALANCE_WIDE LV_KERNEL_INLINE void balanceSixteen(const __m512i (*q)[4], const uint32_t *in, uint32_t *out,
                                                      bool keep, bool stream)
{
    using KernelLuminosity::v16i;
    using KernelLuminosity::v16u;
    const __m512i w = _mm512_loadu_si512(in);
    const __mmask64 top = _mm512_movepi8_mask(w);
    const v16u p = v16u(w);
    v16u o;
    if (keep) {
        const v16i sr = v16i((p >> 16) & 255), sg = v16i((p >> 8) & 255), sb = v16i(p & 255);
        v16i l;
        KernelLuminosity::luminosityOf(sr, sg, sb, l);
        v16i r = v16i((balanceLook(q[0], w, top) >> 16) & 255);
        v16i g = v16i((balanceLook(q[1], w, top) >> 8) & 255);
        v16i b = v16i(balanceLook(q[2], w, top) & 255);
        KernelLuminosity::setLuminosity16(r, g, b, l);
        const v16i a = v16i(p >> 24);
        o = v16u(b < a ? b : a) | v16u(g < a ? g : a) << 8 | v16u(r < a ? r : a) << 16 | v16u(a) << 24;
    } else {
        const v16u v = (balanceLook(q[0], w, top) & 0xff0000u) | (balanceLook(q[1], w, top) & 0xff00u)
                       | (balanceLook(q[2], w, top) & 0xffu);
        const v16u a = p >> 24;
        const __m512i alphas = __m512i(a | a << 8 | a << 16);
        o = v16u(_mm512_min_epu8(__m512i(v), alphas)) | a << 24;
    }
    if (stream)
        _mm512_stream_si512(reinterpret_cast<__m512i *>(out), __m512i(o));
    else
        _mm512_storeu_si512(out, __m512i(o));
}

// Pixels ahead of the group being worked whose line is asked for: the stream the
// processor's own prefetch keeps runs short of the work's pace.
constexpr int kBalanceAhead = 256;

// balanceSixteen along a row.
LV_BALANCE_WIDE void balanceRowWide(const uint32_t *s, uint32_t *d, int width, const unsigned char *const t[3],
                                    bool keep, bool stream)
{
    __m512i q[3][4];
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 4; ++k)
            q[c][k] = _mm512_loadu_si512(t[c] + 64 * k);
    }
    const bool streamed = stream && (reinterpret_cast<uintptr_t>(d) & 63) == 0;
    int x = 0;
    if (keep) {
        for (; x + 16 <= width; x += 16) {
            _mm_prefetch(reinterpret_cast<const char *>(s + x + kBalanceAhead), _MM_HINT_T0);
            balanceSixteen(q, s + x, d + x, true, streamed);
        }
    } else {
        for (; x + 16 <= width; x += 16) {
            _mm_prefetch(reinterpret_cast<const char *>(s + x + kBalanceAhead), _MM_HINT_T0);
            balanceSixteen(q, s + x, d + x, false, streamed);
        }
    }
    if (x < width) {
        uint32_t in[16] = {};
        uint32_t out[16];
        std::memcpy(in, s + x, size_t(width - x) * 4);
        balanceSixteen(q, in, out, keep, false);
        std::memcpy(d + x, out, size_t(width - x) * 4);
    }
}

bool balanceWideAvailable()
{
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi");
    return vbmi && KernelShortcuts::avx512();
}
#endif

#if defined(LV_LUMINOSITY_WIDE)
// The three tables as registers of sixteen entries (the same in both halves),
// for byte lookups by shuffles: entry i of table c at part i / 16, byte i % 16.
struct BalanceParts
{
    explicit BalanceParts(const unsigned char *const t[3])
    {
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i)
                part[c][i >> 4][i & 15] = part[c][i >> 4][16 + (i & 15)] = t[c][i];
        }
    }
    alignas(32) uint8_t part[3][16][32];
};

// Entry v of the n table parts from parts for each byte v (AVX2), v % 16 in
// low and the top bit of each byte of top[k] the bit 4 + k of v: the entry of
// each part by byte shuffles, then between the halves of the parts by a blend
// on the highest bit that tells them apart, nearest pairs first (few registers
// live).
LV_LUMINOSITY_AVX2 LV_KERNEL_INLINE __m256i lookedUp(const uint8_t (*parts)[32], int n, __m256i low,
                                                    const __m256i *top)
{
    if (n == 1)
        return _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i *>(parts[0])), low);
    const int level = n == 16 ? 3 : n == 8 ? 2 : n == 4 ? 1 : 0;
    return _mm256_blendv_epi8(lookedUp(parts, n / 2, low, top), lookedUp(parts + n / 2, n / 2, low, top), top[level]);
}

// Entry v of the table parts for each byte v of index: lookedUp, with the top
// bits brought by left shifts of the words by 3, 2, 1 and 0.
LV_LUMINOSITY_AVX2 LV_KERNEL_INLINE __m256i lookedUp(const uint8_t (*parts)[32], __m256i index)
{
    const __m256i top[4] = {_mm256_slli_epi16(index, 3), _mm256_slli_epi16(index, 2), _mm256_slli_epi16(index, 1),
                            index};
    return lookedUp(parts, 16, _mm256_and_si256(index, _mm256_set1_epi8(15)), top);
}

// The tables on the 32 pixels at in, as 0x00RRGGBB words at out, or with
// limited as the pixels with each colour limited to its alpha: the pixels'
// blue, green and red bytes gathered into a register each (four pixels of each
// of the four groups in each half), looked up, and put back. With stream the
// words go around the caches (out on a 32-byte boundary then), else out need
// not be on one.
LV_LUMINOSITY_AVX2 LV_KERNEL_INLINE void tabled32(const BalanceParts &tables, const uint32_t *in, uint32_t *out,
                                                 bool limited = false, bool stream = false)
{
    // Within each half of a group: the four blue bytes, then green, red, alpha
    // (and back: the order is its own inverse).
    const __m256i split = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                           13, 2, 6, 10, 14, 3, 7, 11, 15);
    __m256i x[4];
    for (int j = 0; j < 4; ++j)
        x[j] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 8 * j)), split);
    const __m256i bg01 = _mm256_unpacklo_epi32(x[0], x[1]), ra01 = _mm256_unpackhi_epi32(x[0], x[1]);
    const __m256i bg23 = _mm256_unpacklo_epi32(x[2], x[3]), ra23 = _mm256_unpackhi_epi32(x[2], x[3]);
    __m256i b = lookedUp(tables.part[2], _mm256_unpacklo_epi64(bg01, bg23));
    __m256i g = lookedUp(tables.part[1], _mm256_unpackhi_epi64(bg01, bg23));
    __m256i r = lookedUp(tables.part[0], _mm256_unpacklo_epi64(ra01, ra23));
    __m256i last = _mm256_setzero_si256();
    if (limited) {
        last = _mm256_unpackhi_epi64(ra01, ra23);
        b = _mm256_min_epu8(b, last);
        g = _mm256_min_epu8(g, last);
        r = _mm256_min_epu8(r, last);
    }
    const __m256i bgLow = _mm256_unpacklo_epi32(b, g), bgHigh = _mm256_unpackhi_epi32(b, g);
    const __m256i rLow = _mm256_unpacklo_epi32(r, last), rHigh = _mm256_unpackhi_epi32(r, last);
    const __m256i y[4] = {_mm256_unpacklo_epi64(bgLow, rLow), _mm256_unpackhi_epi64(bgLow, rLow),
                          _mm256_unpacklo_epi64(bgHigh, rHigh), _mm256_unpackhi_epi64(bgHigh, rHigh)};
    for (int j = 0; j < 4; ++j) {
        const __m256i o = _mm256_shuffle_epi8(y[j], split);
        if (stream)
            _mm256_stream_si256(reinterpret_cast<__m256i *>(out + 8 * j), o);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * j), o);
    }
}

// The tables alone on a row (AVX2), each colour limited to its alpha, by
// tabled32; with stream (and d on a 32-byte boundary) around the caches.
LV_LUMINOSITY_AVX2 void tableRowAvx2(const uint32_t *s, uint32_t *d, int width, const BalanceParts &tables,
                                     bool stream)
{
    const bool streamed = stream && (reinterpret_cast<uintptr_t>(d) & 31) == 0;
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        _mm_prefetch(reinterpret_cast<const char *>(s + x + kBalanceAhead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(s + x + kBalanceAhead + 16), _MM_HINT_T0);
        tabled32(tables, s + x, d + x, true, streamed);
    }
    if (x < width) {
        uint32_t padded[32] = {};
        uint32_t out[32];
        std::memcpy(padded, s + x, size_t(width - x) * 4);
        tabled32(tables, padded, out, true);
        std::memcpy(d + x, out, size_t(width - x) * 4);
    }
}

// Pixels whose tables the AVX2 rows look up before moving them to their
// luminosity.
constexpr int kBalanceChunk = 512;

// luminosityRow's result on the AVX2 processors with FMA: the tables on a
// stretch of the row by tabled32, then KernelLuminosity::luminosityRow8.
LV_LUMINOSITY_AVX2 void luminosityRowAvx2(const uint32_t *s, uint32_t *d, int width, const BalanceParts &tables,
                                          bool stream)
{
    alignas(32) uint32_t colours[kBalanceChunk];
    for (int x0 = 0; x0 < width; x0 += kBalanceChunk) {
        const int count = width - x0 < kBalanceChunk ? width - x0 : kBalanceChunk;
        int x = 0;
        for (; x + 32 <= count; x += 32)
            tabled32(tables, s + x0 + x, colours + x);
        if (x < count) {
            uint32_t padded[32] = {};
            std::memcpy(padded, s + x0 + x, size_t(count - x) * 4);
            tabled32(tables, padded, colours + x);
        }
        const uint32_t *c = colours;
        KernelLuminosity::luminosityRow8(s + x0, d + x0, count, stream,
                                         [c](int at, __m256i, __m256i &out)
                                             __attribute__((target("avx2,fma"), always_inline)) {
                                                 out = _mm256_load_si256(reinterpret_cast<const __m256i *>(c + at));
                                             });
    }
}
#endif

// The tables (with keep, then setL) on the pixels of the band's rows, rows shared
// out between the filter threads. Without keep only for the sixteen-lane rows
// and the AVX2 ones (kernelLut serves the others).
void balanceRows(FilterThreadWorkerReq *req, const QVariantMap &band, const unsigned char *const t[3], bool keep,
                 FilterThreadWorker *runner)
{
    const KernelBand::Rows own = KernelBand::rows(req, band, runner, true);
    if (own.first >= own.last)
        return;
    const int height = qMin(req->srcHeight, req->dstHeight);
    auto srcRow = [req](int y) { return reinterpret_cast<const uint32_t *>(req->src + qint64(y) * req->srcWidth * 4); };
    auto dstRow = [req](int y) { return reinterpret_cast<uint32_t *>(req->dst + qint64(y) * req->dstWidth * 4); };
    KernelBand::RowBlocks blocks(req, band, height, 16, 4, runner);
    int top = 0, bottom = 0;
#if defined(LV_LUMINOSITY_WIDE)
    if (balanceWideAvailable()) {
        const bool stream = KernelSimd::streamsResult(req->dstWidth, height);
        while (blocks.next(top, bottom)) {
            for (int y = top; y < bottom; ++y)
                balanceRowWide(srcRow(y), dstRow(y), req->srcWidth, t, keep, stream);
        }
        KernelSimd::endStream(stream);
        return;
    }
#endif
#if defined(LV_LUMINOSITY_WIDE)
    if (KernelShortcuts::avx2() && KernelShortcuts::fma()) {
        const BalanceParts tables(t);
        const bool stream = KernelSimd::streamsResult(req->dstWidth, height);
        while (blocks.next(top, bottom)) {
            for (int y = top; y < bottom; ++y) {
                if (keep)
                    luminosityRowAvx2(srcRow(y), dstRow(y), req->srcWidth, tables, stream);
                else
                    tableRowAvx2(srcRow(y), dstRow(y), req->srcWidth, tables, stream);
            }
        }
        KernelSimd::endStream(stream);
        return;
    }
#endif
    float units[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i)
            units[c][i] = float(t[c][i]) / 255.0f;
    }
    const bool stream = KernelSimd::streamsResult(req->dstWidth, height);
    while (blocks.next(top, bottom)) {
        for (int y = top; y < bottom; ++y)
            luminosityRow(srcRow(y), dstRow(y), req->srcWidth, units, stream);
    }
    KernelSimd::endStream(stream);
}

// The tables lut alone ("lutRgb" of band): the sixteen-lane or the AVX2 rows
// where the processor has them, else (and on the GPU) the "Lut" kernel.
void balanceTableRows(FilterThreadWorkerReq *req, const QVariantMap &band, const Lut &lut, FilterThreadWorker *runner)
{
#if defined(LV_LUMINOSITY_WIDE)
    if (!req->useOpenCL && (balanceWideAvailable() || (KernelShortcuts::avx2() && KernelShortcuts::fma()))) {
        const unsigned char *const t[3] = {lut.table(0), lut.table(1), lut.table(2)};
        balanceRows(req, band, t, false, runner);
        return;
    }
#endif
    Q_UNUSED(lut);
    kernelLut(req, band, runner);
}

// The red, green and blue tables of "lutRgb" on the band's rows; a missing or
// identity table copies the pixels as they are.
void kernelColorBalanceLut(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *lut = static_cast<const Lut *>(band.value(QStringLiteral("lutRgb")).value<void *>());
    if (lut && !lut->isIdentity() && !band.value(QStringLiteral("preserve_luminosity")).toBool()) {
        balanceTableRows(req, band, *lut, runner);
        return;
    }
    if (lut && !lut->isIdentity()) {
        const unsigned char *const t[3] = {lut->table(0), lut->table(1), lut->table(2)};
        balanceRows(req, band, t, true, runner);
        return;
    }
    const KernelBand::Rows rows = KernelBand::rows(req, band, runner, true);
    for (int y = rows.first; y < rows.last; ++y) {
        std::memcpy(req->dst + qint64(y) * req->dstWidth * 4, req->src + qint64(y) * req->srcWidth * 4,
                    size_t(req->srcWidth) * 4);
        runner->stepProgress();
    }
}

// Tables built in the band from the engine "engine" and the nine shifts; writes
// nothing without an engine.
void kernelColorBalance(FilterThreadWorkerReq *req, const QVariantMap &band, FilterThreadWorker *runner)
{
    const auto *engine = static_cast<const FilterColorBalanceEngine *>(band.value(QStringLiteral("engine")).value<void *>());
    if (!engine) {
        KernelBand::rows(req, band, runner, true);
        return;
    }
    static const char *const names[3] = {"red%1", "green%1", "blue%1"};
    Lut lut;
    for (int c = 0; c < 3; ++c) {
        int shifts[3];
        for (int r = 0; r < 3; ++r)
            shifts[r] = band.value(QString::fromLatin1(names[c]).arg(r)).toInt();
        for (int j = 0; j < 256; ++j)
            lut.table(c)[j] = uchar(engine->getValue(shifts, j) & 255);
    }
    const bool preserve = band.value(QStringLiteral("preserve_luminosity")).toBool();
    if (!preserve) {
        QVariantMap lutBand = band;
        lutBand.insert(QStringLiteral("lutRgb"), QVariant::fromValue<void *>(&lut));
        balanceTableRows(req, lutBand, lut, runner);
        return;
    }
    const unsigned char *const t[3] = {lut.table(0), lut.table(1), lut.table(2)};
    balanceRows(req, band, t, true, runner);
}

FilterParamSpec balanceSpec()
{
    FilterParamSpec spec;
    spec.setBands(FilterParamSpec::Bands::Rows)
        .addBool(QStringLiteral("preserve_luminosity"), false)
        .addPointer(QStringLiteral("engine"), true);
    for (const char *name : {"red%1", "green%1", "blue%1"}) {
        for (int r = 0; r < 3; ++r)
            spec.addInt(QString::fromLatin1(name).arg(r), 0, -100, 100);
    }
    return spec;
}

} // namespace

LV_FILTER_KERNEL("ColorBalanceLut", kernelColorBalanceLut, false,
                 FilterParamSpec()
                     .setBands(FilterParamSpec::Bands::Rows)
                     .addBool(QStringLiteral("preserve_luminosity"), false)
                     .addPointer(QStringLiteral("lutRgb"), false));
LV_FILTER_KERNEL("ColorBalance", kernelColorBalance, false, balanceSpec());
