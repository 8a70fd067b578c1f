// The selection frame's mouse and key gestures: selecting, the marquee, moving,
// resizing and turning the pressed objects, inner handles, deletion, context menu
// requests, click-through to stacked objects and nudges by the arrow keys.
#include "EditorObjectRubberBand.h"

#include "EditorObjectAlignGuideItem.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectEventHandler.h"
#include "EditorObjectItem.h"
#include "EditorObjectRubberBandItems.h"
#include "EditorObjectSizeGuideItem.h"
#include "GraphicsView.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>

namespace
{

// The mask is 1 | 2 | 4 | 8 = 15. Corner ids combine two of these bits, so one test recognises all
// eight resize grips, while the body (16) and the higher ids give zero.
constexpr int kResizeBits
    = EditorObjectRubberBand::LeftHandle | EditorObjectRubberBand::RightHandle
    | EditorObjectRubberBand::TopHandle | EditorObjectRubberBand::BottomHandle;

// Whether the snap modifier is held; the Alt key itself counts as held while it is
// down, whatever the platform put into the event's modifiers.
bool bandAltHeld(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Alt)
        return event->type() == QEvent::KeyPress;
    return event->modifiers() & Qt::AltModifier;
}

} // namespace

// ---- helpers ----

EditorObjectItem *EditorObjectRubberBand::_itemAt(const QPointF &scenePos) const
{
    // The tolerance is fixed on screen, so it shrinks in scene units as the view zooms in: a
    // radius of 5 view pixels gives 10 at zoom 1 and 2.5 at zoom 4.
    const double size = 2.0 * _radius() / zoom();
    const QList<EditorObjectItem *> items = mLayer->activeItemList(true);
    // The list is in stacking order with the top-most object last, so walking it backwards returns
    // what the user sees in front.
    for (int i = items.size() - 1; i >= 0; --i) {
        EditorObjectItem *item = items.at(i);
        if (item->inBoundingPath(item->mapFromScene(scenePos), QSizeF(size, size)))
            return item;
    }
    return nullptr;
}

// The rotate, delete and inner handles are tested before the resize grips and the body, so they
// win where they overlap. With several objects there are no resize grips, and a hit on one of the
// objects counts as the body. _mousePress() tests in the same order, which keeps the hover cursor
// and the gesture in agreement.
int EditorObjectRubberBand::_selectionHandleAt(const QPointF &scenePos) const
{
    if (mSelection.size() == 1) {
        EditorObjectItem *item = mSelection.first();
        const int handle = findExtraHandle(item, scenePos);
        return handle ? handle : findHandle(item, item->mapFromScene(scenePos));
    }
    if (mSelection.size() > 1) {
        const int handle = findExtraHandle(nullptr, scenePos);
        if (handle)
            return handle;
        const double size = 2.0 * _radius() / zoom();
        for (EditorObjectItem *item : mSelection) {
            if (item->inBoundingPath(item->mapFromScene(scenePos), QSizeF(size, size)))
                return BodyHandle;
        }
    }
    return NoHandle;
}

// Offers the event to the handler, with false marking it as not yet consumed; _tellMouse() passes
// true for events the band has used itself. The cursor is unset first so that a cursor found
// afterwards was set during this event.
bool EditorObjectRubberBand::_forwardMouse(QGraphicsSceneMouseEvent *event)
{
    if (!mEventHandler)
        return false;
    mEventHandler->unsetMouseCursor();
    const bool taken = mEventHandler->mouseEvent(event, false);
    if (taken && mEventHandler->hasMouseCursor())
        setGraphicsViewCursorShape(mEventHandler->mouseCursor());
    return taken;
}

void EditorObjectRubberBand::_tellMouse(QGraphicsSceneMouseEvent *event)
{
    if (mEventHandler)
        mEventHandler->mouseEvent(event, true);
}

// The angle label is a child of the band, so its position has to be given in band coordinates.
QPointF EditorObjectRubberBand::_bandPoint(const QPointF &scenePos) const
{
    return mapFromScene(scenePos);
}

double EditorObjectRubberBand::_pointerAngle(const QPointF &scenePos) const
{
    // 0 straight above the centre, growing clockwise on screen, in whole degrees.
    const QPointF b = mapToScene(QPointF(0, 0));
    // Scene y grows downwards, so a pointer straight above gives atan2 = -90 degrees, which the
    // added quarter turn makes 0. To the right gives 90, below 180 and left 270; the upper left
    // quarter runs from -90 to 0, so the value jumps between 270 and -90 at the left.
    const double a = (std::atan2(scenePos.y() - b.y(), scenePos.x() - b.x()) + M_PI / 2) * 180.0 / M_PI;
    return qRound(a);
}

// Does nothing without a press state, which is the case for a press that hit no handle. Comparing
// only the first object is enough for several, because a gesture moves or turns them together.
void EditorObjectRubberBand::_commitGesture()
{
    if (mSelection.isEmpty() || mPressState.isEmpty())
        return;
    if (mSelection.first()->state(EditorObjectItem::StateType::Full) == mPressState)
        return;
    // The new state becomes the saved one and the timer is stopped before the signal, so the
    // pending-state timer does not report the same change again.
    saveSelectedItemState();
    mPendingTimer->stop();
    Q_EMIT stateChanged();
}

// ---- mouse ----

bool EditorObjectRubberBand::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return false;
    // Outside select mode the band takes no part: the handler gets the event and decides the
    // result.
    if (!mInteractive)
        return _forwardMouse(event);
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove:
        if (event->buttons() == Qt::NoButton)
            return _hover(event);
        return _mouseMove(event);
    case QEvent::GraphicsSceneMousePress:
        if (event->button() == Qt::RightButton)
            return _rightPress(event);
        return _mousePress(event);
    case QEvent::GraphicsSceneMouseRelease:
        return _mouseRelease(event);
    default:
        return false;
    }
}

// The current selection is tested before the other objects, so a grip lying over another object
// still shows its own cursor. An unselected object shows the body cursor, since pressing it can
// select and move it in one drag.
bool EditorObjectRubberBand::_hover(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->scenePos();
    int handle = _selectionHandleAt(p);
    if (handle == NoHandle && _itemAt(p))
        handle = BodyHandle;
    if (handle != NoHandle) {
        setHandleCursor(handle, false);
        _tellMouse(event);
        return true;
    }
    if (mEventHandler) {
        const bool taken = _forwardMouse(event);
        // Falls back to the default when the handler set no cursor, otherwise a resize cursor from
        // the previous hover would remain over empty space.
        if (!taken || !mEventHandler->hasMouseCursor())
            setGraphicsViewCursor(mDefaultCursorShape);
        return taken;
    }
    setGraphicsViewCursor(mDefaultCursorShape);
    return false;
}

bool EditorObjectRubberBand::_rightPress(QGraphicsSceneMouseEvent *event)
{
    // Must come before the selection can change, because the comparison is between the selected
    // object and its own saved state.
    commitStateChange();
    const QPointF p = event->scenePos();
    // A right press on the selection keeps it, so the menu applies to all selected objects.
    // Elsewhere the object under the pointer becomes the whole selection, or the selection is
    // cleared.
    if (mSelection.isEmpty() || _selectionHandleAt(p) == NoHandle) {
        EditorObjectItem *item = _itemAt(p);
        selectItems(item ? QList<EditorObjectItem *>({ item }) : QList<EditorObjectItem *>());
    }
    QPoint global;
    if (mView && mView->viewport())
        global = mView->viewport()->mapToGlobal(mView->mapFromScene(p));
    // Which menu is requested depends on the selection as it stands after the step above.
    if (!mSelection.isEmpty())
        Q_EMIT objectContextMenuRequested(global);
    else
        Q_EMIT contextMenuRequested(global);
    return false;
}

// Decides what the whole gesture will be: it finds the handle under the pointer, reselects if the
// selection was missed, starts the matching guides and records the state that the release compares
// against. Moves and the release rely on the members set here.
bool EditorObjectRubberBand::_mousePress(QGraphicsSceneMouseEvent *event)
{
    // A pending nudge of one object becomes its own state before the gesture.
    commitStateChange();
    const QPointF p = event->scenePos();
    mActiveHandle = NoHandle;
    mPressed = true;
    mForwarding = false;
    mPressPos = p;
    mShiftAtPress = event->modifiers() & Qt::ShiftModifier;
    mControlAtPress = event->modifiers() & Qt::ControlModifier;
    mBodyPress = false;
    mMoved = false;

    bool newSelection = false;
    // The active handle stays NoHandle on this path, so a following drag passes through
    // adjustRect() without effect, and the release skips the geometry and commit steps.
    if (mShiftAtPress || mControlAtPress) {
        // Adds or, with Control, removes the object under the pointer; moves nothing.
        if (EditorObjectItem *hit = _itemAt(p)) {
            if (!mSelection.contains(hit))
                selectItem(hit, false);
            else if (mControlAtPress)
                unselectItem(hit);
        }
    } else if (mSelection.size() == 1) {
        EditorObjectItem *item = mSelection.first();
        // Moves are computed from this saved position plus the whole pointer offset since the
        // press, so rounding and snapping do not add up from step to step.
        item->savePosAndAngle();
        mActiveHandle = findExtraHandle(item, p);
        if (mActiveHandle == NoHandle)
            mActiveHandle = findHandle(item, item->mapFromScene(p));
        if (mActiveHandle == BodyHandle) {
            // Set only when the object was already selected. It separates a click that steps down
            // the stack from the first click that merely selects.
            mBodyPress = true;
            if (mView)
                mPressViewPos = mView->mapFromScene(p);
        }
        newSelection = mActiveHandle == NoHandle;
    } else if (mSelection.size() > 1) {
        mActiveHandle = findExtraHandle(nullptr, p);
        if (mActiveHandle == NoHandle) {
            for (EditorObjectItem *item : mSelection)
                item->savePosAndAngle();
            if (_selectionHandleAt(p) == BodyHandle)
                mActiveHandle = BodyHandle;
        } else if (mActiveHandle == RotateHandle) {
            for (EditorObjectItem *item : mSelection)
                item->savePosAndAngle();
        }
        newSelection = mActiveHandle == NoHandle;
    } else {
        newSelection = true;
    }

    if (newSelection) {
        // Pressing on an unselected object selects it, and the same drag moves it.
        mMarqueeRect = QRectF(p, QSizeF(0, 0));
        mMarqueeItems.clear();
        if (EditorObjectItem *hit = _itemAt(p)) {
            hit->savePosAndAngle();
            // The handle is looked up for the object about to be selected, so a press near its
            // edge can start a resize at once instead of a move.
            mActiveHandle = findHandle(hit, hit->mapFromScene(p));
            selectItems({ hit });
        } else {
            selectItems({});
        }
        if (mSelection.isEmpty()) {
            if (mEventHandler) {
                // Remembered whatever the handler answers, so that the moves and the release of
                // this gesture go to it as well. The early return also skips the fast mode
                // request, and the forwarded release skips the matching leave request.
                mForwarding = true;
                return _forwardMouse(event);
            }
            mMarqueeItem->setItem(mMarqueeRect, {});
            mMarqueeItem->show();
        }
    }

    const bool snap = !(event->modifiers() & Qt::AltModifier);
    if (mSelection.size() == 1) {
        EditorObjectItem *item = mSelection.first();
        // A resize may snap to a size or to an alignment, a move only to an alignment. Turning and
        // the inner handles start neither guide.
        if (mActiveHandle & kResizeBits) {
            mSizeGuide->start(item, snap);
            mAlignGuide->start(item, snap);
        } else if (mActiveHandle == BodyHandle) {
            mAlignGuide->start(item, snap);
        }
    } else {
        mAlignGuide->start(nullptr, false);
    }

    update();
    // Taken after the selection is settled, since selecting another object places the band anew.
    mBandPosAtPress = pos();
    if (mActiveHandle != NoHandle && !mSelection.isEmpty())
        mPressState = mSelection.first()->state(EditorObjectItem::StateType::Full);
    setHandleCursor(mActiveHandle, true);
    _tellMouse(event);
    if (mActiveHandle == RotateHandle) {
        mAngleItem->setPos(_bandPoint(p));
        mAngleItem->setAngle(mSelection.size() == 1 ? int(mSelection.first()->rotation()) : 0);
        mAngleItem->show();
    }
    // Fixes the starting point of the inner handle, because each move passes the total offset
    // since the press.
    if (mActiveHandle == InnerHandle0)
        mInnerHandles[0]->startMovePosition();
    else if (mActiveHandle == InnerHandle1)
        mInnerHandles[1]->startMovePosition();
    Q_EMIT requestEnterFastMode();
    return true;
}

bool EditorObjectRubberBand::_mouseMove(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->scenePos();
    if (!mSelection.isEmpty()) {
        // A click on the selected body moves nothing until the pointer leaves the
        // view pixel it was pressed on.
        if (mBodyPress && !mMoved) {
            // The comparison is in whole view pixels, so the threshold for a drag feels the same
            // at every zoom. Once passed, mMoved stays set and the object can be dragged back to
            // where it started.
            const QPoint view = mView ? mView->mapFromScene(p) : mPressViewPos;
            if (view == mPressViewPos)
                return true;
            mMoved = true;
        }
        bool result = false;
        if (mSelection.size() == 1 && (mActiveHandle == InnerHandle0 || mActiveHandle == InnerHandle1)) {
            EditorObjectRubberBandItemHandleItem *handle = mInnerHandles[mActiveHandle == InnerHandle0 ? 0 : 1];
            if (handle->item()) {
                const QPointF d = p - mPressPos;
                handle->movePosition(d.x(), d.y());
            }
            _tellMouse(event);
            result = true;
        } else {
            adjustRect(mActiveHandle, p);
        }
        if (mActiveHandle == RotateHandle)
            mAngleItem->setPos(_bandPoint(p));
        mAnchorGuide->updateRect();
        return result;
    }
    if (mForwarding)
        return _forwardMouse(event);

    // The marquee keeps the press point as its origin, so its bottom right corner is the previous
    // pointer position; an unchanged pointer needs no new search.
    const QPointF corner = mMarqueeRect.bottomRight();
    if (std::abs(p.x() - corner.x()) <= 1e-12 && std::abs(p.y() - corner.y()) <= 1e-12)
        return false;
    mMarqueeRect.setSize(QSizeF(p.x() - mMarqueeRect.x(), p.y() - mMarqueeRect.y()));
    // The stored size may be negative, and only this copy is normalised. A press at (10, 10) with
    // the pointer at (4, 16) stores size (-6, 6) and searches the rectangle from (4, 10) with size
    // 6 by 6.
    const QRectF area = mMarqueeRect.normalized();
    mMarqueeItems = mLayer->activeItemListInRect(area, true);
    mMarqueeItem->setItem(area, mMarqueeItems);
    _tellMouse(event);
    return true;
}

// Expects the values stored by the press: mPressPos, mBandPosAtPress and the saved position and
// angle of each object. Turning and resizing follow the pointer itself, moving uses its offset
// from the press.
bool EditorObjectRubberBand::adjustRect(int handle, const QPointF &scenePos)
{
    if (mSelection.isEmpty())
        return false;
    if (mSelection.size() > 1) {
        if (handle == BodyHandle) {
            const QPointF d = scenePos - mPressPos;
            setPos(mBandPosAtPress + d);
            for (EditorObjectItem *item : mSelection)
                item->setCenter(item->savedPos() + d);
            return true;
        }
        if (handle == RotateHandle) {
            const QPointF b = pos();
            const double a = _pointerAngle(scenePos);
            // The band is turned first because mapToParent() below uses its rotation to carry each
            // object around the centre. With the band at (100, 100), an object saved at (150, 100)
            // and a = 90, the offset (50, 0) becomes (0, 50) and the object lands at (100, 150).
            setRotation(a);
            for (EditorObjectItem *item : mSelection) {
                item->setCenter(mapToParent(item->savedPos() - b));
                // The band of several objects starts at rotation 0, so the pointer angle is added
                // to each object's own: one saved at 30 ends at 120 for a = 90.
                item->setAngle(int(item->savedAngle() + a));
            }
            mAngleItem->setAngle(int(a));
            return true;
        }
        return false;
    }

    EditorObjectItem *item = mSelection.first();
    if (handle & kResizeBits) {
        // Working in the object's coordinates makes a turned object resize along its own sides
        // rather than along the screen axes.
        const QPointF p = item->mapFromScene(scenePos);
        const QRectF s = item->rect();
        double x = s.x();
        double y = s.y();
        double w = s.width();
        double h = s.height();
        const double dx = p.x() - x;
        const double dy = p.y() - y;
        Qt::Alignment moving;
        Qt::Alignment fixed;
        // Moving the top edge changes both y and height so that the bottom stays put: for y = 0, h
        // = 50 and a pointer at 10 the result is y = 10, h = 40. The horizontal bits are handled
        // separately below, so a corner grip changes both axes.
        if (handle & TopHandle) {
            y += dy;
            h -= dy;
            moving |= Qt::AlignTop;
            fixed |= Qt::AlignBottom;
        } else if (handle & BottomHandle) {
            h = p.y() - y;
            moving |= Qt::AlignBottom;
            fixed |= Qt::AlignTop;
        }
        if (handle & LeftHandle) {
            x += dx;
            w -= dx;
            moving |= Qt::AlignLeft;
            fixed |= Qt::AlignRight;
        } else if (handle & RightHandle) {
            w = p.x() - x;
            moving |= Qt::AlignRight;
            fixed |= Qt::AlignLeft;
        }
        // Width or height may be negative here: a right grip dragged to 20 left of the left edge
        // gives w = -20. The sign is kept rather than normalised, so the grip still names the same
        // stored edge after crossing over.
        QRectF r(x, y, w, h);
        // A square wins over an alignment snap.
        if (!mSizeGuide->adjustRect(r, moving))
            mAlignGuide->adjustRect(r, moving);
        item->setRect(r, fixed);
        mSizeGuide->updateRect();
        mAlignGuide->updateLines(true);
        updateRect();
        // A rectangle flipped through zero shows the mirrored diagonal.
        if (handle & (TopHandle | BottomHandle))
            setHandleCursor(handle, true);
        return true;
    }
    if (handle == BodyHandle) {
        // The guide sees the proposed centre before it is used, and band and object are then given
        // the same value, which keeps the frame on the object.
        QPointF centre = item->savedPos() + (scenePos - mPressPos);
        mAlignGuide->adjustPosition(centre);
        setPos(centre);
        item->setCenter(centre);
        mAlignGuide->updateLines(false);
        for (EditorObjectRubberBandItemHandleItem *inner : mInnerHandles)
            inner->setItem(item);
        return true;
    }
    if (handle == RotateHandle) {
        // For one object the pointer angle is the new rotation itself, not an addition to the old
        // one. It is already in whole degrees, so the conversions to int lose nothing.
        const double a = _pointerAngle(scenePos);
        setRotation(a);
        item->setAngle(int(a));
        mAngleItem->setAngle(int(a));
        Q_EMIT angleChanged(a);
        return true;
    }
    return false;
}

// Selects the next object under the pointer, so repeated clicks cycle through a stack. With four
// objects and the selected one at index 2, the order tried is 1, 0, 3. If no other object is hit
// the selection stays as it is.
void EditorObjectRubberBand::_clickThrough(EditorObjectItem *item, const QPointF &scenePos)
{
    const QList<EditorObjectItem *> items = mLayer->activeItemList(true);
    const int k = items.indexOf(item);
    if (k < 0 || items.size() < 2)
        return;
    // Down from the one below, then round from the top-most.
    QList<int> order;
    for (int i = k - 1; i >= 0; --i)
        order.append(i);
    for (int i = items.size() - 1; i > k; --i)
        order.append(i);
    const double size = 2.0 * _radius() / zoom();
    for (int i : order) {
        EditorObjectItem *other = items.at(i);
        if (other->inBoundingPath(other->mapFromScene(scenePos), QSizeF(size, size))) {
            selectItem(other, true);
            return;
        }
    }
}

bool EditorObjectRubberBand::_mouseRelease(QGraphicsSceneMouseEvent *event)
{
    // A right press does not set mPressed, so its release alone ends here and leaves the selection
    // untouched.
    if (!mPressed)
        return false;
    mPressed = false;
    if (mForwarding) {
        mForwarding = false;
        return _forwardMouse(event);
    }
    const QPointF p = event->scenePos();
    if (mActiveHandle == DeleteHandle) {
        // Wherever the button comes up.
        mLayer->deleteItems(mSelection);
    } else if (!mShiftAtPress && !mControlAtPress) {
        if (mSelection.size() == 1) {
            EditorObjectItem *item = mSelection.first();
            // A click without movement changed no geometry, so it only steps through the stack and
            // has nothing to commit.
            if (mBodyPress && !mMoved) {
                _clickThrough(item, p);
                updateRect();
            } else {
                // The centre and the anchor offset are brought up to date before the commit, so
                // the state compared and reported is the final one.
                item->adjustCenter();
                item->updateAnchorOffset();
                updateRect();
                _commitGesture();
            }
        } else if (mSelection.size() > 1) {
            for (EditorObjectItem *item : mSelection) {
                // A turned line keeps its turn in its end points.
                if (!item->isDiagonalShape() || item->rotation() == 0)
                    continue;
                const QRectF r = item->rect();
                // Both end points are taken in parent coordinates while the turn still applies,
                // then mapped back after the angle is cleared. A line from (-50, 0) to (50, 0)
                // turned by 90 becomes one from (0, -50) to (0, 50). Clearing the angle first
                // would lose the turn.
                const QPointF start = item->mapToParent(r.topLeft());
                const QPointF end = item->mapToParent(r.bottomRight());
                item->setAngle(0);
                const QPointF a = item->mapFromParent(start);
                const QPointF b = item->mapFromParent(end);
                // The size keeps its sign, since a negative width or height is what tells which
                // diagonal the line follows.
                item->setRect(QRectF(a, QSizeF(b.x() - a.x(), b.y() - a.y())));
            }
            for (EditorObjectItem *item : mSelection) {
                item->adjustCenter();
                item->updateAnchorOffset();
            }
            updateRect();
            _commitGesture();
        } else {
            // The marquee selects only now; while it is dragged the objects are just collected. A
            // plain click on empty space collected none and leaves nothing selected.
            selectItems(mMarqueeItems);
        }
    }

    mActiveHandle = NoHandle;
    mPressPos = QPointF();
    mShiftAtPress = false;
    mControlAtPress = false;
    mBodyPress = false;
    mMoved = false;
    mMarqueeRect = QRectF();
    mMarqueeItems.clear();
    // Cleared after the commit, because a later press without a handle does not set it and would
    // otherwise be compared with this gesture's state.
    mPressState.clear();
    mMarqueeItem->hide();
    mAngleItem->hide();
    mAnchorGuide->updateRect();
    mSizeGuide->finish();
    mAlignGuide->finish();
    update();
    setGraphicsViewCursor(mDefaultCursorShape);
    // Gives the pending-state comparison a fresh baseline, also after paths that committed
    // nothing, such as a click or a changed selection.
    saveSelectedItemState();
    _tellMouse(event);
    Q_EMIT requestLeaveFastMode();
    return true;
}

// ---- keys ----

bool EditorObjectRubberBand::keyEvent(QKeyEvent *event)
{
    if (!event)
        return false;
    // Runs for key releases too, so letting go of Alt in the middle of a drag turns snapping on
    // again.
    if (mPressed) {
        // Holding Alt during a drag suspends snapping.
        const bool snap = !bandAltHeld(event);
        mSizeGuide->setGuideEnabled(snap);
        mAlignGuide->setGuideEnabled(snap);
    }
    // Key releases, and all keys while nothing is selected, are left to the handler.
    if (event->type() != QEvent::KeyPress || mSelection.isEmpty())
        return mEventHandler ? mEventHandler->keyEvent(event, false) : false;

    // One view pixel in scene units: at zoom 4 a nudge is 0.25.
    const double s = 1 / zoom();
    QPointF offset;
    switch (event->key()) {
    case Qt::Key_Escape:
        selectItems({});
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        mLayer->deleteItems(mSelection);
        break;
    case Qt::Key_Left:
        offset = QPointF(-s, 0);
        break;
    case Qt::Key_Right:
        offset = QPointF(s, 0);
        break;
    case Qt::Key_Up:
        offset = QPointF(0, -s);
        break;
    case Qt::Key_Down:
        offset = QPointF(0, s);
        break;
    default:
        return mEventHandler ? mEventHandler->keyEvent(event, false) : false;
    }
    // Escape and the delete keys leave the offset null and skip this block, so they do not start
    // the timer.
    if (!offset.isNull()) {
        for (EditorObjectItem *item : mSelection) {
            // Nudges build on the current position, unlike drags, so each key press adds another
            // step.
            item->setCenter(item->pos() + offset);
            item->updateAnchorOffset();
        }
        updateRect();
        // A burst of nudges becomes one state after a pause.
        mPendingTimer->start();
    }
    if (mEventHandler)
        mEventHandler->keyEvent(event, true);
    return true;
}
