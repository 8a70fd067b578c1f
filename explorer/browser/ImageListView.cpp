/*
 * Shows a file model as a grid of equal cells, with the delegate holding the state that decides
 * how they are painted. The setters write to the delegate and then ask for a layout or a repaint,
 * while cell sizes travel from the delegate through onCellSizeChanged() to the model. Scrolling
 * and flashing each switch a delegate state on, and a timer or an animation switches it off again.
 * The drag handler's started, processed and finished signals follow one copy or move through to
 * the last copied path.
 */
#include "ImageListView.h"

#include "CoSys.h"
#include "CoTouchScroller.h"
#include "FileDragDropHandler.h"
#include "ImageFileModel.h"
#include "ImageListItemDelegate.h"
#include "ImageViewFollower.h"

#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>

// The delegate gets no parent and setItemDelegate() takes no ownership, so the destructor has to
// delete it.
ImageListView::ImageListView(QWidget *parent)
    : QListView(parent)
    , mDelegate(new ImageListItemDelegate)
    , mScrollTimer(new QTimer(this))
    , mDragDropHandler(new FileDragDropHandler(this))
    , mFlashAnimation(new QVariantAnimation(this))
{
    connect(mDelegate, &ImageListItemDelegate::cellSizeChanged, this, &ImageListView::onCellSizeChanged);
    setItemDelegate(mDelegate);
    // Moves must arrive without a pressed button too, since mouseMoveEvent() changes the cursor
    // while the mouse only hovers.
    setAttribute(Qt::WA_MouseTracking);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSpacing(mDelegate->cellSpacing());
    setViewMode(QListView::IconMode);
    // Cells keep their places: drags carry files, never reorder the grid.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // Every cell has the delegate's one size.
    setUniformItemSizes(true);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);

    mScrollTimer->setSingleShot(true);
    mScrollTimer->setInterval(ScrollSettleMs);
    connect(mScrollTimer, &QTimer::timeout, this, &ImageListView::onScrollTimerTimeout);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ImageListView::onVerticalScrollChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ImageListView::onHorizontalScrollChanged);

    mDragDropHandler->setOneFolderDropModeEnabled(true);
    connect(mDragDropHandler, &FileDragDropHandler::started, this, &ImageListView::onFileCopyMoveStarted);
    connect(mDragDropHandler, &FileDragDropHandler::finished, this, &ImageListView::onFileCopyMoveFinished);
    connect(mDragDropHandler, &FileDragDropHandler::processed, this, &ImageListView::onFileCopyMoveProcessed);
    connect(mDragDropHandler, &FileDragDropHandler::folderDropped, this, &ImageListView::folderDropped);

    mFlashAnimation->setStartValue(0.0);
    mFlashAnimation->setEndValue(1.0);
    mFlashAnimation->setDuration(FlashDurationMs);
    mFlashAnimation->setLoopCount(1);
    connect(mFlashAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFlash(value.toDouble()); });
    connect(mFlashAnimation, &QVariantAnimation::finished, this, &ImageListView::onFlashAnimationFinished);

    new CoTouchScroller(this);
}

ImageListView::~ImageListView()
{
    delete mDelegate;
}

void ImageListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
}

void ImageListView::setFileModel(ImageFileModel *model)
{
    // Cuts every signal from the old model to this view. The QPointer is null if that model has
    // been destroyed, and then there is nothing to cut.
    if (mFileModel)
        disconnect(mFileModel, nullptr, this, nullptr);
    mFileModel = model;
    setModel(model);
    if (!model)
        return;
    connect(model, &ImageFileModel::rowUpdated, this, &ImageListView::onFileModelRowUpdated);
    // onCellSizeChanged() drops sizes reported while no model is attached, so a new model has to
    // be told the current one.
    onCellSizeChanged(mDelegate->cellSize(), mDelegate->iconStyle().fill);
}

QModelIndex ImageListView::firstVisibleIndex() const
{
    // The first probe lies on the top edge; if it hits the gap between two lines, the second looks
    // further down. With a spacing of 8 the points are (13, 0) and (13, 13). The result is invalid
    // when both miss.
    const int s = spacing();
    const QModelIndex index = indexAt(QPoint(s + 5, 0));
    return index.isValid() ? index : indexAt(QPoint(s + 5, s + 5));
}

// ---------------------------------------------------------------- styles

int ImageListView::scale() const
{
    return mDelegate->scale();
}

void ImageListView::setScale(int scale)
{
    mDelegate->setScale(scale);
    scheduleDelayedItemsLayout();
}

StyleResource::IconStyle ImageListView::iconStyle() const
{
    return mDelegate->iconStyle();
}

void ImageListView::setIconStyle(const StyleResource::IconStyle &style)
{
    mDelegate->setIconStyle(style);
    // A style without spacing puts the cells edge to edge, but the delegate keeps its spacing
    // value for the next style that uses it.
    setSpacing(style.spacing ? mDelegate->cellSpacing() : 0);
    scheduleDelayedItemsLayout();
}

StyleResource::BackgroundStyle ImageListView::backgroundStyle() const
{
    return mDelegate->backgroundStyle();
}

void ImageListView::setBackgroundStyle(const StyleResource::BackgroundStyle &style)
{
    setStyleSheet(QStringLiteral("QListView { ") + style.css + QStringLiteral(" }"));
    mDelegate->setBackgroundStyle(style);
    viewport()->update();
}

void ImageListView::setThumbnailSpacing(int spacing)
{
    mDelegate->setCellSpacing(spacing);
    setSpacing(mDelegate->iconStyle().spacing ? spacing : 0);
}

bool ImageListView::extraInfoEnabled() const
{
    return mDelegate->extraInfoEnabled();
}

void ImageListView::setExtraInfoEnabled(bool enabled)
{
    mDelegate->setExtraInfoEnabled(enabled);
    viewport()->update();
}

void ImageListView::setItemMenuEnabled(bool enabled)
{
    mDelegate->setItemMenuEnabled(enabled);
    viewport()->update();
}

void ImageListView::onCellSizeChanged(QSize cellSize, bool cellFill)
{
    if (!mFileModel)
        return;
    // Thumbnails in device pixels, at the size the cells draw them.
    const qreal s = CoSys::scaleFactor(this);
    // A cell of 256 x 192 at a scale factor of 1.5 asks for 384 x 288 pixels.
    mFileModel->setCellSize(QSize(qRound(cellSize.width() * s), qRound(cellSize.height() * s)), cellFill);
}

// ---------------------------------------------------------------- scrolling and flash

void ImageListView::onVerticalScrollChanged(int value)
{
    if (value == mLastVerticalValue)
        return;
    mLastVerticalValue = value;
    _scrolled();
}

void ImageListView::onHorizontalScrollChanged(int value)
{
    if (value == mLastHorizontalValue)
        return;
    mLastHorizontalValue = value;
    _scrolled();
}

void ImageListView::_scrolled()
{
    // Starting a running timer begins its interval again, so the scrolling state lasts until
    // neither bar has moved for ScrollSettleMs.
    mDelegate->setInScrolling(true);
    mScrollTimer->start();
}

void ImageListView::onScrollTimerTimeout()
{
    // Cells painted during the scroll may lack thumbnails that were not cached, so the visible
    // ones are painted again once the state is off.
    mDelegate->setInScrolling(false);
    viewport()->update();
}

void ImageListView::flashIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The row comes first, because setFlash() repaints nothing while the delegate's row is
    // negative.
    mDelegate->setFlashRow(index.row());
    mFlashAnimation->start();
}

void ImageListView::setFlash(double value)
{
    mFlash = value;
    mDelegate->setFlashValue(value);
    // Repaints just the flashing cell at each step. The flash is kept as a row number, so if rows
    // shift meanwhile it stays at the position and does not follow the file.
    if (model() && mDelegate->flashRow() >= 0)
        update(model()->index(mDelegate->flashRow(), 0));
}

void ImageListView::onFlashAnimationFinished()
{
    // With the row at -1 setFlash() has no cell to repaint, so the whole viewport is updated to
    // clear the last highlight.
    mDelegate->setFlashRow(-1);
    viewport()->update();
}

void ImageListView::onFileModelRowUpdated(const QModelIndex &index)
{
    update(index);
}

// ---------------------------------------------------------------- mouse and keys

void ImageListView::mousePressEvent(QMouseEvent *event)
{
    // Kept for startDrag(), which runs after the mouse has moved on but judges the drag by where
    // the press was.
    mPressPos = event->localPos().toPoint();
    if (event->modifiers() == Qt::NoModifier) {
        const QModelIndex index = indexAt(mPressPos);
        if (index.isValid()) {
            QRect menuRect;
            const QString menuId = mDelegate->checkMenu(index, visualRect(index), mPressPos, menuRect);
            if (!menuId.isEmpty()) {
                // An unselected cell becomes the only selected one. A press on a selected cell
                // leaves a multiple selection whole for the receiver of the signal.
                if (!selectionModel()->isSelected(index)) {
                    clearSelection();
                    setCurrentIndex(index);
                }
                emit itemMenuClicked(index, menuId, menuRect);
                // The base class does not see this press, so it neither changes the selection nor
                // prepares a drag.
                event->ignore();
                return;
            }
        }
    }
    QListView::mousePressEvent(event);
}

void ImageListView::mouseMoveEvent(QMouseEvent *event)
{
    // The open hand marks where a drag can start. In any other state, such as a rubber band
    // selection, the arrow is shown.
    const Qt::CursorShape shape =
        state() == QAbstractItemView::NoState && inDragArea(event->pos()) ? Qt::OpenHandCursor : Qt::ArrowCursor;
    if (shape != mCursorShape) {
        mCursorShape = shape;
        viewport()->setCursor(shape);
    }
    QListView::mouseMoveEvent(event);
}

bool ImageListView::inDragArea(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return false;
    const QRect cell = visualRect(index);
    // A cell of 256 x 192 loses 25 pixels on the left and right and 19 at the top and bottom,
    // which leaves 206 x 154.
    const int dx = int(0.1 * cell.width());
    const int dy = int(0.1 * cell.height());
    return cell.adjusted(dx, dy, -dx, -dy).contains(point);
}

QModelIndex ImageListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The base class goes first; the steps below apply only if it stays on the current row. With
    // four cells to a line, Right on row 3 then leads to row 4. Right on the last row and Left on
    // the first keep the base result.
    const QModelIndex found = QListView::moveCursor(cursorAction, modifiers);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !found.isValid() || found.row() != current.row() || !model())
        return found;
    // No further cell on this line: Left and Right go on in reading order.
    if (cursorAction == MoveRight && current.row() + 1 < model()->rowCount(rootIndex()))
        return model()->index(current.row() + 1, 0, rootIndex());
    if (cursorAction == MoveLeft && current.row() > 0)
        return model()->index(current.row() - 1, 0, rootIndex());
    return found;
}

void ImageListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The scroll bar's extent is taken off whether or not the bar is shown, so its coming and
    // going does not change the row width. A width of 1000 and an extent of 16 give 982.
    mDelegate->setRowWidth(width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) - 2);
}

// ---------------------------------------------------------------- drag and drop

void ImageListView::startDrag(Qt::DropActions)
{
    if (!inDragArea(mPressPos))
        return;
    const QModelIndexList rows = FileDragDropHandler::selectedRows(selectionModel());
    if (rows.isEmpty())
        return;
    QPixmap picture;
    const QImage image = rows.first().data(ImageFileModel::CachedThumbnailRole).value<QImage>();
    if (!image.isNull()) {
        const qreal s = CoSys::scaleFactor(this);
        // Scaled in device pixels, then marked with the ratio: at a factor of 2 the picture fits
        // 160 x 160 pixels and shows at 80 points.
        const int side = int(DragPictureSide * s);
        picture = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation));
        picture.setDevicePixelRatio(s);
    }
    mDragDropHandler->startDrag(Qt::CopyAction | Qt::MoveAction, picture);
}

void ImageListView::dragEnterEvent(QDragEnterEvent *event)
{
    // The handler decides in place of the base class. dragLeaveEvent() and dropEvent() have to end
    // the state set here, or mouseMoveEvent() would go on showing the arrow.
    mDragDropHandler->dragEnterEvent(event);
    if (event->isAccepted())
        setState(QAbstractItemView::DraggingState);
}

void ImageListView::dragMoveEvent(QDragMoveEvent *event)
{
    mDragDropHandler->dragMoveEvent(event);
}

void ImageListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    mDragDropHandler->dragLeaveEvent(event);
    setState(QAbstractItemView::NoState);
}

void ImageListView::dropEvent(QDropEvent *event)
{
    ImageViewFollower::drop(mDragDropHandler, event, mFileModel);
    setState(QAbstractItemView::NoState);
}

void ImageListView::pasteFilesFromClipboard()
{
    ImageViewFollower::paste(mDragDropHandler, mFileModel);
}

void ImageListView::onFileCopyMoveStarted()
{
    // Emptied at the start of each run, so that onFileCopyMoveFinished() cannot pass on a path
    // from an earlier one.
    mLastCopiedPath.clear();
}

void ImageListView::onFileCopyMoveProcessed(bool success, const QString &, const QString &dstFilePath)
{
    ImageViewFollower::processed(mFileModel, success, dstFilePath, mLastCopiedPath);
}

void ImageListView::onFileCopyMoveFinished()
{
    ImageViewFollower::finished(this, mFileModel, mLastCopiedPath);
}
