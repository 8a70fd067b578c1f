/*
 * Implements the mouse-driven strips on which gradient stops are added, dragged and selected. The
 * base class owns the stop list, sorted by location, together with the selection, drag and hover
 * state; the two derived strips supply hit areas, the making of a new stop and the painting. A
 * press selects or inserts a stop, moves change it and emit valueChanged, and the release emits
 * commit. The mode says what is being edited: 0 the stop itself, 1 the midpoint marker on its
 * left, 2 the one on its right, -1 nothing after a deselection.
 */
#include "Gradient_SliderHandle.h"

#include "CoHeldButtons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace GradientButtonPrivate {

namespace {

using GradientEngine::pvtSliderHandle;

// Halves upwards.
int sliderNearest(double v)
{
    // std::round would take halves away from zero: -2.5 becomes -2 here, not -3.
    return int(std::floor(v + 0.5));
}

QPoint sliderEventPoint(const QMouseEvent *event)
{
    const QPointF p = event->localPos();
    return QPoint(sliderNearest(p.x()), sliderNearest(p.y()));
}

// The location a pixel x stands for, in whole percent within the gradient.
int sliderLocationOfX(int x)
{
    // The gradient covers x 8 to 422, so x = 215 gives 207 * 100 / 414 = 50. Fractions are cut
    // off, and positions in the margins end up at 0 or 100.
    const float p = float(x - 8) * 100.0f / 414.0f;
    return qBound(0, int(p), 100);
}

const QColor kSliderHoverColor(0, 255, 255);

} // namespace

Gradient_SliderHandle::Gradient_SliderHandle(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is down, and the hover highlight would
    // not work.
    setMouseTracking(true);
    // A drag still held when the photo is closed or the program quits commits the
    // gradient as its release would.
    new CoHeldButtons(this);
}

void Gradient_SliderHandle::setHandle(const QGradient &gradient)
{
    vSliderHandle list;
    for (const QGradientStop &stop : gradient.stops()) {
        pvtSliderHandle h;
        // Gradient stops run from 0 to 1, handles from 0 to 100: 0.25 becomes 25.
        h.location = float(stop.first * 100.0);
        h.color = stop.second;
        list.append(h);
    }
    setHandle(list);
}

// The list is taken in the order given, so it must already ascend by location. Indices into the
// old list mean nothing afterwards and are dropped; no signal is sent.
void Gradient_SliderHandle::setHandle(const QVector<pvtSliderHandle> &list)
{
    handles = list;
    selectedIndex = dragIndex = -1;
    leftMidpoint = rightMidpoint = 0;
    update();
}

QGradient Gradient_SliderHandle::getGradient() const
{
    return GradientEngine::handlesToGradient(handles);
}

// The pointer leads into the vector itself, so it must not be kept across an insertion or removal.
pvtSliderHandle *Gradient_SliderHandle::selectedHandle()
{
    if (selectedIndex < 0 || selectedIndex >= handles.size())
        return nullptr;
    return &handles[selectedIndex];
}

void Gradient_SliderHandle::resetHandleSelect()
{
    if (selectedIndex == -1)
        return;
    selectedIndex = -1;
    update();
}

// Places the stop after those at the same location, which keeps the list sorted: with stops at 0,
// 50 and 100, a new one at 50 gets index 2.
int Gradient_SliderHandle::insertHandle(pvtSliderHandle &handle)
{
    int at = 0;
    while (at < handles.size() && !(handles.at(at).location > handle.location))
        ++at;
    handles.insert(at, handle);
    return at;
}

void Gradient_SliderHandle::deleteHandle()
{
    if (!selectedHandle())
        return;
    // A stop's midpoint describes the span from its left neighbour. The stop after the removed one
    // therefore keeps its midpoint, which now applies to the longer, merged span.
    handles.remove(selectedIndex);
    selectedIndex = dragIndex = -1;
    leftMidpoint = rightMidpoint = 0;
    update();
}

void Gradient_SliderHandle::changeColor(const QColor &color)
{
    pvtSliderHandle *h = selectedHandle();
    if (!h)
        return;
    h->color = color;
    // Remembered so that the next stop inserted by a click starts with this colour.
    currentColor = color;
}

// Midpoints are stored relative to the middle of the span and reported as a percentage of it: -45
// is returned as 5, 0 as 50 and 45 as 95.
int Gradient_SliderHandle::getPosition() const
{
    if (selectedIndex < 0 || selectedIndex >= handles.size())
        return 0;
    switch (mode) {
    case 0:
        return int(handles.at(selectedIndex).location);
    case 1:
        return leftMidpoint + 50;
    case 2:
        return rightMidpoint + 50;
    default:
        return 0;
    }
}

void Gradient_SliderHandle::setPosition(int value)
{
    if (!selectedHandle())
        return;
    if (mode == 2) {
        rightMidpoint = value - 50;
        // The right marker belongs to the span that ends at the next stop, so its value is stored
        // there. The bounds applied while dragging are not applied here; the caller chooses the
        // range.
        if (selectedIndex + 1 < handles.size())
            handles[selectedIndex + 1].midpoint = rightMidpoint;
    } else if (mode == 1) {
        leftMidpoint = value - 50;
        handles[selectedIndex].midpoint = leftMidpoint;
    } else if (mode == 0) {
        setCenterPositon(selectedIndex, value);
    } else {
        return;
    }
    update();
}

// Moves a stop and restores the sort order if it passed a neighbour. The index must be that of the
// selected stop, because selectedIndex is rewritten only when the stop changes place.
void Gradient_SliderHandle::setCenterPositon(int index, int value)
{
    if (index < 0 || index >= handles.size())
        return;
    handles[index].location = float(value);
    const float at = handles.at(index).location;
    // Equality counts only towards the next stop, which matches insertHandle. With stops at 0, 40
    // and 60, moving the second to 60 puts it behind the third and selectedIndex becomes 2; moving
    // it to 0 leaves it at index 1.
    const bool pastNext = index + 1 < handles.size() && at >= handles.at(index + 1).location;
    const bool beforePrevious = index > 0 && at < handles.at(index - 1).location;
    if (!pastNext && !beforePrevious)
        return;
    pvtSliderHandle moved = handles.takeAt(index);
    selectedIndex = insertHandle(moved);
}

// The index names the stop at the left end of the span. For stops at 20 and 60 with midpoint 0,
// the marker stands at 40 percent, which is 0.4 * 414 + 8 = 173.6. Without a right neighbour the
// stop's own position is returned.
double Gradient_SliderHandle::centerHandleX(int index, int midpoint) const
{
    if (index < 0 || index + 1 >= handles.size())
        return locationX(index >= 0 && index < handles.size() ? handles.at(index).location : 0.0f);
    const double from = handles.at(index).location;
    const double to = handles.at(index + 1).location;
    return ((midpoint + 50) / 100.0 * (to - from) + from) / 100.0 * 414.0 + 8.0;
}

void Gradient_SliderHandle::setDrawType(int type)
{
    drawType = type;
    // The colour for stops inserted before one has been selected or recoloured.
    currentColor = type == 3 ? QColor(255, 0, 0) : QColor(255, 255, 255);
}

// Called during a drag for whatever besides the location follows the mouse; the opacity strip
// overrides it to set the alpha.
void Gradient_SliderHandle::updateHandle(const QPoint &, pvtSliderHandle &) {}

pvtSliderHandle Gradient_SliderHandle::newHandleAt(const QPoint &point) const
{
    pvtSliderHandle h;
    // Cut to whole percent: x = 111 gives 103 / 414 * 100 = 24.9, stored as 24.
    h.location = float(qBound(0, int((point.x() - 8) / 414.0 * 100.0), 100));
    h.midpoint = 0;
    h.color = currentColor;
    return h;
}

// Side 1 is the span to the left of the selected stop, side 2 the one to the right, so the first
// stop lacks the former and the last stop the latter. While one marker is being edited the other
// is neither painted nor hit. Painting also accepts mode -1, in which no marker can be hit.
bool Gradient_SliderHandle::hasMarker(int side, bool forPainting) const
{
    if (selectedIndex < 0 || selectedIndex >= handles.size())
        return false;
    if (side == 1) {
        if (selectedIndex == 0)
            return false;
        return forPainting ? mode != 2 : (mode == 0 || mode == 1);
    }
    if (selectedIndex + 1 >= handles.size())
        return false;
    return forPainting ? mode != 1 : (mode == 0 || mode == 2);
}

double Gradient_SliderHandle::markerX(int side) const
{
    // The left marker lies in the span that begins at the previous stop, hence the index less one.
    return side == 1 ? centerHandleX(selectedIndex - 1, leftMidpoint) : centerHandleX(selectedIndex, rightMidpoint);
}

int Gradient_SliderHandle::markerAt(const QPoint &point) const
{
    // The left side is tested first and wins where the two areas overlap.
    for (int side : {1, 2}) {
        if (!hasMarker(side, false))
            continue;
        const QRect r = side == 1 ? centerHandleRect(selectedIndex - 1, leftMidpoint)
                                  : centerHandleRect(selectedIndex, rightMidpoint);
        if (r.contains(point))
            return side;
    }
    return 0;
}

void Gradient_SliderHandle::paintEvent(QPaintEvent *) {}

// Loads the cached midpoints and colour before signalling, since listeners may ask for the
// position straight away. The index must be valid.
void Gradient_SliderHandle::_select(int index)
{
    selectedIndex = index;
    leftMidpoint = handles.at(index).midpoint;
    rightMidpoint = index + 1 < handles.size() ? handles.at(index + 1).midpoint : 0;
    currentColor = handles.at(index).color;
    Q_EMIT handleChanged(index);
}

void Gradient_SliderHandle::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = sliderEventPoint(event);
    pressPos = point;
    // The selection and mode from before the press let the release tell a repeated click from a
    // new selection.
    pressIndex = selectedIndex;
    pressMode = mode;

    // A marker of the selected stop wins over a stop under the same point.
    if (selectedHandle()) {
        const int m = getHandleMode(point);
        if (m == 1 || m == 2) {
            mode = m;
            dragIndex = selectedIndex;
            Q_EMIT handleChanged(selectedIndex);
            update();
            return;
        }
        if (mode != 0) {
            // Pressing outside the markers ends marker editing, even if the selected stop stays
            // the same.
            mode = 0;
            Q_EMIT handleChanged(selectedIndex);
        }
    }

    int t = getHandleIndex(point);
    if (t == -1) {
        pvtSliderHandle h = posToHandle(point);
        t = insertHandle(h);
        // The selected stop moved up by one: the new stop is a different one, even
        // where it took the selected stop's index.
        if (selectedIndex >= t) {
            // With stops at 0, 50 and 100 and the second selected, a click at 25 inserts at index
            // 1 and both indices move to 2. Otherwise the new stop would pass for the one already
            // selected: _select would be skipped and the release would deselect it.
            ++selectedIndex;
            if (pressIndex >= t)
                ++pressIndex;
        }
        leftMidpoint = rightMidpoint = 0;
        mode = 0;
        Q_EMIT valueChanged();
    }
    // dragIndex is -1 between drags, so this matters only for a press that comes while a drag is
    // under way.
    if (t == dragIndex)
        return;
    mode = 0;
    dragIndex = t;
    if (t != selectedIndex)
        _select(t);
    update();
}

void Gradient_SliderHandle::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = sliderEventPoint(event);
    const int a = selectedHandle() ? getHandleMode(point) : 0;
    // Markers take precedence over stops for the highlight, as they do for a press.
    const int b = a == 0 ? getHandleIndex(point) : -1;
    if (a != hoverMode || b != hoverIndex) {
        hoverMode = a;
        hoverIndex = b;
        update();
    }
    if (dragIndex < 0 || dragIndex >= handles.size())
        return;

    const int p = sliderLocationOfX(point.x());
    const int d = dragIndex;
    if (mode == 0) {
        // Must come before setCenterPositon, which may move the stop to another index.
        updateHandle(point, handles[d]);
        setCenterPositon(d, p);
        // Follows the stop when it has passed a neighbour, so the drag continues with the same
        // one.
        dragIndex = selectedIndex;
    } else if (mode == 2 && d + 1 < handles.size()) {
        const int span = int(handles.at(d + 1).location - handles.at(d).location);
        // Stops less than one percent apart leave no span to divide by, and the midpoint keeps its
        // value.
        if (span != 0) {
            // For stops at 20 and 60 with the mouse at 30, (30 - 20) / 40 * 100 - 50 gives -25.
            // The limits keep the marker between 5 and 95 percent of the span.
            const int v = qBound(-45, sliderNearest((p - double(handles.at(d).location)) / span * 100.0 - 50.0), 45);
            rightMidpoint = v;
            handles[d + 1].midpoint = v;
        }
    } else if (mode == 1 && d > 0) {
        const int span = int(handles.at(d).location - handles.at(d - 1).location);
        if (span != 0) {
            const int v =
                qBound(-45, sliderNearest((p - double(handles.at(d - 1).location)) / span * 100.0 - 50.0), 45);
            leftMidpoint = v;
            // The left span ends at the dragged stop, so the midpoint is its own and not a
            // neighbour's.
            handles[d].midpoint = v;
        }
    }
    update();
    Q_EMIT valueChanged();
}

void Gradient_SliderHandle::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with no drag in progress commits nothing.
    if (dragIndex == -1)
        return;
    dragIndex = -1;
    if (selectedHandle()) {
        // A click on what was already selected, without moving, deselects it.
        if (pressIndex >= 0 && pressIndex == selectedIndex && pressMode == mode
            && sliderEventPoint(event) == pressPos) {
            selectedIndex = -1;
            mode = -1;
            update();
        }
        Q_EMIT handleChanged(selectedIndex);
    }
    // Sent for plain clicks too, whether or not a stop was changed.
    Q_EMIT commit();
}

void Gradient_SliderHandle::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // A hoverMode of 0 or -1 means that no marker is highlighted, so there is nothing to repaint.
    if (hoverIndex == -1 && hoverMode <= 0)
        return;
    hoverIndex = hoverMode = -1;
    update();
}

// ---------------------------------------------------------------- colour stops

GradientPS_SliderHandle::GradientPS_SliderHandle(int placement, QWidget *parent)
    : Gradient_SliderHandle(parent)
    , placement(placement)
{
    setFixedSize(430, 30);
}

QRect GradientPS_SliderHandle::centerHandleRect(int index, int midpoint) const
{
    const int x = int(centerHandleX(index, midpoint));
    // The hit square is larger than the diamond: in a strip 30 pixels high with placement 1 it
    // covers y 16 to 30, while the diamond is drawn from 18 to 28.
    return QRect(x - 7, placement == 1 ? height() - 14 : 0, 14, 14);
}

int GradientPS_SliderHandle::getHandleMode(const QPoint &point)
{
    return markerAt(point);
}

int GradientPS_SliderHandle::getHandleIndex(const QPoint &point)
{
    for (int i = 0; i < handles.size(); ++i) {
        const int x = int(locationX(handles.at(i).location));
        // The full height of the strip counts. Where stops overlap, the one with the lower index
        // is taken.
        if (QRect(x - 6, 0, 14, height()).contains(point))
            return i;
    }
    return -1;
}

pvtSliderHandle GradientPS_SliderHandle::posToHandle(const QPoint &point)
{
    return newHandleAt(point);
}

void GradientPS_SliderHandle::drawHandle(QPainter *painter, const pvtSliderHandle &handle, bool selected)
{
    const double x = locationX(handle.location);
    const double edge = _edge();
    const int in = _inwards();
    const QPolygonF arrow({QPointF(x, edge), QPointF(x - 4, edge + 8 * in), QPointF(x - 4, edge + 11 * in),
                           QPointF(x + 4, edge + 11 * in), QPointF(x + 4, edge + 8 * in)});
    painter->drawPolygon(arrow);
    const double depth = selected ? 27 : 19;
    // Only the depth of the swatch marks the selection here: 16 pixels instead of 8. With a
    // negative direction the corners come in reverse order, which normalized() corrects.
    const QRectF swatch = QRectF(QPointF(x - 4, edge + 11 * in), QPointF(x + 4, edge + depth * in)).normalized();
    QColor fill = handle.color;
    if (drawType == 4)
        fill = QColor(255 - handle.color.alpha(), 255 - handle.color.alpha(), 255 - handle.color.alpha());
    painter->save();
    painter->setBrush(fill);
    painter->drawRect(swatch);
    painter->restore();
}

void GradientPS_SliderHandle::drawCenterHandle(QPainter *painter, float x)
{
    const double a = placement == 1 ? height() - 12 : 1;
    painter->drawPolygon(
        QPolygonF({QPointF(x, a), QPointF(x - 5, a + 5), QPointF(x, a + 10), QPointF(x + 5, a + 5)}));
}

void GradientPS_SliderHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey153(153, 153, 153);
    const QColor grey102(102, 102, 102);
    painter.setPen(QPen(grey153, 1));
    for (int i = 0; i < handles.size(); ++i) {
        const bool selected = i == selectedIndex;
        painter.setBrush(selected ? grey102 : grey153);
        QColor pen = selected ? grey102 : grey153;
        if (i == hoverIndex && hoverMode == 0)
            pen = kSliderHoverColor;
        painter.setPen(QPen(pen, 1));
        drawHandle(&painter, handles.at(i), selected);
    }
    // Markers need a span between two stops and are drawn last, on top of the stops.
    if (handles.size() < 2 || !selectedHandle())
        return;
    painter.setBrush(Qt::black);
    for (int side : {1, 2}) {
        if (!hasMarker(side, true))
            continue;
        painter.setPen(QPen(hoverMode == side ? kSliderHoverColor : grey153, 1));
        drawCenterHandle(&painter, float(markerX(side)));
    }
}

// ---------------------------------------------------------------- opacity stops

GradientOpacity_SliderHandle::GradientOpacity_SliderHandle(QWidget *parent)
    : Gradient_SliderHandle(parent)
{
    setFixedSize(430, 110);
}

QPointF GradientOpacity_SliderHandle::getHandlePos(const pvtSliderHandle &handle) const
{
    // Alpha 255 lies at y = 20 and alpha 0 at y = 100; alpha 51 gives 204 * 80 / 255 + 20 = 84.
    return QPointF(locationX(handle.location), (255 - handle.color.alpha()) * 80.0 / 255.0 + 20.0);
}

QPointF GradientOpacity_SliderHandle::getHandlePos(int index) const
{
    if (index < 0 || index >= handles.size())
        return QPointF(0, 0);
    return getHandlePos(handles.at(index));
}

QRect GradientOpacity_SliderHandle::centerHandleRect(int index, int midpoint) const
{
    const int x = int(centerHandleX(index, midpoint));
    // Centred on y = 100, the bottom line of the graph, around the diamond drawn from 95 to 105.
    return QRect(x - 7, 93, 14, 14);
}

int GradientOpacity_SliderHandle::getHandleMode(const QPoint &point)
{
    return markerAt(point);
}

int GradientOpacity_SliderHandle::getHandleIndex(const QPoint &point)
{
    for (int i = 0; i < handles.size(); ++i) {
        const QPointF p = getHandlePos(i);
        if (QRect(int(p.x()) - 7, int(p.y()) - 7, 14, 14).contains(point))
            return i;
    }
    return -1;
}

pvtSliderHandle GradientOpacity_SliderHandle::posToHandle(const QPoint &point)
{
    pvtSliderHandle h = newHandleAt(point);
    // The inverse of getHandlePos: y = 60 gives 40 / 80 * 255 = 127.5, rounded to 128. Clicks
    // above 20 or below 100 are held at 255 and 0.
    h.color.setAlpha(qBound(0, sliderNearest((100.0 - point.y()) / 80.0 * 255.0), 255));
    return h;
}

void GradientOpacity_SliderHandle::updateHandle(const QPoint &point, pvtSliderHandle &handle)
{
    // Below the graph qMin holds the result at 0. Above it the value grows past 255, as at y = 10
    // with 286, and the bound on the next line cuts it back.
    const int alpha = int((80 - qMin(80, point.y() - 20)) * 255 / 80.0);
    handle.color.setAlpha(qBound(0, alpha, 255));
}

void GradientOpacity_SliderHandle::drawBackground(QPainter &painter)
{
    QPen pen(QColor(55, 55, 55), 1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawRect(QRect(QPoint(8, 20), QPoint(421, 100)));
    pen.setDashPattern({2, 2});
    painter.setPen(pen);
    // The dashed lines stand at 75, 50 and 25 percent opacity.
    for (int y : {40, 60, 80})
        painter.drawLine(8, y, 421, y);
}

void GradientOpacity_SliderHandle::drawHandleLine(QPainter &painter)
{
    if (handles.isEmpty())
        return;
    // A single stop gives the same opacity everywhere, so its line crosses the whole graph.
    if (handles.size() == 1) {
        const double y = getHandlePos(0).y();
        painter.drawLine(QPointF(8, y), QPointF(422, y));
        return;
    }
    for (int i = 0; i + 1 < handles.size(); ++i)
        painter.drawLine(getHandlePos(i), getHandlePos(i + 1));
    const QPointF first = getHandlePos(0);
    const QPointF last = getHandlePos(handles.size() - 1);
    // Outside the outermost stops the curve runs level to the edges of the graph.
    if (first.x() != 8)
        painter.drawLine(QPointF(8, first.y()), first);
    if (last.x() != 422)
        painter.drawLine(last, QPointF(422, last.y()));
}

void GradientOpacity_SliderHandle::drawHandle(QPainter *painter, const pvtSliderHandle &handle)
{
    const QPointF p = getHandlePos(handle);
    const int grey = 255 - handle.color.alpha();
    painter->setBrush(QColor(grey, grey, grey));
    painter->drawEllipse(p, 5.0, 5.0);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(55, 55, 55), 1));
    painter->drawEllipse(p, 6.0, 6.0);
    painter->restore();
}

void GradientOpacity_SliderHandle::drawCenterHandle(QPainter *painter, float x)
{
    // Only the vertical line is rounded to a whole x; the diamond keeps the exact position.
    const double rx = std::round(x);
    painter->drawLine(QPointF(rx, 20), QPointF(rx, 100));
    painter->drawPolygon(
        QPolygonF({QPointF(x, 95), QPointF(x - 5, 100), QPointF(x, 105), QPointF(x + 5, 100)}));
}

void GradientOpacity_SliderHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This brush fills the frame in drawBackground and is switched off again before the curve is
    // drawn.
    painter.setBrush(QColor(45, 45, 45, 128));
    drawBackground(painter);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(102, 102, 102), 1));
    drawHandleLine(painter);

    const QColor selectedColor(36, 203, 249);
    for (int i = 0; i < handles.size(); ++i) {
        QColor pen = Qt::white;
        // Hovering takes precedence over the selection colour.
        if (i == hoverIndex && hoverMode == 0)
            pen = kSliderHoverColor;
        else if (i == selectedIndex)
            pen = selectedColor;
        painter.setPen(QPen(pen, 2));
        drawHandle(&painter, handles.at(i));
    }
    if (handles.size() < 2 || !selectedHandle())
        return;
    painter.setBrush(selectedColor);
    for (int side : {1, 2}) {
        if (!hasMarker(side, true))
            continue;
        painter.setPen(QPen(hoverMode == side ? kSliderHoverColor : QColor(55, 55, 55), 1));
        drawCenterHandle(&painter, float(markerX(side)));
    }
}

} // namespace GradientButtonPrivate
