/*
 * Shows a model's rows as one horizontal line of cells and turns pointer, key and drag events into
 * selection changes, row removals and row moves. QListView supplies layout, hit testing and
 * selection, while an HIconListItemDelegate and an HIconListModel, found by cast when needed,
 * supply cell geometry and rows. Horizontal scrolling puts the delegate into a scrolling state
 * that a timer ends, and the remove button and tool tip stay away meanwhile. A drag runs through
 * startDrag, dragEnterEvent and dragMoveEvent to dropEvent or dragLeaveEvent, which share the
 * dragged row range, the internal flag and the indicator rectangle.
 */
#include "HIconListView.h"

#include "AutoScroller.h"
#include "CoIconButton.h"
#include "CoSandbox.h"
#include "CoSys.h"
#include "CoToolTip.h"
#include "CoTouchScroller.h"
#include "HIconListItemDelegate.h"
#include "HIconListModel.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Gap in pixels that showRemoveButton leaves between the button and the cell's top and right
// edges.
constexpr int kRemoveButtonMargin = 3;
// Side, in logical pixels, of the square a drag's thumbnail is fitted into.
constexpr int kDragPixmapSide = 64;
} // namespace

HIconListView::HIconListView(QWidget *parent)
    : QListView(parent)
    , mScrollTimer(new QTimer(this))
    , mRemoveButton(nullptr)
    , mAutoScroller(new AutoScroller(this))
{
    // Without tracking, moves arrive only while a button is held, yet the remove button and the
    // tool tip follow plain hovering.
    setMouseTracking(true);
    // Hover events mark the cell under the pointer for the delegate (its name band).
    viewport()->setAttribute(Qt::WA_Hover, true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setViewMode(QListView::IconMode);
    // Icon mode lays cells out from left to right; without wrapping they stay in one row, so extra
    // cells extend the horizontal scroll range.
    setWrapping(false);
    setResizeMode(QListView::Adjust);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Comes after the view mode, because switching to icon mode turns dragging and drops on. Both
    // stay off until a caller picks another mode.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    mScrollTimer->setSingleShot(true);
    mScrollTimer->setInterval(ScrollSettleMs);
    connect(mScrollTimer, &QTimer::timeout, this, &HIconListView::onScrollTimerTimeout);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &HIconListView::onHorizontalScrollChanged);

    // A child of the viewport, so its position is in the same coordinates as visualRect and
    // indexAt.
    mRemoveButton = new CoIconButton(QStringLiteral("common_list_remove"), viewport());
    mRemoveButton->setObjectName(QStringLiteral("removeButton"));
    mRemoveButton->setStyleSheet(QStringLiteral("padding: 2px;"));
    mRemoveButton->setIconModeBox();
    mRemoveButton->adjustSize();
    mRemoveButton->hide();
    // eventFilter sees the button's events before the button does, which is how a click on it
    // becomes a removal.
    mRemoveButton->installEventFilter(this);

    // The shortcut context limits both keys to the time when the strip or one of its children has
    // the focus, so they don't act on other widgets of the window.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete)}) {
        auto *action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, &HIconListView::removeSelectedFiles);
        addAction(action);
    }

    new CoTouchScroller(this);
}

HIconListView::~HIconListView() = default;

// ------------------------------------------------------------ model and delegate

HIconListModel *HIconListView::listModel() const
{
    // Null without a model and also for a model of another class, so callers test the result.
    return qobject_cast<HIconListModel *>(model());
}

HIconListItemDelegate *HIconListView::listItemDelegate() const
{
    return qobject_cast<HIconListItemDelegate *>(itemDelegate());
}

void HIconListView::setListModel(HIconListModel *model)
{
    // Cuts the tie to the previous model, whose later loads must not select rows here. On the
    // first call the connection is still empty and this does nothing.
    disconnect(mRowsLoaded);
    setModel(model);
    // Rows a load inserts later are selected as a drop's are at once.
    if (model)
        mRowsLoaded = connect(model, &HIconListModel::rowsLoaded, this, &HIconListView::selectInsertedRows);
    hideRemoveButton();
    // The model learns its cell size only through onCellSizeChanged, so the delegate's present
    // size is pushed now instead of at its next change.
    if (const HIconListItemDelegate *delegate = listItemDelegate())
        onCellSizeChanged(delegate->cellSize(), delegate->cellFill());
}

void HIconListView::setListItemDelegate(HIconListItemDelegate *delegate)
{
    // Must come before setItemDelegate, after which the lookup returns the new delegate. Setting
    // the same delegate twice also ends with one connection instead of two.
    if (HIconListItemDelegate *previous = listItemDelegate())
        disconnect(previous, nullptr, this, nullptr);
    setItemDelegate(delegate);
    if (!delegate)
        return;
    connect(delegate, &HIconListItemDelegate::cellSizeChanged, this, &HIconListView::onCellSizeChanged);
    // Brushes the theme set before the delegate arrived.
    if (mItemBorder.style() != Qt::NoBrush)
        delegate->setBorder(mItemBorder);
    // A brush whose style is still the default NoBrush counts as never set, and the delegate then
    // keeps its own.
    if (mItemSelectionBorder.style() != Qt::NoBrush)
        delegate->setSelectionBorder(mItemSelectionBorder);
    if (mItemMenuBackground.style() != Qt::NoBrush)
        delegate->setMenuBackground(mItemMenuBackground);
    if (mItemMenuSelectionBackground.style() != Qt::NoBrush)
        delegate->setMenuSelectionBackground(mItemMenuSelectionBackground);
}

void HIconListView::setCellSize(int width, int height)
{
    // Kept even when a delegate is installed, as the answer cellSize falls back on without one.
    mCellSize = QSize(width, height);
    // With a delegate, the model and the layout follow through its cellSizeChanged signal and
    // onCellSizeChanged; without one only the size hint depends on the value.
    if (HIconListItemDelegate *delegate = listItemDelegate())
        delegate->setCellSize(mCellSize);
    else
        updateGeometry();
}

QSize HIconListView::cellSize() const
{
    if (const HIconListItemDelegate *delegate = listItemDelegate())
        return delegate->cellSize();
    return mCellSize;
}

void HIconListView::setCellMenuRect(const QRect &rect)
{
    // The rectangle is relative to a cell's top-left corner; mousePressEvent shifts it to the cell
    // under the pointer.
    mCellMenuRect = rect;
    if (HIconListItemDelegate *delegate = listItemDelegate())
        delegate->setCellMenuRect(rect);
}

QRect HIconListView::cellMenuRect() const
{
    if (const HIconListItemDelegate *delegate = listItemDelegate())
        return delegate->cellMenuRect();
    return mCellMenuRect;
}

void HIconListView::setBypassKeyList(const QList<int> &keys)
{
    mBypassKeys = keys;
}

void HIconListView::onCellSizeChanged(QSize cellSize, bool cellFill)
{
    if (HIconListModel *m = listModel()) {
        // The model gets the size multiplied by the scale factor: 100 by 80 at a factor of 1.5
        // becomes 150 by 120.
        const qreal s = CoSys::scaleFactor(this);
        m->setCellSize(QSize(qRound(cellSize.width() * s), qRound(cellSize.height() * s)), cellFill);
    }
    // Every cell takes the new size.
    scheduleDelayedItemsLayout();
    // sizeHint is built from the cell height, so the surrounding layout has to ask for it again.
    updateGeometry();
}

QSize HIconListView::sizeHint() const
{
    // Only the width of the base hint is used. A cell height of 100 with a spacing of 5 gives 100
    // + 10 + 14 = 124.
    const QSize hint = QListView::sizeHint();
    return QSize(hint.width(), cellSize().height() + 2 * spacing() + 14);
}

// ------------------------------------------------------------------ brushes

void HIconListView::setItemBorder(const QBrush &brush)
{
    // Remembered as well as passed on, so that setListItemDelegate can give it to a delegate
    // installed later. The other brush setters do the same.
    mItemBorder = brush;
    if (HIconListItemDelegate *delegate = listItemDelegate())
        delegate->setBorder(brush);
}

void HIconListView::setItemSelectionBorder(const QBrush &brush)
{
    mItemSelectionBorder = brush;
    if (HIconListItemDelegate *delegate = listItemDelegate())
        delegate->setSelectionBorder(brush);
}

void HIconListView::setItemMenuBackground(const QBrush &brush)
{
    mItemMenuBackground = brush;
    if (HIconListItemDelegate *delegate = listItemDelegate())
        delegate->setMenuBackground(brush);
}

void HIconListView::setItemMenuSelectionBackground(const QBrush &brush)
{
    mItemMenuSelectionBackground = brush;
    if (HIconListItemDelegate *delegate = listItemDelegate())
        delegate->setMenuSelectionBackground(brush);
}

// -------------------------------------------------------- scrolling and hover

void HIconListView::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // The toolkit's own rule: a turn is horizontal when its x part dominates.
    if (qAbs(angle.x()) <= qAbs(angle.y())) {
        // The vertical turn is replayed with its y part as x, so (0, -120) becomes (-120, 0) and
        // the base class moves the horizontal bar. The pixel delta is left empty, so the angle
        // alone gives the distance.
        QWheelEvent sideways(QPointF(event->position().toPoint()), QPointF(event->globalPosition().toPoint()),
                             QPoint(), QPoint(angle.y(), 0), event->buttons(), event->modifiers(), event->phase(),
                             event->inverted(), event->source());
        QListView::wheelEvent(&sideways);
        // The original event takes over the copy's outcome; a turn the base class left ignored can
        // then still travel on to the parent.
        event->setAccepted(sideways.isAccepted());
    } else {
        QListView::wheelEvent(event);
    }
    // The cells may have moved under a resting pointer. If the bar moved,
    // onHorizontalScrollChanged has already run and set the scrolling state, so the tip is hidden;
    // a turn at the end of the bar leaves it showing.
    const QModelIndex index = indexAt(event->position().toPoint());
    const HIconListItemDelegate *delegate = listItemDelegate();
    updateToolTip(index.isValid() && !(delegate && delegate->isInScrolling()), index);
}

void HIconListView::onHorizontalScrollChanged(int value)
{
    if (value == mLastScrollValue)
        return;
    mLastScrollValue = value;
    if (HIconListItemDelegate *delegate = listItemDelegate())
        delegate->setInScrolling(true);
    // Neither the remove button nor a tip rides along with the cells.
    if (mRemoveButtonEnabled)
        hideRemoveButton();
    // Starting a running timer begins its interval again, so the scrolling state ends only after
    // ScrollSettleMs (100 ms) without a change of value.
    mScrollTimer->start();
}

void HIconListView::onScrollTimerTimeout()
{
    if (HIconListItemDelegate *delegate = listItemDelegate())
        delegate->setInScrolling(false);
    // Cells painted during the scroll are painted once more in the settled state.
    viewport()->update();
}

void HIconListView::mouseMoveEvent(QMouseEvent *event)
{
    if (const HIconListItemDelegate *delegate = listItemDelegate()) {
        const QModelIndex index = indexAt(event->pos());
        // Between cells, or while the strip still scrolls, both hover helpers are taken away
        // instead of being moved.
        if (!delegate->isInScrolling() && index.isValid()) {
            if (mRemoveButtonEnabled)
                showRemoveButton(index);
            updateToolTip(true, index);
        } else {
            if (mRemoveButtonEnabled)
                hideRemoveButton();
            updateToolTip(false, QPersistentModelIndex());
        }
    }
    QListView::mouseMoveEvent(event);
}

void HIconListView::updateToolTip(bool show, const QPersistentModelIndex &index)
{
    if (!mToolTipEnabled)
        return;
    if (show && index.isValid()) {
        const QRect cell = visualRect(index);
        const QPoint anchor = viewport()->mapToGlobal(cell.bottomLeft() - QPoint(0, ToolTipRise));
        // The cell is in viewport coordinates, and the viewport's offset turns it into those of
        // the strip, which is the widget passed along.
        CoToolTip::showText(anchor, index.data(HIconListModel::StripNameRole).toString(), this,
                            cell.translated(viewport()->pos()), -1);
    } else {
        CoToolTip::showText(QPoint(0, 0), QString(), nullptr, QRect());
    }
}

void HIconListView::showRemoveButton(const QPersistentModelIndex &index)
{
    // Moves inside the cell that already shows the button end here, so the button isn't placed
    // again for every mouse event.
    if (index == mHoveredIndex && mRemoveButton->isVisible())
        return;
    mHoveredIndex = index;
    const QRect cell = visualRect(index);
    // QRect::right() is the last pixel inside, hence width() - 1. A cell ending at 199 and a
    // button 20 wide give 199 - 3 - 19 = 177, so the button covers 177 to 196.
    mRemoveButton->move(cell.right() - kRemoveButtonMargin - (mRemoveButton->width() - 1),
                        cell.top() + kRemoveButtonMargin);
    mRemoveButton->show();
    mRemoveButton->raise();
}

void HIconListView::setRemoveButtonEnabled(bool enabled)
{
    mRemoveButtonEnabled = enabled;
    // Hidden when switching on as well; the next mouse move over a cell brings it up.
    hideRemoveButton();
}

void HIconListView::hideRemoveButton()
{
    mRemoveButton->hide();
    // Keeps hoveredIndex in step with the hidden button, and makes showRemoveButton place it
    // afresh even for the same cell.
    mHoveredIndex = QPersistentModelIndex();
}

void HIconListView::enterEvent(QEvent *event)
{
    QListView::enterEvent(event);
}

void HIconListView::leaveEvent(QEvent *event)
{
    // Moving onto the remove button stays inside the strip, so this runs only when the pointer
    // leaves the strip as a whole.
    hideRemoveButton();
    updateToolTip(false, QPersistentModelIndex());
    QListView::leaveEvent(event);
}

void HIconListView::showEvent(QShowEvent *event)
{
    // The cell hovered before the strip was hidden need not be under the pointer now.
    hideRemoveButton();
    QListView::showEvent(event);
}

// ------------------------------------------------------- presses, keys, removal

void HIconListView::mousePressEvent(QMouseEvent *event)
{
    const HIconListItemDelegate *delegate = listItemDelegate();
    if (delegate && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        const QModelIndex index = indexAt(event->pos());
        const QRect hot = delegate->cellMenuRect();
        // A null rectangle means the cells have no menu area. With a cell at (210, 5) and an area
        // at (70, 0) in it, sized 30 by 20, the press must fall into the 30 by 20 pixels from
        // (280, 5). Such a press never reaches the base class, so it starts no drag. An unselected
        // row is selected before the signal goes out, and a larger selection that already holds
        // the row is kept.
        if (index.isValid() && !hot.isNull() && hot.translated(visualRect(index).topLeft()).contains(event->pos())) {
            if (!selectionModel()->isSelected(index))
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            event->accept();
            emit cellMenuClicked(index, event->globalPos());
            return;
        }
    }
    if (mPressPicksOneOfAll && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && model()
        && model()->rowCount() > 1) {
        // Narrowing the selection before the base class sees the press means that a drag begun by
        // it carries this one row. With a single row there is nothing to narrow, hence the test
        // for more than one.
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid() && selectionModel()->selectedRows().size() == model()->rowCount())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QListView::mousePressEvent(event);
}

void HIconListView::keyPressEvent(QKeyEvent *event)
{
    // QWidget's handler ignores such a key, which lets it travel to the parent; QListView's would
    // use it for moving or searching.
    if (mBypassKeys.contains(event->key()))
        QWidget::keyPressEvent(event);
    else
        QListView::keyPressEvent(event);
}

bool HIconListView::eventFilter(QObject *watched, QEvent *event)
{
    // The base class filters events for its own purposes too, so other watched objects are left to
    // it.
    if (watched != mRemoveButton)
        return QListView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Converted to viewport coordinates, which indexAt expects, and taken before the removal,
        // because the same point is looked up again afterwards.
        const QPoint at = mRemoveButton->mapToParent(mouse->pos());
        // A press dragged off the button before release removes nothing.
        if (mRemoveButton->rect().contains(mouse->pos())) {
            const QModelIndex index = indexAt(at);
            // On an unselected cell the button removes that cell alone; on a selected one it
            // removes the whole selection.
            if (index.isValid() && !selectionModel()->isSelected(index))
                selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
            removeSelectedFiles();
        }
        // The cell that slid under the pointer takes the button.
        const QModelIndex next = indexAt(at);
        if (next.isValid() && mRemoveButtonEnabled)
            showRemoveButton(next);
        // The button still handles the release itself, so it doesn't stay pressed.
        return false;
    }
    case QEvent::MouseMove:
        // Swallowed here, so that moves over the button don't go on to the strip's own hover
        // handling.
        return true;
    case QEvent::Wheel:
        // On to the strip, which scrolls.
        event->ignore();
        return false;
    default:
        return false;
    }
}

QList<int> HIconListView::_selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : indexes) {
        if (index.column() == 0 && !rows.contains(index.row()))
            rows << index.row();
    }
    // Selected indexes come in no promised order. removeSelectedFiles needs ascending rows to find
    // its runs, and startDrag takes the first and last entries as the ends of the range.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void HIconListView::selectInsertedRows(int first, int last)
{
    QAbstractItemModel *rows = model();
    QItemSelectionModel *selection = selectionModel();
    if (!rows || !selection)
        return;
    setFocus(Qt::OtherFocusReason);
    selection->clear();
    for (int row = first; row <= last; ++row)
        selection->select(rows->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Neither select nor clear is asked for, so the rows selected above stay and only the current
    // row changes.
    selection->setCurrentIndex(rows->index(first, 0), QItemSelectionModel::Current);
    scrollTo(rows->index(first, 0), QAbstractItemView::EnsureVisible);
}

void HIconListView::removeSelectedFiles()
{
    if (!model())
        return;
    // The numbers are gathered before anything is removed, because each removal changes the
    // selection.
    const QList<int> rows = _selectedRows();
    if (rows.isEmpty())
        return;
    // Every row selected: the strip is emptied, as by Remove All.
    if (rows.size() == model()->rowCount() && !mayRemoveAll())
        return;
    // Runs of consecutive rows, removed from the last to the first so that the
    // numbers of the runs still to go stay valid. A contiguous selection is one run.
    QList<QPair<int, int>> runs;
    // Each run is a first row and a count, and a row joins the last run when it equals their sum.
    // Rows 1, 2, 3 and 7 give (1, 3) and (7, 1): row 3 joins because 1 + 2 = 3, and row 7 starts a
    // run because 1 + 3 = 4.
    for (int row : rows) {
        if (!runs.isEmpty() && runs.last().first + runs.last().second == row)
            ++runs.last().second;
        else
            runs.append(qMakePair(row, 1));
    }
    for (int i = runs.size() - 1; i >= 0; --i)
        model()->removeRows(runs.at(i).first, runs.at(i).second);
    // The button's cell may be gone; after a click on the button, eventFilter shows it again on
    // the cell now under the pointer.
    hideRemoveButton();
}

void HIconListView::removeAllFiles()
{
    // mayRemoveAll isn't consulted here, so a caller that wants the question asked does so first.
    if (model() && model()->rowCount() > 0)
        model()->removeRows(0, model()->rowCount());
}

// ------------------------------------------------------------- drag and drop

void HIconListView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    const QList<int> rows = _selectedRows();
    // Cleared first, so that a drag that doesn't get started leaves no earlier range behind.
    mDragFirstRow = -1;
    mDragLastRow = -1;
    if (rows.isEmpty() || !model())
        return;
    // dragMoveEvent refuses drops into this range, and dropEvent passes it to moveRows.
    mDragFirstRow = rows.first();
    mDragLastRow = rows.last();
    QModelIndexList indexes;
    for (int row : rows)
        indexes << model()->index(row, 0);
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag object takes ownership of the data.
    drag->setMimeData(data);
    // The lowest dragged row lends its picture. If its image is null, the drag goes ahead without
    // a pixmap.
    const QImage thumbnail = indexes.first().data(HIconListModel::StripCachedThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Fitted in device pixels to stay sharp: at a ratio of 2 the image fills up to 128 by 128
        // pixels and is shown at up to 64 by 64.
        QPixmap pixmap = QPixmap::fromImage(thumbnail.scaled(QSize(kDragPixmapSide, kDragPixmapSide) * ratio,
                                                             Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        drag->setPixmap(pixmap);
        // The pixmap's width counts device pixels, so the centre is divided by the ratio: 128 wide
        // at a ratio of 2 gives 64 / 2 = 32.
        drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2) / ratio);
    }
    // Returns when the drag is over, so the state is reset below even if the drop went to another
    // widget or was cancelled.
    drag->exec(Qt::LinkAction, Qt::LinkAction);
    setState(NoState);
    viewport()->update();
}

bool HIconListView::isInternalDrag(const QDropEvent *event) const
{
    // The source is null for a drag from another program, so such a drag counts as external.
    return event->source() == this;
}

QModelIndex HIconListView::findIndexAt(const QPoint &p) const
{
    const QModelIndex at = indexAt(p);
    if (at.isValid())
        return at;
    const QModelIndex left = indexAt(p - QPoint(spacing(), 0));
    const QModelIndex right = indexAt(p + QPoint(spacing(), 0));
    // In a gap the nearer cell wins and a tie goes to the right. With the left cell ending at 99
    // and the right one starting at 110, x = 104 compares 5 with 6 and picks left, while 105
    // compares 6 with 5 and picks right.
    if (left.isValid() && right.isValid())
        return p.x() - visualRect(left).right() >= visualRect(right).left() - p.x() ? right : left;
    return left.isValid() ? left : right;
}

QAbstractItemView::DropIndicatorPosition HIconListView::position(const QPoint &p, const QRect &r,
                                                                 const QModelIndex &index) const
{
    Q_UNUSED(index)
    if (p.x() - r.left() < 2)
        return AboveItem;
    // The edge tests ignore y and also hold outside the cell, where the difference is negative.
    // That is how points in the gaps, which findIndexAt assigns to a neighbour, get a side.
    if (r.right() - p.x() < 2)
        return BelowItem;
    // The inner part is split at the middle: a cell from 100 to 199 has its middle at 149, so 148
    // means before and 149 after. Points on or beyond the top or bottom edge are not strictly
    // inside and end as OnViewport.
    if (r.contains(p, true))
        return p.x() < (r.left() + r.right()) / 2 ? AboveItem : BelowItem;
    return OnViewport;
}

void HIconListView::_setDropIndicator(const QRect &rect)
{
    // Drag moves come in quick succession, and most of the repaints would show the same line.
    if (rect == mDropIndicator)
        return;
    mDropIndicator = rect;
    viewport()->update();
}

void HIconListView::dragEnterEvent(QDragEnterEvent *event)
{
    // Refused until shown to be usable, so the early return below leaves the drag rejected.
    event->ignore();
    mInternalDrag = isInternalDrag(event);
    if (!mInternalDrag) {
        HIconListModel *m = listModel();
        if (!m || !event->mimeData() || !m->isDropAcceptable(*event->mimeData()))
            return;
    }
    // paintDropIndicator draws only in this state.
    setState(DraggingState);
    event->accept();
}

void HIconListView::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
    const QPoint p = event->posF().toPoint();
    QRect indicator;
    const QModelIndex target = findIndexAt(p);
    if (target.isValid()) {
        const QRect r = visualRect(target);
        const int row = target.row();
        switch (position(p, r, target)) {
        case AboveItem:
            // A block can't go where it already lies. For dragged rows 2 to 4, the places before
            // rows 2, 3, 4 and 5 are refused, since each would leave the order as it is.
            if (!(mInternalDrag && row >= mDragFirstRow && row <= mDragLastRow + 1)) {
                indicator = QRect(r.left() - spacing() / 2, r.top(), 0, r.height());
                event->accept();
            }
            break;
        case BelowItem:
            // The same rule seen from the other side: for rows 2 to 4, the places after rows 1 to
            // 4 are refused.
            if (!(mInternalDrag && row >= mDragFirstRow - 1 && row <= mDragLastRow)) {
                // The extra 1 makes up for right() being the last pixel, so both neighbours name
                // the same x. With a spacing of 10, a cell ending at 99 gives 99 + 5 + 1 = 105,
                // and the next, starting at 110, gives 110 - 5 = 105.
                indicator = QRect(r.right() + spacing() / 2 + 1, r.top(), 0, r.height());
                event->accept();
            }
            break;
        default:
            break;
        }
    } else if (!mInternalDrag) {
        // Dropped past the cells: appended.
        event->accept();
    }
    // Still null when no place between cells was accepted, which wipes the line of an earlier
    // move.
    _setDropIndicator(indicator);
    event->setDropAction(mInternalDrag ? Qt::MoveAction : Qt::CopyAction);
    if (mAutoScroller->shouldAutoScroll(p))
        mAutoScroller->startAutoScroll();
}

void HIconListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    mAutoScroller->stopAutoScrollDelayed();
    _endDrag();
}

void HIconListView::_endDrag()
{
    setState(NoState);
    mDropIndicator = QRect();
    viewport()->update();
}

void HIconListView::dropEvent(QDropEvent *event)
{
    event->ignore();
    const QPoint p = event->posF().toPoint();
    const QModelIndex target = findIndexAt(p);
    // The row to insert before. It stays -1 when no side of a cell was hit, and an internal drag
    // then moves nothing.
    int row = -1;
    if (target.isValid()) {
        switch (position(p, visualRect(target), target)) {
        case AboveItem:
            row = target.row();
            break;
        case BelowItem:
            row = target.row() + 1;
            break;
        default:
            break;
        }
    } else if (mInternalDrag) {
        // An internal drag let go past the cells changes nothing, and the event stays ignored.
        mAutoScroller->stopAutoScroll();
        _endDrag();
        return;
    }

    HIconListModel *m = listModel();
    if (mInternalDrag) {
        if (m && row >= 0 && mDragFirstRow >= 0 && mDragLastRow >= 0)
            m->moveRows(mDragFirstRow, mDragLastRow, row);
    } else if (m && event->mimeData()
               && (!mAskDirPermission || CoSandbox::instance()->askForAccessMimeData(event->mimeData()))) {
        int first = -1;
        int last = -1;
        // The inserted range is read from first and last only when the count is above zero.
        if (m->loadMimeData(*event->mimeData(), row, &first, &last) > 0) {
            setFocus(Qt::OtherFocusReason);
            selectionModel()->clearSelection();
            selectionModel()->select(QItemSelection(m->index(first, 0), m->index(last, 0)),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // NoUpdate makes the first new row current without touching the selection just made.
            selectionModel()->setCurrentIndex(m->index(first, 0), QItemSelectionModel::NoUpdate);
            scrollTo(m->index(first, 0), QAbstractItemView::EnsureVisible);
        }
    }
    // The source is told of a link, because one that is told of a move may delete its data.
    event->setDropAction(Qt::LinkAction);
    event->accept();
    mAutoScroller->stopAutoScroll();
    _endDrag();
}

// ------------------------------------------------------------------ painting

void HIconListView::paintEvent(QPaintEvent *event)
{
    // The cells are painted first so that the indicator lies on top. The base class's painter has
    // ended by then, and a second one may be opened on the viewport.
    QListView::paintEvent(event);
    QPainter painter(viewport());
    paintDropIndicator(&painter);
}

void HIconListView::paintDropIndicator(QPainter *painter)
{
    if (state() != DraggingState || mDropIndicator.isNull())
        return;
    // The cells shift under the pointer while the strip scrolls by itself, so the stored place is
    // outdated; the next drag move works it out again.
    if (mAutoScroller->isScrolling()) {
        mDropIndicator = QRect();
        return;
    }
    QStyleOption option;
    option.initFrom(this);
    // The zero-width rectangle becomes a line two pixels wide around the gap's x: 105 is drawn on
    // columns 104 and 105.
    option.rect = QRect(mDropIndicator.left() - 1, mDropIndicator.top(), 2, mDropIndicator.height());
    painter->setBrush(QBrush(Qt::black));
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, painter, this);
}
