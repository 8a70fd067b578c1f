#include "ScaledImageHolder.h"

#include "CoParallel.h"
#include "KernelShortcuts.h"

#include <QPainter>
#include <QThread>
#include <cmath>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#endif

double ScaledImageHolder::scale() const
{
    return mLevel > 0 ? 1.0 / std::ldexp(1.0, mLevel) : 0.0;
}

bool ScaledImageHolder::setScale(double s)
{
    // log2 is exact for powers of two, so 0.5, 0.25, ... land on their own level.
    const int level = (s > 0 && s < 1) ? int(std::log2(1.0 / s)) : 0;
    if (level == mLevel)
        return false;
    mLevel = level;
    mCopies.clear();
    return true;
}

void ScaledImageHolder::clearAll()
{
    mCopies.clear();
}

void ScaledImageHolder::clear(const QString &key)
{
    mCopies.remove(key);
}

QSize ScaledImageHolder::reducedSize(const QSize &full, int level)
{
    const double c = 1.0 / std::ldexp(1.0, level);
    return QSize(qMax(1, int(std::ceil(full.width() * c))), qMax(1, int(std::ceil(full.height() * c))));
}

QImage ScaledImageHolder::image(const QString &key, const QImage &full, bool create)
{
    if (mLevel == 0)
        return QImage();
    const auto it = mCopies.constFind(key);
    if (it != mCopies.constEnd())
        return it.value();
    if (!create || full.isNull())
        return QImage();
    const QImage copy = reduce(full, reducedSize(full.size(), mLevel));
    // A copy that could not be allocated is not remembered: the full image is drawn
    // and the next smooth paint tries again.
    if (!copy.isNull())
        mCopies.insert(key, copy);
    return copy;
}

QImage *ScaledImageHolder::scaledImagePtr(const QString &key)
{
    if (mLevel == 0)
        return nullptr;
    const auto it = mCopies.find(key);
    return it == mCopies.end() ? nullptr : &it.value();
}

void ScaledImageHolder::drawImage(QPainter *painter, const QRectF &target, const QImage &full, const QRectF &source,
                                  const QString &key)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QImage copy = image(key, full, painter->testRenderHint(QPainter::SmoothPixmapTransform));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (copy.isNull()) {
        painter->drawImage(target, full, source);
    } else {
        painter->drawImage(target, copy, copySource(source, full.size(), copy.size()));
    }
    painter->restore();
}

QRectF ScaledImageHolder::copySource(const QRectF &source, const QSize &full, const QSize &copy) const
{
    const double c = 1.0 / std::ldexp(1.0, mLevel);
    return QRectF(source.x() * c + (copy.width() - full.width() * c) / 2,
                  source.y() * c + (copy.height() - full.height() * c) / 2, source.width() * c, source.height() * c);
}

namespace {

// Rows of the source in 32-bit form: read in place when the source is already in
// the working format, else converted a strip at a time.
class RowReader
{
public:
    RowReader(const QImage &src, QImage::Format work)
        : mSrc(src)
        , mWork(work)
        , mDirect(src.format() == work)
    {
    }

    // Whether row() answers the source's own rows, which then stay valid.
    bool direct() const { return mDirect; }

    const uchar *row(int y)
    {
        if (mDirect)
            return mSrc.constScanLine(y);
        if (y < mStripY || y >= mStripY + mStrip.height()) {
            const int n = qMin(kStripRows, mSrc.height() - y);
            QImage wrap(mSrc.constScanLine(y), mSrc.width(), n, mSrc.bytesPerLine(), mSrc.format());
            if (!mSrc.colorTable().isEmpty())
                wrap.setColorTable(mSrc.colorTable());
            mStrip = wrap.convertToFormat(mWork);
            mStripY = y;
        }
        return mStrip.constScanLine(y - mStripY);
    }

private:
    static constexpr int kStripRows = 16;
    const QImage &mSrc;
    QImage::Format mWork;
    bool mDirect;
    QImage mStrip;
    int mStripY = 0;
};

#if defined(__SSE2__)
// One copy row from the column sums col when kx is even and every block sum, with
// its rounding half, fits 16 bits: two copy pixels a step, each from the pairs of
// pixels of its block added in 16-bit lanes, rounded by half and shifted. The same
// sums and rounding as the loop across below, which gives the copy pixels past
// the last whole step.
int evenBlocksAcross(const quint16 *col, uchar *out, int dw, int kx, int shift)
{
    const __m128i half = _mm_set1_epi16(short(1 << (shift - 1)));
    const __m128i count = _mm_cvtsi32_si128(shift);
    const size_t stride = size_t(kx) * 4;
    // Two source pixels a vector: the block's pairs summed into one.
    auto pairs = [&](int x) {
        const quint16 *p = col + size_t(x) * stride;
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        for (int j = 8; j < kx * 4; j += 8)
            t = _mm_add_epi16(t, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + j)));
        return t;
    };
    // Copy pixels x and x + 1, rounded, in 16-bit lanes.
    auto two = [&](int x) {
        const __m128i a = pairs(x), b = pairs(x + 1);
        const __m128i s = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        return _mm_srl_epi16(_mm_add_epi16(s, half), count);
    };
    int x = 0;
    for (; x + 4 <= dw; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + size_t(x) * 4), _mm_packus_epi16(two(x), two(x + 2)));
    return x;
}
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LV_REDUCE_AVX2 __attribute__((target("avx2")))

// The copy row of 2 x 2 blocks from source rows a and b, four copy pixels a step:
// each channel the sum of its four bytes in 16-bit lanes, plus 2, shifted by 2 (the
// rounded mean of the loops below). Returns the copy pixels done, a multiple of 4.
LV_REDUCE_AVX2 int halvedRowAvx2(const uchar *a, const uchar *b, uchar *out, int dw)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i two = _mm256_set1_epi16(2);
    int x = 0;
    for (; x + 4 <= dw; x += 4) {
        const __m256i ra = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + size_t(x) * 8));
        const __m256i rb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + size_t(x) * 8));
        // Down: source pixels 0, 1 | 4, 5 in lo and 2, 3 | 6, 7 in hi (per 128-bit lane).
        const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(ra, zero), _mm256_unpacklo_epi8(rb, zero));
        const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(ra, zero), _mm256_unpackhi_epi8(rb, zero));
        // Across: copy pixels 0, 1 | 2, 3.
        const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi));
        const __m256i mean = _mm256_srli_epi16(_mm256_add_epi16(sum, two), 2);
        // Each lane's eight bytes in its low half, the two halves side by side.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(mean, mean), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + size_t(x) * 4), _mm256_castsi256_si128(bytes));
    }
    return x;
}
#endif

// Each side divides evenly (kx, ky source pixels per copy pixel): the plain mean of
// every kx x ky block. Columns are summed down first (one wide add per source row),
// then each row of sums across.
template <typename Sum, typename Total>
void reduceBlocks(const QImage &src, QImage &dst, QImage::Format work, int kx, int ky, int r0, int r1)
{
    const int sw = src.width();
    const int dw = dst.width();
    const int n = sw * 4;
    std::vector<Sum> column(static_cast<size_t>(n), 0);
    RowReader reader(src, work);
    const Total area = Total(kx) * Total(ky);
    const bool powerOfTwo = (area & (area - 1)) == 0;
    const int shift = powerOfTwo ? int(std::log2(double(area))) : 0;
    const Total half = area / 2;
    // Across in vectors of 16-bit sums where a whole block sum fits them.
    [[maybe_unused]] const bool wide = kx % 2 == 0 && powerOfTwo && shift > 0 && quint64(area) * 255 + half <= 0xffff;
#if defined(LV_REDUCE_AVX2)
    // Halvings of rows read in place straight from their two rows.
    if (kx == 2 && ky == 2 && reader.direct() && KernelShortcuts::avx2()) {
        for (int r = r0; r < r1; ++r) {
            const uchar *a = reader.row(2 * r);
            const uchar *b = reader.row(2 * r + 1);
            uchar *out = dst.scanLine(r);
            for (int x = halvedRowAvx2(a, b, out, dw); x < dw; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const int i = x * 8 + c;
                    out[x * 4 + c] = uchar((a[i] + a[i + 4] + b[i] + b[i + 4] + 2) >> 2);
                }
            }
        }
        return;
    }
#endif
    for (int r = r0; r < r1; ++r) {
        Sum *col = column.data();
        std::fill(column.begin(), column.end(), Sum(0));
        for (int k = 0; k < ky; ++k) {
            const uchar *in = reader.row(r * ky + k);
            for (int i = 0; i < n; ++i)
                col[i] = Sum(col[i] + in[i]);
        }
        uchar *out = dst.scanLine(r);
        int x = 0;
#if defined(__SSE2__)
        if constexpr (std::is_same<Sum, quint16>::value) {
            if (wide)
                x = evenBlocksAcross(col, out, dw, kx, shift);
        }
#endif
        for (; x < dw; ++x) {
            Total s[4] = {half, half, half, half};
            const Sum *block = col + size_t(x) * kx * 4;
            for (int j = 0; j < kx; ++j)
                for (int c = 0; c < 4; ++c)
                    s[c] += block[j * 4 + c];
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = uchar(powerOfTwo ? s[c] >> shift : s[c] / area);
        }
    }
}

// Which source pixels cover one copy pixel along an axis, and by how much: source
// pixel i spans [i * dst, (i + 1) * dst) and copy pixel o spans [o * src, (o + 1) *
// src) in units of 1 / (src * dst), so the overlaps are exact integers.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Span> spans(int src, int dst)
{
    std::vector<Span> out(static_cast<size_t>(dst));
    for (int o = 0; o < dst; ++o) {
        const qint64 lo = qint64(o) * src;
        const qint64 hi = lo + src;
        const int first = int(lo / dst);
        const int last = int(std::min<qint64>(src - 1, (hi - 1) / dst));
        out[size_t(o)].first = first;
        for (int i = first; i <= last; ++i) {
            const qint64 overlap = std::min<qint64>(hi, qint64(i + 1) * dst) - std::max<qint64>(lo, qint64(i) * dst);
            out[size_t(o)].weights.push_back(float(double(overlap) / double(src)));
        }
    }
    return out;
}

// Any other size: every copy pixel is the coverage-weighted mean of the source
// pixels under it. Rows are weighted down into one row of column sums first (a wide
// multiply-add per source row), which is then weighted across once per copy row.
void reduceWeighted(const QImage &src, QImage &dst, QImage::Format work, const std::vector<Span> &xs,
                    const std::vector<Span> &ys, int r0, int r1)
{
    const int dw = dst.width();
    const size_t n = size_t(src.width()) * 4;
    std::vector<float> column(n);
    RowReader reader(src, work);
    for (int r = r0; r < r1; ++r) {
        float *col = column.data();
        std::fill(column.begin(), column.end(), 0.0f);
        const Span &vy = ys[size_t(r)];
        for (size_t k = 0; k < vy.weights.size(); ++k) {
            const uchar *in = reader.row(vy.first + int(k));
            const float w = vy.weights[k];
            for (size_t i = 0; i < n; ++i)
                col[i] += w * float(in[i]);
        }
        uchar *out = dst.scanLine(r);
        for (int x = 0; x < dw; ++x) {
            const Span &vx = xs[size_t(x)];
            float s[4] = {0.5f, 0.5f, 0.5f, 0.5f};
            const float *p = col + size_t(vx.first) * 4;
            for (size_t j = 0; j < vx.weights.size(); ++j)
                for (int c = 0; c < 4; ++c)
                    s[c] += vx.weights[j] * p[j * 4 + c];
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = uchar(qBound(0, int(s[c]), 255));
        }
    }
}

} // namespace

QImage ScaledImageHolder::reduce(const QImage &image, const QSize &size, int threads)
{
    if (image.isNull() || size.isEmpty() || size.width() > image.width() || size.height() > image.height())
        return QImage();
    const QImage::Format work = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage dst(size, work);
    if (dst.isNull())
        return QImage();
    const int sw = image.width();
    const int sh = image.height();
    const int dh = size.height();
    // Below about a quarter megapixel of source per band, starting threads costs more
    // than it saves.
    const int wanted = threads > 0 ? threads : CoParallel::usableCores();
    const int bands = int(qBound<qint64>(1, qint64(sw) * sh / (1 << 18), qMin(wanted, dh)));
    if (sw % size.width() == 0 && sh % dh == 0) {
        const int kx = sw / size.width();
        const int ky = sh / dh;
        // The narrowest sums that cannot overflow: a column of ky bytes, a block of
        // kx * ky bytes plus the rounding half.
        const bool narrowColumn = ky <= 257;
        const bool narrowBlock = qint64(kx) * ky * 256 < (qint64(1) << 32);
        CoParallel::inBands(dh, bands, [&](int r0, int r1) {
            if (narrowColumn && narrowBlock)
                reduceBlocks<quint16, quint32>(image, dst, work, kx, ky, r0, r1);
            else if (narrowBlock)
                reduceBlocks<quint32, quint32>(image, dst, work, kx, ky, r0, r1);
            else
                reduceBlocks<quint32, quint64>(image, dst, work, kx, ky, r0, r1);
        });
    } else {
        const std::vector<Span> xs = spans(sw, size.width());
        const std::vector<Span> ys = spans(sh, dh);
        CoParallel::inBands(dh, bands, [&](int r0, int r1) { reduceWeighted(image, dst, work, xs, ys, r0, r1); });
    }
    return dst;
}
