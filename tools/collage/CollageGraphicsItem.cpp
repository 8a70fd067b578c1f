/*
 * Each persistent setting lives twice, in a member here and in the owned template that draws it,
 * and a setter keeps both in step: it returns early when nothing changes, then stores the value,
 * passes it to the template, repaints, writes the configuration and signals. Region calls go to
 * the template, and a signal follows where it reports a change. Swaps and turns are driven by two
 * property animations whose setters show the intermediate steps, while the finished slots make the
 * change final. Code that interrupts an animation therefore stops it and runs its finished slot by
 * hand.
 */
#include "CollageGraphicsItem.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "CollageTemplate.h"
#include "CollageTemplateRegion.h"
#include "IMGImage.h"
#include "IMGLoadReport.h"

#include <QEasingCurve>
#include <QFileInfo>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// The names under which the settings persist between runs; a renamed key loses the stored value.
// The break spacing, noisy path and empty pattern switches have no key, so a new item starts them
// from the defaults in the class.
const char kWidthKey[] = "Collage/Width";
const char kHeightKey[] = "Collage/Height";
const char kMarginKey[] = "Collage/Margin";
const char kMarginUnitKey[] = "Collage/MarginUnit";
const char kSpacingKey[] = "Collage/Spacing";
const char kSpacingUnitKey[] = "Collage/SpacingUnit";
const char kInnerRoundKey[] = "Collage/InnerRound";
const char kBackgroundBrushKey[] = "Collage/BackgroundBrush";

// Dynamic properties on the rotate animation that tell its setter and its finished slot what is
// running: _type 0 is a quarter turn and 1 a mirror, and the sign of _dir gives the direction or
// the axis.
const char kTypeProperty[] = "_type";
const char kDirProperty[] = "_dir";
constexpr int kAnimationMs = 300;

QString pixelUnit()
{
    return QStringLiteral("px");
}

// Another version may have written anything: a side outside 1 ... kMaxSide is
// the default, a unit other than pixels is percent.
int storedSide(const char *key)
{
    const int side = CoConfig::intValue(QLatin1String(key), CollageGraphicsItem::kDefaultSide);
    return side >= 1 && side <= CollageGraphicsItem::kMaxSide ? side : CollageGraphicsItem::kDefaultSide;
}

QString storedUnit(const char *key)
{
    return CoConfig::stringValue(QLatin1String(key), QStringLiteral("%")) == pixelUnit() ? pixelUnit()
                                                                                         : QStringLiteral("%");
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

// The stored value in the asked unit, with maximum the pixel maximum.
int convertUnit(int value, const QString &storedUnit, const QString &unit, int maximum)
{
    const bool storedPx = storedUnit == pixelUnit();
    const bool askedPx = unit == pixelUnit();
    // With a maximum of 400, 100 px is 25 percent and 3 px is 0.75, rounded to 1. Going back, 1
    // percent is 4 px, so a change of unit can move a small value.
    if (storedPx && !askedPx)
        return std::clamp(roundHalfUp(value * 100.0 / maximum), 0, 100);
    // The product is formed in 64 bits, so a large maximum cannot overflow int before the
    // division.
    if (askedPx && !storedPx)
        return std::clamp(roundHalfUp(double(qint64(maximum) * value) / 100.0), 0, maximum);
    // With equal units the value comes back as stored, neither rounded nor clamped.
    return value;
}

// The target is also the parent, so the animation is deleted with the item. It runs the property
// from 0 to 1, and the property setters turn that factor into a picture.
QPropertyAnimation *makeAnimation(QObject *target, const char *property)
{
    auto *animation = new QPropertyAnimation(target, property, target);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(0);
    animation->setEndValue(1);
    return animation;
}

} // namespace

CollageGraphicsItem::CollageGraphicsItem(QGraphicsItem *parent)
    : GraphicsObject(parent)
{
    // Size and units come first, because the limits for margin and spacing below are asked of the
    // template in the stored unit and at the stored size. Members are set directly here, not
    // through the setters, so loading writes nothing back and emits nothing.
    mSize = QSize(storedSide(kWidthKey), storedSide(kHeightKey));
    mTemplate = new CollageTemplate;
    mTemplate->setSize(mSize);
    mMarginUnit = storedUnit(kMarginUnitKey);
    mSpacingUnit = storedUnit(kSpacingUnitKey);
    mMargin = std::clamp(CoConfig::intValue(QLatin1String(kMarginKey), 0), 0, mTemplate->maxMargin(mMarginUnit));
    mSpacing =
        std::clamp(CoConfig::intValue(QLatin1String(kSpacingKey), 25), 0, mTemplate->maxSpacing(mSpacingUnit));
    mInnerRound = std::clamp(CoConfig::intValue(QLatin1String(kInnerRoundKey), 0), -100, 100);
    // Opaque white stands when no brush has been stored.
    mBackgroundBrush = CoBrush(QColor(Qt::white), QString(), 255);
    const QString brush = CoConfig::stringValue(QLatin1String(kBackgroundBrushKey), QString());
    if (!brush.isEmpty())
        mBackgroundBrush.restore(brush);
    _applySettingsToTemplate();

    mSwapAnimation = makeAnimation(this, "swapAnimationFactor");
    connect(mSwapAnimation, &QPropertyAnimation::finished, this, &CollageGraphicsItem::onSwapAnimationFinished);
    mRotateAnimation = makeAnimation(this, "rotateAnimationFactor");
    connect(mRotateAnimation, &QPropertyAnimation::finished, this, &CollageGraphicsItem::onRotateAnimationFinished);
}

CollageGraphicsItem::~CollageGraphicsItem()
{
    // The template has no parent to delete it, unlike the animations, which are children of this
    // item.
    delete mTemplate;
}

void CollageGraphicsItem::paint(QPainter *painter, const QRectF &)
{
    // The pattern switch is handed over at each paint and not kept in the template, which is why
    // its setter only stores the flag. The exposed rectangle is ignored and the template paints as
    // a whole.
    mTemplate->paint(painter, mEmptyPattern);
}

QRectF CollageGraphicsItem::boundingRect() const
{
    return mTemplate->boundingRect();
}

void CollageGraphicsItem::_repaint()
{
    update(boundingRect());
}

// Pushes all the settings at once, without signals or configuration writes. The constructor needs
// it for a new template, and setTemplate because copyTemplate may bring the source's own values.
void CollageGraphicsItem::_applySettingsToTemplate()
{
    mTemplate->setSize(mSize);
    mTemplate->setMargin(mMargin, mMarginUnit);
    mTemplate->setSpacing(mSpacing, mSpacingUnit);
    mTemplate->setInnerRound(mInnerRound);
    mTemplate->setBackgroundBrush(mBackgroundBrush);
    mTemplate->setBreakSpacingEnabled(mBreakSpacing);
    mTemplate->setNoisyPathEnabled(mNoisyPath);
}

// ---- template ----

void CollageGraphicsItem::setTemplate(CollageTemplate *source, bool keepImages)
{
    if (!source)
        return;
    // Qt has to hear of a geometry change before boundingRect() gives a new answer, and that
    // answer comes from the template about to be overwritten.
    prepareGeometryChange();
    // A running swap or turn is completed first, so the photo holders read below are those of a
    // settled layout.
    stopAllAnimations();
    // Snap amount, photo holders and image filter belong to this item's template and not to the
    // source, so they are read before copyTemplate and put back after it.
    const int snap = mTemplate->snapAmount();
    const QList<CollageTemplateImageHolder> holders = mTemplate->imageHolderList();
    CollageTemplateImageFilter *filter = mTemplate->imageFilter();
    mTemplate->copyTemplate(source);
    mTemplate->setSnapAmount(snap);
    _applySettingsToTemplate();
    // restoreTemplateState passes false here, so that the photos of the previous collage are not
    // laid over the restored ones.
    if (keepImages)
        mTemplate->setImageHolderList(holders);
    mTemplate->setImageFilter(filter);
    _repaint();
    Q_EMIT templateChanged();
}

QVariant CollageGraphicsItem::saveTemplateState() const
{
    return mTemplate->saveTemplate();
}

bool CollageGraphicsItem::restoreTemplateState(const QVariant &state)
{
    // The state is read into a temporary template, so a failure leaves the shown collage
    // untouched. The temporary gets the current image filter, and setTemplate copies from it
    // before it is destroyed at the end of the method.
    auto temporary = std::make_unique<CollageTemplate>();
    if (!temporary->restoreTemplate(state, mTemplate->imageFilter()))
        return false;
    setTemplate(temporary.get(), false);
    return true;
}

// Not const, because a running animation is first brought to its end, so the copy never starts
// from a half-done swap or turn. The constructor fills the copy from the configuration, then the
// members are overwritten directly, which skips the setters and so their configuration writes. A
// new setting needs a line here as well.
CollageGraphicsItem *CollageGraphicsItem::clone()
{
    stopAllAnimations();
    auto *copy = new CollageGraphicsItem;
    copy->mTemplate->copyTemplate(mTemplate);
    copy->mSize = mSize;
    copy->mMargin = mMargin;
    copy->mMarginUnit = mMarginUnit;
    copy->mSpacing = mSpacing;
    copy->mSpacingUnit = mSpacingUnit;
    copy->mInnerRound = mInnerRound;
    copy->mBackgroundBrush = mBackgroundBrush;
    copy->mBreakSpacing = mBreakSpacing;
    copy->mNoisyPath = mNoisyPath;
    copy->mEmptyPattern = mEmptyPattern;
    return copy;
}

// ---- settings ----

void CollageGraphicsItem::setTemplateSize(const QSize &size)
{
    // Sizes below 1 x 1 are ignored without a signal, so a caller that must know compares
    // templateSize() afterwards. There is no upper limit here, while storedSide reads a stored
    // side above kMaxSide back as the default.
    if (size == mSize || size.width() < 1 || size.height() < 1)
        return;
    prepareGeometryChange();
    mSize = size;
    mTemplate->setSize(size);
    _repaint();
    CoConfig::setValue(QLatin1String(kWidthKey), size.width());
    CoConfig::setValue(QLatin1String(kHeightKey), size.height());
    Q_EMIT sizeChanged();
}

int CollageGraphicsItem::margin(const QString &unit) const
{
    // The conversion always takes the pixel maximum, whichever unit is asked for, since 100
    // percent stands for that many pixels.
    return convertUnit(mMargin, mMarginUnit, unit, mTemplate->maxMargin(pixelUnit()));
}

int CollageGraphicsItem::maxMargin(const QString &unit) const
{
    return mTemplate->maxMargin(unit);
}

void CollageGraphicsItem::setMargin(int margin, const QString &unit)
{
    // Value and unit are compared together, because 25 px and 25 percent are different margins.
    // The number is stored as given; clamping to the template's maximum takes place when the
    // constructor loads it.
    if (margin == mMargin && unit == mMarginUnit)
        return;
    prepareGeometryChange();
    mMargin = margin;
    mMarginUnit = unit;
    mTemplate->setMargin(margin, unit);
    _repaint();
    CoConfig::setValue(QLatin1String(kMarginKey), margin);
    CoConfig::setValue(QLatin1String(kMarginUnitKey), unit);
    Q_EMIT changed();
}

int CollageGraphicsItem::spacing(const QString &unit) const
{
    return convertUnit(mSpacing, mSpacingUnit, unit, mTemplate->maxSpacing(pixelUnit()));
}

int CollageGraphicsItem::maxSpacing(const QString &unit) const
{
    return mTemplate->maxSpacing(unit);
}

void CollageGraphicsItem::setSpacing(int spacing, const QString &unit)
{
    if (spacing == mSpacing && unit == mSpacingUnit)
        return;
    // Number and unit change as a pair in the members, the template and the configuration, since
    // neither has a meaning without the other.
    mSpacing = spacing;
    mSpacingUnit = unit;
    mTemplate->setSpacing(spacing, unit);
    _repaint();
    CoConfig::setValue(QLatin1String(kSpacingKey), spacing);
    CoConfig::setValue(QLatin1String(kSpacingUnitKey), unit);
    Q_EMIT changed();
}

void CollageGraphicsItem::setInnerRound(int round)
{
    if (round == mInnerRound)
        return;
    mInnerRound = round;
    mTemplate->setInnerRound(round);
    _repaint();
    CoConfig::setValue(QLatin1String(kInnerRoundKey), round);
    Q_EMIT changed();
}

void CollageGraphicsItem::setBackgroundBrush(const CoBrush &brush)
{
    // Written with the negation because the comparison used is the brush's operator !=.
    if (!(brush != mBackgroundBrush))
        return;
    mBackgroundBrush = brush;
    mTemplate->setBackgroundBrush(brush);
    _repaint();
    // The brush is stored as the text from save(), which the constructor hands to restore().
    CoConfig::setValue(QLatin1String(kBackgroundBrushKey), brush.save());
    Q_EMIT changed();
}

void CollageGraphicsItem::setBreakSpacingEnabled(bool on)
{
    if (on == mBreakSpacing)
        return;
    // The reset is a call on the class, not on this template, and is made only when switching on,
    // before the template is told to use the broken spacing. The switch itself is not written to
    // the configuration.
    mBreakSpacing = on;
    if (on)
        CollageTemplate::resetBreakSpacing();
    mTemplate->setBreakSpacingEnabled(on);
    _repaint();
    Q_EMIT changed();
}

void CollageGraphicsItem::setNoisyPathEnabled(bool on)
{
    if (on == mNoisyPath)
        return;
    mNoisyPath = on;
    mTemplate->setNoisyPathEnabled(on);
    _repaint();
    Q_EMIT changed();
}

// ---- regions ----

int CollageGraphicsItem::regionCount() const
{
    return mTemplate->regionCount();
}

QImage CollageGraphicsItem::regionImage(int index) const
{
    const CollageTemplateRegion *region = mTemplate->regionAt(index);
    // An index without a region gives a null image, not a failure.
    return region ? region->imageHolder()->image() : QImage();
}

void CollageGraphicsItem::loadRegionImage(int index, const QImage &image)
{
    // A null image must not get through, because handing one to the template is how
    // removeRegionImage empties a region.
    if (image.isNull())
        return;
    // If every region already has a photo, index stays -1 and goes to the template like that; a
    // signal follows only if the template reports success.
    if (index == -1) {
        for (int i = 0; i < mTemplate->regionCount(); ++i) {
            if (!mTemplate->regionAt(i)->hasImage()) {
                index = i;
                break;
            }
        }
    }
    if (mTemplate->loadRegionImage(index, image)) {
        _repaint();
        Q_EMIT imageChanged();
    }
}

bool CollageGraphicsItem::isProjectFile(const QString &path)
{
    return QFileInfo(path).suffix() == QLatin1String("lvqcol");
}

void CollageGraphicsItem::loadRegionImage(int index, const QString &path)
{
    loadRegionImages(index, {path});
}

void CollageGraphicsItem::loadRegionImages(int index, const QList<QString> &paths)
{
    const int n = mTemplate->regionCount();
    if (paths.isEmpty() || n < 1)
        return;
    // The places in the order they are filled: the region given (its photo
    // replaced), then the regions without a photo after it, wrapping round; without
    // a region, those from region 0.
    QList<int> places;
    // An index outside the regions counts as none given, and the search then starts at region 0.
    int first = 0;
    if (index >= 0 && index < n) {
        places << index;
        first = index + 1;
    }
    // With four regions, index 2 and a photo only in regions 1 and 2, the list starts as 2 and k
    // visits 3, 0, 1, 2. Region 1 is taken and 2 is already listed, so the places are 2, 3, 0.
    for (int k = 0; k < n; ++k) {
        const int region = (first + k) % n;
        const CollageTemplateRegion *target = mTemplate->regionAt(region);
        if (region != index && target && !target->hasImage())
            places << region;
    }
    // A file that gives no photo keeps no place: the next one takes it. Every
    // file left out is named once, with its reason; those beyond the places are
    // not decoded, only looked at.
    bool loaded = false;
    IMG::LoadReport report;
    for (const QString &path : paths) {
        if (isProjectFile(path)) {
            report.addLeftOut(path, CoLanguage::value(QStringLiteral("collage/projectamongphotos")));
            continue;
        }
        if (places.isEmpty()) {
            // A file that is itself at fault is named with its own reason; only one that looks
            // usable is reported as having found no empty region.
            const QString reason = IMG::headerFailureText(path);
            report.addLeftOut(path, reason.isEmpty() ? CoLanguage::value(QStringLiteral("msg/noemptyregion")) : reason);
            continue;
        }
        const IMG::Image image(path);
        // The report gets each decoded file, good ones too, because it also covers photos that
        // loaded but were found damaged.
        report.add(path, image);
        // The place is given up only after the template has taken the photo; otherwise it stays
        // first in the list for the next file.
        if (!image.isNull() && mTemplate->loadRegionImage(places.first(), image.qImage())) {
            places.removeFirst();
            loaded = true;
        }
    }
    // One repaint and one signal for the batch, however many photos went in.
    if (loaded) {
        _repaint();
        Q_EMIT imageChanged();
    }
    // Once for the batch.
    if (!report.isEmpty())
        Q_EMIT loadReported(report.text());
}

void CollageGraphicsItem::removeRegionImage(int index)
{
    // A null image empties the region. Nothing is repainted or signalled if the template refuses
    // the index.
    if (mTemplate->loadRegionImage(index, QImage())) {
        _repaint();
        Q_EMIT imageChanged();
    }
}

int CollageGraphicsItem::regionZoom(int index) const
{
    const CollageTemplateRegion *region = mTemplate->regionAt(index);
    // Without a region the answer is 100, and regionAngle likewise answers 0, so callers need no
    // check of their own.
    return region ? region->zoom() : 100;
}

void CollageGraphicsItem::setRegionZoom(int index, int zoom)
{
    if (CollageTemplateRegion *region = mTemplate->regionAt(index)) {
        region->setZoom(zoom);
        _repaint();
        Q_EMIT regionEdited();
    }
}

int CollageGraphicsItem::regionAngle(int index) const
{
    const CollageTemplateRegion *region = mTemplate->regionAt(index);
    return region ? region->angle() : 0;
}

void CollageGraphicsItem::setRegionAngle(int index, int angle)
{
    if (CollageTemplateRegion *region = mTemplate->regionAt(index)) {
        region->setAngle(angle);
        _repaint();
        Q_EMIT regionEdited();
    }
}

void CollageGraphicsItem::scrollRegion(int index, double dx, double dy)
{
    // The distances arrive in scaled coordinates and the template wants unscaled ones: at a scale
    // of 0.5, a drag of 10 moves the photo by 20. Each axis has its own scale.
    if (mTemplate->scrollRegion(index, dx / mTemplate->scaleX(), dy / mTemplate->scaleY())) {
        _repaint();
        Q_EMIT regionEdited();
    }
}

void CollageGraphicsItem::flipRegion(int index, bool horizontal)
{
    if (CollageTemplateRegion *region = mTemplate->regionAt(index)) {
        // Mirrors the photo inside its region, while flipTemplate mirrors the layout.
        region->imageHolder()->toggleFlip(horizontal);
        _repaint();
        Q_EMIT regionEdited();
    }
}

int CollageGraphicsItem::regionIndexUnder(const QPointF &scenePoint) const
{
    return mTemplate->regionIndexUnder(mTemplate->toBasePoint(scenePoint));
}

// ---- swap ----

void CollageGraphicsItem::prepareSwapRegionImage(int source)
{
    // stop() before the end does not emit finished, so the slot is called by hand. Without it the
    // earlier swap would never be completed in the template.
    if (mSwapAnimation->state() == QAbstractAnimation::Running) {
        mSwapAnimation->stop();
        onSwapAnimationFinished();
    }
    if (mTemplate->prepareSwapRegion(source))
        _repaint();
}

void CollageGraphicsItem::startSwapRegionImage(int target)
{
    if (mSwapAnimation->state() == QAbstractAnimation::Running) {
        mSwapAnimation->stop();
        onSwapAnimationFinished();
    }
    if (mTemplate->startSwapRegion(target)) {
        mSwapAnimation->start();
        _repaint();
        Q_EMIT requestEnterFastMode();
        return;
    }
    // With no swap to animate, the finishing step runs at once, so that what
    // prepareSwapRegionImage set up is ended on this path too.
    onSwapAnimationFinished();
}

void CollageGraphicsItem::setSwapAnimationFactor(double factor)
{
    // Called by the animation through the Qt property at each step; the template draws the photos
    // according to the factor.
    mSwapFactor = factor;
    mTemplate->setSwapRegionFactor(factor);
    _repaint();
}

void CollageGraphicsItem::onSwapAnimationFinished()
{
    mTemplate->finishSwapRegion();
    _repaint();
    Q_EMIT requestLeaveFastMode();
    Q_EMIT imageChanged();
}

// ---- turns and mirrors ----

void CollageGraphicsItem::rotateTemplate(int direction)
{
    // The earlier turn is finished before the properties are overwritten, because the finished
    // slot reads them to know what to apply. A second request during a turn therefore adds to the
    // first and does not replace it.
    if (mRotateAnimation->state() == QAbstractAnimation::Running) {
        mRotateAnimation->stop();
        onRotateAnimationFinished();
    }
    // Both properties must be set before start(), which already applies the first step through
    // setRotateAnimationFactor.
    mRotateAnimation->setProperty(kTypeProperty, 0);
    mRotateAnimation->setProperty(kDirProperty, direction);
    mRotateAnimation->start();
    Q_EMIT requestEnterFastMode();
}

void CollageGraphicsItem::flipTemplate(bool horizontal)
{
    if (mRotateAnimation->state() == QAbstractAnimation::Running) {
        mRotateAnimation->stop();
        onRotateAnimationFinished();
    }
    mRotateAnimation->setProperty(kTypeProperty, 1);
    mRotateAnimation->setProperty(kDirProperty, horizontal ? 1 : -1);
    mRotateAnimation->start();
    Q_EMIT requestEnterFastMode();
}

void CollageGraphicsItem::setRotateAnimationFactor(double f)
{
    mRotateFactor = f;
    const int type = mRotateAnimation->property(kTypeProperty).toInt();
    const int dir = mRotateAnimation->property(kDirProperty).toInt();
    QTransform transform;
    if (type == 1) {
        // The factor 1 - 2f runs from 1 through 0 at the halfway point to -1, so the layout seems
        // to fold over and ends mirrored along one axis.
        transform = dir > 0 ? QTransform::fromScale(1 - 2 * f, 1) : QTransform::fromScale(1, 1 - 2 * f);
    } else if (type == 0) {
        const QRectF rect = boundingRect();
        const double w = std::max(1.0, rect.width());
        const double h = std::max(1.0, rect.height());
        // QTransform applies the later call first, so the layout is scaled and then turned. At f =
        // 1 a layout of 800 x 400 is scaled by 0.5 and 2 to 400 x 800, and the quarter turn makes
        // it cover 800 x 400 again. The lower limit of 1 on the sides keeps the divisions from
        // failing.
        transform.rotate(dir > 0 ? 90 * f : -90 * f);
        transform.scale((h / w - 1) * f + 1, (w / h - 1) * f + 1);
    }
    setTransform(transform);
    _repaint();
}

void CollageGraphicsItem::onRotateAnimationFinished()
{
    const int type = mRotateAnimation->property(kTypeProperty).toInt();
    const int dir = mRotateAnimation->property(kDirProperty).toInt();
    // Until here the turn or mirror was only a transform on the item. Now the template itself
    // changes and the transform is reset in the same step; keeping both would show the change
    // twice.
    if (type == 1)
        mTemplate->flipTemplate(dir > 0);
    else if (type == 0)
        mTemplate->rotateTemplate(dir);
    setTransform(QTransform());
    _repaint();
    Q_EMIT requestLeaveFastMode();
    Q_EMIT imageChanged();
}

// Brings running animations to their final state instead of dropping them, including the signals
// of the finished slots. Does nothing when none is running.
void CollageGraphicsItem::stopAllAnimations()
{
    if (mSwapAnimation->state() == QAbstractAnimation::Running) {
        mSwapAnimation->stop();
        onSwapAnimationFinished();
    }
    if (mRotateAnimation->state() == QAbstractAnimation::Running) {
        mRotateAnimation->stop();
        onRotateAnimationFinished();
    }
}

bool CollageGraphicsItem::isAnimating() const
{
    return mSwapAnimation->state() == QAbstractAnimation::Running ||
           mRotateAnimation->state() == QAbstractAnimation::Running;
}
