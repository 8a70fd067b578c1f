/*
 * Keeps a colour table of up to kMaxSize points per axis, applies it to ARGB pixels by
 * interpolated or nearest lookup, fills it from a Hald image or a table file, and writes it as
 * cube or 3dl text. Entries sit at strides based on kMaxSize whatever the current size, and the
 * per-byte arrays that the lookups read must match lutsize, so size changes go through _setSize.
 * load picks a reader by extension; the reader sizes the table, fills the identity and then
 * overwrites entry by entry. Rows of pixels take an AVX2 path, eight at a time, where the
 * processor has it.
 */
#include "Lut3D.h"

#include "FS.h"
#include "KernelShortcuts.h"
#include "Lut3DText.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lut3DText;

namespace {

// The image holds one pixel per grid point, 512 x 512 = 262144 = 64 x 64 x 64, so neither constant
// can change without the other.
constexpr int kHaldSide = 512;
constexpr int kHaldPoints = 64;

// One axis of a lookup: the lower and upper grid index and the fraction between them.
struct Axis
{
    int lo;
    int hi;
    float f;
};

// The grid position of a coordinate 0..N-1: truncated, the upper neighbour at most N - 1.
Axis axisAt(float x, int n)
{
    // Past the last point lo and hi are the same index, so the fraction has no effect:
    // axisAt(32.5f, 33) gives 32, 32 and 0.5, and blending an entry with itself returns it. A
    // negative x keeps index 0 with a negative fraction, which would extrapolate, so callers pass
    // coordinates of 0 or more.
    const int last = qMax(n - 1, 0);
    int i = x > 0 ? int(x) : 0;
    i = qMin(i, last);
    return {i, qMin(i + 1, last), x - float(i)};
}

// v x 255 in double, rounded half up, within 0..limit.
inline uint32_t roundedChannelHalfUp(float v, uint32_t limit)
{
    const double x = std::floor(double(v) * 255.0 + 0.5);
    // The test is written as !(x > 0.0) so that NaN, which is not above 0, ends as 0 instead of
    // reaching the cast. With v = 0.5, x is 128; a limit of 100 lowers that to 100, as a
    // premultiplied colour may not exceed its alpha.
    const uint32_t q = !(x > 0.0) ? 0u : x < 255.0 ? uint32_t(x) : 255u;
    return q < limit ? q : limit;
}

inline uint32_t packPixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    // Nothing is masked here: an argument above 255 would spill into the neighbouring channel.
    return a << 24 | r << 16 | g << 8 | b;
}

// The identity Hald value of grid point i: i x 255 / 63 rounded half up.
inline int haldLevel(int i)
{
    // Point 1 gives 4.05 + 0.5, so 4; point 32 gives 129.52 + 0.5, so 130; point 63 gives 255.
    // Generator and loader share this rounding, which lets an untouched Hald image compare equal
    // byte for byte.
    return int(std::floor(i * 255.0 / 63.0 + 0.5));
}

} // namespace

// The storage has kAllocated floats for any table size and starts zeroed, so a size change only
// alters which entries are in use.
Lut3D::Lut3D()
    : table(new float[kAllocated]())
{
}

Lut3D::~Lut3D() = default;

// Sets the size and every per-byte array derived from it but leaves the entries alone; filling or
// swapping the table is the caller's part. lower, upper and fraction serve the trilinear lookup in
// floats, while offset and key hold the same position in exact integers for the tetrahedral one.
void Lut3D::_setSize(int n)
{
    lutsize = n;
    scale = double(n - 1) / 255.0;
    // Counted in floats: one step in red crosses a whole plane, one in green a row, one in blue a
    // single entry of three components.
    const int strides[3] = {kMaxSize * kMaxSize * 3, kMaxSize * 3, 3};
    for (int v = 0; v < 256; ++v) {
        const Axis a = axisAt(float(double(v) * scale), n);
        lower[v] = a.lo;
        upper[v] = a.hi;
        fraction[v] = a.f;
        // Measured in 255ths of a grid step the position is a whole number. With n = 33 and v =
        // 100, x = 3200, i = 12 and f = 140; with v = 255, x = 8160, i = 32 and f = 0, exactly the
        // last point.
        const int x = v * qMax(n - 1, 0);
        const int i = x / 255;
        const uint32_t f = uint32_t(x - i * 255);
        for (int k = 0; k < 3; ++k) {
            offset[k][v] = i * strides[k];
            // The fraction fills the top byte and the step the low 24 bits, so comparing keys as
            // unsigned numbers sorts the axes by fraction and carries each step along. The step is
            // 0 at the last index, which keeps a lookup from moving past the table's edge.
            key[k][v] = f << 24 | uint32_t(i < n - 1 ? strides[k] : 0);
        }
    }
}

// Writes just the lutsize points per axis in use; storage outside that cube keeps what it held.
// Readers call this before parsing, so an entry the file leaves out maps to itself.
void Lut3D::_fillIdentity()
{
    const int n = lutsize;
    // A one-point table has no step: its single entry is black.
    const float step = n > 1 ? float(1.0 / (n - 1)) : 0.0f;
    for (int r = 0; r < n; ++r) {
        for (int g = 0; g < n; ++g) {
            float *e = table.get() + _offset(r, g, 0);
            for (int b = 0; b < n; ++b, e += 3) {
                e[0] = float(r) * step;
                e[1] = float(g) * step;
                e[2] = float(b) * step;
            }
        }
    }
}

void Lut3D::reset(int n)
{
    // The size must be set first, since _fillIdentity reads lutsize. Sizes out of range are pulled
    // in: reset(0) gives a two-point identity.
    _setSize(qBound(2, n, kMaxSize));
    _fillIdentity();
}

// Reinterprets the storage without resampling: going from 33 to 17 keeps the first 17 points of
// each axis, not every second one as resize does. Unlike reset it accepts a size of 1.
void Lut3D::setLutsize(int n)
{
    _setSize(qBound(1, n, kMaxSize));
}

// ---------------------------------------------------------------------------
// Interpolation

namespace {

// Trilinear blend of the eight entries around a point: four blends along red, two along green, one
// along blue. The address formula has to agree with the strides in _setSize. Results are not
// clamped, so entries outside 0..1 pass through and the rounding step bounds them later.
inline void blendLinear(const float *table, const Axis &r, const Axis &g, const Axis &b, float out[3])
{
    auto at = [table](int ri, int gi, int bi) { return table + ((ri * Lut3D::kMaxSize + gi) * Lut3D::kMaxSize + bi) * 3; };
    const float *c000 = at(r.lo, g.lo, b.lo), *c100 = at(r.hi, g.lo, b.lo);
    const float *c010 = at(r.lo, g.hi, b.lo), *c110 = at(r.hi, g.hi, b.lo);
    const float *c001 = at(r.lo, g.lo, b.hi), *c101 = at(r.hi, g.lo, b.hi);
    const float *c011 = at(r.lo, g.hi, b.hi), *c111 = at(r.hi, g.hi, b.hi);
    for (int k = 0; k < 3; ++k) {
        const float x00 = c000[k] + (c100[k] - c000[k]) * r.f;
        const float x10 = c010[k] + (c110[k] - c010[k]) * r.f;
        const float x01 = c001[k] + (c101[k] - c001[k]) * r.f;
        const float x11 = c011[k] + (c111[k] - c011[k]) * r.f;
        const float y0 = x00 + (x10 - x00) * g.f;
        const float y1 = x01 + (x11 - x01) * g.f;
        out[k] = y0 + (y1 - y0) * b.f;
    }
}

} // namespace

// Takes grid coordinates 0..lutsize - 1, not colour values 0..1; resize, the writers and
// _remapInputs scale their inputs before calling.
void Lut3D::_interpolateLinear(float xr, float xg, float xb, float out[3]) const
{
    blendLinear(table.get(), axisAt(xr, lutsize), axisAt(xg, lutsize), axisAt(xb, lutsize), out);
}

// The same blend for byte inputs, with the grid positions read from the arrays of _setSize instead
// of being worked out per pixel. Each argument indexes 256 entries, so it must be 0..255.
void Lut3D::_linearAtBytes(int r, int g, int b, float out[3]) const
{
    blendLinear(table.get(), {lower[r], upper[r], fraction[r]}, {lower[g], upper[g], fraction[g]},
                {lower[b], upper[b], fraction[b]}, out);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace {

// Pixels per chunk of the row lookup: its corners and weights are worked out for
// the whole chunk first, then blended, so that the loads of one pass do not wait on
// the arithmetic of the other.
constexpr int kChunk = 256;

// Corners and weights of a chunk, one array per corner of the tetrahedron: the
// storage offset (in floats) and the weight (in 255ths, exact) of each pixel.
struct Corners
{
    // The 32-byte alignment is required by the aligned stores in corners8, which write at
    // multiples of eight elements.
    alignas(32) int32_t index[4][kChunk];
    alignas(32) float weight[4][kChunk];
};

// One axis of eight pixels, from the byte v of each: v x (N - 1) = 255 i + f, the
// storage offset of grid index i, and the key of getValue (f above the step to
// index i + 1, 0 at the last index).
struct Axis8
{
    __m256i offset;
    __m256i key;
};

__attribute__((target("avx2"))) inline Axis8 axis8(__m256i v, __m256i last, __m256i stride)
{
    // Bytes, indices and strides fit in 16 bits with the upper half zero: one
    // multiply-add gives the 32-bit product.
    const __m256i x = _mm256_madd_epi16(v, last);
    // x / 255 for 0 <= x < 65535: (x + 1 + (x >> 8)) >> 8.
    const __m256i i = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
    // This is x - 255 i, written as x - 256 i + i to avoid a multiplication. For x = 3200 the line
    // above gives (3200 + 1 + 12) >> 8 = 12, and here 3200 - 3072 + 12 = 140, the same pair
    // _setSize stores for byte 100 at 33 points.
    const __m256i f = _mm256_add_epi32(_mm256_sub_epi32(x, _mm256_slli_epi32(i, 8)), i);
    // Where i has reached the last index the mask is zero and the step vanishes, matching the key
    // array.
    const __m256i step = _mm256_and_si256(_mm256_cmpgt_epi32(last, i), stride);
    return {_mm256_madd_epi16(i, stride), _mm256_or_si256(_mm256_slli_epi32(f, 24), step)};
}

// The corners and weights of getValue for count pixels (a multiple of 8, at most
// kChunk), eight at a time.
__attribute__((target("avx2"))) void corners8(int lutsize, const uint32_t *src, int count, Corners &c)
{
    const __m256i last = _mm256_set1_epi32(qMax(lutsize - 1, 0));
    const __m256i strideR = _mm256_set1_epi32(Lut3D::kMaxSize * Lut3D::kMaxSize * 3);
    const __m256i strideG = _mm256_set1_epi32(Lut3D::kMaxSize * 3);
    const __m256i strideB = _mm256_set1_epi32(3);
    const __m256i byte = _mm256_set1_epi32(255);
    const __m256i low24 = _mm256_set1_epi32(0xffffff);
    for (int x = 0; x < count; x += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x));
        const Axis8 r = axis8(_mm256_and_si256(_mm256_srli_epi32(px, 16), byte), last, strideR);
        const Axis8 g = axis8(_mm256_and_si256(_mm256_srli_epi32(px, 8), byte), last, strideG);
        const Axis8 b = axis8(_mm256_and_si256(px, byte), last, strideB);
        // Keys sort by fraction: the largest, middle and smallest, with their steps.
        const __m256i hi = _mm256_max_epu32(r.key, g.key);
        const __m256i lo = _mm256_min_epu32(r.key, g.key);
        // Comparisons are unsigned because a fraction of 128 or more sets the top bit, which a
        // signed compare would read as negative. Axes with equal fractions may come out in either
        // order: the corner between them then has weight 0.
        const __m256i kMax = _mm256_max_epu32(hi, b.key);
        const __m256i kMid = _mm256_max_epu32(lo, _mm256_min_epu32(hi, b.key));
        const __m256i kMin = _mm256_min_epu32(lo, b.key);
        const __m256i fMax = _mm256_srli_epi32(kMax, 24);
        const __m256i fMid = _mm256_srli_epi32(kMid, 24);
        const __m256i fMin = _mm256_srli_epi32(kMin, 24);
        // Summing whole keys may overflow the top byte, but carries only move upwards, so the low
        // 24 bits still hold the sum of the three steps.
        const __m256i all = _mm256_and_si256(_mm256_add_epi32(_mm256_add_epi32(r.key, g.key), b.key), low24);
        const __m256i i0 = _mm256_add_epi32(_mm256_add_epi32(r.offset, g.offset), b.offset);
        // The walk goes from the base corner along the axis with the largest fraction, then the
        // middle one, and ends at the corner reached by all three steps.
        const __m256i i1 = _mm256_add_epi32(i0, _mm256_and_si256(kMax, low24));
        _mm256_store_si256(reinterpret_cast<__m256i *>(c.index[0] + x), i0);
        _mm256_store_si256(reinterpret_cast<__m256i *>(c.index[1] + x), i1);
        _mm256_store_si256(reinterpret_cast<__m256i *>(c.index[2] + x), _mm256_add_epi32(i1, _mm256_and_si256(kMid, low24)));
        _mm256_store_si256(reinterpret_cast<__m256i *>(c.index[3] + x), _mm256_add_epi32(i0, all));
        // The four weights add up to 255. Fractions of 200 for red, 50 for green and 120 for blue
        // give 55, 80, 70 and 50, for the base, the base plus red, plus red and blue, and plus all
        // three. With entries on a 0..1 scale the weighted sum is already a 0..255 level.
        _mm256_store_ps(c.weight[0] + x, _mm256_cvtepi32_ps(_mm256_sub_epi32(byte, fMax)));
        _mm256_store_ps(c.weight[1] + x, _mm256_cvtepi32_ps(_mm256_sub_epi32(fMax, fMid)));
        _mm256_store_ps(c.weight[2] + x, _mm256_cvtepi32_ps(_mm256_sub_epi32(fMid, fMin)));
        _mm256_store_ps(c.weight[3] + x, _mm256_cvtepi32_ps(fMin));
    }
}

// The blended colour of pixel j: its four corners with their weights, in the order
// of getValue (no fused multiply-add). Each corner is read as four floats, its
// three and one beyond (the storage has room for it).
__attribute__((target("avx2"), always_inline)) inline __m128 blend1(const float *table, const Corners &c, int j)
{
    auto term = [&](int k) __attribute__((target("avx2"), always_inline)) {
        return _mm_mul_ps(_mm_broadcast_ss(&c.weight[k][j]), _mm_loadu_ps(table + c.index[k][j]));
    };
    // Float addition is not associative, so regrouping these sums could change the last bit and
    // move a level by one.
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(term(0), term(1)), term(2)), term(3));
}

// The levels of pixels j (low half) and j + 4 (high half): + 0.5, above 255 to 255,
// truncated. NaN and values below 0 end as 0 in the saturating packs that follow.
__attribute__((target("avx2"), always_inline)) inline __m256i levels2(const float *table, const Corners &c, int j)
{
    // Pixels j and j + 4 are paired because the AVX2 packs in blend8 work within each 128-bit
    // half; this pairing leaves 0..3 and 4..7 in order with no permute afterwards.
    const __m256 v = _mm256_insertf128_ps(_mm256_castps128_ps256(blend1(table, c, j)), blend1(table, c, j + 4), 1);
    // The operand order matters: _mm256_min_ps returns its second operand when either is NaN, so
    // NaN survives, converts to the most negative integer and is packed to 0. With the operands
    // swapped it would become 255.
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_set1_ps(255.0f), _mm256_add_ps(v, _mm256_set1_ps(0.5f))));
}

// The pixels of a chunk from its corners: alpha kept, colours at most the alpha.
__attribute__((target("avx2"))) void blend8(const float *table, const Corners &c, const uint32_t *src, uint32_t *dst,
                                            int count)
{
    // Red, green, blue, x of each entry to blue, green, red, x of each pixel word.
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    // Copies each pixel's alpha into all four of its bytes, so a single bytewise minimum can limit
    // the three colours and leave alpha equal to itself.
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                            7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i alphaByte = _mm256_set1_epi32(int(0xff000000u));
    for (int x = 0; x < count; x += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x));
        // Pixels 0..3 in the low half, 4..7 in the high half, in memory order.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(levels2(table, c, x), levels2(table, c, x + 1)),
                                                  _mm256_packs_epi32(levels2(table, c, x + 2), levels2(table, c, x + 3)));
        // The fourth byte comes from the float beyond the entry and means nothing here, so it is
        // cleared before the source alpha is put in its place.
        const __m256i colour = _mm256_andnot_si256(alphaByte, _mm256_shuffle_epi8(bytes, order));
        const __m256i out = _mm256_min_epu8(_mm256_or_si256(colour, _mm256_and_si256(px, alphaByte)),
                                            _mm256_shuffle_epi8(px, alphas));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x), out);
    }
}

// The tetrahedral lookup of getValue on count pixels, a multiple of 8.
void tetrahedral8(const float *table, int lutsize, const uint32_t *src, uint32_t *dst, int count)
{
    // Left uninitialised on purpose of speed only in the sense that corners8 writes the first n
    // elements of every array before blend8 reads them. Both passes read src, the first for the
    // colours and the second for alpha.
    Corners c;
    for (int x = 0; x < count; x += kChunk) {
        const int n = qMin(kChunk, count - x);
        corners8(lutsize, src + x, n, c);
        blend8(table, c, src + x, dst + x, n);
    }
}

} // namespace

void Lut3D::getValues(const uint32_t *src, uint32_t *dst, int count) const
{
    int done = 0;
    if (count >= 8 && KernelShortcuts::avx2()) {
        // Rounds down to a multiple of 8, as the vector code takes no partial group: of 21 pixels,
        // 16 go through it and the loop below handles the other 5.
        done = count & ~7;
        tetrahedral8(table.get(), lutsize, src, dst, done);
    }
    for (int x = done; x < count; ++x)
        dst[x] = getValue(src[x]);
}
#else
void Lut3D::getValues(const uint32_t *src, uint32_t *dst, int count) const
{
    for (int x = 0; x < count; ++x)
        dst[x] = getValue(src[x]);
}
#endif

uint32_t Lut3D::getLinearValue(const uint32_t &pixel) const
{
    // The colour bytes are looked up as stored, without dividing by alpha; alpha itself passes
    // through and caps the three results.
    const uint32_t a = pixel >> 24;
    float c[3];
    _linearAtBytes((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, c);
    return packPixel(a, roundedChannelHalfUp(c[0], a), roundedChannelHalfUp(c[1], a),
                     roundedChannelHalfUp(c[2], a));
}

uint32_t Lut3D::getNearestValue(const uint32_t &pixel) const
{
    const uint32_t a = pixel >> 24;
    const int last = qMax(lutsize - 1, 0);
    auto nearest = [this, last](uint32_t byte) {
        // Adding 0.5 before truncation picks the closer grid point: byte 100 at 33 points lies at
        // 12.55, and int(13.05) is 13. The bound keeps the index within the table.
        const float x = float(double(byte) * scale) + 0.5f;
        return qBound(0, int(x), last);
    };
    const float *e = entry(nearest((pixel >> 16) & 255), nearest((pixel >> 8) & 255), nearest(pixel & 255));
    return packPixel(a, roundedChannelHalfUp(e[0], a), roundedChannelHalfUp(e[1], a), roundedChannelHalfUp(e[2], a));
}

// Resamples the current table onto n points per axis by trilinear interpolation. A size out of
// range, the present size or a failed allocation leaves the table as it was, without a report, so
// lutsize is what tells whether it changed.
void Lut3D::resize(int n)
{
    if (n < 2 || n > kMaxSize || n == lutsize)
        return;
    std::unique_ptr<float[]> fresh(new (std::nothrow) float[kAllocated]());
    if (!fresh)
        return;
    // Distance between new points on the old grid: from 33 to 17 points it is 2, so every second
    // entry is taken unchanged; from 17 to 33 it is 0.5, so entries are blended in between.
    const double step = double(qMax(lutsize - 1, 0)) / double(n - 1);
    for (int r = 0; r < n; ++r) {
        for (int g = 0; g < n; ++g) {
            for (int b = 0; b < n; ++b)
                _interpolateLinear(float(r * step), float(g * step), float(b * step), fresh.get() + _offset(r, g, b));
        }
    }
    // Swap and new size come last, because _interpolateLinear reads both the old table and the old
    // lutsize during the loops.
    table.swap(fresh);
    _setSize(n);
}

void Lut3D::negative()
{
    // A one-point table is left as it is.
    if (lutsize < 2)
        return;
    for (int r = 0; r < lutsize; ++r) {
        for (int g = 0; g < lutsize; ++g) {
            float *e = table.get() + _offset(r, g, 0);
            // One run covers all blue points of a row, three components each. Nothing is clamped:
            // 1.25 becomes -0.25, and a second call brings it back.
            for (int k = 0; k < lutsize * 3; ++k)
                e[k] = 1 - e[k];
        }
    }
}

// ---------------------------------------------------------------------------
// Hald images

QImage Lut3D::generateHaldImage()
{
    QImage image(kHaldSide, kHaldSide, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    int levels[kHaldPoints];
    for (int i = 0; i < kHaldPoints; ++i)
        levels[i] = haldLevel(i);
    for (int b = 0; b < kHaldPoints; ++b) {
        for (int g = 0; g < kHaldPoints; ++g) {
            // Red runs fastest, then green, then blue. For b = 1 and g = 9, p = 4096 + 576 = 4672,
            // which is row 9, column 64. A run of 64 reds stays within one row because 512 is a
            // multiple of 64.
            const int p = b * 4096 + g * 64;
            auto *line = reinterpret_cast<uint32_t *>(image.scanLine(p / kHaldSide)) + p % kHaldSide;
            for (int r = 0; r < kHaldPoints; ++r)
                line[r] = packPixel(255, uint32_t(levels[r]), uint32_t(levels[g]), uint32_t(levels[b]));
        }
    }
    return image;
}

bool Lut3D::isHaldImageSize(const QImage &image)
{
    return image.width() == kHaldSide && image.height() == kHaldSide;
}

// Returns whether the image differs from the one generateHaldImage makes. False also covers a
// wrong size and a failed conversion; in those two cases the table is the exact identity, whereas
// an unchanged image leaves byte-rounded entries such as 4 / 255 for point 1 instead of 1 / 63.
bool Lut3D::loadFromHaldimage(const QImage &image)
{
    _setSize(kHaldPoints);
    if (!isHaldImageSize(image)) {
        _fillIdentity();
        return false;
    }
    // The pixels are read as 0xAARRGGBB words, as every filter result holds them.
    QImage words = image;
    const QImage::Format format = image.format();
    // These three formats share the 32-bit word layout and can be read in place. Others are
    // converted first, as the loop below takes four bytes per pixel.
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32
        && format != QImage::Format_RGB32)
        words = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (words.isNull()) {
        _fillIdentity();
        return false;
    }
    int levels[kHaldPoints];
    for (int i = 0; i < kHaldPoints; ++i)
        levels[i] = haldLevel(i);
    bool changed = false;
    for (int b = 0; b < kHaldPoints; ++b) {
        for (int g = 0; g < kHaldPoints; ++g) {
            const int p = b * 4096 + g * 64;
            const auto *line = reinterpret_cast<const uint32_t *>(words.constScanLine(p / kHaldSide)) + p % kHaldSide;
            for (int r = 0; r < kHaldPoints; ++r) {
                const uint32_t px = line[r];
                const int red = (px >> 16) & 255, green = (px >> 8) & 255, blue = px & 255;
                float *e = table.get() + _offset(r, g, b);
                e[0] = float(red / 255.0);
                e[1] = float(green / 255.0);
                e[2] = float(blue / 255.0);
                // Bytes are compared, not the floats, so rounding in the division cannot make an
                // identity image look changed. Alpha is not looked at.
                changed = changed || red != levels[r] || green != levels[g] || blue != levels[b];
            }
        }
    }
    return changed;
}

// ---------------------------------------------------------------------------
// Writers

namespace {

constexpr char kCreatedBy[] = "# Created by LumivandraX\n";

// A component of a 3dl file: v x 4095 rounded half up, not limited to 12 bits.
long long twelveBit(float v)
{
    const double x = std::floor(double(v) * 4095.0 + 0.5);
    // The bound precedes the cast because converting a double outside the integer's range is
    // undefined. Values over 1 keep their excess: 1.5 becomes 6143.
    return (long long)(qBound(-2147483648.0, x, 2147483647.0));
}

} // namespace

bool Lut3D::writeCube(const QString &path, int n) const
{
    if (n < 2 || n > kMaxSize)
        return false;
    QByteArray text;
    text.reserve(n * n * n * 30 + 128);
    text.append(kCreatedBy);
    text.append("DOMAIN_MIN 0.0\nDOMAIN_MAX 1.0\nLUT_3D_SIZE ");
    text.append(QByteArray::number(n)).append('\n');
    // Maps the n output points onto the current grid, so a table can be written at another size
    // without being changed; with n equal to lutsize it is 1 and the entries are written as they
    // are.
    const double s = double(qMax(lutsize - 1, 0)) / double(n - 1);
    float c[3];
    for (int b = 0; b < n; ++b) {
        for (int g = 0; g < n; ++g) {
            // Red is the innermost loop here, the order in which parse_cube assigns rows; write3dl
            // runs blue innermost.
            for (int r = 0; r < n; ++r) {
                _interpolateLinear(float(r * s), float(g * s), float(b * s), c);
                appendShortest(text, c[0]);
                text.append(' ');
                appendShortest(text, c[1]);
                text.append(' ');
                appendShortest(text, c[2]);
                text.append('\n');
            }
        }
    }
    return FS::replaceFile(path, text);
}

bool Lut3D::write3dl(const QString &path, int n) const
{
    if (n < 2 || n > kMaxSize)
        return false;
    QByteArray text;
    text.reserve(n * n * n * 16 + 512);
    text.append(kCreatedBy);
    for (int i = 0; i < n; ++i) {
        if (i)
            text.append(' ');
        // The levels end at 1023 while the entries are scaled to 4095. parse_3dl divides by 4095
        // whenever the last level is lower than that, so a written table reads back on the same
        // scale. For 17 points the line starts 0 64 128.
        text.append(QByteArray::number(qint64(std::floor(i * 1023.0 / (n - 1) + 0.5))));
    }
    text.append('\n');
    const double s = double(qMax(lutsize - 1, 0)) / double(n - 1);
    float c[3];
    for (int r = 0; r < n; ++r) {
        for (int g = 0; g < n; ++g) {
            for (int b = 0; b < n; ++b) {
                _interpolateLinear(float(r * s), float(g * s), float(b * s), c);
                text.append(QByteArray::number(twelveBit(c[0]))).append(' ');
                text.append(QByteArray::number(twelveBit(c[1]))).append(' ');
                text.append(QByteArray::number(twelveBit(c[2]))).append('\n');
            }
        }
    }
    return FS::replaceFile(path, text);
}

// ---------------------------------------------------------------------------
// Readers

bool Lut3D::load(const QString &path)
{
    mError.clear();
    if (path.isEmpty()) {
        mError = QStringLiteral("no file was named");
        return false;
    }
    // The extension is what follows the last dot, in lower case: "a.b.CUBE" gives "cube". It alone
    // decides the format; the content is not probed.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    bool (Lut3D::*reader)(QFile &) = nullptr;
    if (extension == QLatin1String("dat"))
        reader = &Lut3D::parse_dat;
    else if (extension == QLatin1String("3dl"))
        reader = &Lut3D::parse_3dl;
    else if (extension == QLatin1String("cube"))
        reader = &Lut3D::parse_cube;
    else if (extension == QLatin1String("m3d") || extension == QLatin1String("mga"))
        reader = &Lut3D::parse_m3d;
    else if (extension == QLatin1String("look"))
        reader = &Lut3D::parse_look;
    else {
        mError = QStringLiteral("\"%1\" is not the extension of a table file (cube, 3dl, dat, m3d, mga, look)")
                     .arg(extension);
        return false;
    }

    // Only a regular file within the size cap is read; opening without blocking
    // keeps a named pipe from holding the thread.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        mError = QStringLiteral("the file cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st;
    // The check goes through the open descriptor, so it describes the very file that is then read,
    // even if the path is replaced meanwhile. st is filled only on success, which is why statted
    // is tested before its fields.
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
        mError = !statted                ? QStringLiteral("the file cannot be read")
                 : !S_ISREG(st.st_mode) ? QStringLiteral("it is not a regular file")
                                        : QStringLiteral("the file is larger than %1 MiB").arg(kMaxFileBytes >> 20);
        ::close(fd);
        return false;
    }
    QFile file;
    // From a successful open on, QFile owns the descriptor and closes it; until then each early
    // return closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        mError = QStringLiteral("the file cannot be read");
        ::close(fd);
        return false;
    }
    // The readers work directly on the table, so after a false result it may hold the new size
    // with some entries read and the rest identity; mError names the reason.
    const bool ok = (this->*reader)(file);
    file.close();
    return ok;
}

bool Lut3D::parse_dat(QFile &file)
{
    LineReader in(file, kMaxFileBytes);
    if (!in.nextNonBlank()) {
        mError = QStringLiteral("the file holds no entries");
        return false;
    }
    // The size used when the first line is not a 3DLUTSIZE header.
    int n = 33;
    if (in.startsWith("3DLUTSIZE")) {
        n = integerLiteral(in.line() + 9);
        if (n > kMaxSize || n < 1) {
            mError = QStringLiteral("3DLUTSIZE %1 is outside 1..%2").arg(n).arg(kMaxSize);
            return false;
        }
        if (!in.nextNonBlank()) {
            mError = QStringLiteral("the file holds no entries after 3DLUTSIZE");
            return false;
        }
    }
    _setSize(n);
    _fillIdentity();
    // The current line already is the first entry, either because there was no header or because
    // the header branch moved on, so the first pass must not advance the reader.
    bool first = true;
    for (int r = 0; r < n; ++r) {
        for (int g = 0; g < n; ++g) {
            for (int b = 0; b < n; ++b) {
                const int entry = (r * n + g) * n + b;
                if (!first && !in.nextNonBlank()) {
                    mError = QStringLiteral("the file ends after %1 of the %2 entries").arg(entry).arg(n * n * n);
                    return false;
                }
                first = false;
                // A value that does not parse ends the line: it and those after it
                // keep the identity.
                float v[3];
                bool nonFinite = false;
                const int count = scanFloats(in.line(), v, 3, &nonFinite);
                if (nonFinite) {
                    mError = QStringLiteral("entry %1 holds a value that is not a finite number").arg(entry + 1);
                    return false;
                }
                std::copy(v, v + count, table.get() + _offset(r, g, b));
            }
        }
    }
    return true;
}

// Bakes a per-channel input mapping into the table, so that lookups need no extra step. map takes
// a channel and a value 0..1 and returns a coordinate on the present grid. The result has kMaxSize
// points, to follow a curved mapping as closely as the storage allows. If allocation fails, table
// and size stay unmapped.
template <typename Map> void Lut3D::_remapInputs(const Map &map)
{
    std::unique_ptr<float[]> fresh(new (std::nothrow) float[kAllocated]());
    if (!fresh)
        return;
    const float step = 1.0f / float(kMaxSize - 1);
    float x[3][kMaxSize];
    // Each channel is mapped on its own, so kMaxSize values per channel are enough and map is not
    // called for every entry.
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < kMaxSize; ++i)
            x[k][i] = map(k, float(i) * step);
    }
    for (int r = 0; r < kMaxSize; ++r) {
        for (int g = 0; g < kMaxSize; ++g) {
            for (int b = 0; b < kMaxSize; ++b)
                _interpolateLinear(x[0][r], x[1][g], x[2][b], fresh.get() + _offset(r, g, b));
        }
    }
    table.swap(fresh);
    _setSize(kMaxSize);
}

namespace {

// The input range of a table: per channel, the values that meet its first and its
// last grid point.
struct InputRange
{
    float low[3] = {0, 0, 0};
    float high[3] = {1, 1, 1};
    bool given = false;

    bool isUnit() const
    {
        for (int k = 0; k < 3; ++k) {
            if (low[k] != 0 || high[k] != 1)
                return false;
        }
        return true;
    }
    bool isValid() const
    {
        for (int k = 0; k < 3; ++k) {
            // Written as !(high > low) so that equal bounds and NaN fail too. The difference must
            // also be finite: -3e38 to 3e38 are valid floats whose distance overflows, and
            // coordinate divides by it.
            if (!(high[k] > low[k]) || !std::isfinite(high[k] - low[k]))
                return false;
        }
        return true;
    }
    // The grid coordinate 0..n-1 of value v on channel k, clamped.
    float coordinate(int k, float v, int n) const
    {
        // With a range of -1..3 and 33 points, the value 1 gives 2 / 4 x 32 = 16. Values outside
        // the range stop at the first or last point.
        const float x = (v - low[k]) / (high[k] - low[k]) * float(n - 1);
        return x > 0 ? (x < float(n - 1) ? x : float(n - 1)) : 0.0f;
    }
};

// "a b" of an input range keyword: one range for all three channels.
bool readRangePair(const char *text, InputRange *range)
{
    float v[2];
    bool nonFinite = false;
    // The range is written only after both numbers were read, so a failure leaves its earlier
    // bounds.
    if (scanFloats(text, v, 2, &nonFinite) != 2)
        return false;
    for (int k = 0; k < 3; ++k) {
        range->low[k] = v[0];
        range->high[k] = v[1];
    }
    range->given = true;
    return true;
}

} // namespace

bool Lut3D::parse_cube(QFile &file)
{
    // The largest one-dimensional table read.
    constexpr int kMax1D = 65536;
    LineReader in(file, kMaxFileBytes);
    // DOMAIN_MIN and DOMAIN_MAX give the input range of the table; a file with a
    // one-dimensional table before the three-dimensional one gives each its own range.
    InputRange domain;
    InputRange range1D;
    InputRange range3D;
    int n = 0;
    int size1D = 0;
    std::vector<float> shaper;
    int rows = 0;
    bool inData = false;
    while (true) {
        // Worked out on each pass because header lines may still change the sizes. Rows of the
        // one-dimensional table are counted first, then those of the cube. Before any size is
        // known both counts are 0, so inData has to be tested as well.
        const int wanted = size1D + n * n * n;
        if (inData && rows == wanted)
            break;
        if (!in.next()) {
            mError = inData ? QStringLiteral("the file ends after %1 of the %2 rows").arg(rows).arg(wanted)
                     : n == 0 && size1D == 0 ? QStringLiteral("the file names no LUT_3D_SIZE or LUT_1D_SIZE")
                                             : QStringLiteral("the file holds no rows");
            return false;
        }
        const char *line = in.line();
        if (in.isBlank())
            continue;
        if (in.startsWith("DOMAIN_")) {
            float *bound = in.startsWith("DOMAIN_MIN ") ? domain.low : in.startsWith("DOMAIN_MAX ") ? domain.high : nullptr;
            if (!bound) {
                mError = QStringLiteral("\"%1\" is neither DOMAIN_MIN nor DOMAIN_MAX")
                             .arg(QString::fromLatin1(in.trimmed()).section(QLatin1Char(' '), 0, 0));
                return false;
            }
            float v[3];
            bool nonFinite = false;
            const int count = scanFloats(line + 11, v, 3, &nonFinite);
            if (nonFinite) {
                mError = QStringLiteral("%1 holds a value that is not a finite number")
                             .arg(QLatin1String(bound == domain.low ? "DOMAIN_MIN" : "DOMAIN_MAX"));
                return false;
            }
            // Copies as many channels as the line gives; the others keep their bounds. writeCube
            // writes a single number, which equals the default, so its files load with the unit
            // range.
            std::copy(v, v + count, bound);
            domain.given = true;
            continue;
        }
        // Keyword lines begin with a letter or other mark; numbers may be signed,
        // start with their point or stand indented.
        const char c = line[0];
        // A line that starts with another mark and matches no keyword below, such as a title or a
        // comment, is skipped.
        if (!isDigit(c) && !isSpace(c) && c != '-' && c != '+' && c != '.') {
            // The sizes come before the entries: one after them would change what
            // the entries read so far mean.
            const bool size3D = in.startsWith("LUT_3D_SIZE ");
            const bool sizeShaper = in.startsWith("LUT_1D_SIZE ");
            if ((size3D || sizeShaper) && inData) {
                mError = QStringLiteral("%1 comes after the rows").arg(QLatin1String(size3D ? "LUT_3D_SIZE" : "LUT_1D_SIZE"));
                return false;
            }
            if (size3D) {
                n = integerLiteral(line + 12);
                if (n < 2 || n > kMaxSize) {
                    mError = QStringLiteral("LUT_3D_SIZE %1 is outside 2..%2").arg(n).arg(kMaxSize);
                    return false;
                }
            } else if (sizeShaper) {
                size1D = integerLiteral(line + 12);
                if (size1D < 2 || size1D > kMax1D) {
                    mError = QStringLiteral("LUT_1D_SIZE %1 is outside 2..%2").arg(size1D).arg(kMax1D);
                    return false;
                }
            } else if (in.startsWith("LUT_1D_INPUT_RANGE ")) {
                if (!readRangePair(line + 19, &range1D)) {
                    mError = QStringLiteral("LUT_1D_INPUT_RANGE is not two numbers");
                    return false;
                }
            } else if (in.startsWith("LUT_3D_INPUT_RANGE ")) {
                if (!readRangePair(line + 19, &range3D)) {
                    mError = QStringLiteral("LUT_3D_INPUT_RANGE is not two numbers");
                    return false;
                }
            }
            continue;
        }
        if (!inData) {
            if (n == 0 && size1D == 0) {
                mError = QStringLiteral("a row comes before LUT_3D_SIZE or LUT_1D_SIZE");
                return false;
            }
            // The first row fixes the sizes, so the table is set up here and not at the size line.
            // Until then a failing header leaves the previous table untouched.
            inData = true;
            if (n > 0) {
                _setSize(n);
                _fillIdentity();
            }
            shaper.assign(size_t(size1D) * 3, 0.0f);
        }
        float v[3];
        bool nonFinite = false;
        if (scanFloats(line, v, 3, &nonFinite) != 3) {
            mError = QStringLiteral("row %1 is not three numbers").arg(rows + 1);
            return false;
        }
        if (rows < size1D) {
            std::copy(v, v + 3, shaper.begin() + rows * 3);
        } else {
            const int index = rows - size1D;
            // Red varies fastest. With n = 33, index 1158 is red 3, green 2, blue 1: 1158 % 33 =
            // 3, 35 % 33 = 2, 1158 / 1089 = 1.
            std::copy(v, v + 3, table.get() + _offset(index % n, index / n % n, index / (n * n)));
        }
        ++rows;
    }

    // A one-dimensional table alone maps each channel through the identity grid.
    if (n == 0)
        reset(2);
    // DOMAIN_ bounds belong to the only table of a file; when both tables are present they are
    // ignored and each uses its own INPUT_RANGE or 0..1. n is still 0 for a one-dimensional file,
    // although reset has given the grid two points.
    const InputRange &first = size1D > 0 ? (range1D.given ? range1D : n == 0 ? domain : InputRange()) : InputRange();
    const InputRange &second = range3D.given ? range3D : size1D == 0 ? domain : InputRange();
    if (!first.isValid() || !second.isValid()) {
        mError = QStringLiteral("an input range whose maximum is not above its minimum");
        return false;
    }
    // With no curve and a 0..1 range the rows are already the table, which keeps its own size
    // instead of growing to kMaxSize.
    if (size1D == 0 && second.isUnit())
        return true;
    const int points = lutsize;
    _remapInputs([&](int k, float v) {
        if (size1D > 0) {
            // A value goes through the curve first and its output through the range of the cube.
            // With 1024 curve rows, 0.5 lies at 511.5, so rows 511 and 512 are averaged; j is
            // capped because the last row has no successor.
            const float x = first.coordinate(k, v, size1D);
            const int i = int(x);
            const int j = qMin(i + 1, size1D - 1);
            const float a = shaper[size_t(i) * 3 + k], b = shaper[size_t(j) * 3 + k];
            v = a + (b - a) * (x - float(i));
        }
        return second.coordinate(k, v, points);
    });
    return true;
}

namespace {

// The words of a line, split at spaces, tabs and line feeds.
QList<QByteArray> wordsOf(const char *line)
{
    QList<QByteArray> words;
    const char *p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n')
            ++p;
        const char *start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n')
            ++p;
        if (p > start)
            words.append(QByteArray(start, int(p - start)));
    }
    return words;
}

bool allDigits(const QByteArray &word)
{
    // Signs and decimal points fail the test, which keeps comment and keyword lines from being
    // taken for levels. An empty word is refused first, as all_of is true for an empty range.
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), isDigit);
}

// The lines that close many 3dl files after the mesh: the table's bit depth
// ("LUT8", "LUT10", ...) and its gamma ("gamma 1.0"). They are no rows.
bool isTrailerLine(const char *line)
{
    const QList<QByteArray> words = wordsOf(line);
    if (words.isEmpty())
        return false;
    const QByteArray first = words.first().toLower();
    if (first == "gamma")
        return true;
    return first.startsWith("lut") && first.size() > 3 && allDigits(first.mid(3));
}

} // namespace

bool Lut3D::parse_3dl(QFile &file)
{
    LineReader in(file, kMaxFileBytes);
    // "Mesh I O": a mesh of 2^I + 1 points per axis with entries of O bits. Files
    // that have it may leave out the line of input levels.
    int meshBits = 0;
    int outputBits = 0;
    QList<QByteArray> mesh;
    // Skips lines until one starts with a whole number. A Mesh line is noted on the way and does
    // not end the loop, since its first word is not a number.
    do {
        if (!in.nextNonBlank()) {
            mError = QStringLiteral("the file holds no line of whole numbers");
            return false;
        }
        mesh = wordsOf(in.line());
        if (mesh.size() == 3 && mesh.first() == "Mesh") {
            meshBits = decimalInteger(mesh.at(1));
            outputBits = decimalInteger(mesh.at(2));
            // The shift is limited to 7 so that a huge number in the file cannot shift out of
            // range. "Mesh 4 12" means 17 points and, further down, a divisor of 4095.
            if (meshBits < 1 || (1 << qMin(meshBits, 7)) + 1 > kMaxSize || outputBits < 1 || outputBits > 16) {
                mError = QStringLiteral("\"%1\" is not a mesh this reader takes").arg(QString::fromLatin1(in.trimmed()));
                return false;
            }
        }
    } while (mesh.isEmpty() || !allDigits(mesh.first()));
    // With a mesh, a line of three numbers is its first entry when the rows from
    // it on are those of the mesh; otherwise a line of input levels, rising from 0.
    const int meshPoints = meshBits ? (1 << meshBits) + 1 : 0;
    bool levelsLine = true;
    if (meshPoints && mesh.size() == 3) {
        const int wanted = meshPoints * meshPoints * meshPoints;
        // Counting ahead uses a copy of the reader, as the main loop still has to start from the
        // current line. That line counts as row 1, and the count stops one past the wanted number,
        // enough to tell "more".
        LineReader rest = in;
        int rows = 1;
        while (rows <= wanted && rest.nextNonBlank()) {
            if (!isTrailerLine(rest.line()))
                ++rows;
        }
        const int v[3] = {decimalInteger(mesh.at(0)), decimalInteger(mesh.at(1)), decimalInteger(mesh.at(2))};
        levelsLine = rows != wanted;
        if (levelsLine && !(v[0] == 0 && v[1] > v[0] && v[2] > v[1])) {
            mError = QStringLiteral("the %1-point mesh needs %2 rows; the file has %3")
                         .arg(meshPoints)
                         .arg(wanted)
                         .arg(rows > wanted ? QStringLiteral("more") : QString::number(rows));
            return false;
        }
    }
    // With a line of levels their count is the table size; the spacing of the levels is not used,
    // and the grid is taken as even.
    const int n = levelsLine ? mesh.size() : meshPoints;
    if (n < 2 || n > kMaxSize) {
        mError = QStringLiteral("the line of input levels holds %1 of them; a table takes 2..%2").arg(n).arg(kMaxSize);
        return false;
    }
    // Without a mesh outputBits is 0 and so is this value, but then levelsLine is true and the
    // divisor is replaced before use.
    float divisor = float((1 << outputBits) - 1);
    if (levelsLine) {
        const int last = decimalInteger(mesh.last());
        // A last level of 1023 still gives 4095, while 65535 is used as it is.
        divisor = float(last < 4095 ? 4095 : last);
    }
    _setSize(n);
    _fillIdentity();
    // When the line just read is the first entry, the loop must use it before asking for another.
    bool first = !levelsLine;
    for (int r = 0; r < n; ++r) {
        for (int g = 0; g < n; ++g) {
            for (int b = 0; b < n; ++b) {
                int v[3];
                const bool read = first || in.nextNonBlank();
                first = false;
                if (!read || scanInts(in.line(), v, 3) != 3) {
                    const int row = (r * n + g) * n + b;
                    mError = !read ? QStringLiteral("the file ends after %1 of the %2 rows").arg(row).arg(n * n * n)
                                   : QStringLiteral("row %1 of the %2-point %3 is not three whole numbers")
                                         .arg(row + 1)
                                         .arg(n)
                                         .arg(QLatin1String(levelsLine ? "table" : "mesh"));
                    return false;
                }
                float *e = table.get() + _offset(r, g, b);
                for (int k = 0; k < 3; ++k)
                    e[k] = float(v[k]) / divisor;
            }
        }
    }
    return true;
}

bool Lut3D::parse_m3d(QFile &file)
{
    constexpr int kMaxEntries = kMaxSize * kMaxSize * kMaxSize;
    LineReader in(file, kMaxFileBytes);
    if (in.isEmpty()) {
        mError = QStringLiteral("the file is empty");
        return false;
    }
    // Starting at -1 makes a header without an "in" or "out" line fail the range check below.
    int count = -1;
    int range = -1;
    while (true) {
        if (!in.next()) {
            mError = QStringLiteral("the file has no \"values\" line");
            return false;
        }
        if (in.startsWith("in"))
            count = integerLiteral(in.line() + 2);
        else if (in.startsWith("out"))
            range = integerLiteral(in.line() + 3);
        else if (in.startsWith("values"))
            break;
    }
    // Which column each output component comes from.
    int column[3] = {0, 1, 2};
    const QList<QByteArray> words = wordsOf(in.line());
    // Index 0 is the word starting with "values" itself. wordsOf yields no empty words, so at(0)
    // is valid; a short line or another letter keeps the default order.
    for (int k = 0; k < 3 && k + 1 < words.size(); ++k) {
        switch (words.at(k + 1).at(0)) {
        case 'r':
            column[k] = 0;
            break;
        case 'g':
            column[k] = 1;
            break;
        case 'b':
            column[k] = 2;
            break;
        default:
            break;
        }
    }
    if (count < 2 || count > kMaxEntries || range < 2 || range > kMaxEntries) {
        mError = count < 2 || count > kMaxEntries
                     ? QStringLiteral("\"in\" %1 is outside 2..%2").arg(count).arg(kMaxEntries)
                     : QStringLiteral("\"out\" %1 is outside 2..%2").arg(range).arg(kMaxEntries);
        return false;
    }
    // Finds the smallest grid that holds count entries: 35937 gives 33, and 30 gives 4, since 27
    // is too few. As count is at most kMaxEntries, n cannot pass kMaxSize.
    int n = 2;
    while (n * n * n < count)
        ++n;
    const float factor = float(1.0 / (range - 1));
    _setSize(n);
    _fillIdentity();
    for (int r = 0; r < n; ++r) {
        for (int g = 0; g < n; ++g) {
            for (int b = 0; b < n; ++b) {
                const int entry = (r * n + g) * n + b;
                if (!in.next()) {
                    mError = QStringLiteral("the file ends after %1 of the %2 entries").arg(entry).arg(n * n * n);
                    return false;
                }
                float v[4];
                bool nonFinite = false;
                const int found = scanFloats(in.line(), v, 4, &nonFinite);
                if (nonFinite || found < 3) {
                    mError = QStringLiteral("entry %1 is not three finite numbers").arg(entry + 1);
                    return false;
                }
                // A row of four numbers has a leading one that is no colour, so the columns start
                // at the second.
                const float *columns = found == 4 ? v + 1 : v;
                float *e = table.get() + _offset(r, g, b);
                for (int k = 0; k < 3; ++k)
                    e[k] = columns[column[k]] * factor;
            }
        }
    }
    return true;
}

bool Lut3D::parse_look(QFile &file)
{
    LineReader in(file, kMaxFileBytes);
    if (in.isEmpty()) {
        mError = QStringLiteral("the file is empty");
        return false;
    }
    // Moves forward to the next line that begins with the tag and stays there. It does not go
    // back, so the tags must come in the order asked for.
    auto seek = [&in](const char *tag, const char *other) {
        const size_t length = std::strlen(tag);
        while (in.next()) {
            const char *line = in.trimmed();
            if (std::strncmp(line, tag, length) == 0 || (other && std::strncmp(line, other, length) == 0))
                return true;
        }
        return false;
    };
    if (!seek("<LUT>", "<lut>") || !seek("<size>", nullptr)) {
        mError = QStringLiteral("the file has no <LUT> with a <size>");
        return false;
    }
    // Skips the six characters of the tag and drops the closing tag and any quotes:
    // <size>"32"</size> leaves 32.
    QByteArray sizeText(in.trimmed() + 6);
    const int close = sizeText.indexOf("</size>");
    if (close >= 0)
        sizeText.truncate(close);
    sizeText.replace('"', QByteArray());
    const int n = decimalInteger(sizeText);
    if (n < 2 || n > kMaxSize) {
        mError = QStringLiteral("<size> %1 is outside 2..%2").arg(n).arg(kMaxSize);
        return false;
    }
    if (!seek("<data>", nullptr)) {
        mError = QStringLiteral("the file has no <data>");
        return false;
    }
    _setSize(n);
    // The identity matters here because a file whose data ends early still loads, and the entries
    // it does not reach keep these values.
    _fillIdentity();

    // Three floats of eight hex digits make 24 digits per entry, 786432 for 32 points. Stopping at
    // this count keeps letters of a closing tag from being read as digits.
    const qint64 digitsWanted = qint64(n) * n * n * 24;
    qint64 digitsTaken = 0;
    char group[8];
    int inGroup = 0;
    float values[3];
    int inEntry = 0;
    int entryIndex = 0;
    // Reading starts on the line after the <data> tag, whose own d and a would count as hex
    // digits.
    while (in.next()) {
        for (const char *p = in.line(); *p && digitsTaken < digitsWanted; ++p) {
            char digit;
            if (!hexasciitoint(digit, *p))
                continue;
            ++digitsTaken;
            // Group and entry counters live outside the line loop, so a float may be split across
            // lines; quotes and blanks between digits are passed over.
            group[inGroup++] = *p;
            if (inGroup < 8)
                continue;
            inGroup = 0;
            float v = 0;
            hexasciitofloat(v, group);
            if (!std::isfinite(v)) {
                mError = QStringLiteral("entry %1 holds a value that is not a finite number").arg(entryIndex + 1);
                return false;
            }
            // The finite check comes first, as a bound would hide an infinity by turning it into 0
            // or 1.
            values[inEntry++] = qBound(0.0f, v, 1.0f);
            if (inEntry < 3)
                continue;
            inEntry = 0;
            // Blue runs fastest over the entries, and the components within an entry are stored
            // blue, green, red, hence the reversed order below.
            const int r = entryIndex / (n * n), g = entryIndex / n % n, b = entryIndex % n;
            float *e = table.get() + _offset(r, g, b);
            e[0] = values[2];
            e[1] = values[1];
            e[2] = values[0];
            ++entryIndex;
        }
        if (digitsTaken >= digitsWanted)
            return true;
    }
    return true;
}

// ---------------------------------------------------------------------------

bool hexasciitoint(char &out, char c)
{
    // out is written even when c is no hex digit, so the return value decides whether it counts.
    int value = 0;
    const bool ok = hexDigit(c, &value);
    out = char(value);
    return ok;
}

bool hexasciitofloat(float &out, const char *digits)
{
    // "0000803F" gives the bytes 00 00 80 3F and the bits 0x3F800000, which is 1.0. On a bad digit
    // out keeps its value.
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) {
        char high;
        char low;
        if (!hexasciitoint(high, digits[2 * i]) || !hexasciitoint(low, digits[2 * i + 1]))
            return false;
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    // Least significant byte first, whatever the machine's order.
    const uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
                          | uint32_t(bytes[3]) << 24;
    // Copying the bytes reinterprets the bits as a float without breaking the aliasing rules,
    // which a pointer cast would.
    std::memcpy(&out, &bits, sizeof out);
    return true;
}
