/*
 * Draws and drives a horizontal slider whose track can be divided by interior stops into equally
 * wide segments, each covering its own span of values. mValue is what callers see; mPosition is
 * where the handle stands, counted from minimum to maximum as well. setRange builds the tables
 * with which posFromValue and valueFromPos convert between the two. The mouse handlers turn pixels
 * into a position and then into a value, while painting starts from mPosition. State is updated
 * before valueChanged is emitted, so a slot reads the new value.
 */
#include "CoSlider.h"

#include "CoHeldButtons.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <cmath>
#include <limits>

namespace {

// Toward zero, and safe for values no int can hold.
int truncated(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// Only a solid brush can be judged by its colour; a gradient or texture is never taken for
// invisible.
bool isInvisible(const QBrush &brush)
{
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 0;
}

} // namespace

CoSlider::CoSlider(QWidget *parent)
    : QFrame(parent)
{
    mFont.setPixelSize(mTextSize);
    mCustomTextLowColor = mTextLowColor;
    mCustomTextHighColor = mTextHighColor;
    // Without tracking, move events arrive only while a button is down, and the handle could not
    // react to the pointer passing over it.
    setMouseTracking(true);
    // A drag still held when the work is closed or asked about ends as its release
    // would: a value not tracked is reported, an object's turn recorded.
    new CoHeldButtons(this);
    setProperty("sliderType", QStringLiteral("normal"));
    mPosition = posFromValue(mValue);
}

QSize CoSlider::sizeHint() const
{
    // The bar look paints its prefix and suffix inside itself: it asks for room for
    // both, so that a layout does not cut them.
    int width = 100;
    if (mSliderType == Bar && (!mPrefix.isEmpty() || !mSuffix.isEmpty())) {
        // With a spacing of 10, a prefix 60 wide, a suffix 30 wide and an average character of 7,
        // this gives 20 + 60 + 30 + 7 = 117. The extra character keeps the two texts apart.
        const QFontMetrics metrics(mFont);
        int text = 2 * mTextSpacing + metrics.horizontalAdvance(mPrefix);
        if (!mSuffix.isEmpty())
            text += metrics.horizontalAdvance(mSuffix) + metrics.averageCharWidth();
        width = qMax(width, text);
    }
    return QSize(width, 24);
}

// Clamps first, so a value outside the range that lands on the current one changes nothing and
// emits nothing. A change made here is reported even when mTracking is off; that flag concerns
// only dragging.
void CoSlider::setValue(int value)
{
    value = qMax(qMin(value, mMaximum), mMinimum);
    if (value == mValue)
        return;
    mValue = value;
    mPosition = posFromValue(mValue);
    update();
    emit valueChanged(mValue);
}

void CoSlider::setRange(int min, int max)
{
    setRange(min, QVector<int>(), max);
}

void CoSlider::setRange(int min, int stop, int max)
{
    // The braces make a list holding the one stop; parentheses would make a list of that many
    // zeros.
    setRange(min, QVector<int>{stop}, max);
}

// Rebuilds the mapping and fits the current value into it. A maximum below the minimum is raised
// to it, which gives a range of one value. mStops starts with the minimum and ends with the
// maximum, so it has at least two entries and the divisions by size() - 1 are sound. The stops
// should be in ascending order, as the conversions search segment by segment.
void CoSlider::setRange(int min, const QVector<int> &stops, int max)
{
    mMinimum = min;
    mMaximum = max < min ? min : max;

    const int old = mValue;
    mValue = qMax(qMin(mValue, mMaximum), mMinimum);

    // The segments share the track equally; a span narrower than the number of
    // segments leaves no whole position unit per segment, so the interior stops
    // are dropped and the mapping becomes linear instead of dividing by zero.
    const int segments = stops.size() + 1;
    const int width = stops.isEmpty() ? 0 : (max - min) / segments;
    mStops.clear();
    mStops << mMinimum;
    if (width > 0)
        mStops << stops;
    mStops << mMaximum;

    mRatios.clear();
    if (mStops.size() == 2) {
        mRatios << 1.0;
    } else {
        // A ratio is the number of values per position unit. For 0 to 100 with a stop at 20, each
        // segment is 50 wide: the first has ratio 20 / 50 = 0.4, the second 80 / 50 = 1.6.
        for (int i = 0; i + 1 < mStops.size(); ++i)
            mRatios << double(mStops.at(i + 1) - mStops.at(i)) / width;
    }

    mPosition = posFromValue(mValue);
    update();
    // Emitted last, when stops, ratios and position already fit the new range.
    if (old != mValue)
        emit valueChanged(mValue);
}

// Finds the value's segment, divides the distance from its lower stop by the ratio and adds the
// segment's start. With 0 to 100 and a stop at 20, the value 60 lies 40 into the second segment:
// 40 / 1.6 = 25, plus 50 gives position 75. A value on a stop is taken by the lower segment, which
// is tried first.
int CoSlider::posFromValue(int value) const
{
    const double d = double(mMaximum - mMinimum) / (mStops.size() - 1);
    for (int i = 0; i + 1 < mStops.size(); ++i) {
        if (mStops.at(i) <= value && value <= mStops.at(i + 1)) {
            // Two equal stops make an empty segment; its only value sits at its start.
            const double ratio = mRatios.at(i);
            const double within = ratio > 0 ? (value - mStops.at(i)) / ratio : 0.0;
            return truncated(within + d * i + mMinimum);
        }
    }
    return value;
}

int CoSlider::_segmentWidth() const
{
    return (mMaximum - mMinimum) / (mStops.size() - 1);
}

// The way back from posFromValue: in the same example, position 75 is 25 into the second segment,
// and 25 * 1.6 + 20 gives 60.
int CoSlider::valueFromPos(int pos) const
{
    // The whole-number segment width can leave the last segment short of the end: three segments
    // over 100 are 33 wide and reach 99. Answering here makes the right end give exactly the
    // maximum.
    if (pos >= mMaximum)
        return mMaximum;
    const int w = _segmentWidth();
    int result = pos;
    for (int i = 0; i + 1 < mStops.size(); ++i) {
        const int d = mMinimum + i * w;
        if (d <= pos && pos <= d + w) {
            result = truncated((pos - d) * mRatios.at(i) + mStops.at(i));
            break;
        }
    }
    return qMax(qMin(result, mMaximum), mMinimum);
}

// Index in mStops of the first interior stop within reach of the position, or -1. mSnapAmount is a
// fraction of the range: 0.03 of 0 to 100 reaches 3 units, so a stop at position 50 catches 47 to
// 53. The two ends are not snap stops, hence the need for three entries.
int CoSlider::_snapStop(int position) const
{
    const double amount = double(mMaximum - mMinimum) * mSnapAmount;
    if (!(amount > 0) || mStops.size() < 3)
        return -1;
    const int w = _segmentWidth();
    for (int k = 1; k + 1 < mStops.size(); ++k) {
        if (std::abs(double(position - mMinimum - k * w)) <= amount)
            return k;
    }
    return -1;
}

// Direction is -1 when the stop lies above the position and 1 when it lies at or below it; with no
// stop in reach, both outputs are 0. Either pointer may be null.
int CoSlider::findSnapIndex(int position, int *direction, int *stopPosition) const
{
    const int k = _snapStop(position);
    int dir = 0;
    int stop = 0;
    if (k >= 0) {
        const int w = _segmentWidth();
        dir = k * w > position - mMinimum ? -1 : 1;
        stop = k * w + mMinimum;
    }
    if (direction)
        *direction = dir;
    if (stopPosition)
        *stopPosition = stop;
    return k;
}

// Worked out afresh on each call, so a resize or a new handle width needs no stored layout. The
// handle's centre travels over the width less one handle: 212 wide with a handle of 12 leaves a
// track of 200 starting at 6, and position 50 of 0 to 100 puts the centre at 106.
CoSlider::Geometry CoSlider::_geometry() const
{
    Geometry g;
    g.r = contentsRect();
    g.track = g.r.width() - mHandleWidth;
    g.left = truncated(g.r.x() + mHandleWidth / 2.0);
    // track has to be set before this call, as the offset is computed from it.
    g.cx = g.left + _handleOffset(g);
    g.cy = g.r.y() + g.r.height() / 2.0;
    return g;
}

double CoSlider::_handleOffset(const Geometry &g) const
{
    // An empty range has a single value, drawn at the left end.
    const int span = mMaximum - mMinimum;
    return span > 0 ? double(mPosition - mMinimum) * g.track / span : 0.0;
}

// x is measured from the left end of the track, not of the widget. On a track of 200 for 0 to 100,
// x = 57 gives 28.5 and so position 28; an x outside the track is clamped to the nearer end.
int CoSlider::_positionAt(double x, const Geometry &g) const
{
    // A track with no room has nowhere to go but the minimum.
    if (g.track <= 0)
        return mMinimum;
    // Multiplying first keeps whole results whole (57 / 100 * 100 is 56.999...).
    const int pos = truncated(x * (mMaximum - mMinimum) / g.track + mMinimum);
    return qMax(qMin(pos, mMaximum), mMinimum);
}

// A press on the handle picks it up without moving it; a press beside it on the track moves the
// handle there. In the normal look the handle is tested as a circle, and a miss counts only within
// a quarter of the height from the middle line, which is under 6 pixels at a height of 24. Any
// other press is ignored, so the parent can have it.
void CoSlider::mousePressEvent(QMouseEvent *event)
{
    const Geometry g = _geometry();
    const QPoint p = event->pos();
    const double dx = p.x() - g.left;
    const double off = dx - _handleOffset(g);

    bool grab;
    if (mSliderType == Bar) {
        grab = std::abs(off) < mHandleWidth / 2.0;
    } else {
        const double dy = p.y() - g.cy;
        grab = off * off + dy * dy < mHandleWidth * mHandleWidth / 4.0;
        if (!grab && std::abs(dy) >= g.r.height() / 4.0) {
            event->ignore();
            return;
        }
    }

    int targetPosition = mPosition;
    int targetValue = mValue;
    if (grab) {
        // Remembers how far from the centre the handle was taken. Grabbed 4 pixels to the right,
        // it stays 4 pixels behind the pointer instead of jumping under it.
        mGrabOffset = off;
    } else {
        mGrabOffset = 0;
        targetPosition = _positionAt(dx, g);
        targetValue = valueFromPos(targetPosition);
    }

    mPressed = true;
    mHandleHovered = true;
    // Sent while mValue and mPosition are still the old ones, so a listener can note the state
    // before the drag.
    emit sliderPressed();
    mPosition = targetPosition;
    // A drag that starts within reach of a stop marks that stop, so it does not hold the handle
    // until the pointer has left its reach.
    mSnapIndex = _snapStop(mPosition);
    mLastDragPosition = mPosition;
    update();

    // Taken before the press changes the value, so that with tracking off the release also reports
    // a plain click on the track.
    mValueAtPress = mValue;
    if (targetValue != mValue) {
        mValue = targetValue;
        if (mTracking)
            emit valueChanged(mValue);
    }
}

void CoSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!mPressed) {
        updateMouseOnHandle(event->pos());
        return;
    }
    const Geometry g = _geometry();
    const int t = truncated(event->pos().x() - g.left - mGrabOffset);
    const int target = _positionAt(t, g);

    const int k = _snapStop(target);
    bool snap = false;
    if (k < 0) {
        // Out of reach of all stops, the mark from the press is dropped, and the next approach can
        // snap.
        mSnapIndex = -1;
    } else if (mSnapIndex != k) {
        // Hold at the stop once the pointer has reached it in the direction of movement.
        const int kw = k * _segmentWidth();
        const int d = target - mMinimum;
        // With a stop at 50 reaching 47 to 53 and a pointer moving right, 48 does not hold, as the
        // stop is still ahead; 51 has passed it, so the handle is held at 50.
        snap = (kw > d && target < mLastDragPosition) || (kw <= d && target > mLastDragPosition);
    }

    int newValue;
    int newPosition;
    if (snap) {
        newPosition = k * _segmentWidth() + mMinimum;
        // Takes the stop's own value instead of converting the position, so no rounding can shift
        // it.
        newValue = mStops.at(k);
    } else {
        // Left unchanged while a stop holds: in that example it stays 48, so moving on to 53 still
        // counts as moving right and keeps the hold.
        mLastDragPosition = target;
        newPosition = target;
        newValue = valueFromPos(target);
    }
    if (newPosition != mPosition) {
        mPosition = newPosition;
        update();
    }
    if (newValue != mValue) {
        mValue = newValue;
        if (mTracking)
            emit valueChanged(mValue);
    }
}

void CoSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (mPressed) {
        mPressed = false;
        // With tracking off, this is the one report of the drag, and it is left out when the value
        // is back where it was at the press. It comes before sliderReleased, so listeners to that
        // already know the final value.
        if (!mTracking && mValue != mValueAtPress)
            emit valueChanged(mValue);
        update();
        emit sliderReleased();
    }
    updateMouseOnHandle(event->pos());
}

// In the bar look the entire contents area counts as the handle for hovering; otherwise only the
// circle does. Repaints only when the answer changes, as this runs on each mouse move.
void CoSlider::updateMouseOnHandle(const QPoint &point)
{
    const Geometry g = _geometry();
    bool hovered;
    if (mSliderType == Bar) {
        hovered = QRectF(g.r).contains(point);
    } else {
        const double dx = g.cx - point.x();
        const double dy = g.cy - point.y();
        hovered = dx * dx + dy * dy < mHandleWidth * mHandleWidth / 4.0;
    }
    if (hovered != mHandleHovered) {
        mHandleHovered = hovered;
        update();
    }
}

void CoSlider::enterEvent(QEvent *)
{
    mMouseInside = true;
    update();
}

void CoSlider::leaveEvent(QEvent *)
{
    mMouseInside = false;
    // While a drag goes on outside the widget, the handle keeps its hover state; the release works
    // it out again.
    if (!mPressed)
        mHandleHovered = false;
    update();
}

// Paints groove, text and handle. The stacking depends on the pointer: while it is inside, the
// text is drawn first and the handle covers it; otherwise the text lies over the handle.
void CoSlider::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const bool enabled = isEnabled();
    const Geometry g = _geometry();
    const QRectF r(g.r);

    QRectF groove = r;
    if (mSliderType == Normal)
        groove = QRectF(r.x(), g.cy - mGrooveHeight / 2.0, r.width(), mGrooveHeight).intersected(r);

    painter.setPen(Qt::NoPen);
    if (mCustomStyle) {
        if (!enabled) {
            painter.setBrush(mGrooveBackgroundDisabled);
        } else {
            // The custom gradient is defined on a unit square, so it is moved and scaled to the
            // groove: with a groove 200 wide, its stop at 0.5 falls 100 pixels in.
            QBrush brush(mCustomGradient);
            QTransform transform;
            transform.translate(groove.x(), groove.y());
            transform.scale(groove.width(), groove.height());
            brush.setTransform(transform);
            painter.setBrush(brush);
        }
        painter.drawRect(groove);
    } else {
        auto fill = [&](const QBrush &brush, const QRectF *clip) {
            const QBrush &used = enabled ? brush : mGrooveBackgroundDisabled;
            if (isInvisible(used))
                return;
            if (clip)
                painter.setClipRect(*clip, Qt::ReplaceClip);
            // Fills the whole groove and lets the clip decide what shows, so the low and high
            // parts keep the groove's height and not that of their clip rectangles.
            painter.fillRect(groove, used);
        };
        const QRectF low(r.x(), r.y(), g.cx, r.height());
        const QRectF high(g.cx, r.y(), r.x() + r.width() - g.cx, r.height());
        fill(mGrooveBackground, nullptr);
        fill(mGrooveLowBackground, &low);
        fill(mGrooveHighBackground, &high);
        // The last clip may begin at the handle's centre; left in place, it would cut off the
        // handle's left half.
        painter.setClipping(false);
    }

    if (mMouseInside)
        drawText(&painter, r, enabled);

    QColor handle = mHandleColor;
    if (!enabled)
        handle = mHandleDisabledColor;
    else if (mPressed)
        handle = mHandlePressedColor;
    else if (mHandleHovered)
        handle = mHandleHoverColor;
    painter.setPen(Qt::NoPen);
    painter.setBrush(handle);
    const double half = mHandleWidth / 2.0;
    if (mSliderType == Bar)
        painter.drawRect(QRectF(g.cx - half, r.y(), mHandleWidth, r.height()));
    else
        painter.drawEllipse(QRectF(g.cx - half, g.cy - half, mHandleWidth, mHandleWidth));

    if (!mMouseInside)
        drawText(&painter, r, enabled);
}

// A custom text colour of Qt::transparent stands for "not given" and falls back to the plain
// colour. Disabled wins over both.
QColor CoSlider::_textColor(bool enabled, const QColor &custom, const QColor &plain) const
{
    if (!enabled)
        return mTextDisabledColor;
    if (mCustomStyle && custom != QColor(Qt::transparent))
        return custom;
    return plain;
}

void CoSlider::drawText(QPainter *painter, const QRectF &rect, bool enabled)
{
    if (mSliderType != Bar)
        return;
    painter->setFont(mFont);
    painter->setBrush(Qt::NoBrush);
    const QRectF textRect(rect.x() + mTextSpacing, rect.y(), rect.width() - 2 * mTextSpacing, rect.height());
    if (!mPrefix.isEmpty()) {
        painter->setPen(_textColor(enabled, mCustomTextLowColor, mTextLowColor));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, mPrefix);
    }
    if (!mSuffix.isEmpty()) {
        painter->setPen(_textColor(enabled, mCustomTextHighColor, mTextHighColor));
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, mSuffix);
    }
}

void CoSlider::setSliderType(SliderType type)
{
    if (type == mSliderType)
        return;
    mSliderType = type;
    // The property has to change before the style is applied again, or selectors on sliderType
    // would still match the old look.
    setProperty("sliderType", type == Bar ? QStringLiteral("bar") : QStringLiteral("normal"));
    // Style sheets select on the look; let them apply again.
    style()->unpolish(this);
    style()->polish(this);
    updateGeometry();
    update();
}

void CoSlider::setCustomStyle(const QColor &start, const QColor &end, const QColor &textLow, const QColor &textHigh)
{
    // Runs from x = 0 to x = 1, the unit square that paintEvent scales to the groove.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    setCustomStyle(gradient, textLow, textHigh);
}

void CoSlider::setCustomStyle(const QGradient &gradient, const QColor &textLow, const QColor &textHigh)
{
    mCustomStyle = true;
    mCustomGradient = gradient;
    mCustomTextLowColor = textLow;
    mCustomTextHighColor = textHigh;
    update();
}

void CoSlider::clearCustomStyle()
{
    if (!mCustomStyle)
        return;
    // Only the flag is cleared; the colours and the gradient stay stored but are not used for
    // painting.
    mCustomStyle = false;
    update();
}

// Shared by the plain setters: an equal value costs no repaint. It does not touch the layout, so
// setters that affect sizeHint also call updateGeometry.
template<typename T> void CoSlider::_set(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void CoSlider::setPrefix(const QString &text)
{
    _set(mPrefix, text);
    updateGeometry();
}

void CoSlider::setSuffix(const QString &text)
{
    _set(mSuffix, text);
    updateGeometry();
}
void CoSlider::setHandleWidth(int width) { _set(mHandleWidth, width); }
void CoSlider::setHandleColor(const QColor &color) { _set(mHandleColor, color); }
void CoSlider::setHandleHoverColor(const QColor &color) { _set(mHandleHoverColor, color); }
void CoSlider::setHandlePressedColor(const QColor &color) { _set(mHandlePressedColor, color); }
void CoSlider::setHandleDisabledColor(const QColor &color) { _set(mHandleDisabledColor, color); }
void CoSlider::setGrooveHeight(int height) { _set(mGrooveHeight, height); }
void CoSlider::setGrooveBackground(const QBrush &brush) { _set(mGrooveBackground, brush); }
void CoSlider::setGrooveBackgroundDisabled(const QBrush &brush) { _set(mGrooveBackgroundDisabled, brush); }
void CoSlider::setGrooveLowBackground(const QBrush &brush) { _set(mGrooveLowBackground, brush); }
void CoSlider::setGrooveHighBackground(const QBrush &brush) { _set(mGrooveHighBackground, brush); }
void CoSlider::setTextSpacing(int spacing)
{
    _set(mTextSpacing, spacing);
    updateGeometry();
}
void CoSlider::setTextLowColor(const QColor &color) { _set(mTextLowColor, color); }
void CoSlider::setTextHighColor(const QColor &color) { _set(mTextHighColor, color); }
void CoSlider::setTextDisabledColor(const QColor &color) { _set(mTextDisabledColor, color); }

void CoSlider::setTextSize(int size)
{
    if (size == mTextSize)
        return;
    mTextSize = size;
    // QFont accepts only pixel sizes above zero, so for 0 or less the font keeps its last size
    // although mTextSize takes the new number.
    if (size > 0)
        mFont.setPixelSize(size);
    updateGeometry();
    update();
}
