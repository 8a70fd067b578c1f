// The viewer tab's selection, information pane, model events, sorting, filters,
// counts, empty-folder message and scroll memory.
#include "ViewerWidget.h"

#include "BackupExpunger.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSys.h"
#include "CoToast.h"
#include "FileDragDropHandler.h"
#include "IMGExif.h"
#include "IMGInfoHolder.h"
#include "ImageFileModel.h"
#include "ImageInfoView.h"
#include "ImageListView.h"
#include "ImageTreeView.h"
#include "ListCustomFilterDialog.h"
#include "ListRatingFrame.h"
#include "LoupeView.h"
#include "Shortcut.h"
#include "ViewerActions.h"
#include "ViewerSettingsKeys.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Keeps the information pane, buttons, sort box, filter box and empty-folder label in step with
// the model and the selection. Model signals and user input arrive in slots that re-read the
// present state instead of trusting their arguments. The sort and filter boxes hold the user's
// choice, and code that changes them from inside blocks their signals where the change must not
// come back as a new request. Scroll positions are remembered by folder: saveScrollPosition
// records the folder in mShownPath, and restoreScrollPosition looks up mRequestedPath and then
// makes it the shown one.
constexpr int kInfoThrottleMs = 500;
constexpr int kSortSettleMs = 100;
// These two codes need a value from a dialog, so they are handled in onFilterComboBoxActivated;
// the other codes are applied directly when the box changes.
constexpr int kRatingFilter = 16;
constexpr int kCustomFilter = 17;

} // namespace

// ---- selection and information

QList<QModelIndex> ViewerWidget::_selectedRows() const
{
    return FileDragDropHandler::selectedRows(mSelectionModel);
}

QList<QString> ViewerWidget::selectedPathList()
{
    // Plain strings stay usable after rows are moved or removed, which the model indexes do not.
    QList<QString> paths;
    for (const QModelIndex &index : _selectedRows())
        paths.append(index.data(ImageFileModel::FilePathRole).toString());
    return paths;
}

int ViewerWidget::flaggedPathCount(int flag)
{
    // The flags 0 to 2 have their counters at 18 to 20, so flag 2 reads counter 20. The range
    // check keeps other values from reading an unrelated counter.
    if (flag < 0 || flag > 2)
        return 0;
    return mFileModel->counter(flag + 18);
}

QList<QString> ViewerWidget::flaggedPathList(int flag)
{
    QList<QString> paths;
    for (const FileItem &item : mFileModel->itemList())
        if (item.flag == flag)
            paths.append(item.filePath);
    return paths;
}

QList<FileItem> ViewerWidget::selectedItemList() const
{
    QList<FileItem> items;
    for (const QModelIndex &index : _selectedRows())
        items.append(index.data(ImageFileModel::FileItemRole).value<FileItem>());
    return items;
}

void ViewerWidget::onSelectionChanged()
{
    // The first change after a pause of 500 ms or more updates the pane at once; quicker ones
    // start the timer instead. As the time is stored on every call, holding down an arrow key
    // keeps the gaps short and the file details are not read for each row passed. The buttons
    // below are not delayed.
    const qint64 now = _now();
    if (now - mLastSelectionTime >= kInfoThrottleMs)
        updateInfo();
    else
        mSelectionTimer->start();
    mLastSelectionTime = now;

    const QList<QModelIndex> rows = _selectedRows();
    updateFlagButtons(rows);
    const bool any = !rows.isEmpty();
    // Stays -1 for no row or several, so photo is false then. Edit needs exactly one row of kind 0
    // or 1, while rotate is also enabled for any selection of two or more, whatever the kinds.
    int kind = -1;
    if (rows.size() == 1)
        kind = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>().fileType;
    const bool photo = kind == 0 || kind == 1;
    mDeleteButton->setEnabled(any);
    mRotateLeftButton->setEnabled(rows.size() > 1 || photo);
    mRotateRightButton->setEnabled(rows.size() > 1 || photo);
    mShareButton->setEnabled(any && CoSys::isShareAvailable());
    mShowInfoButton->setEnabled(any);
    mEditButton->setEnabled(rows.size() == 1 && photo);
}

void ViewerWidget::onDelayedSelectionChanged()
{
    // Reads the selection as it is now, so a late call shows the latest choice and not the one
    // that started the timer.
    updateInfo();
}

void ViewerWidget::updateFlagButtons(const QList<QModelIndex> &rows)
{
    // For one file the button of its present flag is checked and disabled, the other two can be
    // clicked. With flag 2, reject is checked and greyed while pick and unflag are enabled. With
    // several files none is checked, as their flags may differ.
    if (rows.size() == 1) {
        const qint64 flag = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>().flag;
        mPickButton->setEnabled(flag != 1);
        mPickButton->setChecked(flag == 1);
        mRejectButton->setEnabled(flag != 2);
        mRejectButton->setChecked(flag == 2);
        mUnflagButton->setEnabled(flag != 0);
        mUnflagButton->setChecked(flag == 0);
        return;
    }
    for (CoIconButton *button : {mPickButton, mRejectButton, mUnflagButton}) {
        button->setEnabled(!rows.isEmpty());
        button->setChecked(false);
    }
}

void ViewerWidget::updateInfo()
{
    const QList<QModelIndex> rows = _selectedRows();
    if (rows.isEmpty()) {
        mInfoView->clear();
        setPreviewPath(QString());
        mInfoView->setFiles(0, 0);
    } else if (rows.size() == 1) {
        const FileItem item = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>();
        // The Exif object is built from the file path here, for a single file only; this is the
        // work that onSelectionChanged spaces out.
        const IMG::InfoHolder info(item.filePath, QSize(item.width, item.height), QPoint(0, 0), item.duration,
                                   IMG::Exif(item.filePath));
        mInfoView->setFile(info);
        setPreviewPath(item.filePath);
    } else {
        // The sum is 64 bits wide because a few large videos already exceed what an int can hold.
        qint64 total = 0;
        for (const QModelIndex &index : rows)
            total += index.data(ImageFileModel::FileItemRole).value<FileItem>().fileSize;
        mInfoView->clear();
        mInfoView->setFiles(rows.size(), total);
        setPreviewPath(QString());
    }
}

void ViewerWidget::onInfoButtonToggled(bool checked)
{
    // The pane is visible when the button is checked or mHover is set, so a leftover hover would
    // keep it open after the button is switched off. The change itself waits for the timer.
    mHover = false;
    mInfoTimer->start();
    CoConfig::setValue(QLatin1String(kShowInfoViewKey), checked);
}

void ViewerWidget::onInfoTimerTimeout()
{
    mInfoView->setVisible(mInfoButton->isChecked() || mHover);
}

void ViewerWidget::onInfoNavigate(int dir)
{
    const int count = mFileModel->rowCount();
    if (count < 2)
        return;
    // A visible loupe does its own stepping, so the row arithmetic below is for list and grid.
    if (mLoupeView && mLoupeView->isVisible()) {
        if (dir <= 0)
            mLoupeView->backward(true);
        else
            mLoupeView->forward(true);
        return;
    }
    int row = currentView()->currentIndex().row();
    // Stepping wraps at both ends, and a dir of 0 counts as backward. With five rows, forward from
    // 4 gives 0 and backward from 0 gives 4. Without a current row the value is -1, which leads to
    // 0 or 4.
    if (dir <= 0)
        row = (row <= 0 ? count : row) - 1;
    else
        row = row + 1 >= count ? 0 : row + 1;
    _setCurrent(mFileModel->index(row, 0));
}

void ViewerWidget::onInfoEditMetaRequested(const QString &filePath)
{
    mViewerActions->showMetaDataEditDialog({filePath});
}

void ViewerWidget::onInfoMetaMenuRequested(const QPoint &pnt)
{
    const QList<FileItem> items = selectedItemList();
    if (items.isEmpty())
        return;
    // As in the context menu, several files give a default item, and the pointer is valid only
    // during the call.
    const FileItem item = items.size() == 1 ? items.first() : FileItem();
    mViewerActions->showMetaMenu(pnt, items.size(), &item);
}

void ViewerWidget::onListTreeViewClicked(const QModelIndex &index)
{
    setSelectedImagePath(index.data(ImageFileModel::FilePathRole).toString());
}

void ViewerWidget::onFileSelectionRequested(const QList<QString> &pathList)
{
    mSelectionModel->clear();
    QModelIndex first;
    const QItemSelection selection = mFileModel->selectionOf(pathList, &first);
    // The current index is set first and the selection last, so ClearAndSelect replaces whatever
    // _setCurrent selected with exactly the rows found. If no path is known, nothing stays
    // selected.
    if (first.isValid())
        _setCurrent(first);
    mSelectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ViewerWidget::onFileChanged(const QString &srcFilePath, const QString &dstFilePath)
{
    mFileModel->followFileChange(srcFilePath, dstFilePath);
}

void ViewerWidget::onFileRenamed(const QString &srcFilePath, const QString &dstFilePath)
{
    mFileModel->updateOnRename(srcFilePath, dstFilePath);
}

void ViewerWidget::onFileFlagChanged(const QList<QString> &, int)
{
    // The arguments are ignored and the flag is read from the model, which must therefore hold the
    // new value by now.
    updateFlagButtons(_selectedRows());
}

void ViewerWidget::onFileModelStarted(const FS::PathInfo &)
{
    mProgressBar->setValue(0);
    mProgressBar->show();
    mProgressBar->raise();
}

void ViewerWidget::onFileModelProgressChanged(int progress)
{
    mProgressBar->setValue(progress);
}

void ViewerWidget::onFileModelFinished()
{
    // The bar is hidden before the label is updated, since the label is held back while the bar is
    // visible.
    mProgressBar->setValue(0);
    mProgressBar->hide();
    updateEmptyMessageLabel();
    onSelectionChanged();
    BackupExpunger::execute();
}

void ViewerWidget::onFileModelFileChanged(const QModelIndex &index)
{
    // The pane and the flag buttons describe selected rows, so changes to other rows need no work.
    if (!mSelectionModel->isSelected(index))
        return;
    updateInfo();
    updateFlagButtons(_selectedRows());
}

void ViewerWidget::onFileModelClearSelectionRequested()
{
    mSelectionModel->clear();
}

void ViewerWidget::onFileModelSelectRequested(const QModelIndex &index)
{
    // Adds to the selection without clearing it, so several requests in a row build it up; a fresh
    // start needs the clear request first.
    mSelectionModel->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// ---- sorting

int ViewerWidget::sortIndexToColumn(int index, Qt::SortOrder *order)
{
    // Sort box entries come in pairs, ascending then descending, for each column, with gaps at 4
    // and 9 that columnToSortIndex never returns. Index 6 becomes position 5, which is column 2
    // descending.
    const int position = index < 5 ? index : index < 10 ? index - 1 : index - 2;
    if (order)
        *order = position % 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
    return position / 2;
}

int ViewerWidget::columnToSortIndex(int column, Qt::SortOrder order)
{
    // The inverse of sortIndexToColumn: column 2 descending is position 5 and goes to index 6, and
    // column 4 ascending is position 8 and goes to index 10. Both functions must change together
    // with the order of the box entries.
    const int position = 2 * column + (order == Qt::DescendingOrder ? 1 : 0);
    return position < 4 ? position : position < 8 ? position + 1 : position + 2;
}

void ViewerWidget::_applySort()
{
    Qt::SortOrder order = Qt::AscendingOrder;
    const int column = sortIndexToColumn(mSortBox->currentIndex(), &order);
    mFileModel->sort(column, order);
    // Focus and scrolling wait 100 ms after the sort. Passing this as context drops the call if
    // the widget is destroyed meanwhile.
    QTimer::singleShot(kSortSettleMs, this, [this] {
        updateFocus();
        scrollToCurrentIndex();
    });
    // Without the blocker the header would report its new indicator to onSortIndicatorChanged and
    // start another round.
    const QSignalBlocker blocker(mTreeView->header());
    mTreeView->header()->setSortIndicator(column, order);
}

void ViewerWidget::updateSort(bool save)
{
    _applySort();
    if (save)
        CoConfig::setValue(QLatin1String(kSortKey), mSortBox->currentData().toString());
}

void ViewerWidget::onSortComboBoxCurrentIndexChanged(int)
{
    updateSort(true);
}

void ViewerWidget::onSortIndicatorChanged(int column, Qt::SortOrder order)
{
    // A click on the header only moves the box; the box's own change signal then sorts and stores,
    // so both ways take one path.
    mSortBox->setCurrentIndex(columnToSortIndex(column, order));
}

void ViewerWidget::configChanged(const QString &key, const QVariant &value)
{
    if (key != QLatin1String(kSortKey))
        return;
    const QString text = value.toString();
    if (text.isEmpty())
        return;
    const int index = mSortBox->findData(text);
    // Unknown texts are ignored. Stopping at an index that is already current also ends the echo
    // of a value this widget stored itself.
    if (index < 0 || index == mSortBox->currentIndex())
        return;
    {
        // With signals on, the box would run updateSort(true) and write back the value just
        // received; instead the sort is applied below without saving.
        const QSignalBlocker blocker(mSortBox);
        mSortBox->setCurrentIndex(index);
    }
    updateSort(false);
}

void ViewerWidget::onFileModelSortChanged(int column, Qt::SortOrder order)
{
    const QString item = mSortBox->itemText(columnToSortIndex(column, order));
    CoToast::showMessage(CoToast::centerOfWidget(this), tr("viewer/sortmessage").arg(item), true, 0);
}

// ---- filters and counts

int ViewerWidget::_filterItemIndex(int code) const
{
    return mFilterBox->findData(code);
}

void ViewerWidget::onFilterComboBoxCurrentIndexChanged(int index)
{
    const QVariant data = mFilterBox->itemData(index);
    // Entries without data are not filters. The rating and custom codes are left to
    // onFilterComboBoxActivated, because activated is also emitted when the user picks the entry
    // that is already current, which lets the dialog open again.
    if (!data.isValid())
        return;
    const int code = data.toInt();
    if (code == kRatingFilter || code == kCustomFilter)
        return;
    mFileModel->setFilter(code, QVariant(), false);
    updateFocus();
}

void ViewerWidget::onFilterComboBoxActivated(int index)
{
    const int code = mFilterBox->itemData(index).toInt();
    if (code != kRatingFilter && code != kCustomFilter)
        return;
    bool accepted = false;
    QVariant value;
    if (code == kCustomFilter) {
        QPointer<ListCustomFilterDialog> dialog = new ListCustomFilterDialog(window());
        // The dialog starts from the present values if this kind of filter is already active,
        // otherwise from none.
        dialog->setData(mFileModel->itemList(), mFileModel->counterMap(),
                        mFileModel->filter() == kCustomFilter ? mFileModel->filterData() : QVariant());
        accepted = dialog->exec() == QDialog::Accepted;
        if (dialog) {
            value = dialog->filterData();
            dialog->deleteLater();
        }
    } else {
        QPointer<ListRatingFilterDialog> dialog = new ListRatingFilterDialog(window());
        dialog->setCounterMap(mFileModel->counterMap());
        dialog->setRatingMask(mFileModel->filter() == kRatingFilter ? mFileModel->filterData().toInt() : 0);
        accepted = dialog->exec() == QDialog::Accepted;
        if (dialog) {
            value = QVariant(dialog->ratingMask());
            dialog->deleteLater();
        }
    }
    // Blocked for the rest of the function, so setting the box does not run the change handler.
    // After a cancel the box, which already shows the picked entry, goes back to the filter the
    // model still has.
    const QSignalBlocker blocker(mFilterBox);
    if (!accepted) {
        mFilterBox->setCurrentIndex(_filterItemIndex(mFileModel->filter()));
        return;
    }
    mFilterBox->setCurrentIndex(index);
    mFileModel->setFilter(code, value, false);
    updateFocus();
}

void ViewerWidget::onFilterCustomRequested()
{
    // Relies on the custom filter being the last entry. Setting the index from code does not emit
    // activated, so the handler is called directly.
    const int last = mFilterBox->count() - 1;
    mFilterBox->setCurrentIndex(last);
    onFilterComboBoxActivated(last);
}

void ViewerWidget::onFileModelFilterChanged(int filter)
{
    const int index = _filterItemIndex(filter);
    if (index >= 0) {
        // The plain name is kept in its own role, because the visible text of an entry also
        // carries a count.
        const QString base = mFilterBox->itemData(index, Qt::UserRole + 1).toString();
        CoToast::showMessage(CoToast::centerOfWidget(this), tr("viewer/filtermessage").arg(base), true, 0);
    }
    onSelectionChanged();
}

void ViewerWidget::onFileModelCounterChanged()
{
    const int filter = mFileModel->filter();
    const int total = mFileModel->counter(0);
    const int visible = mFileModel->rowCount();
    QString text = tr("file/numberoffiles");
    // With no rows hidden one number is enough; with 12 of 40 files visible both are given.
    if (total == visible)
        text += QStringLiteral(": %1").arg(total);
    else
        text += QStringLiteral(": ") + tr("status/nofnfmt").arg(visible).arg(total);
    mInfoView->setDefaultString(text);
    mInfoView->setDialogNavigationEnabled(visible > 1);

    for (int i = 0; i < mFilterBox->count(); ++i) {
        const QVariant data = mFilterBox->itemData(i);
        if (!data.isValid())
            continue;
        const int code = data.toInt();
        const QString base = mFilterBox->itemData(i, Qt::UserRole + 1).toString();
        QString itemText;
        // The rating and custom entries show a number only while active, and it is the count of
        // visible rows. The rest show their own counter whichever filter is set.
        if (code == kCustomFilter)
            itemText = filter == kCustomFilter ? QStringLiteral("%1 (%2)").arg(base).arg(visible)
                                               : base + Shortcut::tooltip(QKeySequence(Qt::CTRL + Qt::Key_F));
        else if (code == kRatingFilter)
            itemText = filter == kRatingFilter ? QStringLiteral("%1 (%2)").arg(base).arg(visible) : base;
        else
            itemText = QStringLiteral("%1 (%2)").arg(base).arg(mFileModel->counter(code));
        mFilterBox->setItemText(i, itemText);
    }
    // Rows are still arriving while the bar is visible, so the label would call a folder empty too
    // early.
    if (mProgressBar->isVisible())
        mEmptyLabel->hide();
    else
        updateEmptyMessageLabel();
}

void ViewerWidget::updateEmptyMessageLabel()
{
    const int total = mFileModel->counter(0);
    if (total > 0 && mFileModel->rowCount() > 0) {
        mEmptyLabel->hide();
        return;
    }
    // Files exist but the filter hides them all, so the text offers a link to reset it. The text
    // is HTML, which is why the translated parts are escaped.
    if (total > 0) {
        const QString lineBreak = QStringLiteral("<br>\n");
        const QString hidden = total == 1 ? tr("filtering/singlehiddenitem")
                                          : tr("filtering/nhiddenitemsfmt").arg(total);
        mEmptyLabel->setText(tr("filtering/msg.noitemstodisplay") + lineBreak + hidden.toHtmlEscaped() + lineBreak
                             + QStringLiteral("<a href=\"reset\" style=\"color: #00ccff;\">%1</a>")
                                   .arg(tr("filtering/resetfilter").toHtmlEscaped()));
    } else {
        mEmptyLabel->setText(tr("filtering/nophotosvideos"));
    }
    // Must come before the positioning, which centres the label by its size.
    mEmptyLabel->adjustSize();
    updateEmptyMessageLabelPosition();
    mEmptyLabel->show();
    mEmptyLabel->raise();
}

void ViewerWidget::updateEmptyMessageLabelPosition()
{
    // Centred on the stack, then mapped to this widget's coordinates: a 200 by 40 label on an 800
    // by 600 stack sits at 300, 280 within it.
    const QPoint topLeft((mStack->width() - mEmptyLabel->width()) / 2, (mStack->height() - mEmptyLabel->height()) / 2);
    mEmptyLabel->move(mStack->mapTo(this, topLeft));
}

void ViewerWidget::onEmptyMessageLabelLinkActivated()
{
    mFilterBox->setCurrentIndex(0);
}

// ---- scale and scroll memory

void ViewerWidget::setScale(int scale)
{
    mListView->setScale(scale);
    CoConfig::setValue(QLatin1String(kScaleKey), scale);
}

void ViewerWidget::saveScrollPosition()
{
    if (mShownPath.isEmpty())
        return;
    // Must run while the views and both boxes still belong to the folder in mShownPath, or a row
    // of the new folder is stored under the old path.
    const QModelIndex first = mIconMode ? mListView->firstVisibleIndex() : mTreeView->firstVisibleIndex();
    const int row = first.isValid() ? first.row() : 0;
    for (int i = 0; i < mScrollMemory.size(); ++i) {
        if (mScrollMemory.at(i).location == mShownPath) {
            mScrollMemory.removeAt(i);
            break;
        }
    }
    // The top is where a folder without a record opens anyway, so it is not stored; the older
    // record is already removed by then.
    if (row == 0)
        return;
    // The newest record is at the front, so trimming at the back drops the folder left longest
    // ago.
    mScrollMemory.prepend({mShownPath, row, mSortBox->currentIndex(), mFilterBox->currentIndex()});
    while (mScrollMemory.size() > ScrollMemorySize)
        mScrollMemory.removeLast();
}

void ViewerWidget::restoreScrollPosition()
{
    int row = 0;
    for (const ScrollRecord &record : qAsConst(mScrollMemory)) {
        if (record.location != mRequestedPath)
            continue;
        // A row number means the same file only under the same sorting and filter. A record for
        // row 120 made under another sort order is ignored and the folder opens at the top.
        if (record.sortIndex == mSortBox->currentIndex() && record.filterIndex == mFilterBox->currentIndex())
            row = record.row;
        break;
    }
    if (row > 0) {
        currentView()->scrollTo(mFileModel->index(row, 0), QAbstractItemView::PositionAtTop);
    } else {
        // Both views are reset, so the hidden one does not keep the position of the previous
        // folder.
        mListView->scrollToTop();
        mTreeView->scrollToTop();
    }
    mShownPath = mRequestedPath;
}

void ViewerWidget::scrollToTop()
{
    mListView->scrollToTop();
    mTreeView->scrollToTop();
}

void ViewerWidget::scrollToCurrentIndex()
{
    // EnsureVisible scrolls no further than needed, so a row already in sight stays where it is.
    currentView()->scrollTo(currentView()->currentIndex(), QAbstractItemView::EnsureVisible);
}
