/*
 * Adds two mouse gestures to a flat tree view. A left press on a visibility box starts a sweep
 * that lasts until release and reports through menuClicked(); other presses on a row go to
 * QTreeView and may become a row drag. During a drag the DraggingState, set on enter and cleared
 * on leave, on drop or at the end of startDrag(), decides whether the drop line is painted. The
 * drop turns the pointer position and the payload into a moveRequested() signal for the listener
 * to carry out.
 */
#include "EditorObjectLayer_TreeView.h"

#include "CoToolTip.h"
#include "CoTouchScroller.h"
#include "EditorObjectItem.h"
#include "EditorObjectLayer_ItemDelegate.h"
#include "EditorObjectLayer_Model.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

EditorObjectLayer_TreeView::EditorObjectLayer_TreeView(QWidget *parent)
    : QTreeView(parent)
    , mDropLine(this)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setDragDropMode(QAbstractItemView::InternalMove);
    // Lets the view take one row's height for all, so the delegate's size hint must not differ by
    // row.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    header()->hide();
    header()->setStretchLastSection(true);
    header()->setDefaultSectionSize(60);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, moves with no button held would not arrive and the box would show no hover
    // cursor or tip.
    setMouseTracking(true);
    new CoTouchScroller(this);
}

EditorObjectLayer_TreeView::~EditorObjectLayer_TreeView() = default;

QRect EditorObjectLayer_TreeView::_visibilityRect(const QModelIndex &index) const
{
    auto *delegate = qobject_cast<EditorObjectLayer_ItemDelegate *>(itemDelegate());
    if (!delegate || !index.isValid())
        return QRect();
    return delegate->visibilityRect(visualRect(index));
}

void EditorObjectLayer_TreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        setCurrentIndex(QModelIndex());
        event->ignore();
        return;
    }
    const QRect box = _visibilityRect(index);
    auto *item = static_cast<EditorObjectItem *>(index.data(Qt::UserRole).value<void *>());
    if (item && !box.isNull() && box.contains(event->pos())) {
        event->accept();
        viewport()->setCursor(Qt::ClosedHandCursor);
        mPressing = true;
        // Fixed for the whole sweep: starting on a visible object gives false, and the boxes
        // passed later get false too. It is read before the signal, whose handler may change the
        // object.
        mPressValue = !item->isVisible();
        mLastRow = index.row();
        Q_EMIT menuClicked(index, VisibilityMenu, mPressValue);
        return;
    }
    QTreeView::mousePressEvent(event);
}

void EditorObjectLayer_TreeView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    const QRect box = _visibilityRect(index);
    const bool inBox = !box.isNull() && box.contains(event->pos());
    if (!inBox) {
        CoToolTip::showText(QPoint(), QString(), this);
    } else if (mPressing) {
        // Leaving and re-entering the same box repeats nothing; going from row 2 to 3 and back to
        // 2 reports 3, then 2 again.
        if (index.row() != mLastRow) {
            mLastRow = index.row();
            Q_EMIT menuClicked(index, VisibilityMenu, mPressValue);
        }
    } else {
        CoToolTip::showText(viewport()->mapToGlobal(box.topRight()) + QPoint(6, -12), tr("cmd/showhide"), this);
        viewport()->setCursor(Qt::PointingHandCursor);
    }
    // QTreeView must not see the moves of a sweep, or it could select rows or start a drag.
    if (mPressing) {
        event->accept();
        return;
    }
    if (!inBox)
        viewport()->setCursor(Qt::ArrowCursor);
    QTreeView::mouseMoveEvent(event);
}

void EditorObjectLayer_TreeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (mPressing && event->button() == Qt::LeftButton) {
        mPressing = false;
        event->accept();
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void EditorObjectLayer_TreeView::startDrag(Qt::DropActions)
{
    if (!model() || !selectionModel())
        return;
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(rows));
    const QImage icon = rows.first().data(Qt::DecorationRole).value<QImage>();
    if (!icon.isNull())
        drag->setPixmap(QPixmap::fromImage(icon));
    // Blocks until the drag ends. Unlike the base version, nothing is removed after a move, since
    // restacking is left to the moveRequested() listener.
    drag->exec(Qt::MoveAction);
    setState(NoState);
    viewport()->update();
}

void EditorObjectLayer_TreeView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    // Only the presence of a payload is checked; its text is parsed at the drop.
    if (!mime || mime->data(EditorObjectLayer_Model::MimeType).isEmpty()) {
        event->ignore();
        return;
    }
    setState(DraggingState);
    event->accept();
}

void EditorObjectLayer_TreeView::dragMoveEvent(QDragMoveEvent *event)
{
    mDropLine.dragMove(event);
}

void EditorObjectLayer_TreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    mDropLine.leave();
    setState(NoState);
    viewport()->update();
}

void EditorObjectLayer_TreeView::dropEvent(QDropEvent *event)
{
    event->ignore();
    const int rows = model() ? model()->rowCount() : 0;
    const QModelIndex index = indexAt(event->pos());
    // Below the last row, and between the rows' edges, the object goes one place
    // above the bottom one.
    int target = rows - 1;
    if (index.isValid()) {
        switch (RowDropLine::position(event->pos(), visualRect(index))) {
        case RowDropLine::AboveRow:
            target = index.row();
            break;
        case RowDropLine::BelowRow:
            target = index.row() + 1;
            break;
        case RowDropLine::OffRow:
            break;
        }
    }
    QModelIndex source;
    const QMimeData *mime = event->mimeData();
    const int first = mime ? EditorObjectLayer_Model::firstRowOfPayload(mime->data(EditorObjectLayer_Model::MimeType))
                           : -1;
    if (first >= 0) {
        // A number beyond the rows gives an invalid index, which moves nothing.
        if (model())
            source = model()->index(first, 0);
        // Taking the object out shifts the rows below it up. Dropping row 1 below row 3 gives 4,
        // then 3; dropping row 4 above row 1 stays 1.
        if (first < target)
            --target;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    mDropLine.drop();
    setState(NoState);
    viewport()->update();
    // Sent last, when the view has left its drag state, because the listener may reset the model.
    // The index is invalid for a malformed payload, so listeners must check it.
    Q_EMIT moveRequested(source, target);
}

void EditorObjectLayer_TreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // Opened after the base has painted: the line lies over the rows, and a widget takes one
    // active painter at a time.
    QPainter painter(viewport());
    paintDropIndicator(&painter);
}

void EditorObjectLayer_TreeView::paintDropIndicator(QPainter *painter)
{
    if (state() == DraggingState)
        mDropLine.paint(painter);
}
