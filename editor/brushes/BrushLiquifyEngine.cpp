/*
 * Warps a picture through a field that holds, for each pixel, the offset to the source position it
 * shows. Brush steps bend the field inside a disc and paint a quick nearest-pixel preview; the end
 * of a stroke renders the touched rectangle again with blending, from the untouched source. A
 * stroke is kept as a record of its settings and points, so undo zeroes the field and replays the
 * remaining records, while redo replays one on top. The images belong to the caller and are held
 * by pointer. Steps and rendering need a field and work tables that match the images, which the
 * entry points check first.
 */
#include "BrushLiquifyEngine.h"

#include "CoParallel.h"
#include "ImageMath.h"

#include <QPoint>
#include <QThread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// These keys are the record format: released() writes them, and isValidRecord(), _steps() and
// _replay() read them. Changing one makes records stored under the former name fail validation,
// and replay skips them.
const QString kModeKey = QStringLiteral("mode");
const QString kAmountKey = QStringLiteral("amount");
const QString kRadiusMaxKey = QStringLiteral("radiusMax");
const QString kRadiusKey = QStringLiteral("radius");
const QString kPointListKey = QStringLiteral("pointList");

// These modes keep working while the brush is held still, so pressed() starts the timer for them.
// Move and Remove act from moved() instead.
bool timerMode(int mode)
{
    return mode == BrushLiquifyEngine::Grow || mode == BrushLiquifyEngine::Shrink
           || mode == BrushLiquifyEngine::SwirlCcw || mode == BrushLiquifyEngine::SwirlCw;
}

// Red, green and blue limited to alpha: valid premultiplied data.
inline quint32 premultipliedLimit(quint32 p)
{
    // Alpha is the top byte. For example 0x80FF4020 becomes 0x80804020: red is cut to the alpha
    // 0x80, and the smaller channels stay.
    const quint32 a = p >> 24;
    const quint32 r = std::min((p >> 16) & 0xff, a);
    const quint32 g = std::min((p >> 8) & 0xff, a);
    const quint32 b = std::min(p & 0xff, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The four channels of a pixel in the 16-bit lanes of a word (0, 2 low, 1, 3 high).
inline quint64 spreadLanes(quint32 p)
{
    // The shifted copy brings alpha and green to bits 48 and 32, the mask drops the overlap.
    // 0x11223344 becomes 0x0011003300220044.
    return (quint64(p) | (quint64(p) << 24)) & 0x00FF00FF00FF00FFull;
}

// ImageMath::bilinearInner's result, (sum of weight x channel) >> 8 per channel:
// the weights add up to 256, so no lane exceeds 16 bits.
inline quint32 blendLanes(quint32 p00, quint32 p10, quint32 p01, quint32 p11, const ImageMath::BilinearWeights &w)
{
    // The largest lane is 255 x 256 = 65280, so no carry spills into the neighbouring channel and
    // one multiplication serves all four.
    const quint64 sum = spreadLanes(p00) * quint64(w.w00) + spreadLanes(p10) * quint64(w.w10)
                        + spreadLanes(p01) * quint64(w.w01) + spreadLanes(p11) * quint64(w.w11);
    const quint64 lanes = (sum >> 8) & 0x00FF00FF00FF00FFull;
    // The shift by 24 puts green and alpha back between blue and red; the cast drops their copies
    // in the high half.
    return quint32(lanes | (lanes >> 24));
}

// Copies source's pixels into image (made the source's size when it is not).
void copySource(const QImage *source, QImage *image)
{
    // A deep copy, since the image is written afterwards and the source must keep its pixels.
    if (image->size() != source->size() || image->format() != source->format()) {
        *image = source->copy();
        return;
    }
    // Four bytes a pixel holds because recreate() calls this after _fieldFits() has checked the
    // source format. Copying row by row lets the two images have different strides.
    const size_t bytes = size_t(source->width()) * 4;
    for (int y = 0; y < source->height(); ++y)
        std::memcpy(image->scanLine(y), source->constScanLine(y), bytes);
}

} // namespace

BrushLiquifyEngine::BrushLiquifyEngine() : mTimer(new QTimer(this))
{
    // A held brush makes a step about every 100 ms, so the strength of the effect grows with the
    // time it is held.
    mTimer->setInterval(100);
    connect(mTimer, &QTimer::timeout, this, &BrushLiquifyEngine::onTimeout);
}

// Rounded rather than cut: 0.29 * 100.0 is slightly below 29 in binary and would read back as 28.
int BrushLiquifyEngine::amount() const { return int(std::lround(mAmount * 100.0)); }

void BrushLiquifyEngine::setAmount(int percent) { mAmount = percent / 100.0; }

void BrushLiquifyEngine::setRadius(int brushRadius)
{
    // Doubled in 64 bits: a huge brush must not wrap to a small one.
    const qint64 doubled = 2 * qint64(brushRadius);
    // The upper limit also keeps the table sizes computed from mRadiusMax within bounds. With a
    // brush radius of 30, and limits that let 60 through, mRadiusMax is 60 and the disc radius
    // mRadius is 40.
    mRadiusMax = int(std::clamp<qint64>(doubled > 2 ? doubled : kMinRadiusMax, kMinRadiusMax, kMaxRadiusMax));
    mRadius = 2 * mRadiusMax / 3;
    updateAreaVectorsAndFilter();
}

bool BrushLiquifyEngine::updateAreaVectorsAndFilter()
{
    // Sized for mRadiusMax, while a step uses a square of side 2 * mRadius + 1. It fits as long as
    // mRadius does not exceed mRadiusMax, which setRadius() and isValidRecord() ensure.
    const size_t side = size_t(2 * mRadiusMax + 1);
    try {
        // The buffer grows but does not shrink here. The old one is freed before the new one is
        // requested, so the two do not exist together, and the size is zeroed first so that a
        // failed allocation leaves a consistent state.
        if (mAreaSize < side * side) {
            mArea.reset();
            mAreaSize = 0;
            // Default-initialised: pages a step never reaches are never touched.
            mArea.reset(new Vector[side * side]);
            mAreaSize = side * side;
        }
        mFalloff.resize(size_t(mRadiusMax));
    } catch (const std::bad_alloc &) {
        // With both tables dropped, isBound() turns false, and the callers that check it skip the
        // work instead of indexing a short table.
        mArea.reset();
        mAreaSize = 0;
        mFalloff.clear();
        return false;
    }
    // The index stands for the squared distance as a share of the squared radius, which spares the
    // pixel loop a square root. The weight is 1 at the centre and falls towards 0 at the rim; at a
    // quarter of the table, half the radius, it is 0.5 to the power 0.7, about 0.62.
    for (int i = 0; i < mRadiusMax; ++i)
        mFalloff[size_t(i)] = std::pow((std::cos(M_PI * std::sqrt(double(i) / mRadiusMax)) + 1.0) * 0.5, 0.7);
    return true;
}

void BrushLiquifyEngine::init(const QImage *source, QImage *result)
{
    // Stopped before the pointers change, so no later tick continues the old stroke on the new
    // images.
    mTimer->stop();
    mSource = source;
    mResult = result;
    // A field of another size goes at once (clear() would keep its memory, twice
    // the photo's bytes, for a picture without one); one of the same size is
    // zeroed in place.
    const bool sized = source && !source->isNull() && result && result->size() == source->size();
    if (!sized || source->width() != mWidth || source->height() != mHeight)
        std::vector<Vector>().swap(mField);
    // The size stays zero until the field is allocated. After a failure or with null images
    // isBound() is therefore false and fieldAt() treats every position as outside.
    mWidth = 0;
    mHeight = 0;
    mUndoList.clear();
    mRedoList.clear();
    mPointList.clear();
    if (sized) {
        try {
            mField.assign(size_t(source->width()) * size_t(source->height()), Vector());
            mWidth = source->width();
            mHeight = source->height();
        } catch (const std::bad_alloc &) {
            mField.clear();
        }
    }
    updateAreaVectorsAndFilter();
}

void BrushLiquifyEngine::release()
{
    // init() ends by building the work tables, so the area buffer has to be freed after it.
    init(nullptr, nullptr);
    mArea.reset();
    mAreaSize = 0;
    mDirty = QRect();
}

bool BrushLiquifyEngine::isBound() const
{
    return mSource && mResult && mWidth > 0 && !mField.empty() && mAreaSize > 0
           && mFalloff.size() == size_t(mRadiusMax);
}

// The gate for work on the images. It also adapts the field when the caller has put a picture of
// another size behind the same pointer. If that allocation fails, the zero width differs from the
// source again at the next call, which retries.
bool BrushLiquifyEngine::_fieldFits()
{
    if (!mSource || !mResult || mSource->isNull())
        return false;
    if (mSource->width() != mWidth || mSource->height() != mHeight) {
        // The images were replaced by others of another size: a new zero field.
        std::vector<Vector>().swap(mField);
        mWidth = 0;
        mHeight = 0;
        try {
            mField.assign(size_t(mSource->width()) * size_t(mSource->height()), Vector());
            mWidth = mSource->width();
            mHeight = mSource->height();
        } catch (const std::bad_alloc &) {
            mField.clear();
            return false;
        }
    }
    // Steps and rendering treat the pixels as 32-bit words and limit the colours to the alpha, so
    // other formats are refused.
    return isBound() && mResult->size() == mSource->size() && mSource->format() == QImage::Format_ARGB32_Premultiplied
           && mResult->format() == QImage::Format_ARGB32_Premultiplied;
}

void BrushLiquifyEngine::_zeroField() { std::fill(mField.begin(), mField.end(), Vector()); }

QPointF BrushLiquifyEngine::fieldAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return QPointF();
    const Vector &v = mField[size_t(y) * size_t(mWidth) + size_t(x)];
    return QPointF(v.dx, v.dy);
}

// ---- the field ----

void BrushLiquifyEngine::iwarp_get_deform_vector(double x, double y, double *dx, double *dy) const
{
    *dx = 0;
    *dy = 0;
    // Written as a negated test so that NaN also leaves the zero vector. The last column and row
    // are excluded because the interpolation reads the neighbours at ix + 1 and iy + 1.
    if (!(x >= 0 && y >= 0 && x < mWidth - 1 && y < mHeight - 1))
        return;
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const float fx = float(x) - float(ix);
    const float fy = float(y) - float(iy);
    const Vector &p00 = mField[size_t(iy) * size_t(mWidth) + size_t(ix)];
    const Vector &p10 = mField[size_t(iy) * size_t(mWidth) + size_t(ix + 1)];
    const Vector &p01 = mField[size_t(iy + 1) * size_t(mWidth) + size_t(ix)];
    const Vector &p11 = mField[size_t(iy + 1) * size_t(mWidth) + size_t(ix + 1)];
    const double w00 = (1.0 - fx) * (1.0 - fy);
    const double w10 = double(fx) * (1.0 - fy);
    const double w01 = (1.0 - fx) * double(fy);
    const double w11 = double(fx) * double(fy);
    *dx = p00.dx * w00 + p10.dx * w10 + p01.dx * w01 + p11.dx * w11;
    *dy = p00.dy * w00 + p10.dy * w10 + p01.dy * w01 + p11.dy * w11;
}

// Performs one brush step centred on x, y. The new vectors are collected in mArea first and stored
// in the field by a second pass. vx and vy matter to Move alone. The result is the disc's bounding
// square clipped to the image, empty when the brush lies wholly outside. The engine must be bound.
QRect BrushLiquifyEngine::iwarp_deform(int x, int y, double vx, double vy, bool preview)
{
    ++mDeformCount;
    const int R = mRadius;
    const int w = mWidth;
    const int h = mHeight;
    const QRect rect(QPoint(std::max(x - R, 0), std::max(y - R, 0)), QPoint(std::min(x + R, w - 1), std::min(y + R, h - 1)));
    if (rect.isEmpty())
        return rect;
    const double r2 = double(R) * double(R);
    const double border = 0.2 * R;
    const double a = mAmount;
    const int side = 2 * R + 1;
    const quint32 *src = reinterpret_cast<const quint32 *>(mSource->constBits());
    const int srcStride = mSource->bytesPerLine() / 4;
    // Rows are packed by the side of the current disc, not by the side the buffer was allocated
    // for, so both passes must use the same R.
    const auto areaAt = [&](int xi, int yi) -> Vector & {
        return mArea[size_t(yi + R) * size_t(side) + size_t(R + xi)];
    };
    // k reaches mRadiusMax exactly at the distance R, so one test bounds both the disc and the
    // table index. With mRadiusMax 60, R 40 and an offset of (20, 0), k is 60 * 400 / 1600 = 15.
    const auto inDisc = [&](int xi, int yi, int *k) {
        *k = int(mRadiusMax * double(xi * xi + yi * yi) / r2);
        return *k < mRadiusMax;
    };
    for (int py = rect.top(); py <= rect.bottom(); ++py) {
        const int yi = py - y;
        quint32 *out = preview ? reinterpret_cast<quint32 *>(mResult->scanLine(py)) : nullptr;
        for (int px = rect.left(); px <= rect.right(); ++px) {
            const int xi = px - x;
            int k = 0;
            if (!inDisc(xi, yi, &k))
                continue;
            const double f = mFalloff[size_t(k)];
            Vector next{0.0f, 0.0f};
            if (mMode == Remove) {
                const Vector &current = mField[size_t(py) * size_t(w) + size_t(px)];
                // Pulls the vector towards zero, at full amount by half in the centre with each
                // step, so the picture returns gradually to the source.
                const double keep = 1.0 - 0.5 * a * f;
                next.dx = float(current.dx * keep);
                next.dy = float(current.dy * keep);
            } else {
                double nx = 0;
                double ny = 0;
                switch (mMode) {
                case Grow: {
                    // A vector says where a pixel reads from. Pointing it towards the centre makes
                    // pixels read nearer the centre, which enlarges the content; Shrink has the
                    // opposite sign.
                    const double d = -0.07 * a * f;
                    nx = d * xi;
                    ny = d * yi;
                    break;
                }
                case Shrink: {
                    const double d = 0.07 * a * f;
                    nx = d * xi;
                    ny = d * yi;
                    break;
                }
                case Move: {
                    // iwarp_move() passes the step negated, so a pixel reads from behind the
                    // motion and the content appears dragged along.
                    const double d = a * f;
                    nx = d * vx;
                    ny = d * vy;
                    break;
                }
                case SwirlCcw: {
                    // The offset is at right angles to the radius. Since y runs downwards, a pixel
                    // right of the centre reads from below it, which turns the content
                    // counterclockwise on screen.
                    const double d = 0.5 * a * f;
                    nx = -d * yi;
                    ny = d * xi;
                    break;
                }
                default: { // SwirlCw
                    const double d = 0.5 * a * f;
                    nx = d * yi;
                    ny = -d * xi;
                    break;
                }
                }
                // The displacement fades to nothing at the image border.
                const int dmin = std::min(std::min(px, py), std::min(w - 1 - px, h - 1 - py));
                // With R = 40 the fade zone is 8 pixels wide, so a pixel 4 away from the edge gets
                // half of the displacement.
                const double u = std::min(1.0, dmin / border);
                nx *= u;
                ny *= u;
                double sx = 0;
                double sy = 0;
                // Joins this step to the earlier ones by following the old field from the place
                // the step points to. If a pixel at 10 gets nx = -2 and the field at 8 holds 3,
                // the sum is 1: it reads source column 11, just as column 8 did.
                iwarp_get_deform_vector(px + nx, py + ny, &sx, &sy);
                double ndx = nx + sx;
                double ndy = ny + sy;
                // Keeps the source position within the picture. A pixel at column 5 with an offset
                // of -7 gets -5 and reads column 0.
                if (px + ndx < 0)
                    ndx = -px;
                if (px + ndx > w - 1)
                    ndx = w - 1 - px;
                if (py + ndy < 0)
                    ndy = -py;
                if (py + ndy > h - 1)
                    ndy = h - 1 - py;
                next.dx = float(ndx);
                next.dy = float(ndy);
            }
            // Writing straight into the field would let later pixels of this step interpolate
            // vectors it has already changed.
            areaAt(xi, yi) = next;
            if (out) {
                const float tx = float(xi) + (next.dx + float(x));
                const float ty = next.dy + float(y) + float(yi);
                // The preview takes the nearest source pixel without blending, which keeps a step
                // cheap; released() renders the area properly.
                const int sxi = int(std::floor(tx + 0.5f));
                const int syi = int(std::floor(ty + 0.5f));
                out[px] = (sxi >= 0 && syi >= 0 && sxi < w && syi < h) ? src[size_t(syi) * srcStride + sxi] : 0u;
            }
        }
    }
    // Every lookup above saw the field as it was; now the step takes effect.
    for (int py = rect.top(); py <= rect.bottom(); ++py) {
        const int yi = py - y;
        for (int px = rect.left(); px <= rect.right(); ++px) {
            const int xi = px - x;
            int k = 0;
            // The same test as in the first pass: entries outside the disc were not written in
            // this step and hold stale or uninitialised values.
            if (inDisc(xi, yi, &k))
                mField[size_t(py) * size_t(w) + size_t(px)] = areaAt(xi, yi);
        }
    }
    return rect;
}

QRect BrushLiquifyEngine::iwarp_move(int x, int y, int lastX, int lastY, bool preview)
{
    const double dx = double(x) - lastX;
    const double dy = double(y) - lastY;
    // Splits the segment so that no step is longer than half the disc radius, which keeps the drag
    // continuous. A distance of 100 with radius 40 gives int(5.0) + 1 = 6 steps. Equal points
    // still give one step, so n is not zero.
    const int n = int(2.0 * std::sqrt(dx * dx + dy * dy) / mRadius) + 1;
    const double stepX = dx / n;
    const double stepY = dy / n;
    double px = lastX;
    double py = lastY;
    QRect rect;
    for (int i = 0; i < n; ++i) {
        px += stepX;
        py += stepY;
        rect |= iwarp_deform(int(px), int(py), -stepX, -stepY, preview);
    }
    return rect;
}

// Renders the rectangle from the source and the whole field, not from what the image shows, so
// repeated calls do not soften the pixels further.
void BrushLiquifyEngine::iwarp_updateImage(const QRect &rect, QImage *image) const
{
    if (!image || rect.left() > rect.right() || rect.top() > rect.bottom() || image->size() != mSource->size())
        return;
    const int w = mWidth;
    const int h = mHeight;
    // The rectangle may reach outside, since a stroke's dirty area begins at the pressed point,
    // wherever that was.
    const QRect area(QPoint(std::clamp(rect.left(), 0, w - 1), std::clamp(rect.top(), 0, h - 1)),
                     QPoint(std::clamp(rect.right(), 0, w - 1), std::clamp(rect.bottom(), 0, h - 1)));
    // The interpolation reads the source as rows of width pixels.
    const QImage packed = mSource->bytesPerLine() == w * 4 ? *mSource : mSource->copy();
    const quint32 *src = reinterpret_cast<const quint32 *>(packed.constBits());
    // Detached once here: the bands write their own rows of it.
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const Vector *fieldData = mField.data();
    // Every pixel reads only the field and the source, so the rows are rendered side
    // by side with the same pixels: one thread per quarter megapixel at most, each
    // taking the next few rows until none are left, so that a thread the machine
    // holds back does not keep the others waiting.
    const qint64 pixels = qint64(area.width()) * area.height();
    // For example 2000 x 1500 pixels, shifted right by 18, allow 11 threads, fewer if the cores or
    // the rows are fewer.
    const int threads = int(qBound<qint64>(1, pixels >> 18, qMin(CoParallel::usableCores(), area.height())));
    constexpr int kChunkRows = 8;
    const int chunks = (area.height() + kChunkRows - 1) / kChunkRows;
    std::atomic<int> nextChunk{0};
    // The band limits are ignored. The atomic counter hands each chunk to exactly one caller, so
    // no two threads write the same row.
    CoParallel::inBands(threads, threads, [&](int, int) {
        for (int chunk = nextChunk++; chunk < chunks; chunk = nextChunk++) {
        const int first = chunk * kChunkRows;
        // The last chunk may be short: 20 rows make chunks of 8, 8 and 4.
        const int end = std::min(area.height(), first + kChunkRows);
        for (int y = area.top() + first; y < area.top() + end; ++y) {
            auto *out = reinterpret_cast<quint32 *>(bits + qsizetype(y) * stride);
            // Reads the vectors as interleaved floats, dx at 2 * x and dy at 2 * x + 1. This
            // relies on Vector being exactly two packed floats in that order.
            const float *field = reinterpret_cast<const float *>(fieldData + size_t(y) * size_t(w));
            const float fy0 = float(y);
            auto pixel = [&](int x) {
                const float fx = float(x) + field[2 * x];
                const float fy = field[2 * x + 1] + fy0;
                // An undisplaced pixel is copied as it is, which is exact and skips the blend.
                if (fx == float(x) && fy == fy0) {
                    out[x] = src[size_t(y) * size_t(w) + size_t(x)];
                    return;
                }
                // Inside the picture: the sampler's integer-weight blend of its four
                // pixels, done here with every channel in a 16-bit lane of one word.
                if (fx >= 0.0f && fy >= 0.0f) {
                    const int x0 = int(fx);
                    const int y0 = int(fy);
                    // The blend reads the pixels to the right and below as well. Positions in the
                    // last column or row, or outside, go to the general sampler, which is given
                    // the picture's size.
                    if (x0 + 1 < w && y0 + 1 < h) {
                        const quint32 *p = src + size_t(y0) * size_t(w) + size_t(x0);
                        out[x] = premultipliedLimit(blendLanes(
                            p[0], p[1], p[w], p[w + 1],
                            ImageMath::bilinearWeights(int((fx - float(x0)) * 256.0f), int((fy - float(y0)) * 256.0f))));
                        return;
                    }
                }
                out[x] = premultipliedLimit(
                    ImageMath::bilinearInterpolate(src, w, h, fx, fy, ImageMath::OverflowNone, 0u));
            };
            int x = area.left();
#if defined(__SSE2__)
            // Four displaced pixels inside the picture at a time: their positions,
            // cells and fractions side by side, in the same single-precision steps
            // as the pixel above; any other group goes pixel by pixel.
            const __m128 lanes = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
            const __m128 rowY = _mm_set1_ps(fy0);
            const __m128 lastX = _mm_set1_ps(float(w - 1));
            const __m128 lastY = _mm_set1_ps(float(h - 1));
            const __m128 zero = _mm_setzero_ps();
            const __m128 scale = _mm_set1_ps(256.0f);
            const __m128i none = _mm_setzero_si128();
            alignas(16) int cx[4], cy[4];
            for (; x + 3 <= area.right(); x += 4) {
                const __m128 v0 = _mm_loadu_ps(field + 2 * x);
                const __m128 v1 = _mm_loadu_ps(field + 2 * x + 4);
                const __m128 xs = _mm_add_ps(_mm_set1_ps(float(x)), lanes);
                // The two loads hold dx0 dy0 dx1 dy1 and dx2 dy2 dx3 dy3; the shuffles gather the
                // four dx here and the four dy below.
                const __m128 fx = _mm_add_ps(xs, _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)));
                const __m128 fy = _mm_add_ps(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1)), rowY);
                const __m128 still = _mm_and_ps(_mm_cmpeq_ps(fx, xs), _mm_cmpeq_ps(fy, rowY));
                // Strictly below the last column and row, so the cell's right and lower neighbours
                // exist for every lane.
                const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(fx, zero), _mm_cmplt_ps(fx, lastX)),
                                                 _mm_and_ps(_mm_cmpge_ps(fy, zero), _mm_cmplt_ps(fy, lastY)));
                // The group is taken when all four pixels are displaced and inside. A single
                // exception sends the four through pixel(), which handles the copies and the
                // edges.
                if (_mm_movemask_ps(_mm_andnot_ps(still, inside)) != 0xF) {
                    for (int i = 0; i < 4; ++i)
                        pixel(x + i);
                    continue;
                }
                const __m128i x0 = _mm_cvttps_epi32(fx);
                const __m128i y0 = _mm_cvttps_epi32(fy);
                const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fx, _mm_cvtepi32_ps(x0)), scale));
                const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fy, _mm_cvtepi32_ps(y0)), scale));
                // ImageMath::bilinearWeights of the four (a and b are below 256, so
                // the 16-bit product is the whole product).
                const __m128i ab = _mm_srli_epi32(_mm_mullo_epi16(a, b), 8);
                // The weights are differences of one rounded product, so they add up to exactly
                // 256. With a = 128 and b = 64, ab is 32 and w00, w10, w01, w11 are 96, 96, 32,
                // 32.
                const __m128i w01 = _mm_sub_epi32(b, ab);
                const __m128i w00 = _mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(256), a), w01);
                const __m128i w10 = _mm_sub_epi32(a, ab);
                // Each weight in both 16-bit halves of its 32-bit lane: (w00, w10) of
                // the upper pixels and (w01, w11) of the lower ones, pixel by pixel.
                const __m128i top01 = _mm_unpacklo_epi32(w00, w10);
                const __m128i top23 = _mm_unpackhi_epi32(w00, w10);
                const __m128i bottom01 = _mm_unpacklo_epi32(w01, ab);
                const __m128i bottom23 = _mm_unpackhi_epi32(w01, ab);
                const __m128i top[2] = {_mm_or_si128(top01, _mm_slli_epi32(top01, 16)),
                                        _mm_or_si128(top23, _mm_slli_epi32(top23, 16))};
                const __m128i bottom[2] = {_mm_or_si128(bottom01, _mm_slli_epi32(bottom01, 16)),
                                           _mm_or_si128(bottom23, _mm_slli_epi32(bottom23, 16))};
                _mm_store_si128(reinterpret_cast<__m128i *>(cx), x0);
                _mm_store_si128(reinterpret_cast<__m128i *>(cy), y0);
                for (int i = 0; i < 4; ++i) {
                    const quint32 *p = src + size_t(cy[i]) * size_t(w) + size_t(cx[i]);
                    // Spreads the left weight over the low four 16-bit lanes and the right weight
                    // over the high four, matching the channels of p[0] and p[1] below. Odd pixels
                    // have their pair in the upper half of the vector.
                    const __m128i wTop = (i & 1) ? _mm_shuffle_epi32(top[i >> 1], _MM_SHUFFLE(3, 3, 2, 2))
                                                 : _mm_shuffle_epi32(top[i >> 1], _MM_SHUFFLE(1, 1, 0, 0));
                    const __m128i wBottom = (i & 1) ? _mm_shuffle_epi32(bottom[i >> 1], _MM_SHUFFLE(3, 3, 2, 2))
                                                    : _mm_shuffle_epi32(bottom[i >> 1], _MM_SHUFFLE(1, 1, 0, 0));
                    // The two pixels of each row as 16-bit channels: the weighted sum
                    // of each column, the two columns added, >> 8, every colour
                    // held to the alpha.
                    const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), none);
                    const __m128i lower =
                        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + w)), none);
                    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(upper, wTop), _mm_mullo_epi16(lower, wBottom));
                    // The shift must be a logical one: sums reach 65280, which a signed shift
                    // would take as negative.
                    sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), 8);
                    // Lane 3 holds the alpha. The signed minimum is correct here because the
                    // values are at most 255 after the shift.
                    sum = _mm_min_epi16(sum, _mm_shufflelo_epi16(sum, _MM_SHUFFLE(3, 3, 3, 3)));
                    out[x + i] = quint32(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
                }
            }
#endif
            // Finishes the up to three pixels left over by the groups of four, or the whole row
            // where SSE2 is not available.
            for (; x <= area.right(); ++x)
                pixel(x);
        }
        }
    });
}

// ---- strokes ----

QRect BrushLiquifyEngine::pressed(const QPoint &point)
{
    // Starts a new stroke without changing the picture yet, hence the empty result. Timer modes
    // make their first step at the first tick, the others at the first move.
    mLastPoint = point;
    mPointList.clear();
    mDirty = QRect(point, QSize(1, 1));
    if (timerMode(mMode) && _fieldFits())
        mTimer->start();
    return QRect();
}

// Gathers the area that released() will render. A move in a timer mode passes an empty rectangle
// and so emits nothing.
void BrushLiquifyEngine::_step(const QRect &rect)
{
    mDirty |= rect;
    if (!rect.isEmpty())
        emit rectUpdated(QRectF(rect.left(), rect.top(), rect.width(), rect.height()));
}

QRect BrushLiquifyEngine::moved(const QPoint &point)
{
    QRect rect;
    if (_fieldFits()) {
        if (mMode == Remove) {
            rect = iwarp_deform(point.x(), point.y(), 0, 0, true);
            mPointList << point;
        } else if (mMode == Move) {
            rect = iwarp_move(point.x(), point.y(), mLastPoint.x(), mLastPoint.y(), true);
            // Stored in pairs, the target first and then the start. _replay() reads them in this
            // order and _steps() counts two points as one step.
            mPointList << point << mLastPoint;
        }
    }
    // Updated after the move, which needs the former point as its start. In timer modes this is
    // all a move does: the next tick works at the new place.
    mLastPoint = point;
    _step(rect);
    return rect;
}

void BrushLiquifyEngine::onTimeout()
{
    if (!_fieldFits()) {
        mTimer->stop();
        return;
    }
    const QRect rect = iwarp_deform(mLastPoint.x(), mLastPoint.y(), 0, 0, true);
    // Each tick stores its point, even when the brush has not moved, so a replay repeats the same
    // number of steps regardless of time.
    mPointList << mLastPoint;
    _step(rect);
}

QRect BrushLiquifyEngine::released(const QPoint &)
{
    mTimer->stop();
    // A stroke without any step leaves no record and keeps the redo list. A real one clears it,
    // since the undone strokes no longer follow from the current field.
    if (!mPointList.isEmpty()) {
        QVariantMap record;
        record.insert(kModeKey, mMode);
        record.insert(kAmountKey, mAmount);
        record.insert(kRadiusMaxKey, mRadiusMax);
        record.insert(kRadiusKey, mRadius);
        record.insert(kPointListKey, mPointList);
        mUndoList.append(record);
        mRedoList.clear();
        mPointList.clear();
    }
    // Replaces the nearest-pixel preview by the blended rendering over everything the stroke
    // touched.
    if (_fieldFits())
        iwarp_updateImage(mDirty, mResult);
    return mDirty;
}

// ---- history ----

bool BrushLiquifyEngine::undo(QImage *image)
{
    if (mUndoList.isEmpty())
        return false;
    // The redo list holds the next stroke to redo in front. After strokes A, B, C, two undos leave
    // B, C, and redo() takes B.
    mRedoList.prepend(mUndoList.takeLast());
    // A step is interpolated and clamped, so it cannot be reversed from the field; the remaining
    // strokes are replayed from zero instead.
    recreate(mUndoList, image);
    return true;
}

bool BrushLiquifyEngine::redo(QImage *image)
{
    if (mRedoList.isEmpty())
        return false;
    const QVariant record = mRedoList.takeFirst();
    mUndoList.append(record);
    // The field already contains the earlier strokes, so replaying this one record is enough.
    append(record.toMap(), image);
    return true;
}

bool BrushLiquifyEngine::reset()
{
    if (mUndoList.isEmpty())
        return false;
    // Taking from the end and prepending keeps the strokes in their original order, so redo() can
    // bring them back one by one.
    while (!mUndoList.isEmpty())
        mRedoList.prepend(mUndoList.takeLast());
    // Clears the field alone; no image is redrawn here.
    _zeroField();
    return true;
}

// ---- replay ----

bool BrushLiquifyEngine::isValidRecord(const QVariantMap &record)
{
    // Checks a record before replay, which takes its values unchecked. The radius limits keep the
    // disc within the work area and out of a division by zero, and every point must really be a
    // QPoint, not something convertible.
    bool ok = false;
    const int mode = record.value(kModeKey).toInt(&ok);
    if (!ok || mode < 0 || mode > 5)
        return false;
    const int radiusMax = record.value(kRadiusMaxKey).toInt(&ok);
    if (!ok || radiusMax < kMinRadiusMax || radiusMax > kMaxRadiusMax)
        return false;
    const int radius = record.value(kRadiusKey).toInt(&ok);
    if (!ok || radius < 2 || radius > radiusMax)
        return false;
    const double amount = record.value(kAmountKey).toDouble(&ok);
    if (!ok || !std::isfinite(amount) || amount < 0.0 || amount > 1.0)
        return false;
    const QVariant points = record.value(kPointListKey);
    if (points.userType() != QMetaType::QVariantList)
        return false;
    for (const QVariant &point : points.toList())
        if (point.userType() != QMetaType::QPoint)
            return false;
    return true;
}

int BrushLiquifyEngine::_steps(const QVariantMap &record)
{
    const int n = record.value(kPointListKey).toList().size();
    // An odd last point of a Move record has no partner and is left out, as in _replay(): 5 points
    // give 2 steps.
    return record.value(kModeKey).toInt() == Move ? n / 2 : n;
}

void BrushLiquifyEngine::_setRadiusMax(int radiusMax, bool alwaysUpdate)
{
    // Compared before the assignment. The tables depend on mRadiusMax alone, so records with the
    // same value need no rebuild unless it is forced.
    const bool changed = radiusMax != mRadiusMax;
    mRadiusMax = radiusMax;
    if (changed || alwaysUpdate)
        updateAreaVectorsAndFilter();
}

// Overwrites the engine's own brush settings with the record's; recreate() and append() save and
// restore them around the call. It changes the field and collects the touched area, and leaves the
// rendering to the caller.
void BrushLiquifyEngine::_replay(const QVariantMap &record, Replay &replay, BrushLiquifyEngine *reporter,
                                 bool alwaysUpdate)
{
    mMode = record.value(kModeKey).toInt();
    mAmount = record.value(kAmountKey).toDouble();
    mRadius = record.value(kRadiusKey).toInt();
    _setRadiusMax(record.value(kRadiusMaxKey).toInt(), alwaysUpdate);
    // Building the tables for this record may have run out of memory, in which case the record is
    // skipped.
    if (!isBound())
        return;
    // Points beyond the image grown by radiusMax change nothing; clamped there,
    // they also bound the steps of a move segment.
    const int g = mRadiusMax;
    const auto clamped = [&](const QVariant &value) {
        const QPoint p = value.toPoint();
        return QPoint(std::clamp(p.x(), -g, mWidth - 1 + g), std::clamp(p.y(), -g, mHeight - 1 + g));
    };
    const QVariantList points = record.value(kPointListKey).toList();
    const auto progress = [&](const QRect &rect) {
        replay.area |= rect;
        ++replay.done;
        // The signal comes from the reporter, because restore() replays in a temporary engine that
        // nobody is connected to.
        emit reporter->progressChanged(100 * replay.done / replay.total);
    };
    if (mMode == Move) {
        for (int k = 0; 2 * k + 1 < points.size(); ++k) {
            const QPoint to = clamped(points.at(2 * k));
            const QPoint from = clamped(points.at(2 * k + 1));
            progress(iwarp_move(to.x(), to.y(), from.x(), from.y(), false));
        }
    } else {
        for (const QVariant &value : points) {
            const QPoint p = clamped(value);
            progress(iwarp_deform(p.x(), p.y(), 0, 0, false));
        }
    }
}

void BrushLiquifyEngine::_replayList(const QVariantList &list, Replay &replay, BrushLiquifyEngine *reporter,
                                     bool alwaysUpdate)
{
    // The steps of all records are counted first, so the percentage runs once over the whole list.
    // Both loops apply the same validity test to keep the count and the work in agreement.
    replay.total = 0;
    for (const QVariant &value : list)
        if (isValidRecord(value.toMap()))
            replay.total += _steps(value.toMap());
    // Avoids a division by zero for records without steps.
    replay.total = std::max(replay.total, 1);
    for (const QVariant &value : list) {
        const QVariantMap record = value.toMap();
        if (isValidRecord(record))
            _replay(record, replay, reporter, alwaysUpdate);
    }
}

void BrushLiquifyEngine::recreate(const QVariantList &list, QImage *image)
{
    if (!image || !_fieldFits())
        return;
    _zeroField();
    const int mode = mMode;
    const double amount = mAmount;
    const int radius = mRadius;
    const int radiusMax = mRadiusMax;
    Replay replay;
    _replayList(list, replay, this, false);
    mMode = mode;
    mAmount = amount;
    mRadius = radius;
    _setRadiusMax(radiusMax, false);
    // Pixels outside the replayed area have a zero vector and equal the source, so a plain copy
    // covers them and the rendering is confined to the area.
    copySource(mSource, image);
    iwarp_updateImage(replay.area, image);
}

void BrushLiquifyEngine::append(const QVariantMap &record, QImage *image)
{
    if (!image || !_fieldFits() || !isValidRecord(record))
        return;
    const int mode = mMode;
    const double amount = mAmount;
    const int radius = mRadius;
    const int radiusMax = mRadiusMax;
    Replay replay;
    replay.total = std::max(_steps(record), 1);
    _replay(record, replay, this, false);
    mMode = mode;
    mAmount = amount;
    mRadius = radius;
    _setRadiusMax(radiusMax, false);
    // Outside the new record's area nothing changes, so another image starts from the current
    // result and then has that area rendered.
    if (image != mResult)
        *image = *mResult;
    iwarp_updateImage(replay.area, image);
}

void BrushLiquifyEngine::restore(const QImage *source, QImage *result, const QVariant &data)
{
    // Works in a separate engine, so this object's field, history and settings stay as they are.
    BrushLiquifyEngine engine;
    engine.init(source, result);
    if (!engine._fieldFits())
        return;
    const QVariantList list = data.toList();
    Replay replay;
    engine._replayList(list, replay, this, true);
    // Writes the replayed area alone; the rest of the result stays as the caller supplied it. An
    // empty list, or data that is no list, leaves the area null and draws nothing.
    if (engine.isBound())
        engine.iwarp_updateImage(replay.area, result);
}
