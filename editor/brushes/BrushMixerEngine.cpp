/*
 * Stamps smudge strokes straight into the bound result image and paints recorded strokes again the
 * same way. Three square buffers of one side have to agree: the weights, the disc and the saved
 * pixels; isBound() compares their sizes before a stroke may paint. setRadius() and init() have to
 * come first, in either order. Then pressed() loads the saved pixels, moved() lets doIt() stamp
 * the new segment, and released() turns the points into a record. restore() sends valid records
 * through a temporary engine.
 */
#include "BrushMixerEngine.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The stored form of a stroke, written by released() and checked by isValidRecord(). Renaming a
// key that is read there makes earlier records fail the check. radiusMax is written but not read
// back, since setRadius() derives it from radius.
const QString kMixerModeKey = QStringLiteral("mode");
const QString kMixerAmountKey = QStringLiteral("amount");
const QString kMixerMixKey = QStringLiteral("mix");
const QString kMixerRadiusMaxKey = QStringLiteral("radiusMax");
const QString kMixerRadiusKey = QStringLiteral("radius");
const QString kMixerPointListKey = QStringLiteral("pointList");

// Distance of cell (j, k) from the centre r of the square.
double cellDistance(int j, int k, int r)
{
    const int sq = (k - r) * (k - r) + (j - r) * (j - r);
    return std::sqrt(double(sq));
}

} // namespace

// Rounded because percent / 100 is seldom exact: 29 is kept as 0.29, and 0.29 * 100 gives
// 28.999..., which a plain cast would cut to 28.
int BrushMixerEngine::amount() const { return int(std::lround(mAmount * 100.0)); }

void BrushMixerEngine::setAmount(int percent) { mAmount = percent / 100.0; }

int BrushMixerEngine::mix() const { return int(std::lround(mMix * 100.0)); }

void BrushMixerEngine::setMix(int percent) { mMix = percent / 100.0; }

void BrushMixerEngine::setRadius(int brushRadius)
{
    mBrushRadius = brushRadius;
    // Radius 25 gives radiusMax 50, mR 33 and a square of 67 cells; 0 or 1 gives 3, mR 2 and 5
    // cells; 2000 is held to 2048, mR 1365. The 64-bit product keeps a huge radius from
    // overflowing before the clamp.
    const qint64 doubled = 2 * qint64(brushRadius);
    mRadiusMax = int(std::clamp<qint64>(doubled > 2 ? doubled : kMinRadiusMax, kMinRadiusMax, kMaxRadiusMax));
    mR = 2 * mRadiusMax / 3;
    const int side = 2 * mR + 1;
    // A failure here or below leaves buffers empty, so isBound() turns false and strokes do
    // nothing instead of indexing past a buffer.
    if (!updateAreaVectorsAndFilter()) {
        mSaved = QImage();
        return;
    }
    mSaved = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    if (mSaved.isNull()) {
        mWeights.clear();
        mDisc.clear();
        return;
    }
    // A new QImage has undefined pixels; zero is a valid transparent pixel for cells that no press
    // has loaded yet.
    mSaved.fill(0);
    for (int j = 0; j < side; ++j)
        for (int k = 0; k < side; ++k)
            mDisc[size_t(j) * size_t(side) + size_t(k)] = cellDistance(j, k, mR) <= mR ? 1.0 : 0.0;
}

// The disc is only resized here. After init() it keeps its values because the side is unchanged;
// after a new radius setRadius() has to fill it.
bool BrushMixerEngine::updateAreaVectorsAndFilter()
{
    const int side = 2 * mR + 1;
    try {
        mWeights.assign(size_t(side) * size_t(side), 0.0);
        mDisc.resize(size_t(side) * size_t(side));
    } catch (const std::bad_alloc &) {
        mWeights.clear();
        mDisc.clear();
        return false;
    }
    // Full strength up to half of mR, then a straight line down to 0 at mR. With mR 20 and
    // strength 0.3, distance 10 gives 0.3, 15 gives (1 - 2 * 5 / 20) * 0.3 = 0.15, and 20 gives 0.
    const double half = mR / 2.0;
    for (int j = 0; j < side; ++j)
        for (int k = 0; k < side; ++k) {
            const double d = cellDistance(j, k, mR);
            double w = 0.0;
            if (d <= half)
                w = mAmount;
            else if (d <= mR)
                w = (1.0 - 2.0 * (d - half) / mR) * mAmount;
            mWeights[size_t(j) * size_t(side) + size_t(k)] = w;
        }
    return true;
}

double BrushMixerEngine::weight(int j, int k) const
{
    const int side = 2 * mR + 1;
    if (j < 0 || k < 0 || j >= side || k >= side || mWeights.size() != size_t(side) * size_t(side))
        return 0.0;
    return mWeights[size_t(j) * size_t(side) + size_t(k)];
}

void BrushMixerEngine::init(const QImage *source, QImage *result)
{
    mSource = source;
    mResult = result;
    mStrokes.clear();
    mPointList.clear();
    updateAreaVectorsAndFilter();
}

// The saved pixels are null until the first setRadius(), so init() alone does not make the engine
// ready to paint.
bool BrushMixerEngine::isBound() const
{
    const size_t cells = size_t(2 * mR + 1) * size_t(2 * mR + 1);
    return mResult && !mResult->isNull() && mResult->format() == QImage::Format_ARGB32_Premultiplied
           && !mSaved.isNull() && mSaved.width() == 2 * mR + 1 && mWeights.size() == cells && mDisc.size() == cells;
}

// ---- painting ----

void BrushMixerEngine::savePix(const QPoint &point)
{
    // Cell (j, k) takes the pixel at point + (k - mR, j - mR), the layout doIt() stamps with.
    // Cells beyond the picture are left as they were.
    const int side = 2 * mR + 1;
    const int w = mResult->width();
    const int h = mResult->height();
    for (int j = 0; j < side; ++j) {
        const int y = point.y() - mR + j;
        if (y < 0 || y >= h)
            continue;
        const QRgb *in = reinterpret_cast<const QRgb *>(mResult->constScanLine(y));
        QRgb *saved = reinterpret_cast<QRgb *>(mSaved.scanLine(j));
        for (int k = 0; k < side; ++k) {
            const int x = point.x() - mR + k;
            if (x >= 0 && x < w)
                saved[k] = in[x];
        }
    }
}

QRect BrushMixerEngine::doIt(const QPoint &point)
{
    const QPoint last = mLastPoint;
    const double dx = double(point.x()) - last.x();
    const double dy = double(point.y()) - last.y();
    const double dist = std::sqrt(dx * dx + dy * dy);
    // Set before the early return, so restore() can chain segments by calling doIt() alone.
    mLastPoint = point;
    QRect rect;
    // Without movement there is no direction, and the divisions below would be by zero.
    if (dist == 0.0)
        return rect;
    const double ux = dx / dist;
    const double uy = dy / dist;
    const int spacing = std::max(mR / 2, 1);
    const int side = 2 * mR + 1;
    const int w = mResult->width();
    const int h = mResult->height();
    // Stamps start on the last point and stop short of the new one, where the next segment begins.
    // With mR 33 the spacing is 16, so a segment of 40 pixels is stamped at 0, 16 and 32.
    for (double t = 0; t < dist; t += spacing) {
        const int cx = int(ux * t + last.x() - mR);
        const int cy = int(t * uy + last.y() - mR);
        rect |= QRect(QPoint(cx, cy), QPoint(cx + 2 * mR, cy + 2 * mR));
        ++mStampCount;
        for (int j = 0; j < side; ++j) {
            const int y = cy + j;
            if (y < 0 || y >= h)
                continue;
            QRgb *out = reinterpret_cast<QRgb *>(mResult->scanLine(y));
            QRgb *saved = reinterpret_cast<QRgb *>(mSaved.scanLine(j));
            const double *weights = mWeights.data() + size_t(j) * size_t(side);
            const double *disc = mDisc.data() + size_t(j) * size_t(side);
            // Only the columns inside the image.
            const int kFirst = std::max(0, -cx);
            // With cx -23, side 67 and a picture 40 wide, k runs from 23 to 62, which is x 0 to
            // 39.
            const int kEnd = std::min(side, w - cx);
            for (int k = kFirst; k < kEnd; ++k) {
                const int x = cx + k;
                if (disc[k] == 0.0)
                    continue;
                const double wt = weights[k];
                const QRgb s = saved[k];
                const QRgb c = out[x];
                const auto blend = [&](int shift) {
                    // The cast cuts off decimals after the bias is added: s 101 over c 100 with
                    // weight 0.3 gives 100.7 and so 100, with weight 0.7 it gives 101.1 and so
                    // 101.
                    const double v = ((s >> shift) & 0xff) * wt + ((c >> shift) & 0xff) * (1.0 - wt) + mBias;
                    return std::clamp(int(v), 0, 255);
                };
                const int a = blend(24);
                // In a premultiplied pixel no colour may exceed its alpha.
                const int r = std::min(blend(16), a);
                const int g = std::min(blend(8), a);
                const int b = std::min(blend(0), a);
                const QRgb p = (QRgb(a) << 24) | (QRgb(r) << 16) | (QRgb(g) << 8) | QRgb(b);
                out[x] = p;
                saved[k] = p;
            }
        }
    }
    return rect;
}

QRect BrushMixerEngine::pressed(const QPoint &point)
{
    mLastPoint = point;
    mPointList.clear();
    mDirty = QRect(point, QSize(1, 1));
    // The point list stays empty when unbound, which moved() and released() take as no stroke.
    if (!isBound())
        return QRect();
    savePix(point);
    mPointList << point;
    return QRect();
}

QRect BrushMixerEngine::moved(const QPoint &point)
{
    QRect rect;
    if (mMode == Paint && isBound() && !mPointList.isEmpty()) {
        rect = doIt(point);
        mPointList << point;
    }
    mLastPoint = point;
    mDirty |= rect;
    if (!rect.isEmpty())
        emit rectUpdated(QRectF(rect.left(), rect.top(), rect.width(), rect.height()));
    return rect;
}

QRect BrushMixerEngine::released(const QPoint &)
{
    // The release point is not used: the path ends at the last moved(). A click without a move is
    // recorded too, with its single point.
    if (!mPointList.isEmpty()) {
        QVariantMap record;
        record.insert(kMixerModeKey, mMode);
        record.insert(kMixerAmountKey, mAmount);
        record.insert(kMixerMixKey, mix());
        record.insert(kMixerRadiusMaxKey, mRadiusMax);
        record.insert(kMixerRadiusKey, mBrushRadius);
        record.insert(kMixerPointListKey, mPointList);
        mStrokes.append(record);
        mPointList.clear();
    }
    return mDirty;
}

// ---- replay ----

bool BrushMixerEngine::isValidRecord(const QVariantMap &record)
{
    bool ok = false;
    record.value(kMixerModeKey).toInt(&ok);
    if (!ok)
        return false;
    // Half of kMaxRadiusMax, because setRadius() doubles the value.
    const int radius = record.value(kMixerRadiusKey).toInt(&ok);
    if (!ok || radius < 0 || radius > kMaxRadiusMax / 2)
        return false;
    const int mix = record.value(kMixerMixKey).toInt(&ok);
    if (!ok || mix < 0 || mix > 100)
        return false;
    const double amount = record.value(kMixerAmountKey).toDouble(&ok);
    // NaN would pass both comparisons, hence the separate test.
    if (!ok || !std::isfinite(amount) || amount < 0.0 || amount > 1.0)
        return false;
    const QVariant points = record.value(kMixerPointListKey);
    if (points.userType() != QMetaType::QVariantList)
        return false;
    for (const QVariant &point : points.toList())
        if (point.userType() != QMetaType::QPoint)
            return false;
    return true;
}

void BrushMixerEngine::restore(const QImage *source, QImage *result, const QVariant &data)
{
    BrushMixerEngine engine;
    engine.init(source, result);
    if (!result || result->isNull() || result->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const QVariantList list = data.toList();
    int total = 0;
    for (const QVariant &value : list)
        if (isValidRecord(value.toMap()))
            total += value.toMap().value(kMixerPointListKey).toList().size();
    total = std::max(total, 1);
    int done = 0;
    for (const QVariant &value : list) {
        const QVariantMap record = value.toMap();
        if (!isValidRecord(record))
            continue;
        engine.mMode = record.value(kMixerModeKey).toInt();
        engine.mAmount = record.value(kMixerAmountKey).toDouble();
        engine.mMix = record.value(kMixerMixKey).toInt() / 100.0;
        // Has to follow mAmount, from which the weights are computed. It also clears the saved
        // pixels, so no colour carries over from the stroke before.
        engine.setRadius(record.value(kMixerRadiusKey).toInt());
        const QVariantList points = record.value(kMixerPointListKey).toList();
        if (engine.mMode != Paint || points.isEmpty() || !engine.isBound())
            continue;
        // Points beyond the image grown by radiusMax paint nothing; clamped there,
        // they also bound the stamps of a segment.
        const int g = engine.mRadiusMax;
        const auto clamped = [&](const QVariant &v) {
            const QPoint p = v.toPoint();
            return QPoint(std::clamp(p.x(), -g, result->width() - 1 + g),
                          std::clamp(p.y(), -g, result->height() - 1 + g));
        };
        // Loads the brush from the result as painted so far, so the order of the records matters.
        engine.pressed(clamped(points.first()));
        for (int i = 1; i < points.size(); ++i) {
            engine.doIt(clamped(points.at(i)));
            ++done;
            emit progressChanged(100 * done / total);
        }
    }
}
