/*
 * Draws the lines of a stretch preview, lets the mouse drag them and converts their state to and
 * from variant maps. setRect() comes before setBand() or setParameters(): it puts lines, position
 * and rotation back to their start, and both setters measure against mRect. A press stores the
 * flags from findHandle() in mActive, moves run through adjustLines() and emit changed(), and the
 * release emits commit() and clears mActive. mLastFlags outlives the release after a line drag, so
 * that parameters() can still report which line moved. setBand() and setParameters() change the
 * lines without emitting a signal.
 */
#include "EditorStretchRubberBand.h"

#include "CoResource.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

QPixmap rotatedPixmap(const QPixmap &pixmap, double angle)
{
    QPixmap source = pixmap;
    // At ratio 1, sizes and drawing both count device pixels. With a ratio of 2, drawPixmap()
    // would paint the source at half size. The caller's pixmap keeps its own ratio, which is put
    // back on the result at the end.
    source.setDevicePixelRatio(1);
    QPixmap turned(source.size());
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(source.width() / 2.0, source.height() / 2.0);
    painter.rotate(angle);
    painter.translate(-source.width() / 2.0, -source.height() / 2.0);
    painter.drawPixmap(0, 0, source);
    painter.end();
    turned.setDevicePixelRatio(pixmap.devicePixelRatio());
    return turned;
}

QCursor centredCursor(const QPixmap &pixmap)
{
    const double ratio = pixmap.devicePixelRatio();
    // The hot spot counts in logical pixels while width() counts device pixels: 64 pixels at ratio
    // 2 give 64 / 4 = 16.
    return QCursor(pixmap, int(pixmap.width() / (2 * ratio)), int(pixmap.height() / (2 * ratio)));
}

EditorStretchRubberBand::EditorStretchRubberBand(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , mTimer(new QTimer(this))
{
    updateCursors();
    const QPixmap rotate(CoResource::themePath(QStringLiteral("cursor_rotate.png")));
    // Without the image no entry is made, and setGraphicsViewCursor() falls back to Qt's own
    // cursor of that shape.
    if (!rotate.isNull())
        mCursors.insert(Qt::CrossCursor, centredCursor(rotate));
    mTimer->setSingleShot(true);
    mTimer->setInterval(kShowShortlyMs);
    connect(mTimer, &QTimer::timeout, this, &EditorStretchRubberBand::onTimeout);
}

void EditorStretchRubberBand::updateCursors()
{
    const QPixmap resize(CoResource::themePath(QStringLiteral("cursor_resize.png")));
    if (resize.isNull())
        return;
    mCursors.insert(Qt::SizeVerCursor, centredCursor(resize));
    // One image serves both directions: it is used as it is for horizontal lines and a quarter
    // turn round for vertical ones.
    mCursors.insert(Qt::SizeHorCursor, centredCursor(rotatedPixmap(resize, 90)));
}

void EditorStretchRubberBand::setMode(int mode)
{
    if (mode == mMode)
        return;
    mMode = mode;
    update();
    Q_EMIT changed();
}

void EditorStretchRubberBand::setRect(const QRectF &rect)
{
    // boundingRect() depends on mRect, so the scene has to be told before the rectangle changes.
    prepareGeometryChange();
    setPos(0, 0);
    mRect = rect;
    resetNodes();
    setRotation(0);
}

void EditorStretchRubberBand::resetNodes()
{
    // The lines cut the rectangle into thirds when it is centred on the origin: a height of 300
    // gives 50 and -50. The first line of each pair gets the larger value, the order that
    // adjustLines() relies on in mode 1.
    mH1 = mRect.height() / 6;
    mH2 = -mRect.height() / 6;
    mV1 = mRect.width() / 6;
    mV2 = -mRect.width() / 6;
}

void EditorStretchRubberBand::setGraphicsView(GraphicsView *view)
{
    mView = view;
}

double EditorStretchRubberBand::zoom() const
{
    return mView ? mView->zoom() : 1.0;
}

QVariantMap EditorStretchRubberBand::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mode"), mMode);
    map.insert(QStringLiteral("rect"), mRect);
    // In modes 2 and 3 the lines of a pair can be dragged past each other, so the values are
    // sorted here. As positive values lie above, "bottomPoint" holds the value of the upper line.
    map.insert(QStringLiteral("bottomPoint"), std::max(mH1, mH2));
    map.insert(QStringLiteral("topPoint"), std::min(mH1, mH2));
    map.insert(QStringLiteral("leftPoint"), std::min(mV1, mV2));
    map.insert(QStringLiteral("rightPoint"), std::max(mV1, mV2));
    if (mMode == 1 && (mLastFlags & LineMask)) {
        // This is the value the line had when it was pressed, not its present one.
        map.insert(QStringLiteral("lastPoint"), mLastPoint);
        int handle = 4;
        if (mLastFlags & HandleH1)
            handle = 1;
        else if (mLastFlags & HandleH2)
            handle = 2;
        else if (mLastFlags & HandleV1)
            handle = 3;
        map.insert(QStringLiteral("lastHandle"), handle);
    }
    // The position is stored relative to the rectangle's top left corner: position (0, 0) in a
    // rectangle starting at (-200, -150) gives (200, 150).
    map.insert(QStringLiteral("center"), pos() - mRect.topLeft());
    map.insert(QStringLiteral("angle"), rotation());
    return map;
}

void EditorStretchRubberBand::setBand(const QVariantMap &band)
{
    // With "update" set, both pairs are written whatever the mode. Otherwise the pair that the
    // mode doesn't show keeps its values.
    const bool updateAll = band.value(QStringLiteral("update"), false).toBool();
    if (mMode == 1 || mMode == 2 || updateAll) {
        // The map counts from the rectangle's top edge downwards. With the top at -150, a "dsty1"
        // of 100 becomes -100 + 150 = 50, which is drawn at local y = -50.
        mH1 = -band.value(QStringLiteral("dsty1")).toDouble() - mRect.y();
        mH2 = -band.value(QStringLiteral("dsty2")).toDouble() - mRect.y();
    }
    if (mMode == 1 || mMode == 3 || updateAll) {
        mV1 = -band.value(QStringLiteral("dstx1")).toDouble() - mRect.x();
        mV2 = -band.value(QStringLiteral("dstx2")).toDouble() - mRect.x();
    }
    // The last drag no longer describes these lines, so parameters() must stop reporting it.
    mLastFlags = 0;
    setPos(0, 0);
    update();
}

void EditorStretchRubberBand::setParameters(const QVariantMap &parameters)
{
    resetNodes();
    mMode = parameters.value(QStringLiteral("mode"), mMode).toInt();
    const QRectF saved = parameters.value(QStringLiteral("rect")).toRectF();
    // k scales the saved lengths to the present rectangle: saved at 400 x 300 and shown in 200 x
    // 200, the fitted size is 200 x 150 and k is 0.5. An empty or absent saved rectangle leaves k
    // at 1.
    double k = 1;
    if (!saved.isEmpty()) {
        const QSizeF fitted = saved.size().scaled(mRect.size(), Qt::KeepAspectRatio);
        k = std::min(fitted.width() / saved.width(), fitted.height() / saved.height());
    }
    if (mMode == 1) {
        mH1 = parameters.value(QStringLiteral("bottomPoint")).toDouble() * k;
        mH2 = parameters.value(QStringLiteral("topPoint")).toDouble() * k;
        // The smaller value goes to mV2 and the larger to mV1, which keeps the order needed for
        // dragging in mode 1.
        mV2 = parameters.value(QStringLiteral("leftPoint")).toDouble() * k;
        mV1 = parameters.value(QStringLiteral("rightPoint")).toDouble() * k;
    }
    // Undoes the offset taken in parameters() before scaling, since both terms are in the saved
    // rectangle's units.
    setPos((parameters.value(QStringLiteral("center")).toPointF() + saved.topLeft()) * k);
    setRotation(parameters.value(QStringLiteral("angle")).toDouble());
    update();
}

void EditorStretchRubberBand::showShortly()
{
    update();
    // A further call while the timer runs starts the full wait again.
    mTimer->start();
}

void EditorStretchRubberBand::onTimeout()
{
    update();
}

void EditorStretchRubberBand::reset()
{
    // This also ends a drag under way: with no active flags, adjustLines() ignores the remaining
    // moves.
    mActive = 0;
    update();
    setGraphicsViewCursor(Qt::ArrowCursor);
}

void EditorStretchRubberBand::setGraphicsViewCursor(Qt::CursorShape id)
{
    if (!mView)
        return;
    QWidget *target = mView->viewport();
    const auto custom = mCursors.constFind(id);
    if (custom != mCursors.constEnd()) {
        // Every pixmap cursor reports the shape BitmapCursor, so mCursorId has to tell them apart.
        // The shape test notices when something else has since given the viewport a standard
        // cursor.
        if (mCursorId != id || target->cursor().shape() != Qt::BitmapCursor)
            target->setCursor(*custom);
    } else if (target->cursor().shape() != id) {
        target->setCursor(QCursor(id));
    }
    mCursorId = id;
}

int EditorStretchRubberBand::findHandle(const QPointF &p) const
{
    // The reach is divided by the zoom to stay the same on screen: 6 units at zoom 1, 3 at zoom 2.
    const double t = 6.0 / zoom();
    const double Y = -p.y();
    const double X = -p.x();
    const bool horizontal = mMode == 1 || mMode == 2;
    const bool vertical = mMode == 1 || mMode == 3;
    // A line hit returns at once, so a single line is ever dragged, and where two cross the
    // horizontal one wins.
    if (horizontal) {
        if (std::abs(Y - mH1) < t)
            return HandleH1;
        if (std::abs(Y - mH2) < t)
            return HandleH2;
    }
    if (vertical) {
        if (std::abs(X - mV2) < t)
            return HandleV2;
        if (std::abs(X - mV1) < t)
            return HandleV1;
    }
    // In mode 1 the flags are independent. With lines at 50 and -50 both ways, the point (100, 0)
    // lies between the horizontal pair alone, so dragging there moves the band vertically only.
    int flags = 0;
    if (horizontal && std::trunc(std::max(mH1, mH2)) > Y && Y > std::trunc(std::min(mH1, mH2)))
        flags |= InsideH;
    if (vertical && std::trunc(std::max(mV1, mV2)) > X && X > std::trunc(std::min(mV1, mV2)))
        flags |= InsideV;
    return flags;
}

bool EditorStretchRubberBand::setLine(double &line, double value, double low, double high)
{
    // The maximum first, then the minimum: the line stays on the image.
    value = std::max(std::min(value, high), low);
    // Reporting no change keeps mouseEvent() from emitting changed() while a line is held against
    // its limit.
    if (value == line)
        return false;
    line = value;
    update();
    return true;
}

bool EditorStretchRubberBand::adjustLines(const QPointF &p, const QPointF &s)
{
    const double g = 16.0 / zoom();
    const QPointF at = pos();
    // Line values are relative to the band's position, so the limits shift with it. For a
    // rectangle from -150 to 150 and a position of 20, they are -130 and 170, which are drawn at
    // the bottom and top edges.
    const double lowY = at.y() + mRect.y();
    const double highY = lowY + mRect.height();
    const double lowX = at.x() + mRect.x();
    const double highX = lowX + mRect.width();
    if (mActive & HandleH1) {
        // Measured from the press, not from the previous move, so clamped moves leave no drift and
        // the grab offset is kept: a line at 50 pressed at y = -48 and pulled to -78 becomes 80.
        double value = mLastPoint + (mPressLocal.y() - p.y());
        if (mMode == 1)
            value = std::max(value, mH2 + g);
        return setLine(mH1, value, lowY, highY);
    }
    if (mActive & HandleH2) {
        double value = mLastPoint + (mPressLocal.y() - p.y());
        if (mMode == 1)
            value = std::min(value, mH1 - g);
        return setLine(mH2, value, lowY, highY);
    }
    if (mActive & HandleV1) {
        double value = mLastPoint + (mPressLocal.x() - p.x());
        if (mMode == 1)
            value = std::max(value, mV2 + g);
        return setLine(mV1, value, lowX, highX);
    }
    if (mActive & HandleV2) {
        double value = mLastPoint + (mPressLocal.x() - p.x());
        if (mMode == 1)
            value = std::min(value, mV1 - g);
        return setLine(mV2, value, lowX, highX);
    }
    if (!(mActive & (InsideH | InsideV)))
        return false;
    // Scene coordinates are used because local ones would shift with the band as it moves.
    const QPointF d = s - mMoveOffset;
    QPointF next = at;
    if (mActive & InsideH) {
        // Both lines stay within the rectangle: from -150 to 150 with lines at 50 and -50, the
        // position can run from -100 to 100.
        next.setY(std::min(d.y(), mRect.y() + mRect.height() + std::min(mH1, mH2)));
        next.setY(std::max(next.y(), mRect.y() + std::max(mH1, mH2)));
    }
    if (mActive & InsideV) {
        next.setX(std::min(d.x(), mRect.x() + mRect.width() + std::min(mV1, mV2)));
        next.setX(std::max(next.x(), mRect.x() + std::max(mV1, mV2)));
    }
    setPos(next);
    update();
    return true;
}

bool EditorStretchRubberBand::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!mView)
        return false;
    const QPointF s = event->scenePos();
    const QPointF p = mapFromScene(s);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        mPressed = true;
        mPressLocal = p;
        mPressScene = s;
        mActive = findHandle(p);
        // A copy is kept because mActive is cleared on release, while parameters() may be asked
        // afterwards.
        mLastFlags = mActive;
        if (mActive & HandleH1)
            mLastPoint = mH1;
        else if (mActive & HandleH2)
            mLastPoint = mH2;
        else if (mActive & HandleV1)
            mLastPoint = mV1;
        else if (mActive & HandleV2)
            mLastPoint = mV2;
        if (!(mActive & LineMask) && (mActive & (InsideH | InsideV))) {
            mMoveOffset = s - pos();
            setGraphicsViewCursor(Qt::ClosedHandCursor);
        }
        update();
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        if (event->buttons() != Qt::NoButton) {
            const bool changedNow = mPressed && adjustLines(p, s);
            // The view scrolls along when the whole band is moved, but not for a single line.
            if (mPressed && !(mActive & LineMask) && (mActive & (InsideH | InsideV)))
                mView->startAutoScroll(s);
            if (changedNow) {
                Q_EMIT changed();
                return true;
            }
            return false;
        }
        const int hit = findHandle(p);
        if (hit & (HandleH1 | HandleH2))
            setGraphicsViewCursor(Qt::SizeVerCursor);
        else if (hit & (HandleV1 | HandleV2))
            setGraphicsViewCursor(Qt::SizeHorCursor);
        else if (hit & (InsideH | InsideV))
            setGraphicsViewCursor(Qt::OpenHandCursor);
        else
            setGraphicsViewCursor(Qt::ArrowCursor);
        return false;
    }
    case QEvent::GraphicsSceneMouseRelease:
        // Only a line drag leaves "lastHandle" behind.
        if (!(mLastFlags & LineMask))
            mLastFlags = 0;
        // Emitted before the drag state is cleared, and on every release, even if nothing moved.
        Q_EMIT commit();
        mActive = 0;
        mPressed = false;
        mMoveOffset = QPointF();
        mView->stopAutoScroll();
        update();
        setGraphicsViewCursor(Qt::ArrowCursor);
        return true;
    default:
        return false;
    }
}

void EditorStretchRubberBand::enterEvent()
{
    mHover = true;
    update();
}

void EditorStretchRubberBand::leaveEvent()
{
    mHover = false;
    update();
}

QRectF EditorStretchRubberBand::boundingRect() const
{
    const QRectF grown(4 * mRect.x() - 700, 4 * mRect.y() - 700, 8 * mRect.width() + 1400,
                       8 * mRect.height() + 1400);
    // The lines run far beyond the image, so the area is never smaller than this square. A centred
    // rectangle enlarges it once a side exceeds 2150, as 6 * 2150 + 700 = 13600.
    return grown.united(QRectF(-13600, -13600, 27200, 27200));
}

void EditorStretchRubberBand::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (mMode < 1 || mMode > 3)
        return;
    const double z = zoom();
    const QRectF bounds = boundingRect();
    painter->save();
    painter->setClipRect(bounds);
    painter->setBrush(Qt::NoBrush);
    const int left = int(bounds.left());
    const int right = int(bounds.right());
    const int top = int(bounds.top());
    const int bottom = int(bounds.bottom());
    QVector<QLineF> lines;
    if (mMode == 1 || mMode == 2) {
        for (double h : {mH1, mH2}) {
            const int y = int(-h);
            lines << QLineF(left, y, right, y);
        }
    }
    if (mMode == 1 || mMode == 3) {
        for (double v : {mV2, mV1}) {
            const int x = int(-v);
            lines << QLineF(x, top, x, bottom);
        }
    }
    // Dividing by the zoom keeps the line one pixel wide on screen.
    QPen pen(QColor(170, 170, 170), 1.0 / z);
    // Qt's default square cap would lengthen each dash and eat into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->drawLines(lines);
    // White dashes over the solid grey leave grey in the gaps, so the lines show on light and dark
    // images alike.
    pen.setColor(Qt::white);
    pen.setDashPattern({2, 2});
    painter->setPen(pen);
    painter->drawLines(lines);
    painter->restore();
}
