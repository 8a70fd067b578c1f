#include "IMGBoxReducer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace IMG
{

namespace
{

// Sums a target pixel keeps: the colours (weighted by alpha where it is not
// premultiplied) and the alpha, one a byte of the source pixel.
int sumsPerPixel(BoxReducer::Layout layout)
{
    switch (layout) {
    case BoxReducer::PremultipliedRgba:
    case BoxReducer::Argb32:
    case BoxReducer::PremultipliedArgb32:
        return 4;
    case BoxReducer::Rgb32:
        return 3;
    default:
        return int(layout);
    }
}

constexpr int bytesPerPixel(int layout)
{
    return layout >= BoxReducer::Rgb32 ? 4 : layout == BoxReducer::PremultipliedRgba ? 4 : layout;
}

bool hasAlpha(BoxReducer::Layout layout)
{
    return layout == BoxReducer::GreyAlpha || layout == BoxReducer::Rgba || layout == BoxReducer::PremultipliedRgba
        || layout == BoxReducer::Argb32 || layout == BoxReducer::PremultipliedArgb32;
}

// The values a pixel adds to its sums, before its weight.
template<int Layout>
inline void valuesOf(const uchar *p, uint *v)
{
    if (Layout >= BoxReducer::Rgb32) {
        QRgb word;
        std::memcpy(&word, p, sizeof word);
        const uint a = qAlpha(word);
        if (Layout == BoxReducer::Argb32) {
            v[0] = uint(qRed(word)) * a;
            v[1] = uint(qGreen(word)) * a;
            v[2] = uint(qBlue(word)) * a;
        } else {
            v[0] = uint(qRed(word));
            v[1] = uint(qGreen(word));
            v[2] = uint(qBlue(word));
        }
        if (Layout != BoxReducer::Rgb32)
            v[3] = a;
    } else if (Layout == BoxReducer::Grey) {
        v[0] = p[0];
    } else if (Layout == BoxReducer::GreyAlpha) {
        const uint a = p[1];
        v[0] = uint(p[0]) * a;
        v[1] = a;
    } else if (Layout == BoxReducer::Rgb) {
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[2];
    } else if (Layout == BoxReducer::PremultipliedRgba) {
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[2];
        v[3] = p[3];
    } else {
        const uint a = p[3];
        v[0] = uint(p[0]) * a;
        v[1] = uint(p[1]) * a;
        v[2] = uint(p[2]) * a;
        v[3] = a;
    }
}

// Adds a pixel's n values to one target pixel's sums by a weight.
template<int n>
inline void addPart(quint64 *s, const uint *v, quint64 weight)
{
    for (int k = 0; k < n; ++k)
        s[k] += quint64(v[k]) * weight;
}

// Adds a pixel's n values to two neighbouring target pixels' sums by the weights of
// its parts in them.
template<int n>
inline void share(quint64 *s, const uint *v, quint64 first, quint64 second)
{
    s[0] += quint64(v[0]) * first;
    s[n] += quint64(v[0]) * second;
    if constexpr (n > 1) {
        s[1] += quint64(v[1]) * first;
        s[n + 1] += quint64(v[1]) * second;
    }
    if constexpr (n > 2) {
        s[2] += quint64(v[2]) * first;
        s[n + 2] += quint64(v[2]) * second;
    }
    if constexpr (n > 3) {
        s[3] += quint64(v[3]) * first;
        s[n + 3] += quint64(v[3]) * second;
    }
}

// Adds count pixels at the source columns x, x + step, ... to one target row of
// sums, each by the share of its area in the target pixels it lies in, that row
// taking rowWeight of its height. In units of which a source pixel is unit wide and
// a target pixel span, the targets target pixels end where the picture does; a last
// source pixel that reaches past it counts for its part inside. The pixels wholly in
// one target pixel are summed as they are and weighted once it is left; a row's
// pixels in order are walked a target pixel at a time.
template<int Layout>
void accumulate(quint64 *sums, const uchar *p, qint64 x, int step, int count, qint64 unit, qint64 span,
    qint64 targets, quint64 rowWeight)
{
    constexpr int n = Layout == BoxReducer::Rgb32 ? 3 : Layout >= BoxReducer::PremultipliedRgba ? 4 : Layout;
    constexpr int bytes = bytesPerPixel(Layout);
    const qint64 a = unit;
    const qint64 b = span;
    const quint64 whole = quint64(a) * rowWeight;
    qint64 cell = x * a / b;
    quint64 *s = sums + cell * n;
    uint v[4];
    if (step == 1) {
        const qint64 end = x + count;
        // Where the target pixel ends, in units, and the first source pixel not wholly
        // in it, both carried on from one target pixel to the next without dividing.
        qint64 boundary = (cell + 1) * b;
        qint64 inside = boundary / a;
        qint64 carry = boundary - inside * a;
        const qint64 pixelsPerCell = b / a;
        const qint64 carryPerCell = b - pixelsPerCell * a;
        while (x < end) {
            const qint64 stop = qMin(end, inside);
            // One sum a channel, in registers.
            quint64 c0 = 0;
            quint64 c1 = 0;
            quint64 c2 = 0;
            quint64 c3 = 0;
            for (; x < stop; ++x, p += bytes) {
                valuesOf<Layout>(p, v);
                c0 += v[0];
                if constexpr (n > 1)
                    c1 += v[1];
                if constexpr (n > 2)
                    c2 += v[2];
                if constexpr (n > 3)
                    c3 += v[3];
            }
            s[0] += c0 * whole;
            if constexpr (n > 1)
                s[1] += c1 * whole;
            if constexpr (n > 2)
                s[2] += c2 * whole;
            if constexpr (n > 3)
                s[3] += c3 * whole;
            if (x == end)
                break;
            const qint64 first = boundary - x * a;
            if (first > 0) {
                // Straddling: a pixel that reaches past the last target pixel counts
                // for its part inside; there is a target pixel after any other.
                valuesOf<Layout>(p, v);
                if (cell + 1 < targets)
                    share<n>(s, v, quint64(first) * rowWeight, quint64(a - first) * rowWeight);
                else
                    addPart<n>(s, v, quint64(first) * rowWeight);
                ++x;
                p += bytes;
            }
            if (++cell >= targets)
                break;
            s += n;
            boundary += b;
            inside += pixelsPerCell;
            carry += carryPerCell;
            if (carry >= a) {
                carry -= a;
                ++inside;
            }
        }
        return;
    }
    qint64 rest = x * a - cell * b;
    const qint64 advance = qint64(step) * a;
    const qint64 advanceCells = advance / b;
    const qint64 advanceRest = advance - advanceCells * b;
    for (int i = 0; i < count; ++i, p += bytes) {
        valuesOf<Layout>(p, v);
        if (rest + a <= b)
            addPart<n>(s, v, whole);
        else if (cell + 1 < targets)
            share<n>(s, v, quint64(b - rest) * rowWeight, quint64(rest + a - b) * rowWeight);
        else
            addPart<n>(s, v, quint64(b - rest) * rowWeight);
        rest += advanceRest;
        s += advanceCells * n;
        cell += advanceCells;
        if (rest >= b) {
            rest -= b;
            s += n;
            ++cell;
        }
    }
}

// Division by a divisor fixed for a reducer, rounded down as integer division is:
// the high half of the product with the divisor's reciprocal, rounded up, is the
// quotient or one more, which the product with the divisor tells; two
// multiplications in place of a division for each channel of each pixel.
class Divider
{
public:
    explicit Divider(quint64 divisor)
        : mDivisor(divisor), mReciprocal(quint64(~quint64(0) / divisor) + 1)
    {
    }
    // Dividends below 2^62.
    quint64 operator()(quint64 x) const
    {
        const quint64 q = quint64((unsigned __int128)x * mReciprocal >> 64);
        return q - (q * mDivisor > x ? 1 : 0);
    }

private:
    quint64 mDivisor;
    quint64 mReciprocal;
};

using Accumulator = void (*)(quint64 *, const uchar *, qint64, int, int, qint64, qint64, qint64, quint64);

Accumulator accumulatorOf(BoxReducer::Layout layout)
{
    static constexpr Accumulator kByLayout[] = {accumulate<BoxReducer::Grey>,
        accumulate<BoxReducer::GreyAlpha>, accumulate<BoxReducer::Rgb>, accumulate<BoxReducer::Rgba>,
        accumulate<BoxReducer::PremultipliedRgba>, accumulate<BoxReducer::Rgb32>, accumulate<BoxReducer::Argb32>,
        accumulate<BoxReducer::PremultipliedArgb32>};
    return kByLayout[int(layout) - 1];
}

} // namespace

namespace
{

// Where source pixel index, unit wide, lies among target pixels span wide, the last
// of targets ending the picture.
BoxReducer::Split splitOf(qint64 index, qint64 unit, qint64 span, qint64 targets)
{
    BoxReducer::Split split;
    const qint64 at = index * unit;
    split.cell = at / span;
    const qint64 rest = at - split.cell * span;
    if (rest + unit <= span) {
        split.first = unit;
    } else {
        split.first = span - rest;
        split.second = split.cell + 1 < targets ? rest + unit - span : 0;
    }
    return split;
}

} // namespace

BoxReducer::Split BoxReducer::split(qint64 index, qint64 source, qint64 target)
{
    return splitOf(index, target, source, target);
}

qint64 BoxReducer::sumBytes(const QSize &target, Layout layout, bool wholeTarget)
{
    if (target.width() < 1 || target.height() < 1)
        return 0;
    // The rows kept, and one more for a source row that lies in two.
    const qint64 rows = (wholeTarget ? target.height() : 2) + 1;
    return qint64(target.width()) * rows * sumsPerPixel(layout) * qint64(sizeof(quint64));
}

qint64 BoxReducer::bytes(const QSize &target, Layout layout, bool wholeTarget)
{
    return sumBytes(target, layout, wholeTarget)
        + heldImageBytes(target, hasAlpha(layout) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

qint64 BoxReducer::bytes() const
{
    return bytes(mTarget, mLayout, mWhole);
}

BoxReducer::BoxReducer(const QSize &source, const QSize &target, Layout layout, bool wholeTarget)
    : BoxReducer(source, target, layout, wholeTarget, source, 1)
{
}

BoxReducer::BoxReducer(const QSize &source, const QSize &target, Layout layout, bool wholeTarget,
    const QSize &picture, int cell)
    : mSource(source)
    , mTarget(target)
    , mPicture(picture)
    , mCell(cell)
    , mLayout(layout)
    , mChannels(sumsPerPixel(layout))
    , mAlpha(hasAlpha(layout))
    , mWhole(wholeTarget)
{
}

bool BoxReducer::take(DecodeBudget::Hold &hold)
{
    const QSize source = mSource;
    const QSize target = mTarget;
    const QSize picture = mPicture;
    // Each side's source pixels reach the end of the picture, the last at least into
    // it; a target pixel is at least a source pixel's part of the picture wide.
    const auto fits = [this](int sources, int targets, int pictured) {
        return sources >= 1 && targets >= 1 && targets <= sources && qint64(sources - 1) * mCell < pictured
            && pictured <= qint64(sources) * mCell && qint64(targets) * mCell <= pictured;
    };
    if (mCell < 1 || !fits(source.width(), target.width(), picture.width())
        || !fits(source.height(), target.height(), picture.height())
        || qint64(picture.width()) * picture.height() > kMaxSourcePixels)
        return false;
    mRowSums = size_t(target.width()) * size_t(mChannels);
    mSums.resize(sumBytes(target, mLayout, mWhole) / qint64(sizeof(quint64)));
    if (!mSums.take(hold))
        return false;
    // Rows a damaged file never gives stay blank.
    mResult = takeHeldImage(hold, target, mAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
        mAlpha ? 0u : 0xff000000u);
    if (mResult.isNull()) {
        mSums.reset();
        return false;
    }
    return true;
}

quint64 *BoxReducer::_rowSums(int ty, int keep)
{
    if (mWhole)
        return mSums.data() + size_t(ty) * mRowSums;
    for (int slot = 0; slot < 2; ++slot) {
        if (mSlotRow[slot] == ty)
            return mSums.data() + size_t(slot) * mRowSums;
    }
    // The rows come in order: a row in flight that neither this source row nor the
    // other it falls in needs is done.
    for (int slot = 0; slot < 2; ++slot) {
        if (keep >= 0 && mSlotRow[slot] == keep)
            continue;
        quint64 *sums = mSums.data() + size_t(slot) * mRowSums;
        if (mSlotRow[slot] >= 0)
            _flushRow(mSlotRow[slot], sums);
        std::fill(sums, sums + mRowSums, quint64(0));
        mSlotRow[slot] = ty;
        return sums;
    }
    return nullptr;
}

void BoxReducer::addRow(int y, const uchar *pixels, int start, int step, int count)
{
    if (!isValid() || mDone || y < 0 || y >= mSource.height() || start < 0 || step < 1
        || start >= mSource.width())
        return;
    const int available = (mSource.width() - start + step - 1) / step;
    count = count < 0 ? available : std::min(count, available);
    // A source pixel is cell times the target's side wide in units in which a target
    // pixel is the picture's side.
    const qint64 th = mTarget.height();
    const Split rows = splitOf(y, qint64(mCell) * th, mPicture.height(), th);
    const int ty = int(rows.cell);
    const qint64 tw = mTarget.width();
    const qint64 unit = qint64(mCell) * tw;
    const qint64 span = mPicture.width();
    const Accumulator add = accumulatorOf(mLayout);
    quint64 *first = _rowSums(ty, rows.second > 0 ? ty + 1 : -1);
    if (rows.second == 0) {
        add(first, pixels, start, step, count, unit, span, tw, quint64(rows.first));
        return;
    }
    // A row that lies in two target rows is summed once and shared between them.
    quint64 *second = _rowSums(ty + 1, ty);
    quint64 *row = mSums.data() + (mSums.size() - qint64(mRowSums));
    std::fill(row, row + mRowSums, quint64(0));
    add(row, pixels, start, step, count, unit, span, tw, 1);
    for (size_t i = 0; i < mRowSums; ++i) {
        first[i] += row[i] * quint64(rows.first);
        second[i] += row[i] * quint64(rows.second);
    }
}

void BoxReducer::_flushRow(int ty, const quint64 *s)
{
    // Every target pixel covers picture width x picture height units.
    const quint64 n = quint64(mPicture.width()) * quint64(mPicture.height());
    // Means rounded half up: plain sums over n, alpha-weighted ones over 255 n.
    const Divider plain(2 * n);
    const Divider alphaWeighted(510 * n);
    const auto mean = [n, &plain](quint64 sum) { return int(plain(2 * sum + n)); };
    const auto weighted = [n, &alphaWeighted](quint64 sum) { return int(alphaWeighted(2 * sum + 255 * n)); };
    auto *line = reinterpret_cast<QRgb *>(mResult.scanLine(ty));
    for (int tx = 0; tx < mTarget.width(); ++tx, s += mChannels) {
        int r = 0;
        int g = 0;
        int b = 0;
        int a = 255;
        switch (mLayout) {
        case Grey:
            r = g = b = mean(s[0]);
            break;
        case GreyAlpha:
            a = mean(s[1]);
            r = g = b = weighted(s[0]);
            break;
        case Rgb:
        case Rgb32:
            r = mean(s[0]);
            g = mean(s[1]);
            b = mean(s[2]);
            break;
        case PremultipliedRgba:
        case PremultipliedArgb32:
            a = mean(s[3]);
            r = mean(s[0]);
            g = mean(s[1]);
            b = mean(s[2]);
            break;
        case Rgba:
        case Argb32:
            a = mean(s[3]);
            r = weighted(s[0]);
            g = weighted(s[1]);
            b = weighted(s[2]);
            break;
        }
        // Premultiplied colours never pass their alpha.
        line[tx] = mAlpha ? qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a) : qRgb(r, g, b);
    }
}

QImage BoxReducer::result()
{
    if (!isValid())
        return QImage();
    if (!mDone) {
        mDone = true;
        if (mWhole) {
            for (int ty = 0; ty < mTarget.height(); ++ty)
                _flushRow(ty, mSums.data() + size_t(ty) * mRowSums);
        } else {
            for (int slot = 0; slot < 2; ++slot) {
                if (mSlotRow[slot] >= 0)
                    _flushRow(mSlotRow[slot], mSums.data() + size_t(slot) * mRowSums);
            }
        }
        mSums.reset();
    }
    return mResult;
}

ReducerFeed::ReducerFeed(BoxReducer &reducer, qint64 rowBytes)
    : mReducer(reducer)
    , mRowBytes(rowBytes)
{
    for (HeldBuffer<uchar> &batch : mBatches)
        batch.resize(kRows * rowBytes);
}

ReducerFeed::~ReducerFeed()
{
    if (!mThread.joinable())
        return;
    {
        // Rows not handed over are dropped: the read has failed.
        const std::lock_guard<std::mutex> lock(mMutex);
        mEnd = true;
    }
    mChanged.notify_all();
    mThread.join();
}

bool ReducerFeed::start(DecodeBudget::Hold &hold)
{
    if (mRowBytes < 1 || !mBatches[0].take(hold) || !mBatches[1].take(hold))
        return false;
    try {
        mThread = std::thread(&ReducerFeed::_run, this);
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

uchar *ReducerFeed::row(int y)
{
    const int batch = mFilling;
    if (mCount[batch] == 0)
        mFirst[batch] = y;
    return mBatches[batch].data() + qint64(y - mFirst[batch]) * mRowBytes;
}

void ReducerFeed::put()
{
    if (++mCount[mFilling] == kRows)
        _hand();
}

void ReducerFeed::_hand()
{
    const int batch = mFilling;
    std::unique_lock<std::mutex> lock(mMutex);
    mReady[batch] = true;
    mChanged.notify_all();
    // The other batch is filled next, once the thread has added its rows.
    mFilling = batch ^ 1;
    mChanged.wait(lock, [this] { return !mReady[mFilling]; });
    mCount[mFilling] = 0;
}

void ReducerFeed::finish()
{
    if (!mThread.joinable())
        return;
    if (mCount[mFilling] > 0)
        _hand();
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mEnd = true;
    }
    mChanged.notify_all();
    mThread.join();
}

void ReducerFeed::_run()
{
    int batch = 0;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [this, batch] { return mReady[batch] || mEnd; });
        if (!mReady[batch])
            return;
        const int first = mFirst[batch];
        const int count = mCount[batch];
        lock.unlock();
        const uchar *rows = mBatches[batch].data();
        for (int i = 0; i < count; ++i)
            mReducer.addRow(first + i, rows + qint64(i) * mRowBytes);
        lock.lock();
        mReady[batch] = false;
        mChanged.notify_all();
        batch ^= 1;
    }
}

} // namespace IMG
