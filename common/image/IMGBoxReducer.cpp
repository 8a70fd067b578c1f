#include "IMGBoxReducer.h"

#include <algorithm>
#include <cstring>
#include <new>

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

// The first source index that lands in target index t (or beyond).
qint64 firstOf(qint64 t, qint64 source, qint64 target)
{
    return (t * source + target - 1) / target;
}

template<int Layout>
void accumulate(
    quint64 *sums, const uchar *p, qint64 x, int step, int count, qint64 sourceWidth, qint64 targetWidth)
{
    constexpr int n = Layout == BoxReducer::Rgb32 ? 3 : Layout >= BoxReducer::PremultipliedRgba ? 4 : Layout;
    constexpr int bytes = bytesPerPixel(Layout);
    qint64 tx = x * targetWidth / sourceWidth;
    qint64 rest = x * targetWidth - tx * sourceWidth;
    const qint64 advance = qint64(step) * targetWidth;
    quint64 *s = sums + tx * n;
    for (int i = 0; i < count; ++i, p += bytes) {
        if (Layout >= BoxReducer::Rgb32) {
            QRgb word;
            std::memcpy(&word, p, sizeof word);
            const uint a = qAlpha(word);
            if (Layout == BoxReducer::Argb32) {
                s[0] += uint(qRed(word)) * a;
                s[1] += uint(qGreen(word)) * a;
                s[2] += uint(qBlue(word)) * a;
            } else {
                s[0] += uint(qRed(word));
                s[1] += uint(qGreen(word));
                s[2] += uint(qBlue(word));
            }
            if (Layout != BoxReducer::Rgb32)
                s[3] += a;
        } else if (Layout == BoxReducer::Grey) {
            s[0] += p[0];
        } else if (Layout == BoxReducer::GreyAlpha) {
            const uint a = p[1];
            s[0] += uint(p[0]) * a;
            s[1] += a;
        } else if (Layout == BoxReducer::Rgb) {
            s[0] += p[0];
            s[1] += p[1];
            s[2] += p[2];
        } else if (Layout == BoxReducer::PremultipliedRgba) {
            s[0] += p[0];
            s[1] += p[1];
            s[2] += p[2];
            s[3] += p[3];
        } else {
            const uint a = p[3];
            s[0] += uint(p[0]) * a;
            s[1] += uint(p[1]) * a;
            s[2] += uint(p[2]) * a;
            s[3] += a;
        }
        rest += advance;
        while (rest >= sourceWidth) {
            rest -= sourceWidth;
            s += n;
        }
    }
}

} // namespace

qint64 BoxReducer::sumBytes(const QSize &target, Layout layout, bool wholeTarget)
{
    const qint64 rows = wholeTarget ? target.height() : 1;
    return qint64(target.width()) * rows * sumsPerPixel(layout) * qint64(sizeof(quint64));
}

BoxReducer::BoxReducer(const QSize &source, const QSize &target, Layout layout, bool wholeTarget)
    : mSource(source)
    , mTarget(target)
    , mLayout(layout)
    , mChannels(sumsPerPixel(layout))
    , mAlpha(layout == GreyAlpha || layout == Rgba || layout == PremultipliedRgba || layout == Argb32
             || layout == PremultipliedArgb32)
    , mWhole(wholeTarget)
{
    if (source.width() < 1 || source.height() < 1 || target.width() < 1 || target.height() < 1
        || target.width() > source.width() || target.height() > source.height())
        return;
    mRowSums = size_t(target.width()) * size_t(sumsPerPixel(layout));
    try {
        mColumnCount.resize(size_t(target.width()));
        mSums.assign(mRowSums * size_t(wholeTarget ? target.height() : 1), 0);
    } catch (const std::bad_alloc &) {
        mColumnCount.clear();
        mSums.clear();
        return;
    }
    for (int t = 0; t < target.width(); ++t)
        mColumnCount[size_t(t)] = int(
            firstOf(t + 1, source.width(), target.width()) - firstOf(t, source.width(), target.width()));
    mResult = QImage(target, mAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Rows a damaged file never gives stay blank.
    mResult.fill(mAlpha ? 0u : 0xff000000u);
    if (mResult.isNull()) {
        mColumnCount.clear();
        mSums.clear();
    }
}

void BoxReducer::addRow(int y, const uchar *pixels, int start, int step, int count)
{
    if (!isValid() || mDone || y < 0 || y >= mSource.height() || start < 0 || step < 1
        || start >= mSource.width())
        return;
    const int available = (mSource.width() - start + step - 1) / step;
    count = count < 0 ? available : std::min(count, available);
    const int ty = int(qint64(y) * mTarget.height() / mSource.height());
    if (!mWhole && ty != mCurrentRow) {
        if (mCurrentRow >= 0)
            _flushRow(mCurrentRow);
        std::fill(mSums.begin(), mSums.end(), 0);
        mCurrentRow = ty;
    }
    quint64 *sums = _sums(ty);
    const qint64 sw = mSource.width();
    const qint64 tw = mTarget.width();
    switch (mLayout) {
    case Grey:
        accumulate<Grey>(sums, pixels, start, step, count, sw, tw);
        break;
    case GreyAlpha:
        accumulate<GreyAlpha>(sums, pixels, start, step, count, sw, tw);
        break;
    case Rgb:
        accumulate<Rgb>(sums, pixels, start, step, count, sw, tw);
        break;
    case Rgba:
        accumulate<Rgba>(sums, pixels, start, step, count, sw, tw);
        break;
    case PremultipliedRgba:
        accumulate<PremultipliedRgba>(sums, pixels, start, step, count, sw, tw);
        break;
    case Rgb32:
        accumulate<Rgb32>(sums, pixels, start, step, count, sw, tw);
        break;
    case Argb32:
        accumulate<Argb32>(sums, pixels, start, step, count, sw, tw);
        break;
    case PremultipliedArgb32:
        accumulate<PremultipliedArgb32>(sums, pixels, start, step, count, sw, tw);
        break;
    }
}

void BoxReducer::_flushRow(int ty)
{
    const qint64 rows = firstOf(ty + 1, mSource.height(), mTarget.height())
        - firstOf(ty, mSource.height(), mTarget.height());
    const quint64 *s = _sums(ty);
    auto *line = reinterpret_cast<QRgb *>(mResult.scanLine(ty));
    for (int tx = 0; tx < mTarget.width(); ++tx, s += mChannels) {
        const quint64 n = quint64(mColumnCount[size_t(tx)]) * quint64(rows);
        // Means rounded half up: plain sums over n, alpha-weighted ones over 255 n.
        const auto mean = [n](quint64 sum) { return int((2 * sum + n) / (2 * n)); };
        const auto weighted = [n](quint64 sum) { return int((2 * sum + 255 * n) / (510 * n)); };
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
            r = qMin(a, mean(s[0]));
            g = qMin(a, mean(s[1]));
            b = qMin(a, mean(s[2]));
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
        line[tx] = mAlpha ? qRgba(r, g, b, a) : qRgb(r, g, b);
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
                _flushRow(ty);
        } else if (mCurrentRow >= 0) {
            _flushRow(mCurrentRow);
        }
        mSums = std::vector<quint64>();
    }
    return mResult;
}

} // namespace IMG
