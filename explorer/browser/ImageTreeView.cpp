/*
 * Shows a file model as a flat, sortable table of whole rows, in which the first column takes the
 * width the others leave. Columns are fitted to their content when the view is shown and when the
 * model reports that it has finished; between those, a resize changes only the first column.
 * Drags, drops and pastes go through the drag handler and ImageViewFollower.
 */
#include "ImageTreeView.h"

#include "CoTouchScroller.h"
#include "FileDragDropHandler.h"
#include "ImageFileModel.h"
#include "ImageViewFollower.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QPixmap>
#include <QResizeEvent>

ImageTreeView::ImageTreeView(QWidget *parent)
    : QTreeView(parent)
    , mDragDropHandler(new FileDragDropHandler(this))
{
    setSortingEnabled(true);
    setUniformRowHeights(true);
    // Together with the undecorated root this makes the tree a plain list: no branch can be opened
    // and no indicator is drawn.
    setItemsExpandable(false);
    setRootIsDecorated(false);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    // The last column must not take the spare width, because resizeColumns() and resizeEvent()
    // give it to the first.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);

    mDragDropHandler->setOneFolderDropModeEnabled(true);
    connect(mDragDropHandler, &FileDragDropHandler::started, this, &ImageTreeView::onFileCopyMoveStarted);
    connect(mDragDropHandler, &FileDragDropHandler::finished, this, &ImageTreeView::onFileCopyMoveFinished);
    connect(mDragDropHandler, &FileDragDropHandler::processed, this, &ImageTreeView::onFileCopyMoveProcessed);
    connect(mDragDropHandler, &FileDragDropHandler::folderDropped, this, &ImageTreeView::folderDropped);

    new CoTouchScroller(this);
}

void ImageTreeView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
}

void ImageTreeView::setFileModel(ImageFileModel *model)
{
    if (mFileModel)
        disconnect(mFileModel, nullptr, this, nullptr);
    mFileModel = model;
    // The header shows the model's order, so that attaching does not sort again.
    if (model)
        header()->setSortIndicator(model->sortColumn(), model->sortOrder());
    // A view with sorting enabled sorts a newly set model by the header's indicator, so the
    // indicator has to be right before this call.
    setModel(model);
    if (!model)
        return;
    connect(model, &ImageFileModel::rowUpdated, this, &ImageTreeView::onFileModelRowUpdated);
    connect(model, &ImageFileModel::finished, this, &ImageTreeView::onFileModelFinished);
}

QModelIndex ImageTreeView::firstVisibleIndex() const
{
    return indexAt(QPoint(0, 0));
}

void ImageTreeView::resizeColumns()
{
    if (!model())
        return;
    QHeaderView *head = header();
    for (const int column : {1, 3, 4, 5}) {
        // The hint is not positive when there is nothing to measure; the column then keeps its
        // width.
        const int hint = sizeHintForColumn(column);
        if (hint > 0)
            head->resizeSection(column, hint + ColumnPadding);
    }
    // Columns not fitted above, such as column 2, count here with their present width. If the
    // header is 900 wide and the others take 500, the first column gets 400.
    int others = 0;
    for (int column = 1; column < ImageFileModel::ColumnCount; ++column)
        others += head->sectionSize(column);
    head->resizeSection(0, head->width() - others);
}

void ImageTreeView::resizeEvent(QResizeEvent *event)
{
    // The first column absorbs the whole change: from 800 to 900 it grows by 100. The first resize
    // has no valid old width (-1) and is left out, as is a change of height alone.
    const int change = event->size().width() - event->oldSize().width();
    if (model() && event->oldSize().width() >= 0 && change != 0)
        header()->resizeSection(0, header()->sectionSize(0) + change);
    QTreeView::resizeEvent(event);
}

void ImageTreeView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    resizeColumns();
}

void ImageTreeView::onFileModelFinished()
{
    resizeColumns();
}

void ImageTreeView::onFileModelRowUpdated(const QModelIndex &index)
{
    // The whole row, whatever column the index names.
    QRect rect = visualRect(index);
    // Viewport coordinates from 0 to the header's full length cover the visible part of the row at
    // any horizontal scroll position.
    rect.setLeft(0);
    rect.setRight(header()->length());
    if (rect.intersects(viewport()->rect()))
        viewport()->update(rect);
}

// ---------------------------------------------------------------- drag and drop

void ImageTreeView::startDrag(Qt::DropActions)
{
    // Unlike the grid, a drag may start anywhere on a row and carries no picture.
    mDragDropHandler->startDrag(Qt::CopyAction | Qt::MoveAction, QPixmap());
}

void ImageTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    mDragDropHandler->dragEnterEvent(event);
    if (event->isAccepted())
        setState(QAbstractItemView::DraggingState);
}

void ImageTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    mDragDropHandler->dragMoveEvent(event);
}

void ImageTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    mDragDropHandler->dragLeaveEvent(event);
    setState(QAbstractItemView::NoState);
}

void ImageTreeView::dropEvent(QDropEvent *event)
{
    ImageViewFollower::drop(mDragDropHandler, event, mFileModel);
    setState(QAbstractItemView::NoState);
}

void ImageTreeView::pasteFilesFromClipboard()
{
    ImageViewFollower::paste(mDragDropHandler, mFileModel);
}

void ImageTreeView::onFileCopyMoveStarted()
{
    // Forgets the path of the previous run before the first file of this one is processed.
    mLastCopiedPath.clear();
}

void ImageTreeView::onFileCopyMoveProcessed(bool success, const QString &, const QString &dstFilePath)
{
    ImageViewFollower::processed(mFileModel, success, dstFilePath, mLastCopiedPath);
}

void ImageTreeView::onFileCopyMoveFinished()
{
    ImageViewFollower::finished(this, mFileModel, mLastCopiedPath);
}
