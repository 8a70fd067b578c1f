#include "EditorBrushEngineContext.h"

#include "CoParallel.h"
#include "EditorBrush.h"
#include "EditorBrushStroke.h"
#include "FilterBrushBlurWorker.h"
#include "FilterWorkerController.h"
#include "ImageUtil.h"
#include "KernelShortcuts.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

QImage newBrushMask(const QSize &size)
{
    return ImageUtil::newTransparentImage(size, QImage::Format_Alpha8);
}

void fillBrushMask(QImage &image)
{
    if (!image.isNull())
        image.fill(0);
}

// Clears the area of image that may hold non-zero pixels and forgets it: the rest
// of the mask is 0 already.
void clearBrushMask(QImage &image, QRect &written)
{
    const QRect area = written & image.rect();
    written = QRect();
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memset(image.scanLine(y) + area.left(), 0, size_t(area.width()));
}

// Copies src's pixels at from into dst with the top-left at to, as a painter in
// Source mode without smoothing draws one Alpha8 image on another.
void copyBrushMask(QImage &dst, const QPoint &to, const QImage &src, const QRect &from)
{
    const QRect area = QRect(to, from.size()) & dst.rect();
    if (area.isEmpty())
        return;
    const QPoint shift = from.topLeft() - to;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(dst.scanLine(y) + area.left(), src.constScanLine(y + shift.y()) + area.left() + shift.x(),
                    size_t(area.width()));
}

// c = src x (1 - w) + flt x w per channel, halves up, colour kept at or below alpha.
inline QRgb mixBrushPixel(QRgb src, QRgb flt, double w)
{
    const double v = 1.0 - w;
    const int a = qMin(255, int(std::floor(qAlpha(src) * v + qAlpha(flt) * w + 0.5)));
    const int r = qMin(a, qMin(255, int(std::floor(qRed(src) * v + qRed(flt) * w + 0.5))));
    const int g = qMin(a, qMin(255, int(std::floor(qGreen(src) * v + qGreen(flt) * w + 0.5))));
    const int b = qMin(a, qMin(255, int(std::floor(qBlue(src) * v + qBlue(flt) * w + 0.5))));
    return qRgba(r, g, b, a);
}

// mixBrushPixel for 0 < w < 1: every sum is then at least 0.5, so truncating it is
// its floor, without a call of the library's floor on machines that have no
// rounding instruction.
inline QRgb mixBrushPixelInside(QRgb src, QRgb flt, double w)
{
    const double v = 1.0 - w;
    const int a = qMin(255, int(qAlpha(src) * v + qAlpha(flt) * w + 0.5));
    const int r = qMin(a, qMin(255, int(qRed(src) * v + qRed(flt) * w + 0.5)));
    const int g = qMin(a, qMin(255, int(qGreen(src) * v + qGreen(flt) * w + 0.5)));
    const int b = qMin(a, qMin(255, int(qBlue(src) * v + qBlue(flt) * w + 0.5)));
    return qRgba(r, g, b, a);
}

#if defined(__SSE2__)
// mixBrushPixelInside with the four channels in two pairs of doubles: the same
// products, sums and truncations, lane by lane. Packing to bytes saturates at 255,
// and the colour is then held at or below the alpha byte.
inline QRgb mixBrushPixelPairs(QRgb src, QRgb flt, double w)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(src)), zero), zero);
    const __m128i f = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(flt)), zero), zero);
    const __m128d vv = _mm_set1_pd(1.0 - w);
    const __m128d ww = _mm_set1_pd(w);
    const __m128d half = _mm_set1_pd(0.5);
    // Blue and green, then red and alpha.
    const __m128d low = _mm_add_pd(
        _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(s), vv), _mm_mul_pd(_mm_cvtepi32_pd(f), ww)), half);
    const __m128d high = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(s, 0x0e)), vv),
                                               _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(f, 0x0e)), ww)),
                                    half);
    const __m128i channels = _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    const __m128i words = _mm_packs_epi32(channels, channels);
    const __m128i bytes = _mm_packus_epi16(words, words);
    const quint32 packed = quint32(_mm_cvtsi128_si32(bytes));
    const __m128i alpha = _mm_set1_epi8(char(packed >> 24));
    return QRgb(quint32(_mm_cvtsi128_si32(_mm_min_epu8(bytes, alpha))));
}
#endif

inline QRgb blendBrushPixel(QRgb src, QRgb flt, double w)
{
    if (w == 0.0)
        return src;
    if (w >= 1.0)
        return flt;
    if (w > 0.0) {
#if defined(__SSE2__)
        return mixBrushPixelPairs(src, flt, w);
#else
        return mixBrushPixelInside(src, flt, w);
#endif
    }
    return mixBrushPixel(src, flt, w);
}

// The blend's weight of a pixel: from the mask value alone (weights, a table of
// the 256 values), or with the filter's alpha too.
inline double brushBlendWeight(const double *weights, int m, QRgb flt, int opacity, bool opacityAdaptive)
{
    return opacityAdaptive ? double(m * opacity) * (qAlpha(flt) / 255.0) / 255.0 / 100.0 : weights[m];
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LV_BRUSH_BLEND_AVX2 __attribute__((target("avx2")))

// The blend of pixels first to last of a row (blendBrushPixel of each) with the
// four channels of a pixel in one vector of doubles: the same products, sums and
// truncations lane by lane as mixBrushPixelInside; the weights at or outside 0
// and 1 as blendBrushPixel takes them.
LV_BRUSH_BLEND_AVX2 void blendBrushRowAvx2(const QRgb *src, const QRgb *flt, const uchar *mask, QRgb *res, int first,
                                           int last, const double *weights, int opacity, bool opacityAdaptive)
{
    const __m256d half = _mm256_set1_pd(0.5);
    for (int x = first; x <= last; ++x) {
        const double w = brushBlendWeight(weights, mask[x], flt[x], opacity, opacityAdaptive);
        if (!(w > 0.0 && w < 1.0)) {
            res[x] = blendBrushPixel(src[x], flt[x], w);
            continue;
        }
        const __m256d s = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(src[x]))));
        const __m256d f = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(flt[x]))));
        const __m256d sum = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(s, _mm256_set1_pd(1.0 - w)), _mm256_mul_pd(f, _mm256_set1_pd(w))), half);
        const __m128i channels = _mm256_cvttpd_epi32(sum);
        const __m128i words = _mm_packs_epi32(channels, channels);
        const __m128i bytes = _mm_packus_epi16(words, words);
        const __m128i alpha = _mm_set1_epi8(char(quint32(_mm_cvtsi128_si32(bytes)) >> 24));
        res[x] = QRgb(quint32(_mm_cvtsi128_si32(_mm_min_epu8(bytes, alpha))));
    }
}
#endif

// One row of the mask merged with the stroke's coverage s: kept = m x (255 - s) / 255
// halves up, plus s for an adding stroke. A pixel the stroke does not cover keeps
// its value through the same sums ((m x 255 + 127) / 255 is m), so no pixel needs a
// branch: sixteen at a time in 16-bit lanes, whose sums (at most 65152) are divided
// by 255 as (t + 1 + t / 256) / 256, exact below 65535.
template<bool isPlus> void mergeBrushRow(uchar *mask, const uchar *stroke, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(127);
    const __m128i one = _mm_set1_epi16(1);
    auto merge = [&](__m128i m, __m128i s) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(m, _mm_sub_epi16(full, s)), half);
        const __m128i kept = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
        return isPlus ? _mm_add_epi16(kept, s) : kept;
    };
    for (; x + 16 <= width; x += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(stroke + x));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i *>(mask + x));
        const __m128i low = merge(_mm_unpacklo_epi8(m, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i high = merge(_mm_unpackhi_epi8(m, zero), _mm_unpackhi_epi8(s, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(mask + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x) {
        const int s = stroke[x];
        const int t = mask[x] * (255 - s) + 127;
        const int kept = (t + 1 + (t >> 8)) >> 8;
        mask[x] = uchar(isPlus ? s + kept : kept);
    }
}

// Gives to the resolution, offset, pixel ratio and texts of from.
void takeBrushImageMetadata(QImage &to, const QImage &from)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setOffset(from.offset());
    to.setDevicePixelRatio(from.devicePixelRatio());
    const QStringList keys = from.textKeys();
    for (const QString &key : keys)
        to.setText(key, from.text(key));
}

// Runs job(first, end) over rows [0, rows) of width pixels in bands of at least a
// quarter megapixel side by side, at most threads of them. The GUI thread's pixel work: every
// row reads its own pixels and writes only its own.
template<typename RowJob> void inBrushRowBands(int rows, int width, int threads, const RowJob &job)
{
    if (rows <= 0 || width <= 0)
        return;
    const qint64 pixels = qint64(rows) * width;
    const int bands = int(qBound<qint64>(1, pixels >> 18, qMin(threads, rows)));
    CoParallel::inBands(rows, bands, job);
}

// Draws each subpath on its own, in order: a stroke is recorded as the segments
// its moves were drawn in, and their antialiased edges add up where they overlap,
// so a replay must draw them the same way to give the same mask.
void drawBrushSegments(QPainter &painter, const QPainterPath &path)
{
    QPainterPath segment;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (!segment.isEmpty())
                painter.drawPath(segment);
            segment = QPainterPath(QPointF(e.x, e.y));
        } else if (e.isLineTo()) {
            segment.lineTo(e.x, e.y);
        } else {
            // Curves are drawn whole.
            painter.drawPath(path);
            return;
        }
    }
    if (!segment.isEmpty())
        painter.drawPath(segment);
}

} // namespace

EditorBrushEngineContext::EditorBrushEngineContext()
    : mThreadCount(FilterWorkerController::defaultThreadCount()), mBlurWorker(std::make_unique<FilterBrushBlurWorker>())
{
}

void EditorBrushEngineContext::setThreadCount(int count)
{
    mThreadCount = FilterWorkerController::threadCountFor(count);
}

EditorBrushEngineContext::~EditorBrushEngineContext()
{
    _dropResultCopy();
}

// ---- images and brush ----

void EditorBrushEngineContext::setSourceImage(const QImage &image)
{
    // The masks of a source of the same size are kept for the new one (the usual
    // case after an apply): their pages are mapped already, where fresh ones would
    // fault in under the next stroke. Only what may be non-zero is cleared.
    QImage masks[4] = {mMask, mStroke, mPathImage, mBlurredPathImage};
    QRect written[3] = {mStrokeWritten, mPathWritten, mBlurredPathWritten};
    clear();
    if (!image.isNull()) {
        mSource = image.format() == QImage::Format_ARGB32_Premultiplied
                      ? image
                      : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        mFilter = mSource;
        mResult = mSource;
        if (masks[0].size() == mSource.size()) {
            // Moved, so that no second reference makes the clearing copy them.
            mMask = std::move(masks[0]);
            mStroke = std::move(masks[1]);
            mPathImage = std::move(masks[2]);
            mBlurredPathImage = std::move(masks[3]);
            fillBrushMask(mMask);
            clearBrushMask(mStroke, written[0]);
            clearBrushMask(mPathImage, written[1]);
            clearBrushMask(mBlurredPathImage, written[2]);
        } else {
            for (QImage &mask : masks)
                mask = QImage();
            mMask = newBrushMask(mSource.size());
            mStroke = newBrushMask(mSource.size());
            mPathImage = newBrushMask(mSource.size());
            mBlurredPathImage = newBrushMask(mSource.size());
        }
    }
    resizeBlockMap();
    if (mBrush)
        prepareBrush();
}

void EditorBrushEngineContext::_ownPixels(QImage *first, QImage *second) const
{
    QImage *shared[2] = {nullptr, nullptr};
    int count = 0;
    for (QImage *image : {first, second})
        if (image && !image->isNull() && image->constBits() == mSource.constBits())
            shared[count++] = image;
    if (count == 0)
        return;
    QImage own[2];
    uchar *out[2] = {nullptr, nullptr};
    for (int i = 0; i < count; ++i) {
        own[i] = ImageUtil::newImage(mSource.size(), mSource.format());
        if (own[i].isNull() || own[i].bytesPerLine() != mSource.bytesPerLine()) {
            for (int j = 0; j < count; ++j)
                shared[j]->detach();
            return;
        }
        out[i] = own[i].bits();
    }
    // The rows of a band lie end to end in every buffer (one row layout): each band
    // is one copy, which the library makes with stores that bypass the cache.
    const uchar *in = mSource.constBits();
    const qsizetype stride = mSource.bytesPerLine();
    inBrushRowBands(mSource.height(), mSource.width(), mThreadCount, [&](int firstRow, int endRow) {
        for (int i = 0; i < count; ++i)
            std::memcpy(out[i] + firstRow * stride, in + firstRow * stride, size_t(endRow - firstRow) * size_t(stride));
    });
    for (int i = 0; i < count; ++i) {
        takeBrushImageMetadata(own[i], *shared[i]);
        *shared[i] = own[i];
    }
}

void EditorBrushEngineContext::beginResultCopy()
{
    if (mResultCopier || !mResultCopy.isNull() || mResult.isNull() || mResult.constBits() != mSource.constBits())
        return;
    QImage own = ImageUtil::newImage(mSource.size(), mSource.format());
    if (own.isNull() || own.bytesPerLine() != mSource.bytesPerLine())
        return;
    // Taken while own holds the only reference: bits() of a shared image detaches.
    uchar *out = own.bits();
    mResultCopy = own;
    // The rows lie end to end in both: one run of bytes, copied in chunks. The
    // source is never written while it is held.
    mResultCopySource = mSource;
    mResultCopier = std::make_unique<CoParallel::SharedCopy>(out, mResultCopySource.constBits(),
                                                             size_t(mResultCopySource.sizeInBytes()));
}

void EditorBrushEngineContext::_adoptResultCopy()
{
    if (mResultCopier) {
        mResultCopier->finish();
        mResultCopier.reset();
        mResultCopySource = QImage();
    }
    if (mResultCopy.isNull())
        return;
    QImage copy = mResultCopy;
    mResultCopy = QImage();
    if (mResult.isNull() || mResult.constBits() != mSource.constBits())
        return;
    takeBrushImageMetadata(copy, mResult);
    mResult = copy;
}

void EditorBrushEngineContext::_dropResultCopy()
{
    mResultCopier.reset();
    mResultCopySource = QImage();
    mResultCopy = QImage();
}

QImage EditorBrushEngineContext::filterImage() const
{
    _completeFilter();
    return mFilter;
}

QImage *EditorBrushEngineContext::filterImagePtr()
{
    _completeFilter();
    return &mFilter;
}

bool EditorBrushEngineContext::_holdFilterBlock(int index, const QImage *image)
{
    if (mFilterHeld.isEmpty()) {
        // Only a filter image still sharing the source's pixels is taken block by
        // block; one with pixels of its own is whole already.
        if (mFilter.constBits() != mSource.constBits() || mBlockFlags.isEmpty())
            return false;
        QImage own = ImageUtil::newImage(mSource.size(), mSource.format());
        if (own.isNull() || own.bytesPerLine() != mSource.bytesPerLine())
            return false;
        takeBrushImageMetadata(own, mFilter);
        mFilter = own;
        mFilterHeld = QByteArray(mBlockFlags.size(), 0);
    }
    const QRect rect = blockRect(index);
    const QImage &from = image ? *image : mSource;
    const QPoint origin = image ? rect.topLeft() : QPoint(0, 0);
    const size_t bytes = size_t(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(mFilter.scanLine(y) + size_t(rect.x()) * 4,
                    from.constScanLine(y - origin.y()) + size_t(rect.x() - origin.x()) * 4, bytes);
    mFilterHeld[index] = 1;
    return true;
}

void EditorBrushEngineContext::_holdFilterArea(const QRect &rect) const
{
    if (mFilterHeld.isEmpty())
        return;
    const QRect area = rect & _imageRect();
    if (area.isEmpty())
        return;
    const int bw = mBlockSize.width();
    const int bh = mBlockSize.height();
    QList<int> missing;
    for (int row = area.top() / bh; row <= area.bottom() / bh; ++row)
        for (int column = area.left() / bw; column <= area.right() / bw; ++column)
            if (!mFilterHeld.at(column + mBlockColumns * row))
                missing.append(column + mBlockColumns * row);
    if (missing.isEmpty())
        return;
    // The rows of the blocks side by side on the cores; each row of a block is
    // written by one band.
    const QRect span = [&] {
        QRect united;
        for (int index : missing)
            united |= blockRect(index);
        return united;
    }();
    uchar *out = mFilter.bits();
    const uchar *in = mSource.constBits();
    const qsizetype stride = mSource.bytesPerLine();
    inBrushRowBands(span.height(), span.width(), mThreadCount, [&](int first, int end) {
        for (int index : missing) {
            const QRect block = blockRect(index);
            for (int y = qMax(block.top(), span.top() + first); y <= qMin(block.bottom(), span.top() + end - 1); ++y)
                std::memcpy(out + y * stride + size_t(block.x()) * 4, in + y * stride + size_t(block.x()) * 4,
                            size_t(block.width()) * 4);
        }
    });
    for (int index : missing)
        mFilterHeld[index] = 1;
}

void EditorBrushEngineContext::_completeFilter() const
{
    if (mFilterHeld.isEmpty())
        return;
    _holdFilterArea(_imageRect());
    mFilterHeld.clear();
}

void EditorBrushEngineContext::setBrush(EditorBrush *brush)
{
    mBrush = brush;
    if (mBrush)
        mBrush->enter();
    resizeBlockMap();
    if (mBrush)
        prepareBrush();
}

void EditorBrushEngineContext::prepareBrush()
{
    if (!mBrush)
        return;
    mBrush->prepare(&mSource, &mResult);
    _passSizeToBrush();
}

void EditorBrushEngineContext::_passSizeToBrush()
{
    if (!mBrush)
        return;
    mBrush->setRadius(int(mRadius));
    mBrush->setHardness(mHardness);
}

void EditorBrushEngineContext::setBrushRadius(double radius)
{
    mRadius = radius;
    if (mBrush)
        mBrush->setRadius(int(mRadius));
}

void EditorBrushEngineContext::setBrushHardness(int hardness)
{
    mHardness = hardness;
    if (mBrush)
        mBrush->setHardness(mHardness);
}

void EditorBrushEngineContext::calcBrushSize(double *penRadius, double *softness) const
{
    double pen = 0.5;
    double soft = 0.0;
    if (mRadius > 0) {
        const float factor = mHardness <= 0 ? 1.0f : float(100 - qMin(mHardness, 100)) / 100.0f;
        soft = double(factor) * mRadius;
        pen = mRadius - soft / 2.0;
    }
    if (penRadius)
        *penRadius = pen;
    if (softness)
        *softness = soft;
}

void EditorBrushEngineContext::clear()
{
    _dropResultCopy();
    mSource = QImage();
    mFilter = QImage();
    mFilterHeld.clear();
    mResult = QImage();
    mMask = QImage();
    mStroke = QImage();
    mPathImage = QImage();
    mBlurredPathImage = QImage();
    mStrokeWritten = QRect();
    mPathWritten = QRect();
    mBlurredPathWritten = QRect();
    mBlockSize = QSize(0, 0);
    mBlockColumns = 0;
    mBlockRows = 0;
    mBlockFlags.clear();
    mStrokes.clear();
    mRedoStrokes.clear();
    mStrokeRect = QRect();
    mCurrentPath = QPainterPath();
    mCurrentRect = QRect();
    mLastSegment = false;
}

void EditorBrushEngineContext::reset()
{
    mFilter = mSource;
    mFilterHeld.clear();
    mResult = mSource;
    fillBrushMask(mMask);
    clearBrushMask(mStroke, mStrokeWritten);
    clearBrushMask(mPathImage, mPathWritten);
    clearBrushMask(mBlurredPathImage, mBlurredPathWritten);
    mBlockFlags.fill(0);
    mStrokes.clear();
    mRedoStrokes.clear();
    mStrokeRect = QRect();
}

void EditorBrushEngineContext::prepareRefresh()
{
    mResult = mSource;
    mBlockFlags.fill(0);
}

// ---- blocks ----

void EditorBrushEngineContext::resizeBlockMap()
{
    // The held blocks are those of the map that goes.
    _completeFilter();
    mBlockSize = QSize(0, 0);
    mBlockColumns = 0;
    mBlockRows = 0;
    mBlockFlags.clear();
    if (mSource.isNull() || !mBrush)
        return;
    const QSize wanted = mBrush->blockSize(mSource.size());
    if (wanted.width() <= 0 || wanted.height() <= 0)
        return;
    mBlockSize = QSize(qMin(wanted.width(), mSource.width()), qMin(wanted.height(), mSource.height()));
    mBlockColumns = (mSource.width() + mBlockSize.width() - 1) / mBlockSize.width();
    mBlockRows = (mSource.height() + mBlockSize.height() - 1) / mBlockSize.height();
    mBlockFlags = QByteArray(mBlockColumns * mBlockRows, 0);
}

QRect EditorBrushEngineContext::blockRect(int index) const
{
    if (index < 0 || index >= mBlockFlags.size())
        return QRect();
    const QRect block((index % mBlockColumns) * mBlockSize.width(), (index / mBlockColumns) * mBlockSize.height(),
                      mBlockSize.width(), mBlockSize.height());
    return block & _imageRect();
}

bool EditorBrushEngineContext::blockFiltered(int index) const
{
    return index >= 0 && index < mBlockFlags.size() && mBlockFlags.at(index) > 0;
}

QList<int> EditorBrushEngineContext::blockIndexList(const QRect &rect) const
{
    QList<int> list;
    const QRect area = rect & _imageRect();
    if (area.isEmpty() || mBlockFlags.isEmpty())
        return list;
    const int bw = mBlockSize.width();
    const int bh = mBlockSize.height();
    for (int row = area.top() / bh; row <= area.bottom() / bh; ++row) {
        for (int column = area.left() / bw; column <= area.right() / bw; ++column) {
            const int index = column + mBlockColumns * row;
            if (mBlockFlags.at(index) != 0)
                continue;
            // The part of the block inside rect first, where the coverage of the
            // stroke that asks lies; the whole block only when that part is empty.
            const QRect block(column * bw, row * bh, bw, bh);
            const QRect inside = block & area;
            if (!isBlockEmpty(inside.x(), inside.y(), inside.width(), inside.height())
                || !isBlockEmpty(block.x(), block.y(), block.width(), block.height()))
                list.append(index);
        }
    }
    return list;
}

bool EditorBrushEngineContext::isBlockEmpty(int x, int y, int width, int height) const
{
    if (mMask.isNull())
        return true;
    const int x0 = qMax(0, x);
    const int y0 = qMax(0, y);
    const int x1 = qMin(x + width, mMask.width());
    const int y1 = qMin(y + height, mMask.height());
    // Each row's bytes or-ed together, without a branch a byte; blockIndexList
    // asks for the part of a block where the coverage is likely first.
    for (int row = y0; row < y1; ++row) {
        const uchar *line = mMask.constScanLine(row);
        uchar any = 0;
        for (int column = x0; column < x1; ++column)
            any |= line[column];
        if (any)
            return false;
    }
    return true;
}

// ---- pixel work ----

QRectF EditorBrushEngineContext::updatePathImage(const QPainterPath &path, FilterWorkerController *controller,
                                                 int progressStart, int progressEnd)
{
    if (mPathImage.isNull() || path.isEmpty())
        return QRectF();
    double penRadius = 0;
    double softness = 0;
    calcBrushSize(&penRadius, &softness);
    {
        QPainter painter(&mPathImage);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, int(2.0 * penRadius), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        drawBrushSegments(painter, path);
    }
    const QRectF bounds = path.boundingRect();
    // The pen's reach with a pixel of antialiasing to spare on every side.
    const double penGrow = penRadius + 2.0;
    const QRect drawn = bounds.adjusted(-penGrow, -penGrow, penGrow, penGrow).toAlignedRect() & _imageRect();
    mPathWritten = mPathWritten.isNull() ? drawn : mPathWritten.united(drawn);
    const double clipGrow = softness + penRadius;
    const double copyGrow = 2.0 * softness + penRadius;
    const QRect clip = bounds.adjusted(-clipGrow, -clipGrow, clipGrow, clipGrow).toAlignedRect() & _imageRect();
    const QRect copy = bounds.adjusted(-copyGrow, -copyGrow, copyGrow, copyGrow).toAlignedRect() & _imageRect();
    if (clip.isEmpty() || copy.isEmpty())
        return QRectF();
    QImage piece = mPathImage.copy(copy);
    if (softness > 0) {
        mBlurWorker->setController(controller);
        piece = mBlurWorker->processImage(piece, {{QStringLiteral("radius"), softness}}, progressStart, progressEnd);
        mBlurWorker->setController(nullptr);
    }
    const QRect placed = clip & QRect(copy.topLeft(), piece.size());
    if (piece.format() == QImage::Format_Alpha8) {
        copyBrushMask(mBlurredPathImage, placed.topLeft(), piece, placed.translated(-copy.topLeft()));
    } else {
        QPainter painter(&mBlurredPathImage);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRect(clip);
        painter.drawImage(copy.topLeft(), piece);
    }
    mBlurredPathWritten = mBlurredPathWritten.isNull() ? placed : mBlurredPathWritten.united(placed);
    return QRectF(clip);
}

void EditorBrushEngineContext::updateStrokeImage(const QRect &rect)
{
    const QRect area = rect & _imageRect();
    if (area.isEmpty() || mStroke.isNull())
        return;
    copyBrushMask(mStroke, area.topLeft(), mBlurredPathImage, area);
    mStrokeWritten = mStrokeWritten.isNull() ? area : mStrokeWritten.united(area);
}

void EditorBrushEngineContext::updateFilterImageBlock(int blockIndex, const QImage &image, const QRect &rect)
{
    if (mFilter.isNull())
        return;
    const bool block = blockIndex >= 0 && blockIndex < mBlockFlags.size() && rect == blockRect(blockIndex);
    const bool fits = image.size() == rect.size() && image.format() == mFilter.format();
    if (block && (image.isNull() || fits) && _holdFilterBlock(blockIndex, image.isNull() ? nullptr : &image)) {
        // Placed in the filter image held by blocks.
    } else if (!image.isNull()) {
        _completeFilter();
        _ownPixels(&mFilter);
        if (fits && mFilter.rect().contains(rect)) {
            // The block as it is: the rows copied, as the painter's Source blit would.
            const size_t bytes = size_t(rect.width()) * 4;
            for (int y = 0; y < rect.height(); ++y)
                std::memcpy(mFilter.scanLine(rect.y() + y) + size_t(rect.x()) * 4, image.constScanLine(y), bytes);
        } else {
            QPainter painter(&mFilter);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QRectF(rect), image);
        }
    }
    if (blockIndex >= 0 && blockIndex < mBlockFlags.size())
        mBlockFlags[blockIndex] = 1;
}

void EditorBrushEngineContext::updateFilterImageBlockForCloneStamp(int blockIndex, const QImage &image,
                                                                   const QRect &targetRect, const QRect &sourceRect)
{
    if (mFilter.isNull())
        return;
    _completeFilter();
    _adoptResultCopy();
    _ownPixels(&mFilter, &mResult);
    {
        QPainter painter(&mFilter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(targetRect, Qt::transparent);
        painter.drawImage(targetRect, image, sourceRect);
    }
    if (blockIndex >= 0 && blockIndex < mBlockFlags.size())
        mBlockFlags[blockIndex] = 1;
}

void EditorBrushEngineContext::updateImage(bool isPlus)
{
    if (mMask.isNull())
        return;
    // The stroke image is empty outside the stroke in progress.
    const QRect area = mCurrentRect.isNull() ? _imageRect() : (mCurrentRect & _imageRect());
    if (area.isEmpty())
        return;
    // Alpha over the mask for an adding stroke, the mask cut by the stroke's
    // coverage for a subtracting one.
    const uchar *strokeBits = mStroke.constBits();
    uchar *maskBits = mMask.bits();
    const qsizetype strokeStride = mStroke.bytesPerLine();
    const qsizetype maskStride = mMask.bytesPerLine();
    inBrushRowBands(area.height(), area.width(), mThreadCount, [&](int first, int end) {
        for (int y = area.top() + first; y < area.top() + end; ++y) {
            const uchar *stroke = strokeBits + y * strokeStride + area.left();
            uchar *mask = maskBits + y * maskStride + area.left();
            if (isPlus)
                mergeBrushRow<true>(mask, stroke, area.width());
            else
                mergeBrushRow<false>(mask, stroke, area.width());
        }
    });
}

void EditorBrushEngineContext::updateResultImage(const QRect &rect, int opacity, bool opacityAdaptive)
{
    if (!mBrush || mResult.isNull())
        return;
    const QRect area = rect & _imageRect();
    if (area.isEmpty())
        return;
    _adoptResultCopy();
    _ownPixels(&mResult);
    // Every block the blend reads holds its filter pixels.
    _holdFilterArea(area);
    // Without the filter's alpha the weight depends on the mask value alone.
    double weights[256];
    for (int m = 0; m < 256; ++m)
        weights[m] = double(m * opacity) * 1.0 / 255.0 / 100.0;
    // Rows are addressed from the bits taken once: the bands run at the same time.
    const uchar *srcBits = mSource.constBits();
    const uchar *fltBits = mFilter.constBits();
    const uchar *maskBits = mMask.constBits();
    uchar *resBits = mResult.bits();
    const qsizetype srcStride = mSource.bytesPerLine();
    const qsizetype fltStride = mFilter.bytesPerLine();
    const qsizetype maskStride = mMask.bytesPerLine();
    const qsizetype resStride = mResult.bytesPerLine();
    const bool avx2 = KernelShortcuts::avx2();
    inBrushRowBands(area.height(), area.width(), mThreadCount, [&](int first, int end) {
        for (int y = area.top() + first; y < area.top() + end; ++y) {
            const QRgb *src = reinterpret_cast<const QRgb *>(srcBits + y * srcStride);
            const QRgb *flt = reinterpret_cast<const QRgb *>(fltBits + y * fltStride);
            const uchar *mask = maskBits + y * maskStride;
            QRgb *res = reinterpret_cast<QRgb *>(resBits + y * resStride);
#if defined(LV_BRUSH_BLEND_AVX2)
            if (avx2) {
                blendBrushRowAvx2(src, flt, mask, res, area.left(), area.right(), weights, opacity, opacityAdaptive);
                continue;
            }
#endif
            for (int x = area.left(); x <= area.right(); ++x)
                res[x] = blendBrushPixel(src[x], flt[x], brushBlendWeight(weights, mask[x], flt[x], opacity,
                                                                          opacityAdaptive));
        }
    });
}

void EditorBrushEngineContext::updateResultImageForCloneStamp(const QRect &rect, int opacity, bool isPlus)
{
    if (!mBrush || mResult.isNull())
        return;
    const QRect area = rect & _imageRect();
    if (area.isEmpty())
        return;
    _adoptResultCopy();
    _ownPixels(&mResult);
    _holdFilterArea(area);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(mSource.constScanLine(y));
        const QRgb *flt = reinterpret_cast<const QRgb *>(mFilter.constScanLine(y));
        const uchar *mask = mMask.constScanLine(y);
        const uchar *stroke = mStroke.constScanLine(y);
        QRgb *res = reinterpret_cast<QRgb *>(mResult.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int m = mask[x];
            const int s = stroke[x];
            const int c = isPlus ? m * (255 - s) / 255 + s : m * (255 - s) / 255;
            const double w = double(c * opacity) * (qAlpha(flt[x]) / 255.0) / 255.0 / 100.0;
            res[x] = blendBrushPixel(src[x], flt[x], w);
        }
    }
}

// ---- strokes ----

void EditorBrushEngineContext::startStroke()
{
    clearBrushMask(mPathImage, mPathWritten);
    clearBrushMask(mStroke, mStrokeWritten);
    mCurrentPath = QPainterPath();
    mCurrentRect = QRect();
    mLastSegment = false;
}

void EditorBrushEngineContext::addStrokeSegment(const QPainterPath &path, const QRect &rect)
{
    if (!rect.isNull())
        mCurrentRect = mCurrentRect.isNull() ? rect : mCurrentRect.united(rect);
    if (!path.isEmpty())
        mCurrentPath.addPath(path);
}

QRect EditorBrushEngineContext::currentStrokeRect() const
{
    return mCurrentRect & _imageRect();
}

QRect EditorBrushEngineContext::endStroke(bool isPlus)
{
    EditorBrushStroke::registerMetaType();
    mStrokes.append(QVariant::fromValue(EditorBrushStroke(mCurrentPath, isPlus, mRadius, mHardness)));
    mRedoStrokes.clear();
    const QRect current = currentStrokeRect();
    mStrokeRect = (mStrokeRect.isNull() ? mCurrentRect : mStrokeRect.united(mCurrentRect)) & _imageRect();
    mCurrentPath = QPainterPath();
    mCurrentRect = QRect();
    mLastSegment = false;
    return current;
}

void EditorBrushEngineContext::removeLastStroke()
{
    if (!mStrokes.isEmpty())
        mStrokes.removeLast();
}

// ---- replay ----

void EditorBrushEngineContext::_replayReset()
{
    mReplayIndex = 0;
    mSavedRadius = mRadius;
    mSavedHardness = mHardness;
    fillBrushMask(mMask);
    clearBrushMask(mStroke, mStrokeWritten);
    clearBrushMask(mPathImage, mPathWritten);
    clearBrushMask(mBlurredPathImage, mBlurredPathWritten);
    mStrokeRect = QRect();
}

void EditorBrushEngineContext::replayBeginAll()
{
    _replayReset();
}

bool EditorBrushEngineContext::replayBeginUndoAll()
{
    if (mStrokes.isEmpty())
        return false;
    mUndoRect = mStrokeRect;
    while (!mStrokes.isEmpty())
        mRedoStrokes.append(mStrokes.takeLast());
    _replayReset();
    return true;
}

bool EditorBrushEngineContext::replayBeginUndo()
{
    if (mStrokes.isEmpty())
        return false;
    mUndoRect = mStrokeRect;
    mRedoStrokes.append(mStrokes.takeLast());
    _replayReset();
    return true;
}

bool EditorBrushEngineContext::replayBeginRedo()
{
    if (mRedoStrokes.isEmpty())
        return false;
    mStrokes.append(mRedoStrokes.takeLast());
    mReplayIndex = mStrokes.size() - 1;
    mSavedRadius = mRadius;
    mSavedHardness = mHardness;
    return true;
}

void EditorBrushEngineContext::replayBeginRestore(const QVariantList &strokes)
{
    mStrokes = strokes;
    _replayReset();
}

bool EditorBrushEngineContext::replay(QPainterPath &path, bool &isPlus)
{
    if (mReplayIndex > 0) {
        mStrokeRect = (mStrokeRect.isNull() ? mCurrentRect : mStrokeRect.united(mCurrentRect)) & _imageRect();
    }
    if (mReplayIndex < 0 || mReplayIndex >= mStrokes.size())
        return false;
    const EditorBrushStroke stroke = EditorBrushStroke::fromVariant(mStrokes.at(mReplayIndex));
    path = stroke.path;
    isPlus = stroke.isPlus;
    mRadius = stroke.radius;
    mHardness = stroke.hardness;
    _passSizeToBrush();
    ++mReplayIndex;
    clearBrushMask(mPathImage, mPathWritten);
    clearBrushMask(mStroke, mStrokeWritten);
    mCurrentPath = QPainterPath();
    mCurrentRect = QRect();
    mLastSegment = false;
    return true;
}

void EditorBrushEngineContext::replayEnd()
{
    mReplayIndex = 0;
    mRadius = mSavedRadius;
    mHardness = mSavedHardness;
    _passSizeToBrush();
}

void EditorBrushEngineContext::replayProgressRange(int &start, int &end) const
{
    const int n = mStrokes.size();
    if (n <= 0) {
        start = 0;
        end = 100;
        return;
    }
    start = qMax(mReplayIndex - 1, 0) * 100 / n;
    end = qMax(mReplayIndex, 0) * 100 / n;
}
