// The viewer tab's commands: the action codes it answers, the command buttons,
// the context and cell menus, delete, the map, paste, the editor hand-over,
// playing media and the options popup.
#include "ViewerWidget.h"

#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "FullScreenView.h"
#include "GifPlayerWidget.h"
#include "ImageFileModel.h"
#include "ImageInfoView.h"
#include "ImageListView.h"
#include "ImageTreeView.h"
#include "ImageZoomView.h"
#include "LoupeView.h"
#include "MapService.h"
#include "MimeUtils.h"
#include "VideoPlayDialog.h"
#include "ViewerActions.h"
#include "ViewerSettingsKeys.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace {

// Turns action codes, button clicks and menu choices into work on the current selection, and opens
// the loupe, the full screen view and the options popup. Most paths start in handleAction or in a
// slot, read the selection from the shared mSelectionModel, and hand over to the model, a view or
// a dialog. The loupe and the full screen view are created on first use, then kept, so code that
// touches them tests for null first. When either closes, its finished handler brings list or grid
// back in step. Changes made in the options popup go to the views that exist and then to CoConfig.
const char kFullBackgroundKey[] = "FullScreen/BackgroundStyle";
const char kLoupeBackgroundKey[] = "LoupeView/BackgroundStyle";

constexpr int kOptionClickMs = 200;

} // namespace

// The result tells the caller whether the code belongs to this widget, not whether anything
// happened: Delete with the confirmation refused, or Play with three files selected, still gives
// true.
bool ViewerWidget::handleAction(int actionCode)
{
    switch (actionCode) {
    case ViewerActions::LoupeView:
        onLoupeViewAction();
        return true;
    case ViewerActions::FullScreen:
        onFullScreenAction(false);
        return true;
    case ViewerActions::Slideshow:
        onFullScreenAction(true);
        return true;
    case ViewerActions::Settings:
        // The settings popup is not opened here. animateClick presses the button and releases it
        // 200 ms later, so whatever listens to its click runs after this function has returned.
        mOptionButton->animateClick(kOptionClickMs);
        return true;
    case ViewerActions::Edit:
        onEditorAction();
        return true;
    case ViewerActions::Play: {
        const QModelIndexList rows = _selectedRows();
        if (rows.size() == 1)
            playIndex(rows.first());
        return true;
    }
    case ViewerActions::ShowInfo:
        onShowInfoAction();
        return true;
    case ViewerActions::Paste:
        onPasteAction();
        return true;
    case ViewerActions::Delete:
        onDeleteAction();
        return true;
    case ViewerActions::ShowGps:
        onShowExifGpsAction();
        return true;
    default:
        return false;
    }
}

void ViewerWidget::onCommandButtonClicked()
{
    // One slot serves several buttons: the sender's "_code" property carries the action code. A
    // direct call has no sender and does nothing.
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        return;
    CoFix::fixHover(button);
    mViewerActions->triggerAction(button->property("_code").toInt());
}

void ViewerWidget::onContextMenuRequested(const QPoint &pnt)
{
    auto *source = qobject_cast<QWidget *>(sender());
    if (!source)
        return;
    QAbstractItemView *view = currentView();
    const QModelIndex index = view->indexAt(pnt);
    // A click on a row that is already selected leaves the selection alone, so the menu can act on
    // all of it. A click elsewhere moves the current index first, and the rows are read after
    // that.
    if (!index.isValid() || !mSelectionModel->isSelected(index))
        _setCurrent(index);
    const QModelIndexList rows = _selectedRows();
    // Filled in just for a single row; otherwise the menu gets a default item and must go by the
    // row count. The pointer refers to a local, so it is valid only until this function returns.
    FileItem item;
    if (rows.size() == 1)
        item = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>();
    mViewerActions->showContextMenu(source->mapToGlobal(pnt), rows.size(), &item, mFileModel->filter() == 0);
}

// "play" uses the index that was passed in, while "gps" goes through the selection, like the
// ShowGps action. Other ids are ignored.
void ViewerWidget::onItemMenuClicked(const QModelIndex &index, const QString &menuId, const QRect &)
{
    if (menuId == QLatin1String("play"))
        playIndex(index);
    else if (menuId == QLatin1String("gps"))
        onShowExifGpsAction();
}

void ViewerWidget::onDeleteAction()
{
    // Has to be read before removeFiles, because removing rows changes the current index.
    const int currentRow = mSelectionModel->currentIndex().row();
    const QList<FileItem> items = selectedItemList();
    if (!ImageFileModel::confirmRemoval(items))
        return;
    mFileModel->removeFiles(items);
    QModelIndex next;
    // After a single delete the same row number is reused, which is now the file that followed.
    // With five files, deleting row 2 leaves a count of 4 and row 2 stays current; deleting row 4
    // fails 4 < 4 and goes to row 0. An emptied folder leaves next invalid.
    if (items.size() == 1) {
        const int count = mFileModel->rowCount();
        if (count > 0)
            next = mFileModel->index(currentRow >= 0 && currentRow < count ? currentRow : 0, 0);
    } else {
        // After a multiple delete no row is worked out; the index the selection model still holds
        // is taken, and if that is invalid nothing is set.
        next = mSelectionModel->currentIndex();
    }
    if (next.isValid())
        _setCurrent(next);
}

void ViewerWidget::onShowInfoAction()
{
    // With nothing selected the dialog is neither opened nor closed from here. The loupe's
    // infoRequested signal ends up here as well.
    if (_selectedRows().isEmpty())
        return;
    mInfoView->toggleDialog();
}

void ViewerWidget::onShowExifGpsAction()
{
    const QList<FileItem> items = selectedItemList();
    if (items.isEmpty())
        return;
    MapService::showLocation(window(), items.first().latitude, items.first().longitude);
}

void ViewerWidget::onPasteAction()
{
    if (mIconMode)
        mListView->pasteFilesFromClipboard();
    else
        mTreeView->pasteFilesFromClipboard();
}

void ViewerWidget::onEditorAction()
{
    const QList<QString> paths = selectedPathList();
    if (paths.isEmpty())
        return;
    // The data object lives on the stack and is gone when this function returns, so receivers must
    // take what they need during the emit. Only the first selected path is handed over.
    QMimeData mimeData;
    MimeUtils::setMimeData(&mimeData, paths.first());
    Q_EMIT tabRequested(QStringLiteral("editor"), mimeData, QStringLiteral("open"));
}

void ViewerWidget::playIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A copy of the item is taken up front: exec below runs its own event loop, during which the
    // model may change and the index go stale.
    const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();
    if (item.fileType == 2 || item.fileType == 3) {
        // The dialog is a child of the window and could be deleted with it while exec runs.
        // QPointer becomes null in that case, which keeps deleteLater from being called on a dead
        // object.
        QPointer<VideoPlayDialog> dialog = new VideoPlayDialog(window());
        dialog->exec(item.filePath);
        if (dialog)
            dialog->deleteLater();
        return;
    }
    // What is left for mGifPlayer is fileType 0 with formatType 3 and at least two images. A file
    // with an imageCount of 1 has nothing to animate and is ignored.
    if (item.fileType != 0 || item.formatType != 3 || item.imageCount < 2)
        return;
    // In the list the animation starts from the row's rectangle; in the grid from
    // the cell's.
    QAbstractItemView *view = currentView();
    const QRect cell = view->visualRect(index);
    // visualRect gives viewport coordinates, so the corner is mapped up to this widget and then
    // down into mGifPlayer. Both mappings need this widget to be an ancestor of the viewport and
    // of the player.
    const QPoint topLeft = mGifPlayer->mapFrom(this, view->viewport()->mapTo(this, cell.topLeft()));
    mGifPlayer->startPlay(item.filePath, QSize(item.width, item.height), QRect(topLeft, cell.size()));
}

// ---- full screen

void ViewerWidget::onFullScreenAction(bool bAutoPlay)
{
    // Two or more selected files are shown on their own, from the first, with flag 1. Otherwise
    // all model rows are passed with flag 0: with row 7 of 40 selected, 40 paths go out and
    // startRow is 7. The paths are appended in row order, which is what makes a row number usable
    // as a position in the list.
    QList<QString> paths = selectedPathList();
    int startRow = 0;
    int flag = 1;
    if (paths.size() < 2) {
        // One file or none: the whole folder, from the selected file.
        const QModelIndexList rows = _selectedRows();
        startRow = rows.size() == 1 ? rows.first().row() : 0;
        paths.clear();
        for (int row = 0; row < mFileModel->rowCount(); ++row)
            paths.append(mFileModel->index(row, 0).data(ImageFileModel::FilePathRole).toString());
        flag = 0;
    }
    if (paths.isEmpty())
        return;
    mInfoView->setDialogVisible(false);
    // Created once and reused, so the connections are made a single time; repeating them on later
    // runs would call each slot more than once.
    if (!mFullScreenView) {
        mFullScreenView = new FullScreenView(window());
        connect(mFullScreenView, &FullScreenView::optionRequested, this, &ViewerWidget::onOptionRequested);
        connect(mFullScreenView, &FullScreenView::tabRequested, this, &ViewerWidget::tabRequested);
        connect(mFullScreenView, &FullScreenView::fileChanged, this, &ViewerWidget::onFileChanged);
        connect(mFullScreenView, &FullScreenView::fileRenamed, this, &ViewerWidget::onFileRenamed);
        connect(mFullScreenView, &FullScreenView::fileSelectionRequested, this,
                &ViewerWidget::onFileSelectionRequested);
        connect(mFullScreenView, &FullScreenView::finished, this, &ViewerWidget::onFullScreenFinished);
    }
    if (bAutoPlay)
        mFullScreenView->setAutoPlayOnStart();
    mFullScreenView->start(paths, startRow, flag);
}

void ViewerWidget::onFullScreenFinished(const QString &path, int flag)
{
    mFullScreenView->stop();
    // Flags may have changed meanwhile.
    if (mLoupeView)
        mLoupeView->syncFlagButtons();
    // The current row moves only for flag 0 and a path the model still finds. Otherwise the
    // selection stays as it was, and so it does when the file is already current.
    if (flag == 0 && !path.isEmpty()) {
        const QModelIndex index = mFileModel->index(path);
        if (index.isValid()) {
            if (index != mSelectionModel->currentIndex()) {
                mSelectionModel->clear();
                _setCurrent(index);
            }
            if (mIconMode)
                mListView->flashIndex(index);
        }
    }
    // Done in every case, since flags or files may have changed even if the current row did not.
    scrollToCurrentIndex();
    onSelectionChanged();
}

// ---- options

CoPopup *ViewerWidget::optionPopup() const
{
    // Null when no popup is open: the popup deletes itself on closing and the guarded pointer
    // follows.
    return mOptionPopup.data();
}

void ViewerWidget::onOptionAction()
{
    CoFix::fixHover(mOptionButton);
    openOption(mOptionButton, mIconMode ? ViewerOption::Icon : ViewerOption::List);
}

void ViewerWidget::onOptionRequested(const QWidget *anchor)
{
    // The sender decides which page opens; one that is not mFullScreenView counts as the loupe.
    openOption(anchor, sender() == mFullScreenView ? ViewerOption::FullScreen : ViewerOption::Loupe);
}

void ViewerWidget::openOption(const QWidget *anchor, ViewerOption::Mode mode)
{
    auto *popup = new CoPopup(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("viewerOptionPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonEnabled(false);
    auto *option = new ViewerOption;
    // The list view always exists, so its styles are read live. The settings of the loupe and the
    // full screen view come from CoConfig, because those views may not have been created yet.
    option->setIconStyle(mListView->iconStyle());
    option->setBackgroundStyle(mListView->backgroundStyle());
    option->setEffect(ImageZoomView::fixTransitionEffect(CoConfig::stringValue(QLatin1String(kEffectKey), QString())));
    option->setSpeed(CoConfig::stringValue(QLatin1String(kSpeedKey), QString()));
    option->setFullScreenShowInfo(CoConfig::value(QLatin1String(kShowInfoKey), true).toBool());
    StyleResource::BackgroundStyle full;
    full.restore(QStringLiteral("fullBackgroundStyle"), CoConfig::mapValue(QLatin1String(kFullBackgroundKey)));
    option->setFullScreenBackgroundStyle(full);
    StyleResource::BackgroundStyle loupe;
    loupe.restore(QStringLiteral("loupeBackgroundStyle"), CoConfig::mapValue(QLatin1String(kLoupeBackgroundKey)));
    option->setLoupeViewBackgroundStyle(loupe);
    option->setMode(mode);
    // Connected after the values are filled in, so a signal raised by the setters above cannot run
    // the handlers and write the settings back.
    connect(option, &ViewerOption::iconStyleChanged, this, &ViewerWidget::onIconStyleChanged);
    connect(option, &ViewerOption::backgroundStyleChanged, this, &ViewerWidget::onBackgroundStyleChanged);
    connect(option, &ViewerOption::effectChanged, this, &ViewerWidget::onTransitionEffectChanged);
    connect(option, &ViewerOption::speedChanged, this, &ViewerWidget::onSlideshowSpeedChanged);
    connect(option, &ViewerOption::fullScreenShowInfoChanged, this, &ViewerWidget::onFullScreenShowInfoChanged);
    connect(option, &ViewerOption::fullScreenBackgroundStyleChanged, this,
            &ViewerWidget::onFullScreenBackgroundStyleChanged);
    connect(option, &ViewerOption::loupeViewBackgroundStyleChanged, this,
            &ViewerWidget::onLoupeViewBackgroundStyleChanged);
    popup->setContentWidget(option);
    popup->setAnchorWidget(anchor, Qt::AlignHCenter | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignBottom, 4);
    mOptionPopup = popup;
    popup->show();
}

void ViewerWidget::onLoupeViewAction()
{
    if (!mLoupeView) {
        QWidget *area = mainContentWidget() ? mainContentWidget() : this;
        // The loupe works on the same model and selection model as list and grid, so it shares
        // their rows and current index.
        mLoupeView = new LoupeView(mFileModel, mSelectionModel, waitingWidget(), area);
        connect(mLoupeView, &LoupeView::optionRequested, this, &ViewerWidget::onOptionRequested);
        connect(mLoupeView, &LoupeView::tabRequested, this, &ViewerWidget::tabRequested);
        connect(mLoupeView, &LoupeView::fileChanged, this, &ViewerWidget::onFileChanged);
        connect(mLoupeView, &LoupeView::fileRenamed, this, &ViewerWidget::onFileRenamed);
        connect(mLoupeView, &LoupeView::fileSelectionRequested, this, &ViewerWidget::onFileSelectionRequested);
        connect(mLoupeView, &LoupeView::finished, this, &ViewerWidget::onLoupeViewFinished);
        connect(mLoupeView, &LoupeView::infoRequested, this, &ViewerWidget::onShowInfoAction);
        connect(mLoupeView, &LoupeView::infoViewToggled, mInfoButton, &QAbstractButton::setChecked);
    }
    mLoupeView->start();
}

// Modes 0 to 2 return to the list area, where 1 switches to the grid, 2 to the list and 0 keeps
// the view. Modes 3 and 4 go on to full screen, 4 with autoplay. Any other value just stops the
// loupe.
void ViewerWidget::onLoupeViewFinished(int mode, const QString &path)
{
    const QModelIndex index = path.isEmpty() ? QModelIndex() : mFileModel->index(path);
    if (index.isValid()) {
        // Comes before the mode is looked at, because onFullScreenAction takes its start row from
        // the selection. An empty or unknown path leaves the current row alone.
        _setCurrent(index);
        if (mIconMode)
            mListView->flashIndex(index);
    }
    currentView()->scrollTo(currentView()->currentIndex(), QAbstractItemView::EnsureVisible);
    if (mode == 3 || mode == 4) {
        // Full screen opens over the loupe, which stays as it is.
        onFullScreenAction(mode == 4);
        return;
    }
    if (mode < 0 || mode > 2) {
        if (mLoupeView)
            mLoupeView->stop();
        return;
    }
    // Hidden before the view is switched, so the focus is settled with list or grid already
    // uncovered; stop() comes last.
    if (mLoupeView)
        mLoupeView->hide();
    if (mode == 1)
        setIconMode();
    else if (mode == 2)
        setListMode();
    updateFocus();
    if (mLoupeView)
        mLoupeView->stop();
}

void ViewerWidget::onIconStyleChanged(const StyleResource::IconStyle &style)
{
    mListView->setIconStyle(style);
    // Only the GPS badge setting matters to the other two views. A view that does not exist yet is
    // skipped, and the stored style still changes.
    if (mLoupeView)
        mLoupeView->onShowGPSChanged(style.gpsbadge);
    if (mFullScreenView)
        mFullScreenView->onShowGPSChanged(style.gpsbadge);
    CoConfig::setValue(QLatin1String(kIconStyleKey), style.save());
}

void ViewerWidget::onBackgroundStyleChanged(const StyleResource::BackgroundStyle &style)
{
    mListView->setBackgroundStyle(style);
    _storeBackgroundStyle(QLatin1String(kBackgroundStyleKey), style);
}

void ViewerWidget::onTransitionEffectChanged(const QString &effect)
{
    if (mLoupeView)
        mLoupeView->onTransitionEffectChanged(effect);
    if (mFullScreenView)
        mFullScreenView->onTransitionEffectChanged(effect);
    CoConfig::setValue(QLatin1String(kEffectKey), effect);
}

void ViewerWidget::onSlideshowSpeedChanged(const QString &speed)
{
    // The loupe is not told, as the speed is passed on to full screen alone.
    if (mFullScreenView)
        mFullScreenView->onSlideshowSpeedChanged(speed);
    CoConfig::setValue(QLatin1String(kSpeedKey), speed);
}

void ViewerWidget::onFullScreenShowInfoChanged(bool show)
{
    if (mFullScreenView)
        mFullScreenView->onShowInfoChanged(show);
    CoConfig::setValue(QLatin1String(kShowInfoKey), show);
}

void ViewerWidget::onFullScreenBackgroundStyleChanged(const StyleResource::BackgroundStyle &style)
{
    if (mFullScreenView)
        mFullScreenView->onBackgroundStyleChanged(style);
    _storeBackgroundStyle(QLatin1String(kFullBackgroundKey), style);
}

void ViewerWidget::onLoupeViewBackgroundStyleChanged(const StyleResource::BackgroundStyle &style)
{
    if (mLoupeView)
        mLoupeView->onBackgroundStyleChanged(style);
    _storeBackgroundStyle(QLatin1String(kLoupeBackgroundKey), style);
}

void ViewerWidget::_storeBackgroundStyle(const QString &key, const StyleResource::BackgroundStyle &style)
{
    // Entries the style does not write (other themes' choices) stay in the map.
    QVariantMap map = CoConfig::mapValue(key);
    style.save(map);
    CoConfig::setValue(key, map);
}
