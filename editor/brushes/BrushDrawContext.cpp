/*
 * Turns the points of a brush stroke into dabs and paints them, tile by tile, into a result image.
 * "pressed" loads the settings, syncs the work image with the result and resets the stroke's
 * state, so it comes after "init" and before process(). process() turns point pairs into dab
 * records and paints them on the work image, the stroke layer (opacity or blend mode in use) or an
 * erase mask (minus mode), then updates the result from there. Stroke length and follow angle
 * carry over between jobs, so jobs must arrive in stroke order.
 */
#include "BrushDrawContext.h"

#include "BrushDrawMask.h"
#include "BrushDrawRandom.h"
#include "ColorUtil.h"
#include "JitterVariable.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Guards gDrawCopyHook, which all contexts share; held only while the function object is copied or
// replaced.
QMutex gDrawCopyHookMutex;
std::function<void()> gDrawCopyHook;

void drawContextRunCopyHook()
{
    // The hook is copied under the lock and called after it is released, so a hook that itself
    // calls setCopyHook() does not deadlock.
    std::function<void()> hook;
    {
        QMutexLocker lock(&gDrawCopyHookMutex);
        hook = gDrawCopyHook;
    }
    if (hook)
        hook();
}

// Tips and multi-tip masks up to this many pixels are tinted whole, once per
// stroke or segment; larger ones only where a dab meets a tile.
constexpr qint64 kDrawTintWholeArea = 256 * 256;

bool drawContextTintWhole(const QImage &image)
{
    // Multiplied in 64 bits so that large sides cannot overflow. A 256 x 256 image still counts as
    // small, and so does a null one with its 0 pixels.
    return qint64(image.width()) * image.height() <= kDrawTintWholeArea;
}

// The keys of a dab record, written by preparePointInfo() and read by calcBoundary() and dabOf().
// They are built once because a stroke looks them up for every dab.
const QString kDrawKeyImageIndex = QStringLiteral("imageIndex");
const QString kDrawKeyImageSize = QStringLiteral("imageSize");
const QString kDrawKeyUseFast = QStringLiteral("useFast");
const QString kDrawKeyFastIndex = QStringLiteral("fastindex");
const QString kDrawKeyDirection = QStringLiteral("direction");
const QString kDrawKeyIndexStr = QStringLiteral("indexStr");
const QString kDrawKeyPoint = QStringLiteral("point");
const QString kDrawKeyColor = QStringLiteral("color");
const QString kDrawKeyStrength = QStringLiteral("strength");
const QString kDrawKeyScale = QStringLiteral("scale");
const QString kDrawKeyAngle = QStringLiteral("angle");
// preparePointInfo() sets neither this key nor the next; the readers honour them when a record
// carries them.
const QString kDrawKeyMultSize = QStringLiteral("multImageSize");
const QString kDrawKeyMultIndex = QStringLiteral("multindex");

// The coverage in a colour, premultiplied, each alpha scaled by the strength.
QImage drawContextTinted(const QImage &coverage, const QColor &color, double strength)
{
    QImage image(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const QRgb rgb = color.isValid() ? color.rgb() : qRgb(0, 0, 0);
    // An invalid colour counts as opaque black. The table holds the scaled alpha for each coverage
    // value, rounded: a colour alpha of 0.5 at strength 0.5 gives a scale of 0.25, so coverage 200
    // becomes int(50.5) = 50.
    const double scale = (color.isValid() ? color.alphaF() : 1.0) * std::clamp(strength, 0.0, 1.0);
    int table[256];
    for (int a = 0; a < 256; ++a)
        table[a] = int(a * scale + 0.5);
    for (int y = 0; y < coverage.height(); ++y) {
        // Read as one byte a pixel, so the coverage has to be an 8-bit image such as
        // Format_Alpha8.
        const uchar *src = coverage.constScanLine(y);
        QRgb *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x)
            dst[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), table[src[x]]));
    }
    return image;
}

// The direction from start to end in degrees, 0 up to 360. As y grows downwards, angles run
// clockwise: from (0, 10) to (0, 0) atan2 gives -90, returned as 270. Equal points give 0.
double drawContextPairAngle(const QPoint &end, const QPoint &start)
{
    double angle = std::atan2(double(end.y() - start.y()), double(end.x() - start.x())) * 57.29577951308232;
    if (angle < 0)
        angle += 360;
    return angle;
}

double drawContextMeanAngle(double a, double b)
{
    if (std::fabs(a - b) <= 180)
        return (a + b) / 2;
    return (a + 360 - b) / 2;
}

// Takes a QColor as it is and anything else as a colour name. A missing value or an unknown name
// yields an invalid colour, which drawContextTinted() paints as black.
QColor drawContextColor(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (!value.isValid())
        return QColor();
    return QColor(value.toString());
}

} // namespace

BrushDrawContext::BrushDrawContext(QObject *parent) : QObject(parent)
{
    // Created first because the jitter and the mask both draw on this one generator; resetRandom
    // therefore restarts the sequence for both. All three are children of this object and are
    // deleted with it.
    mRandom = new BrushDrawRandom(this);
    mJitter = new JitterVariable(mRandom, this);
    mMask = new BrushDrawMask(mRandom, this);
}

BrushDrawContext::~BrushDrawContext() = default;

bool BrushDrawContext::useBlendMode() const
{
    // Plain painting at opacity 100 with blend mode 0 can go straight into the work image.
    // Anything else needs the stroke kept apart in mStrokeLayer, so that opacity and blending
    // apply once to the whole stroke and not to each dab.
    return !isMinusMode() && (mOpacity != 100 || mBlendMode != 0);
}

bool BrushDrawContext::useSeries() const
{
    return !isMinusMode() && (mJitter->useJitterColor() || mMode == BrushDrawMask::MaskColor);
}

// The distance between dabs, linear in the spacing setting: 1 gives radius x spaceMin, 100 gives
// radius x spaceMax. With radius 100 and factors 0.01 and 1.0 the ends are 1 and 100, and spacing
// 25 gives 1 + 24 x 99 / 99 = 25.
double BrushDrawContext::interval() const
{
    const double a = mRadius * mSpaceMin;
    const double b = mRadius * mSpaceMax;
    return a + (mSpacing - 1) * (b - a) / 99;
}

void BrushDrawContext::processCommand(const QVariantMap &command)
{
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    if (cmd == QLatin1String("init")) {
        init(static_cast<const QImage *>(brushDrawPointer(command.value(QStringLiteral("sourceImage")))),
             static_cast<QImage *>(brushDrawPointer(command.value(QStringLiteral("resultImage")))));
    } else if (cmd == QLatin1String("pressed")) {
        // Has to come first: useBlendMode(), isMinusMode(), the jitter and the mask's tips used
        // below all depend on the new settings.
        updateVariable(command.value(QStringLiteral("parameters")).toMap());
        // Without a result image in the command, the one bound by "init" stays in use.
        QImage *result = static_cast<QImage *>(brushDrawPointer(command.value(QStringLiteral("resultImage"))));
        if (result)
            mResultImage = result;
        if (useBlendMode() && mSourceImage) {
            if (mStrokeLayer.size() != mSourceImage->size())
                mStrokeLayer = QImage(mSourceImage->size(), QImage::Format_ARGB32_Premultiplied);
            // Emptied for each stroke; otherwise blendImage() would blend the previous stroke in a
            // second time.
            mStrokeLayer.fill(0);
        }
        _syncWorkImage();
        mFollowOn = mJitter->followAngle();
        // -1000 marks "no direction yet" and makes prepareFollowAngle() start afresh. Real angles
        // are never negative, so the two cannot be confused.
        mFollowAngle = mFollowOn ? -1000 : 0;
        mStrokeLength = 0;
        // Kept parallel to the mask's tips, with a null image where the tip is too large or the
        // mode is minus, so that one index serves both lists.
        mColorTips.clear();
        for (const QImage &tip : qAsConst(mMask->mImages))
            mColorTips.append(!isMinusMode() && drawContextTintWhole(tip) ? drawContextTinted(tip, mColor, 1.0)
                                                                         : QImage());
    } else if (cmd == QLatin1String("resetRandom")) {
        mRandom->resetRandom();
    }
}

void BrushDrawContext::init(const QImage *source, QImage *result)
{
    // Only the pointers are kept, so both images have to stay alive until another "init" replaces
    // them.
    mSourceImage = source;
    mResultImage = result;
    if (!source || !result) {
        // Unbound: the copies of the photo's result and the stroke layer go with it.
        mWorkImage = QImage();
        mStrokeLayer = QImage();
        // With the key at 0 the next _syncWorkImage() cannot take the work image for current and
        // copies the whole result.
        mResultKey = 0;
        mResultDirty = QRect();
        return;
    }
    // Judged by the settings of the last stroke; "pressed" checks the layer's size again once the
    // new settings are in.
    if (useBlendMode() && source && mStrokeLayer.size() != source->size()) {
        mStrokeLayer = QImage(source->size(), QImage::Format_ARGB32_Premultiplied);
        mStrokeLayer.fill(0);
    }
}

void BrushDrawContext::updateVariable(const QVariantMap &settings)
{
    const int mode = settings.value(QStringLiteral("mode")).toInt();
    const QString path = settings.value(QStringLiteral("path")).toString();
    const QColor color = drawContextColor(settings.value(QStringLiteral("color")));
    const int radius = settings.value(QStringLiteral("radius")).toInt();
    const int angle = settings.value(QStringLiteral("angle")).toInt();
    const int aspect = settings.value(QStringLiteral("aspect")).toInt();
    // Compared before the members below are overwritten. Only a change in one of these six
    // settings clears the mask's images; strength, spacing or opacity can change without it.
    const bool changed = mode != mMode || path != mPath || color != mColor || radius != mRadius || angle != mAngle
                         || aspect != mAspect;
    mMode = mode;
    mPath = path;
    mColor = color;
    mRadius = radius;
    mAngle = angle;
    mAspect = aspect;
    mDrawMode = settings.value(QStringLiteral("drawmode")).toInt();
    mStrength = settings.value(QStringLiteral("strength")).toDouble();
    mAmount = settings.value(QStringLiteral("amount")).toInt();
    mAmountMax = settings.value(QStringLiteral("amountMax")).toInt();
    mAmountMin = settings.value(QStringLiteral("amountMin")).toInt();
    mUseSpacing = settings.value(QStringLiteral("useSpacing")).toBool();
    mSpacing = settings.value(QStringLiteral("spacing")).toInt();
    mSpaceMax = settings.value(QStringLiteral("spaceMax")).toDouble();
    mSpaceMin = settings.value(QStringLiteral("spaceMin")).toDouble();
    mRadiusMax = settings.value(QStringLiteral("radiusMax")).toInt();
    mOpacity = settings.value(QStringLiteral("opacity")).toInt();
    mBlendMode = settings.value(QStringLiteral("blendMode")).toInt();
    mJitter->setJitterParams(settings.value(QStringLiteral("jitterParams")).toMap());
    mJitter->setHueRange(settings.value(QStringLiteral("hueRange")).toInt());
    if (changed)
        mMask->clearImage();
    // Read from the jitter, so its parameters must have been set above, and handed to the mask
    // before updateMask() runs.
    mMask->mAlphaOnly = !mJitter->useJitterColor() || mDrawMode == 1;
    mMask->mRandomOrder = mJitter->containsValue(JitterVariable::JitterImageOrder)
                              ? int(mJitter->getJitterValueInt(JitterVariable::JitterImageOrder, 0))
                              : 0;
    mMask->updateMask(settings);
}

// Turns a job's points into dab records, plus a request for group masks where a segment can use
// them. Points come in pairs, the segment's end first and its start second; a last point without a
// partner is ignored. Each call moves the stroke's length and angle on, so it must run exactly
// once a job.
QVariantMap BrushDrawContext::threadParameters(const QVariantMap &request)
{
    const QList<QVariant> points = request.value(QStringLiteral("pointList")).toList();
    if (points.isEmpty() || mMask->isNullImage())
        return QVariantMap();
    QList<double> angles;
    if (mFollowOn)
        angles = prepareFollowAngle(points);
    QList<QVariant> dabs;
    QList<QVariant> masks;
    const int pairs = int(points.size() / 2);
    for (int i = 0; i < pairs; ++i) {
        const QPoint end = points.at(2 * i).toPoint();
        const QPoint start = points.at(2 * i + 1).toPoint();
        // Set before prepareMoveInfo(), because preparePointInfo() takes the dab's angle from the
        // member. The last pair's value stays there as the starting angle of the next job.
        if (mFollowOn && i < angles.size())
            mFollowAngle = angles.at(i);
        QVariantMap maskInfo;
        // The pair's number, as text, later links its grouped dabs to the masks made for that
        // pair.
        dabs.append(prepareMoveInfo(end.x(), end.y(), start.x(), start.y(), QString::asprintf("%d", i), maskInfo));
        if (!maskInfo.isEmpty())
            masks.append(maskInfo);
    }
    QVariantMap result;
    result.insert(QStringLiteral("num"), int(dabs.size()));
    result.insert(QStringLiteral("pointList"), dabs);
    if (!masks.isEmpty())
        result.insert(QStringLiteral("maskList"), masks);
    return result;
}

// Gives one angle for each pair, each the mean of the pair's own direction and the one before it,
// which smooths corners: 40 followed by 60 gives 50.
QList<double> BrushDrawContext::prepareFollowAngle(const QList<QVariant> &points)
{
    QList<double> angles;
    const int n = int(points.size());
    if (n == 0)
        return angles;
    const int pairs = n / 2;
    auto pairAngle = [&](int i) { return drawContextPairAngle(points.at(2 * i).toPoint(), points.at(2 * i + 1).toPoint()); };
    double A = 0;
    int from = 0;
    // The first job of a stroke has no earlier direction, so its first three pairs share one
    // angle, taken from the second and third pair. With directions 0 and 90 there, all three get
    // 45. Two pairs use the second's direction, and a single pair gets 0.
    if (mFollowAngle <= -1000) {
        if (n >= 6) {
            mPreviousAngle = pairAngle(1);
            mCurrentAngle = pairAngle(2);
            A = drawContextMeanAngle(mPreviousAngle, mCurrentAngle);
        } else if (n >= 4) {
            mCurrentAngle = pairAngle(1);
            A = mCurrentAngle;
        } else {
            mCurrentAngle = 0;
            A = 0;
        }
        for (int i = 0; i < std::min(3, pairs); ++i)
            angles.append(A);
        // The first three pairs are done; with fewer than three the loop below does not run.
        from = 3;
    } else {
        A = mFollowAngle;
    }
    for (int i = from; i < pairs; ++i) {
        // A pair of equal points has no direction; it repeats the last angle instead of jumping to
        // 0.
        if (points.at(2 * i).toPoint() != points.at(2 * i + 1).toPoint()) {
            mPreviousAngle = mCurrentAngle;
            mCurrentAngle = pairAngle(i);
            A = drawContextMeanAngle(mPreviousAngle, mCurrentAngle);
        }
        angles.append(A);
    }
    return angles;
}

double BrushDrawContext::getFollowAngle(const QPoint &end, const QPoint &start) const
{
    return mFollowOn ? drawContextPairAngle(end, start) : 0;
}

// Places dabs along the segment from (x2, y2) to (x1, y1), at a steady spacing that runs on from
// the previous segments. Where nothing is jittered, runs of 8, 4 or 2 dabs are joined into one
// record, drawn later with a ready-made group mask.
QList<QVariant> BrushDrawContext::prepareMoveInfo(int x1, int y1, int x2, int y2, const QString &indexStr,
                                                  QVariantMap &maskInfo)
{
    QList<QVariant> dabs;
    const int count = int(mJitter->getJitterValueInt(JitterVariable::JitterCount, 1));
    const QPointF d(x1 - x2, y1 - y2);
    const double L = std::hypot(d.x(), d.y());
    // Without a length or without spacing there is nothing to step along: the dabs all fall on the
    // end point, and the stroke's length stays as it was.
    if (L == 0 || !mUseSpacing) {
        for (int k = 0; k < count; ++k)
            dabs.append(preparePointInfo(x1, y1, d, false, 0, QString()));
        return dabs;
    }
    // A distance of 0 would never end the segment; saved settings are bounded
    // before they get here, this guards direct callers.
    const double v = std::max(interval(), 0.01);
    // h is the distance from the segment's start to its next dab. With 25 already covered and an
    // interval of 10, t is 2 and h is 10 - (25 - 20) = 5. At the start of a stroke h is one full
    // interval.
    const double t = std::trunc(mStrokeLength / v);
    double h = v - (mStrokeLength - t * v);
    auto at = [&](double distance) { return QPointF(x2 + d.x() * distance / L, y2 + d.y() * distance / L); };
    // Jittered dabs differ from one another, so each gets its own record and none are grouped.
    if (mJitter->useJitter()) {
        while (h <= L && !mStopped.load(std::memory_order_relaxed)) {
            const QPointF p = at(h);
            for (int k = 0; k < count; ++k)
                dabs.append(preparePointInfo(int(p.x()), int(p.y()), d, false, 0, QString()));
            h += v;
        }
    } else {
        // The highest group level that fits: 2^k dabs span 2^k - 1 intervals. With h = 5, an
        // interval of 10 and a length of 60, level 3 would end at 75, but level 2 ends at 35, so J
        // is 2.
        int J = 0;
        for (int k = 3; k >= 1; --k) {
            if (h + ((1 << k) - 1) * v <= L) {
                J = k;
                break;
            }
        }
        // Filled in only when at least one group fits; threadParameters() passes on no mask
        // request for an empty map.
        if (J > 0) {
            maskInfo.insert(QStringLiteral("direction"), d);
            maskInfo.insert(QStringLiteral("interval"), v);
            maskInfo.insert(QStringLiteral("level"), J);
            maskInfo.insert(QStringLiteral("indexStr"), indexStr);
        }
        while (h <= L && !mStopped.load(std::memory_order_relaxed)) {
            // The largest group that still fits from here on. In the example above, level 2 covers
            // 5 to 35 and is centred on 20, then level 1 covers 45 and 55 and is centred on 50; h
            // becomes 65 and the loop ends.
            int g = 0;
            for (int k = J; k >= 1; --k) {
                if (h + ((1 << k) - 1) * v <= L) {
                    g = k;
                    break;
                }
            }
            if (g > 0) {
                const QPointF a = at(h);
                const QPointF b = at(h + ((1 << g) - 1) * v);
                const QPointF c = (a + b) / 2;
                dabs.append(preparePointInfo(int(c.x()), int(c.y()), d, true, g, indexStr));
                h += (1 << g) * v;
            } else {
                const QPointF p = at(h);
                dabs.append(preparePointInfo(int(p.x()), int(p.y()), d, false, 0, QString()));
                h += v;
            }
        }
    }
    // Counts the whole segment, not just the way to its last dab, so the remainder shortens the
    // first step of the next one.
    mStrokeLength += L;
    return dabs;
}

QVariantMap BrushDrawContext::preparePointInfo(int x, int y, const QPointF &direction, bool useFast, int fastIndex,
                                               const QString &indexStr)
{
    QVariantMap dab;
    // Mask and jitter share one random generator, so changing the order of these calls may change
    // the dabs that a reset generator leads to.
    const int index = mMask->imageIndex();
    const QSize size = mMask->image(index).size();
    dab.insert(kDrawKeyImageIndex, index);
    dab.insert(kDrawKeyImageSize, size);
    dab.insert(kDrawKeyUseFast, useFast);
    dab.insert(kDrawKeyFastIndex, fastIndex);
    if (useFast) {
        dab.insert(kDrawKeyDirection, direction);
        dab.insert(kDrawKeyIndexStr, indexStr);
    }
    dab.insert(kDrawKeyPoint, mJitter->getPosition(QPointF(x, y), size));
    if (mJitter->useJitterColor())
        dab.insert(kDrawKeyColor, mJitter->getJitterColor(mColor));
    // The jitter value is out of 255, and its default of 255 leaves the strength alone: strength
    // 0.8 with a value of 51 gives 0.16.
    dab.insert(kDrawKeyStrength, mStrength * mJitter->getJitterValueInt(JitterVariable::JitterOpacity, 255) / 255);
    // A scale of 1 is left out, as is an angle of 0 below; drawDab() then skips that step of the
    // transform.
    if (mJitter->containsValue(JitterVariable::JitterScale)) {
        const double s = mJitter->getJitterValueReal(JitterVariable::JitterScale, 1);
        if (s != 1)
            dab.insert(kDrawKeyScale, s);
    }
    double a = mFollowAngle;
    if (mJitter->containsValue(JitterVariable::JitterAngle))
        a += mJitter->getJitterValueInt(JitterVariable::JitterAngle, 0);
    if (a != 0)
        dab.insert(kDrawKeyAngle, a);
    return dab;
}

// A box around the dab's point that holds the tip at any rotation, as its sides are the tip's
// diagonal. A 30 x 40 tip gives 50 x 50, and at scale 2 gives 100 x 100. Scales below 1 count as
// 1, which leaves the box too large but never too small.
QRectF BrushDrawContext::calcBoundary(const QVariantMap &dab, const QVariantMap &fastImages)
{
    const QPointF p = dab.value(kDrawKeyPoint).toPointF();
    const double s = std::max(dab.contains(kDrawKeyScale) ? dab.value(kDrawKeyScale).toDouble() : 1.0, 1.0);
    const QSize size = dab.value(kDrawKeyImageSize).toSize();
    const qint64 w = size.width();
    const qint64 h = size.height();
    const double D = std::sqrt(double(w * w + h * h));
    double W = D;
    double H = D;
    const int f = dab.value(kDrawKeyFastIndex).toInt();
    if (dab.value(kDrawKeyUseFast).toBool() && f >= 1) {
        // A group's mask is larger than its tip, and the box grows by the difference: a 60 x 40
        // mask of a 30 x 40 tip gives 80 x 50. If the mask is not in the list, the tip's own box
        // stands.
        const QList<QVariant> list = fastImages.value(dab.value(kDrawKeyIndexStr).toString()).toList();
        if (f - 1 < list.size()) {
            const QSize fs = list.at(f - 1).value<QImage>().size();
            W = std::max(D + fs.width() - w, D);
            H = std::max(D + fs.height() - h, D);
        }
    }
    if (dab.contains(kDrawKeyMultSize)) {
        const QSize ms = dab.value(kDrawKeyMultSize).toSize();
        W += ms.width() - w;
        H += ms.height() - h;
    }
    return QRectF(p.x() - W * s / 2, p.y() - H * s / 2, W * s, H * s);
}

QRectF BrushDrawContext::calcBoundary(const QList<QVariant> &dabs, const QVariantMap &fastImages, int first, int end)
{
    // A null rectangle adds nothing to a union, so the origin is not drawn into the box. The range
    // takes in first but not end, and is cut to the list.
    QRectF box(0, 0, 0, 0);
    for (int k = std::max(first, 0); k < end && k < dabs.size(); ++k)
        box = box | calcBoundary(dabs.at(k).toMap(), fastImages);
    return box;
}

// Unpacks a record once, so that painting it on many tiles needs no further map lookups.
BrushDrawDab BrushDrawContext::dabOf(const QVariantMap &map, const QVariantMap &fastImages)
{
    BrushDrawDab dab;
    dab.point = map.value(kDrawKeyPoint).toPointF();
    dab.size = map.value(kDrawKeyImageSize).toSize();
    dab.imageIndex = map.value(kDrawKeyImageIndex).toInt();
    dab.strength = map.value(kDrawKeyStrength).toDouble();
    dab.hasColor = map.contains(kDrawKeyColor);
    if (dab.hasColor)
        dab.color = map.value(kDrawKeyColor).value<QColor>();
    dab.hasScale = map.contains(kDrawKeyScale);
    if (dab.hasScale)
        dab.scale = map.value(kDrawKeyScale).toDouble();
    dab.hasAngle = map.contains(kDrawKeyAngle);
    if (dab.hasAngle)
        dab.angle = map.value(kDrawKeyAngle).toDouble();
    if (map.contains(kDrawKeyMultSize)) {
        dab.size = map.value(kDrawKeyMultSize).toSize();
        dab.multIndex = map.value(kDrawKeyMultIndex).toInt();
    }
    const int f = map.value(kDrawKeyFastIndex).toInt();
    if (map.value(kDrawKeyUseFast).toBool() && f >= 1) {
        const QList<QVariant> list = fastImages.value(map.value(kDrawKeyIndexStr).toString()).toList();
        // Level f sits at index f - 1. Without that entry dab.fast stays null and drawDab() treats
        // the dab as a single tip.
        if (f - 1 < list.size())
            dab.fast = list.at(f - 1).value<QImage>();
    }
    dab.box = calcBoundary(map, fastImages);
    return dab;
}

QVector<BrushDrawDab> BrushDrawContext::prepareDabs(const QList<QVariant> &dabs, const QVariantMap &fastImages)
{
    QVector<BrushDrawDab> prepared;
    prepared.reserve(int(dabs.size()));
    for (const QVariant &value : dabs)
        prepared.append(dabOf(value.toMap(), fastImages));
    return prepared;
}

void BrushDrawContext::drawPoint(QPainter *painter, const QVariantMap &dab, const QPointF &offset,
                                 const QVariantMap &fastImages, int firstRow, int lastRow)
{
    drawDab(painter, dabOf(dab, fastImages), offset, firstRow, lastRow);
}

// Picks the cheapest way to paint a dab. Minus mode paints bare coverage; a group mask already in
// colour is drawn as it is; a small single tip goes through its tinted copy. Whatever is left is
// rendered as coverage just where it meets the device and tinted there.
void BrushDrawContext::drawDab(QPainter *painter, const BrushDrawDab &dab, const QPointF &offset, int firstRow,
                               int lastRow)
{
    const int tips = int(mMask->mImages.size());
    if (tips == 0)
        return;
    // A record may name a tip the mask does not have; the nearest valid one is used.
    const int index = std::clamp(dab.imageIndex, 0, tips - 1);
    // Coverage on a painter: the whole dab in minus mode, else the part of the
    // dab's box on the painter's device, tinted there and laid down at once.
    auto coverage = [&](QPainter *target, const QPointF &origin, double opacity) {
        // QTransform applies the last call first: the image is centred on the origin, scaled,
        // rotated and only then moved to the dab's point. In another order it would turn or grow
        // about a corner.
        QTransform transform;
        const QPointF p = dab.point - origin;
        transform.translate(p.x(), p.y());
        if (dab.hasAngle)
            transform.rotate(dab.angle);
        if (dab.hasScale)
            transform.scale(dab.scale, dab.scale);
        const QSize S = dab.fast.isNull() ? dab.size : dab.fast.size();
        transform.translate(-S.width() / 2.0, -S.height() / 2.0);
        target->setTransform(transform);
        if (!dab.fast.isNull()) {
            target->setOpacity(1.0);
            target->drawImage(0, 0, dab.fast);
            return;
        }
        mMask->drawMaskIndex(S.width() / 2.0, S.width() / 2.0, *target, opacity, index, dab.multIndex, firstRow,
                             lastRow);
    };
    if (isMinusMode()) {
        coverage(painter, offset, dab.strength);
        return;
    }
    // makeFastMaskImages() leaves masks that are too large to tint as Format_Alpha8, so any other
    // format means the colour is already in.
    if (!dab.fast.isNull() && dab.fast.format() != QImage::Format_Alpha8) {
        coverage(painter, offset, 1.0); // tinted when it was made
        return;
    }
    if (dab.fast.isNull() && dab.multIndex < 0) {
        const QImage &tip = mMask->mImages.at(index);
        if (drawContextTintWhole(tip)) {
            // A dab with a colour of its own needs a fresh tint. Otherwise the copy made at
            // "pressed" serves, or a new one if that entry is missing or null.
            const QImage tinted = dab.hasColor ? drawContextTinted(tip, dab.color, 1.0)
                                               : (index < mColorTips.size() && !mColorTips.at(index).isNull()
                                                      ? mColorTips.at(index)
                                                      : drawContextTinted(tip, mColor, 1.0));
            coverage(painter, offset, 1.0); // the dab's transform
            painter->setOpacity(dab.strength);
            painter->drawImage(QPointF(dab.size.width() / 2.0 - tinted.width() / 2.0,
                                       dab.size.width() / 2.0 - tinted.height() / 2.0),
                               tinted);
            return;
        }
    }
    const QRect device(0, 0, painter->device()->width(), painter->device()->height());
    const QRectF box = dab.box.translated(-offset);
    // Rounded outwards so that partly covered edge pixels are kept, then cut to the device, which
    // bounds the temporary images by the tile and not by the dab.
    const QRect local = QRect(QPoint(int(std::floor(box.left())), int(std::floor(box.top()))),
                              QPoint(int(std::ceil(box.right())), int(std::ceil(box.bottom()))))
                        & device;
    if (local.isEmpty())
        return;
    QImage covered(local.size(), QImage::Format_Alpha8);
    // A new QImage holds undefined pixels, and the painter only adds to what is there.
    covered.fill(0);
    {
        // The inner block ends this painter before the coverage is read below.
        QPainter layer(&covered);
        layer.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Moving the origin to local's corner puts that corner at pixel (0, 0) of the layer.
        coverage(&layer, offset + QPointF(local.topLeft()), 1.0);
    }
    // A group's mask holds the strength already.
    const double strength = dab.fast.isNull() ? dab.strength : 1.0;
    const QImage tinted = drawContextTinted(covered, dab.hasColor ? dab.color : mColor, strength);
    // The same painter serves the next dabs of the tile, and the other branches leave their
    // transform and opacity set on it; local is in plain device pixels.
    painter->setTransform(QTransform());
    painter->setOpacity(1.0);
    painter->drawImage(local.topLeft(), tinted);
}

// Rubs the stroke out of the target and lets the source show again. erase holds the coverage of
// the area whose top left corner is (x, y), and source and target must share coordinates.
void BrushDrawContext::drawMoveMinus(int x, int y, QImage *erase, QImage *target)
{
    if (!isMinusMode() || !erase || !target || !mSourceImage)
        return;
    QPainter painter(target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // First the target loses alpha in proportion to the coverage, then the source is put
    // underneath. Over opaque images, a coverage of one half leaves half the old result and half
    // the source.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(x, y, *erase);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    painter.drawImage(x, y, *mSourceImage, x, y, erase->width(), erase->height());
    painter.end();
    // The work image lacks these pixels, so the area is marked for the next sync.
    _resultWritten(target, QRect(x, y, erase->width(), erase->height()), true);
}

// Builds the area from scratch on each call: the work image, which in this mode stays as it was
// before the stroke, then the whole stroke layer on top. Repeated calls on one area therefore do
// not add up.
void BrushDrawContext::blendImage(const QRect &rect, QImage *target)
{
    if (isMinusMode() || !useBlendMode() || !target || mWorkImage.isNull() || mStrokeLayer.isNull())
        return;
    const QPainter::CompositionMode mode =
        ColorUtil::compositionModeFromId(ColorUtil::idOfBlendMode(ColorUtil::BlendMode(mBlendMode)));
    const QRectF area(rect);
    QPainter painter(target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area, mWorkImage, area);
    painter.setCompositionMode(mode);
    // The XOR is done at full strength and the old pixels are laid back over it in part: opacity
    // 70 puts the work image on top at 0.3.
    if (mBlendMode == ColorUtil::BlendXor && mOpacity != 100) {
        painter.drawImage(area, mStrokeLayer, area);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1.0 - mOpacity / 100.0);
        painter.drawImage(area, mWorkImage, area);
    } else {
        painter.setOpacity(mBlendMode == ColorUtil::BlendXor ? 1.0 : mOpacity / 100.0);
        painter.drawImage(area, mStrokeLayer, area);
    }
}

void BrushDrawContext::makeFastMaskImages(QList<QImage> &out, const QPointF &direction, double interval, int level)
{
    QList<QImage> masks;
    // The order of the masks matters, since calcBoundary() and dabOf() look up level f at index f
    // - 1.
    mMask->makeFastMaskImages(masks, direction, interval, level, -1, -1);
    // mColor is enough here, because groups are made only when no jitter is in use. Large masks
    // stay as coverage and are tinted by drawDab() a tile at a time.
    for (const QImage &mask : qAsConst(masks))
        out.append(!isMinusMode() && drawContextTintWhole(mask) ? drawContextTinted(mask, mColor, 1.0) : mask);
}

void BrushDrawContext::clearMultipleMask()
{
    mMask->clearMultipeMask();
}

QRect BrushDrawContext::drawBoundRect(int x1, int y1, int x2, int y2, const QSize &size) const
{
    const int pad = mJitter->calcPad(mRadius);
    const int left = std::max(std::min(x1, x2) - pad, 0);
    const int top = std::max(std::min(y1, y2) - pad, 0);
    // QRect's right and bottom are inclusive, hence size - 1. A segment far enough outside the
    // image gives an empty rectangle.
    const int right = std::min(std::max(x1, x2) + pad, size.width() - 1);
    const int bottom = std::min(std::max(y1, y2) + pad, size.height() - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRectF BrushDrawContext::getDrawBound() const
{
    const QSize tip = mMask->mImages.isEmpty() ? QSize(0, 0) : mMask->mImages.first().size();
    const QRect R = mSourceImage ? mSourceImage->rect() : QRect();
    // The image widened by the first tip's size on every side: 100 x 80 with a 10 x 10 tip gives
    // (-10, -10) and 120 x 100.
    return QRectF(R.x() - tip.width(), R.y() - tip.height(), R.width() + 2 * tip.width(),
                  R.height() + 2 * tip.height());
}

QRect BrushDrawContext::jobRect(const QVector<BrushDrawDab> &dabs, const QRect &image)
{
    QRectF B(0, 0, 0, 0);
    for (const BrushDrawDab &dab : dabs)
        B = B | dab.box;
    if (B.isEmpty())
        return QRect();
    // Far-away dabs (positions come from saved records) are cut before the
    // conversion to int.
    const QRectF limit(image.x() - 1.0e6, image.y() - 1.0e6, image.width() + 2.0e6, image.height() + 2.0e6);
    const QRectF b = B & limit;
    if (b.isEmpty())
        return QRect();
    // The corners of a QRect are inclusive, hence the - 1. A box at 3.6 that is 10.2 wide gives
    // left 3 and right 3 + 11 - 1 = 13.
    const int left = int(b.x());
    const int top = int(b.y());
    const int right = left + int(b.width() + 1.5) - 1;
    const int bottom = top + int(b.height() + 1.5) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom)) & image;
}

// Whole tiles of a fixed grid that starts at the image's origin. They are not cut to the
// rectangle, so callers intersect them with the image. Negative corners yield none, as integer
// division would round them towards tile 0.
QList<QRect> BrushDrawContext::tilesOf(const QRect &rect)
{
    QList<QRect> tiles;
    if (rect.isEmpty() || rect.left() < 0 || rect.top() < 0)
        return tiles;
    for (int ty = rect.top() / kTileSize; ty <= rect.bottom() / kTileSize; ++ty)
        for (int tx = rect.left() / kTileSize; tx <= rect.right() / kTileSize; ++tx)
            tiles.append(QRect(tx * kTileSize, ty * kTileSize, kTileSize, kTileSize));
    return tiles;
}

void BrushDrawContext::drawTile(const QVector<BrushDrawDab> &dabs, QImage *destination, const QRect &tile)
{
    const QRect area = tile & destination->rect();
    if (area.isEmpty())
        return;
    // A view of the tile's pixels: each tile gets a painter of its own, so that
    // threads can paint disjoint tiles of one image at once.
    const int bytes = destination->depth() / 8;
    // constBits() does not detach. A detach here would move the pixels away from under the other
    // threads, so the caller has to detach the image once, before the first tile.
    uchar *bits = const_cast<uchar *>(destination->constBits()) + qsizetype(area.y()) * destination->bytesPerLine()
                  + qsizetype(area.x()) * bytes;
    // The view borrows the pixels and keeps the full image's line length to step from row to row.
    QImage view(bits, area.width(), area.height(), destination->bytesPerLine(), destination->format());
    std::unique_ptr<QPainter> painter;
    const QRectF box(area);
    const QPointF offset(area.topLeft());
    // Each tile goes through the dabs in the same order, so overlapping dabs stack alike on both
    // sides of a tile border.
    for (const BrushDrawDab &dab : dabs) {
        // Checked at each dab, so a stop can leave a tile with only some of its dabs.
        if (mStopped.load(std::memory_order_relaxed))
            break;
        if (!dab.box.intersects(box))
            continue;
        // Created at the first dab that meets the tile; a tile that none touches costs no painter.
        if (!painter) {
            painter = std::make_unique<QPainter>(&view);
            painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        }
        drawDab(painter.get(), dab, offset, -1, -1);
    }
}

void BrushDrawContext::updateResult(const QRect &rect, QImage *result)
{
    if (!result)
        return;
    if (useBlendMode()) {
        // Tile by tile: the painter's composition rounds by where a span starts, so
        // blending on the fixed grid gives the same bytes however the stroke's jobs
        // and published rectangles fell.
        for (const QRect &tile : tilesOf(rect & result->rect()))
            blendImage(tile & result->rect(), result);
        // Marked as missing from the work image, which still holds the pixels from before the
        // stroke.
        _resultWritten(result, rect & result->rect(), true);
        return;
    }
    // The raw copy below needs equal sizes and pixel widths; otherwise nothing is written.
    if (mWorkImage.size() != result->size() || mWorkImage.depth() != result->depth())
        return;
    const QRect clipped = rect & result->rect();
    if (clipped.isEmpty())
        return;
    const int bytes = result->depth() / 8;
    // Detached once, here, if it shares its pixels.
    uchar *rows = result->bits();
    const qsizetype bytesPerLine = result->bytesPerLine();
    // Runs once the result has its own pixels and before the first row is copied.
    drawContextRunCopyHook();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        std::memcpy(rows + y * bytesPerLine + qsizetype(clipped.left()) * bytes,
                    mWorkImage.constScanLine(y) + qsizetype(clipped.left()) * bytes,
                    size_t(clipped.width()) * size_t(bytes));
    _resultWritten(result, clipped, false);
}

// Sets the hook for all contexts at once; an empty function removes it.
void BrushDrawContext::setCopyHook(std::function<void()> hook)
{
    QMutexLocker lock(&gDrawCopyHookMutex);
    gDrawCopyHook = std::move(hook);
}

void BrushDrawContext::_resultWritten(const QImage *result, const QRect &rect, bool notInWork)
{
    // Writes into any other image say nothing about how the work image compares with the bound
    // result.
    if (result != mResultImage)
        return;
    if (notInWork)
        mResultDirty |= rect;
    // cacheKey() changes when an image is modified, so storing it after each write of our own lets
    // _syncWorkImage() notice writes by others.
    mResultKey = result->cacheKey();
}

void BrushDrawContext::invalidateWorkImage()
{
    // _syncWorkImage() takes 0 as no match and copies the whole result, provided _resultWritten()
    // has not stored a new key by then.
    mResultKey = 0;
}

void BrushDrawContext::_syncWorkImage()
{
    if (!mResultImage) {
        mWorkImage = QImage();
        return;
    }
    // The work image follows the result between strokes; only what the result
    // got that the work image lacks (blended or erased areas) is copied again,
    // unless someone else has written into the result since.
    const bool follows = mResultKey != 0 && mResultImage->cacheKey() == mResultKey
                         && mWorkImage.size() == mResultImage->size() && mWorkImage.format() == mResultImage->format();
    if (!follows) {
        // A deep copy, so that dabs painted on the work image do not reach the result before
        // updateResult() copies them.
        mWorkImage = mResultImage->copy();
    } else {
        const QRect dirty = mResultDirty & mResultImage->rect();
        if (!dirty.isEmpty()) {
            // The formats were found equal above, so one pixel width fits both images.
            const int bytes = mResultImage->depth() / 8;
            for (int y = dirty.top(); y <= dirty.bottom(); ++y)
                std::memcpy(mWorkImage.scanLine(y) + qsizetype(dirty.left()) * bytes,
                            mResultImage->constScanLine(y) + qsizetype(dirty.left()) * bytes,
                            size_t(dirty.width()) * size_t(bytes));
        }
    }
    mResultDirty = QRect();
    mResultKey = mResultImage->cacheKey();
}

// Runs one job from points to result and returns the area it covered, empty if nothing was
// painted.
QRect BrushDrawContext::process(const QVariantMap &request)
{
    QImage *result = static_cast<QImage *>(brushDrawPointer(request.value(QStringLiteral("resultImage"))));
    // Runs ahead of the checks, so the stroke's length and angle move on even for a job that ends
    // up painting nothing.
    const QVariantMap P = threadParameters(request);
    const QList<QVariant> dabs = P.value(QStringLiteral("pointList")).toList();
    if (!result || dabs.isEmpty() || mStopped.load())
        return QRect();
    // Maps each pair's number to its list of group masks; the dabs find theirs through the same
    // text.
    QVariantMap fast;
    for (const QVariant &value : P.value(QStringLiteral("maskList")).toList()) {
        const QVariantMap request = value.toMap();
        QList<QImage> masks;
        makeFastMaskImages(masks, request.value(QStringLiteral("direction")).toPointF(),
                           request.value(QStringLiteral("interval")).toDouble(),
                           request.value(QStringLiteral("level")).toInt());
        QList<QVariant> list;
        for (const QImage &mask : qAsConst(masks))
            list.append(mask);
        fast.insert(request.value(QStringLiteral("indexStr")).toString(), list);
    }
    QImage erase;
    QImage *destination = &mWorkImage;
    if (isMinusMode()) {
        // A new mask for each job, so it holds the coverage of this job's dabs alone.
        erase = QImage(result->size(), QImage::Format_Alpha8);
        erase.fill(0);
        destination = &erase;
    } else if (useBlendMode()) {
        destination = &mStrokeLayer;
    }
    // Catches a surface that was never prepared for this result, for example when no "pressed"
    // came first.
    if (destination->size() != result->size())
        return QRect();
    // Called for its side effect: it detaches the image, which drawTile() relies on when it writes
    // through constBits().
    destination->bits();
    const QVector<BrushDrawDab> prepared = prepareDabs(dabs, fast);
    const QRect R = jobRect(prepared, result->rect());
    for (const QRect &tile : tilesOf(R))
        drawTile(prepared, destination, tile);
    if (mStopped.load())
        invalidateWorkImage();
    if (R.isEmpty())
        return QRect();
    if (isMinusMode()) {
        // Cut to R because drawMoveMinus() places the image's first pixel at the coordinates it is
        // given.
        QImage covered = erase.copy(R);
        drawMoveMinus(R.x(), R.y(), &covered, result);
    } else {
        updateResult(R, result);
    }
    return R;
}
