/*
 * Lets the user pick a range on a circle of 360 positions with four handles: the range rises from
 * handle 0 to 1, is full from 1 to 2 and falls from 2 to 3. In Hue mode the positions are hues
 * turned by half a circle, so red lies in the middle; setHue and getHue convert at the border. A
 * press stores the target and a copy of the handles, moves compute new positions and push
 * neighbours, and the release emits commit, which the frame passes on as hueChanged.
 */
#include "CoHueSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Positions, not hues: they stand for the hues 315, 345, 15 and 45.
const int kHueHandles[4] = {135, 165, 195, 225};
const int kBrightnessHandles[4] = {315, 345, 15, 45};

} // namespace

// ---------------------------------------------------------------- the strip

HueSlider_Handle::HueSlider_Handle(QWidget *parent, CoHueSliderMode mode)
    : QWidget(parent)
    , mMode(mode)
{
    const int *initial = mode == CoHueSliderMode::Hue ? kHueHandles : kBrightnessHandles;
    std::copy(initial, initial + 4, mHandles);
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Moves without a button must arrive too, so that the cursor can show what lies under the
    // pointer.
    setMouseTracking(true);
}

void HueSlider_Handle::setMode(CoHueSliderMode mode)
{
    // The stored positions are not converted, so the same handles read as other values after a
    // change of mode; set the mode first, then the handles.
    mMode = mode;
    update();
}

int HueSlider_Handle::hueToValue(int hue) const
{
    if (mMode != CoHueSliderMode::Hue)
        return hue;
    // Half a turn, which is its own inverse: hue 315 becomes position 135 and 135 becomes 315
    // again, so valueToHue can reuse it.
    return hue < 180 ? hue + 180 : hue - 180;
}

int HueSlider_Handle::valueToHue(int value) const
{
    return hueToValue(value);
}

// Takes hues in Hue mode and plain positions otherwise. No signal is emitted, so setting the
// handles from code does not come back as a user's change.
void HueSlider_Handle::setHandle(int a, int b, int c, int d)
{
    const int values[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        mHandles[i] = hueToValue(values[i]);
    update();
}

void HueSlider_Handle::getHandle(int &a, int &b, int &c, int &d) const
{
    a = valueToHue(mHandles[0]);
    b = valueToHue(mHandles[1]);
    c = valueToHue(mHandles[2]);
    d = valueToHue(mHandles[3]);
}

int HueSlider_Handle::valueToCoord(int value) const
{
    const QRect area = contentsRect();
    // The whole width stands for 360 positions: in a strip 180 wide, position 90 lies 45 pixels
    // from the left.
    return qRound(area.x() + double(value * area.width()) / 360.0);
}

int HueSlider_Handle::adjustHandleValue(int value) const
{
    if (mMode != CoHueSliderMode::Hue)
        return value;
    // One turn at most is taken off or added, so -20 becomes 340 and 380 becomes 20; 0 and 360
    // both stay as they are.
    if (value < 0)
        return value + 360;
    if (value > 360)
        return value - 360;
    return value;
}

void HueSlider_Handle::adjustAllHandleValue()
{
    for (int &handle : mHandles)
        handle = adjustHandleValue(handle);
}

// Finds what a drag at x would take hold of: 0 to 3 for a handle, 4 to 6 for the stretch after
// handle 0, 1 or 2, and -1 for nothing.
int HueSlider_Handle::findPosition(int x) const
{
    int c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = valueToCoord(mHandles[i]);
    const int g = x - 2;
    // The outer handles are tested first and so win where handles overlap. Their zones lean
    // outwards, as they are drawn on the outer side of their position.
    if (x >= c[0] - 4 && x <= c[0] + 4)
        return 0;
    if (x >= c[3] && x <= c[3] + 8)
        return 3;
    if (x >= c[1] - 1 && x <= c[1] + 5)
        return 1;
    if (x >= c[2] - 1 && x <= c[2] + 5)
        return 2;
    // Between two handles, or, when the range wraps, outside them.
    auto between = [g](int from, int to) { return from <= to ? g >= from && g <= to : g >= from || g <= to; };
    if (between(c[0], c[1]))
        return 4;
    if (between(c[1], c[2]))
        return 5;
    if (between(c[2], c[3]))
        return 6;
    return -1;
}

void HueSlider_Handle::setMouseCursor(const QPoint &pos)
{
    // During a drag the target taken at the press decides, even when the pointer has left it.
    const int target = mDragTarget != -1 ? mDragTarget : findPosition(pos.x());
    if (target == -1)
        setCursor(Qt::ArrowCursor);
    else if (target < 4)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(mDragTarget != -1 ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

void HueSlider_Handle::mousePressEvent(QMouseEvent *event)
{
    // Set before the cursor, so that a stretch shows the closed hand from the press on.
    mDragTarget = findPosition(event->pos().x());
    mPressPoint = event->pos();
    setMouseCursor(event->pos());
    // Stretches are moved from this copy by the total distance, so rounding does not add up over
    // many small moves.
    std::copy(mHandles, mHandles + 4, mPressHandles);
    mLastPoint = event->pos();
}

void HueSlider_Handle::mouseMoveEvent(QMouseEvent *event)
{
    setMouseCursor(event->pos());
    if (mDragTarget == -1)
        return;
    const QRect area = contentsRect();
    // Held inside the strip, so a pointer beyond an end counts as being at that end.
    const float g = float(std::min(std::max(event->pos().x(), 0), area.right()));
    const float angle = 360.0f * g / float(area.width());
    // The distance from the press in positions: in a strip 180 wide, 30 pixels to the right give
    // 60.
    const float delta = (g - float(mPressPoint.x())) * 360.0f / float(width());
    const bool increasing = g > float(mLastPoint.x());
    const bool backwards = float(mLastPoint.x()) > g;
    auto moved = [this, delta](int index) { return int(float(mPressHandles[index]) + delta); };

    switch (mDragTarget) {
    case 0:
    case 1:
    case 2:
    case 3:
        // A single handle goes to the pointer itself, not by the distance from the press.
        setHandleValue(mDragTarget, qRound(angle), increasing);
        break;
    case 4:
        // The handle in front goes through setHandleValue so that it pushes the neighbours it runs
        // into; the one behind is simply placed. Moving left, handle 0 is in front, otherwise
        // handle 1.
        if (backwards) {
            mHandles[1] = adjustHandleValue(moved(1));
            setHandleValue(0, moved(0), false);
        } else {
            mHandles[0] = adjustHandleValue(moved(0));
            setHandleValue(1, moved(1), increasing);
        }
        break;
    case 5:
        // The four handles keep their spacing and wrap one by one: 135, 165, 195 and 225 moved by
        // 150 become 285, 315, 345 and 15.
        for (int i = 0; i < 4; ++i)
            mHandles[i] = adjustHandleValue(moved(i));
        break;
    case 6:
        // As for the stretch of handles 0 and 1, with handle 2 in front when moving left and
        // handle 3 otherwise.
        if (backwards) {
            mHandles[3] = adjustHandleValue(moved(3));
            setHandleValue(2, moved(2), false);
        } else {
            mHandles[2] = adjustHandleValue(moved(2));
            setHandleValue(3, moved(3), increasing);
        }
        break;
    default:
        break;
    }
    // moveHandle can leave handles a turn away, which this brings back before anything is painted
    // or reported.
    if (mMode == CoHueSliderMode::Hue)
        adjustAllHandleValue();
    mLastPoint = event->pos();
    update();
    Q_EMIT valueChanged();
}

void HueSlider_Handle::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that took hold of nothing ends without commit; one that did commits even if nothing
    // moved.
    if (mDragTarget == -1)
        return;
    mDragTarget = -1;
    setMouseCursor(event->pos());
    Q_EMIT commit();
}

void HueSlider_Handle::setHandleValue(int index, int value, bool increasing)
{
    if (value == mHandles[index])
        return;
    if (increasing)
        moveHandleInc(index, value);
    else
        moveHandleDec(index, value);
}

void HueSlider_Handle::moveHandleInc(int index, int value)
{
    moveHandle(index, value, 1);
}

void HueSlider_Handle::moveHandleDec(int index, int value)
{
    moveHandle(index, value, -1);
}

// Moves handle index to value and pushes the handles ahead of it in the direction
// of the move (step 1 to the right, -1 to the left), round the circle. In Hue mode
// the handles behind the moved one are shifted by a turn first, so that the ones
// it reaches going round compare as lying ahead of it; the final wrap of a drag
// step brings every value back into 0 to 360.
void HueSlider_Handle::moveHandle(int index, int value, int step)
{
    // Whether a lies further in the direction of the move than b.
    auto ahead = [step](int a, int b) { return step > 0 ? a > b : a < b; };
    int previous = mHandles[index];
    if (mMode == CoHueSliderMode::Hue) {
        // A stretch drag can ask for a value past 360 when the handle is already stored wrapped:
        // at 10 with value 375, previous becomes 370, so both lie in the same turn.
        if (ahead(value, step > 0 ? 360 : 0))
            previous += 360 * step;
        for (int i = 0; i < 4; ++i) {
            // With handles at 135, 165, 195 and 225, moving handle 1 to 200 shifts handle 0 to 495
            // here, and the wrap later returns it to 135.
            if (i != index && ahead(previous, mHandles[i]))
                mHandles[i] += 360 * step;
        }
    }
    mHandles[index] = value;
    int v = value;
    for (int n = 1; n < 4; ++n) {
        // The added 4 keeps the sum from going negative: from handle 0 leftwards the next ones are
        // 3, 2 and 1.
        const int j = (index + 4 + n * step) % 4;
        const int u = mHandles[j];
        // Compared with the old place of the handle before it, since that one may have been pushed
        // past this one already.
        if (!ahead(u, previous))
            break;
        // mGaps[j] is the distance handle j keeps when pushed. The chain ends at the first handle
        // that is already far enough ahead.
        v += step * mGaps[j];
        if (!ahead(v, u))
            break;
        mHandles[j] = v;
        previous = u;
    }
}

void HueSlider_Handle::paintEvent(QPaintEvent *)
{
    if (!isEnabled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect area = contentsRect();
    const int x = area.left();
    const int top = area.top();
    const int right = area.right();
    const int bottom = area.bottom();
    // QRect's bottom is the last row inside, hence the added 1.
    const qreal h = bottom + 1 - top;
    int c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = valueToCoord(mHandles[i]);

    painter.setPen(QPen(Qt::lightGray, 1));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(area);

    const QColor selection(128, 128, 128);
    painter.setPen(selection);
    painter.setBrush(selection);
    // The full part runs over the end of the strip, as with handle 1 at 345 and handle 2 at 15,
    // and is drawn as two pieces.
    if (mHandles[1] >= mHandles[2]) {
        painter.drawRect(QRect(QPoint(c[1], top), QPoint(right, bottom)));
        painter.drawRect(QRect(QPoint(x, top), QPoint(c[2], bottom)));
    } else {
        painter.drawRect(QRect(QPoint(c[1], top), QPoint(c[2], bottom)));
    }
    if (mHandles[0] < mHandles[1]) {
        painter.drawPolygon(QPolygonF({QPointF(c[0] - 4, bottom + 1), QPointF(c[1], bottom + 1), QPointF(c[1], top)}));
    } else {
        const qreal span = 360 - mHandles[0] + mHandles[1];
        // The share of the rise reached at the right end, where both pieces must meet: handles at
        // 340 and 40 span 60, so f is 20 / 60, a third of the height. The test guards against 360
        // and 0, whose span is 0.
        const qreal f = span > 0 ? (360 - mHandles[0]) / span : 0;
        painter.drawPolygon(QPolygonF({QPointF(x, bottom + 1), QPointF(x, bottom - f * h), QPointF(c[1], top),
                                       QPointF(c[1], bottom + 1)}));
        painter.drawPolygon(
            QPolygonF({QPointF(c[0] - 4, bottom + 1), QPointF(right, bottom - f * h), QPointF(right, bottom + 1)}));
    }
    if (mHandles[2] < mHandles[3]) {
        painter.drawPolygon(
            QPolygonF({QPointF(c[2] + 1, top), QPointF(c[3] + 4, bottom + 1), QPointF(c[2] + 1, bottom + 1)}));
    } else {
        const qreal span = 360 - mHandles[2] + mHandles[3];
        // The height still left at the end of the strip: handles at 340 and 40 give 40 / 60, two
        // thirds.
        const qreal f = span > 0 ? mHandles[3] / span : 0;
        painter.drawPolygon(
            QPolygonF({QPointF(x, bottom - f * h), QPointF(x, bottom + 1), QPointF(c[3] + 4, bottom + 1)}));
        painter.drawPolygon(QPolygonF({QPointF(c[2] + 1, top), QPointF(right, bottom - f * h),
                                       QPointF(right, bottom + 1), QPointF(c[2] + 1, bottom + 1)}));
    }

    const int mid = (top + bottom) / 2;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(192, 192, 192));
    // The handles come last, so that the selection does not cover them.
    for (int i : {1, 2})
        painter.drawRect(QRect(QPoint(c[i] - 1, top), QPoint(c[i] + 1, bottom - 1)));
    painter.drawPolygon(QPolygon({QPoint(c[0], top), QPoint(c[0] - 4, mid), QPoint(c[0] - 4, bottom),
                                  QPoint(c[0], bottom)}));
    painter.setBrush(Qt::lightGray);
    painter.drawPolygon(QPolygon({QPoint(c[3], top), QPoint(c[3] + 4, mid), QPoint(c[3] + 4, bottom),
                                  QPoint(c[3], bottom)}));
}

// ---------------------------------------------------------------- the frame

CoHueSlider::CoHueSlider(QWidget *parent, CoHueSliderMode mode)
    : QFrame(parent)
    , mHandle(new HueSlider_Handle(this, mode))
{
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mHandle);
    // The strip has its mode from its constructor; this call is needed to build the gradient.
    setMode(mode);
    connect(mHandle, &HueSlider_Handle::commit, this, &CoHueSlider::onHueCommit);
}

CoHueSliderMode CoHueSlider::mode() const
{
    return mHandle->mode();
}

void CoHueSlider::setMode(CoHueSliderMode mode)
{
    QGradientStops stops;
    stops.reserve(361);
    for (int i = 0; i <= 360; ++i) {
        if (mode == CoHueSliderMode::Hue) {
            // The same half turn as in hueToValue, so that the colours line up with the handles:
            // hue 0 lies at 0.5 and hue 180 at 0.
            const qreal position = (i < 180 ? i + 180 : i - 180) / 360.0;
            stops.append({position, QColor::fromHsv(i % 360, 255, 255, 128)});
        } else {
            const int grey = (255 * i) / 360;
            stops.append({i / 360.0, QColor(grey, grey, grey)});
        }
    }
    // In Hue mode the loop starts in the middle and jumps back to 0 at hue 180, while gradient
    // stops must ascend. Hues 0 and 360 share a position and a colour.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    // Built one unit wide, so it need not change with the widget's size; paintEvent stretches it.
    mGradient = QLinearGradient(0, 0, 1, 0);
    mGradient.setStops(stops);
    mHandle->setMode(mode);
}

void CoHueSlider::setHue(int a, int b, int c, int d)
{
    mHandle->setHandle(a, b, c, d);
}

void CoHueSlider::getHue(int &a, int &b, int &c, int &d) const
{
    mHandle->getHandle(a, b, c, d);
}

void CoHueSlider::reset()
{
    // Comes first, because setHandle converts by the current mode: 315 is stored as 135 only in
    // Hue mode.
    setMode(CoHueSliderMode::Hue);
    // Hues 315, 345, 15, 45.
    mHandle->setHandle(315, 345, 15, 45);
}

void CoHueSlider::onHueCommit()
{
    Q_EMIT hueChanged();
}

void CoHueSlider::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!isEnabled())
        return;
    const QRect area = contentsRect();
    QBrush band(mGradient);
    QTransform transform;
    transform.translate(area.left(), area.top());
    // Scaling applies before the move: with the area at 10 and 200 wide, the gradient's 0.5 lands
    // at 110.
    transform.scale(area.width(), area.height());
    band.setTransform(transform);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRect(area);
}
