/*
 * Joins a folder tree to a lower pane that shows either one file's preview or the current folder's
 * thumbnails. Folder changes from the tree, the folder list, a drop or a caller are handed to the
 * path history, whose change signal leads to one handler that moves the tree, emits pathChanged
 * and loads the grid. The first view mode switch reads the pane heights and starts a timer that
 * restores the stored location; until that has run, path requests are only remembered. Selection,
 * deletion and sorting work on one file model shared with the grid, and option changes are written
 * to the settings as they happen.
 */
#include "ExplorerWidget.h"

#include "BackgroundStyleWidget.h"
#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSlider.h"
#include "CoStandardPaths.h"
#include "CoWaitingWidget.h"
#include "Constant.h"
#include "DirListFrame.h"
#include "DirTreeView.h"
#include "FileDragDropHandler.h"
#include "FS.h"
#include "FileItem.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "MapService.h"
#include "PathHistory.h"
#include "PathView.h"
#include "ThumbnailView.h"
#include "ViewerActionTable.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kScaleKey[] = "ExplorerWidget/List.Scale";
const char kBackgroundStyleKey[] = "ExplorerWidget/List.BackgroundStyle";
const char kShowDirListKey[] = "ExplorerWidget/ShowDirList";
const char kSortKey[] = "ExplorerWidget/List.Sort";
// Splitter0 keeps the lower pane's height in preview mode and Splitter1 its height in list mode;
// they are not the two panes of one layout.
const char kSplitter0Key[] = "ExplorerWidget/Splitter0";
const char kSplitter1Key[] = "ExplorerWidget/Splitter1";
const char kDirTreeViewKey[] = "ExplorerWidget/DirTreeView";
const char kLocationKey[] = "ExplorerWidget/Location";

constexpr int kDefaultScale = 25;
constexpr int kMinScale = 20;
constexpr int kMaxScale = 100;
constexpr int kRestoreDelayMs = 100;
constexpr int kPanelChangeDelayMs = 100;
constexpr int kOptionClickMs = 200;

// The action codes of the table that the explorer answers itself.
enum ActionCode { ActionSettings = 4, ActionPaste = 13, ActionDelete = 16, ActionShowGps = 33 };

} // namespace

// The list is a function-local static, so the returned reference stays valid after the call and
// callers share one list.
const QList<int> &ExplorerWidget::excludedActionCodes()
{
    // Close, loupe view, full screen, slideshow, edit, play and information belong
    // to the viewer's own views.
    static const QList<int> codes{0, 1, 2, 3, 5, 6, 9};
    return codes;
}

// The build order matters: the list page needs the file model, the option popup reads the scale
// from the grid, and the path history is handed to a path bar that the list page creates.
ExplorerWidget::ExplorerWidget(QWidget *parent) : CommExplorerWidget(parent)
{
    setObjectName(QStringLiteral("explorerWidget"));

    mFileModel = new ImageFileModel(this);
    mFileModel->setFilenameFiltersForFormat(true, false, false);
    connect(mFileModel, &ImageFileModel::selectRequested, this, &ExplorerWidget::onSelectRequested);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mSplitter = new QSplitter(Qt::Vertical, this);
    mSplitter->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mSplitter);

    mDirTreeView = new DirTreeView;
    mDirTreeView->setMinimumSize(160, 120);
    connect(mDirTreeView, &DirTreeView::pathChanged, this, &ExplorerWidget::onDirTreePathChanged);
    mSplitter->addWidget(mDirTreeView);

    mLowerStack = new QStackedWidget;
    mLowerStack->setObjectName(QStringLiteral("preview"));
    mSplitter->addWidget(mLowerStack);
    mSplitter->setCollapsible(0, false);
    mSplitter->setCollapsible(1, false);
    mSplitter->setStretchFactor(0, 1);
    mSplitter->setStretchFactor(1, 0);

    mThumbnailView = new ThumbnailView;
    mThumbnailView->setContentsMargins(0, 0, 0, 0);
    connect(mThumbnailView, &ThumbnailView::clicked, this, &ExplorerWidget::onPreviewClicked);
    connect(mThumbnailView, &ThumbnailView::loaded, this, &ExplorerWidget::onPreviewLoaded);
    // The preview is added first and so gets stack index 0, the list page index 1; setViewMode
    // switches by these numbers.
    mLowerStack->addWidget(mThumbnailView);

    auto *listPage = new QWidget;
    listPage->setObjectName(QStringLiteral("listPage"));
    _buildListPage(listPage);
    mLowerStack->addWidget(listPage);

    // The table can be null, so code that uses mViewerActions has to test it first.
    mViewerActions = ViewerActionTable::create(excludedActionCodes(), false, this);
    if (mViewerActions) {
        mViewerActions->setHandler(this);
        connect(mViewerActions, &ViewerActionTable::fileChanged, this, &ExplorerWidget::onFileChanged);
        connect(mViewerActions, &ViewerActionTable::fileRenamed, this, &ExplorerWidget::onFileRenamed);
        connect(mViewerActions, &ViewerActionTable::fileSelectionRequested, this,
                &ExplorerWidget::onFileSelectionRequested);
    }

    _buildOptionPopup();

    mPathHistory = new PathHistory(this);
    connect(mPathHistory, &PathHistory::changed, this, &ExplorerWidget::onPathHistoryChanged);
    mPathView->setPathHistory(mPathHistory);
    connect(mPathView, &PathView::reloadRequeted, this, &ExplorerWidget::onReloadRequested);

    // Sets the model's order before a folder is loaded. The popup must exist by now, as its
    // checked button supplies the id.
    _sortBy(mSortGroup->checkedId());
    mImageListView->setFocus(Qt::OtherFocusReason);
    // Registered last, because configChanged walks the sort buttons and moves focus to the grid,
    // which must both exist.
    CoConfig::addListener(QLatin1String(kSortKey), this);
}

ExplorerWidget::~ExplorerWidget() = default;

void ExplorerWidget::_buildListPage(QWidget *page)
{
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    mImageListView = new ImageListView;
    // A stored scale outside the slider's range is pulled to its nearest end: 150 becomes 100 and
    // 5 becomes 20.
    mImageListView->setScale(qBound(kMinScale, CoConfig::intValue(QLatin1String(kScaleKey), kDefaultScale), kMaxScale));
    mImageListView->setDragDropMode(QAbstractItemView::DragDrop);
    mImageListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // An explicit minimum replaces the view's own size hint, so the grid does not keep the lower
    // pane from being made small.
    mImageListView->setMinimumHeight(1);
    mImageListView->setFileModel(mFileModel);
    StyleResource::IconStyle iconStyle;
    iconStyle.frame = true;
    iconStyle.rotate = false;
    iconStyle.fill = false;
    iconStyle.spacing = true;
    iconStyle.filename = false;
    iconStyle.numbering = false;
    iconStyle.gpsbadge = false;
    mImageListView->setIconStyle(iconStyle);
    StyleResource::BackgroundStyle background;
    background.restore(QStringLiteral("gridBackgroundStyle"), CoConfig::mapValue(QLatin1String(kBackgroundStyleKey)));
    mImageListView->setBackgroundStyle(background);
    connect(mImageListView, &QWidget::customContextMenuRequested, this, &ExplorerWidget::onImageListContextMenu);
    connect(mImageListView, &QAbstractItemView::clicked, this, &ExplorerWidget::onImageListClicked);
    connect(mImageListView, &QAbstractItemView::doubleClicked, this, &ExplorerWidget::onImageListDoubleClicked);
    connect(mImageListView, &ImageListView::folderDropped, this, &ExplorerWidget::onFolderDropped);
    // A newly prepared list starts at its top instead of at the scroll position of the one before.
    connect(mFileModel, &ImageFileModel::listPrepared, mImageListView, &QAbstractItemView::scrollToTop);
    pageLayout->addWidget(mImageListView, 1);

    // One stored value sets both the frame's visibility and the button's state, so the two start
    // in step.
    const bool showDirList = CoConfig::value(QLatin1String(kShowDirListKey), false).toBool();
    mDirListFrame = new DirListFrame;
    mDirListFrame->setVisible(showDirList);
    connect(mDirListFrame, &DirListFrame::pathSelected, this, &ExplorerWidget::onDirListPathSelected);
    pageLayout->addWidget(mDirListFrame, 0);

    auto *bottom = new QFrame;
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *grid = new QGridLayout(bottom);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(1, 1);

    mDirListButton = new CoIconButton(QStringLiteral("common_panel_toggle_v_inv"));
    mDirListButton->setObjectName(QStringLiteral("toggle"));
    mDirListButton->setProperty("_style", QStringLiteral("minIcon"));
    mDirListButton->setCheckable(true);
    // Checked before the toggled signal is connected, so building the page does not write the
    // setting back.
    mDirListButton->setChecked(showDirList);
    mDirListButton->setToolTip(tr("folder/subfolders"));
    connect(mDirListButton, &QAbstractButton::toggled, this, &ExplorerWidget::onDirListToggled);
    grid->addWidget(mDirListButton, 0, 0);

    mPathView = new PathView;
    mPathView->setTextEnabled(false);
    mOptionButton = new CoIconButton(QStringLiteral("viewer_option"));
    mOptionButton->setObjectName(QStringLiteral("optionButton"));
    mOptionButton->setToolTip(tr("preferences/settings"));
    connect(mOptionButton, &QAbstractButton::clicked, this, &ExplorerWidget::onOptionButtonClicked);
    mPathView->setRightWidget(mOptionButton);
    grid->addWidget(mPathView, 0, 1);
    pageLayout->addWidget(bottom, 0);
}

// Builds the popup once and leaves it hidden. The button ids given here are what _sortBy decodes,
// and the grid must already exist because the slider takes its start value from it.
void ExplorerWidget::_buildOptionPopup()
{
    mOptionPopup = new CoPopup(this, Qt::Popup);
    mOptionPopup->setObjectName(QStringLiteral("optionPopup"));
    mOptionPopup->setCloseButtonEnabled(false);
    mOptionPopup->hide();

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(12, 12, 12, 12);
    contentLayout->setSpacing(6);

    auto *sortBox = new QGroupBox(QStringLiteral(" "));
    sortBox->setFlat(true);
    auto *sortLayout = new QVBoxLayout(sortBox);
    sortLayout->setContentsMargins(6, 6, 6, 6);
    sortLayout->setSpacing(2);
    mSortGroup = new QButtonGroup(this);
    mSortGroup->setExclusive(true);
    const QList<QString> sortIds = Constant::imageSortList();
    const QString stored = CoConfig::stringValue(QLatin1String(kSortKey), QString());
    bool checked = false;
    for (int i = 0; i < sortIds.size(); ++i) {
        // The translation key is put together at run time, so tools that collect literal strings
        // do not find it; a new sort id needs its translation entry added by hand.
        auto *button = new QRadioButton(tr(QStringLiteral("sort/%1").arg(sortIds.at(i)).toUtf8().constData()));
        // The setting stores this id and not the button's position, which lets configChanged and
        // the next start find the button by name.
        button->setProperty("_type", sortIds.at(i));
        mSortGroup->addButton(button, i);
        sortLayout->addWidget(button);
        if (!checked && sortIds.at(i) == stored) {
            button->setChecked(true);
            checked = true;
        }
    }
    // With nothing stored, or an id that is no longer in the list, the default button is checked,
    // so the group starts with a choice.
    if (!checked)
        mSortGroup->button(Constant::imageSortDefaultIndex())->setChecked(true);
    // buttonClicked fires for clicks but not for setChecked, so checking a button in configChanged
    // does not store the value again.
    connect(mSortGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &ExplorerWidget::onSortButtonClicked);
    contentLayout->addWidget(sortBox);

    mBackgroundStyleWidget = new BackgroundStyleWidget;
    connect(mBackgroundStyleWidget, &BackgroundStyleWidget::backgroundStyleChanged, this,
            &ExplorerWidget::onBackgroundStyleChanged);
    contentLayout->addWidget(mBackgroundStyleWidget, 0, Qt::AlignLeft);

    mScaleSlider = new CoSlider;
    mScaleSlider->setObjectName(QStringLiteral("scaleSlider"));
    mScaleSlider->setMinimumWidth(100);
    mScaleSlider->setRange(kMinScale, kMaxScale);
    // Set before the connection below, so the start value is not stored as if the user had moved
    // the slider.
    mScaleSlider->setValue(mImageListView->scale());
    connect(mScaleSlider, &CoSlider::valueChanged, this, &ExplorerWidget::onScaleChanged);
    contentLayout->addWidget(mScaleSlider);

    mOptionPopup->setContentWidget(content);
}

// ---- the busy overlay and the settings

void ExplorerWidget::setWaitingWidget(CoWaitingWidget *widget)
{
    mWaitingWidget = widget;
    if (mViewerActions)
        mViewerActions->setWaitingWidget(widget);
}

// Writes the pane heights and the location under separate guards, since the heights become known
// at the first view mode switch and the location only after the delayed restore.
void ExplorerWidget::saveConfig()
{
    // Until the splitter has been sized, both remembered heights are 0 and would overwrite the
    // stored ones. Afterwards the splitter has the current mode's height and the array the
    // other's: in list mode with a pane of 400 and mSplitterSizes[0] at 150, 150 and 400 are
    // written.
    if (mSplitterSized) {
        const int active = mSplitter->sizes().value(1);
        const int preview = mViewMode == PreviewMode ? active : mSplitterSizes[0];
        const int list = mViewMode == PreviewMode ? mSplitterSizes[1] : active;
        CoConfig::setValue(QLatin1String(kSplitter0Key), preview);
        CoConfig::setValue(QLatin1String(kSplitter1Key), list);
    }
    // Before the restore, what is stored is what the user left last time.
    if (mRestored) {
        CoConfig::setValue(QLatin1String(kDirTreeViewKey), mDirTreeView->save());
        CoConfig::setValue(QLatin1String(kLocationKey), mPathHistory->save());
    }
}

// Follows a sort order stored elsewhere. An id that matches no button changes nothing.
void ExplorerWidget::configChanged(const QString &key, const QVariant &value)
{
    if (key != QLatin1String(kSortKey))
        return;
    const QString id = value.toString();
    for (QAbstractButton *button : mSortGroup->buttons()) {
        if (button->property("_type").toString() != id)
            continue;
        // A click handled by onSortButtonClicked also comes back here as a changed key; its button
        // is already checked then, so the model is not sorted twice.
        if (!button->isChecked()) {
            button->setChecked(true);
            _sortBy(mSortGroup->id(button));
            mImageListView->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
}

// ---- locations

void ExplorerWidget::setCurrentPath(const FS::PathInfo &pathInfo)
{
    mPathHistory->changePath(pathInfo);
}

// Changes the folder on behalf of a caller that wants to recognise the answer. The id and path are
// recorded before the history is touched, because onPathHistoryChanged reads them while the change
// is being announced.
void ExplorerWidget::requestChangePath(const FS::PathInfo &pathInfo, int requestId)
{
    mRequestId = requestId;
    mRequestedPath = pathInfo;
    // Before the restore the request waits: the restore starts there.
    if (!mRestored)
        return;
    // When the history reports no change, for instance because the folder is already current, the
    // handler is called directly, so the caller still gets a pathChanged with its id.
    if (!mPathHistory->changePath(pathInfo))
        onPathHistoryChanged(pathInfo);
}

void ExplorerWidget::onDirTreePathChanged(const FS::PathInfo &location)
{
    // Set first so that onPathHistoryChanged finds the path already current and does not move the
    // tree the user has just clicked in.
    mCurrentPath = location;
    mPathHistory->changePath(location);
}

void ExplorerWidget::onDirListPathSelected(const FS::PathInfo &location)
{
    // mCurrentPath is left alone here, so the history handler sees a difference and moves the tree
    // along.
    mPathHistory->changePath(location);
}

void ExplorerWidget::onFolderDropped(const FS::PathInfo &location)
{
    // A dropped bundle is a directory on disk but is not opened as a folder.
    if (!FS::isBundlePath(location.pathForSave()))
        mPathHistory->changePath(location);
}

// The one place where a folder change takes effect, whether it came through the history's signal
// or by direct call from requestChangePath or onRestoreStarted.
void ExplorerWidget::onPathHistoryChanged(const FS::PathInfo &location)
{
    if (mCurrentPath != location) {
        mCurrentPath = location;
        // Without the block, the tree's own pathChanged would run onDirTreePathChanged and feed
        // the same move into the history again. The earlier block state is put back, not simply
        // cleared.
        const bool blocked = mDirTreeView->blockSignals(true);
        mDirTreeView->setCurrentPath(location, true);
        mDirTreeView->blockSignals(blocked);
    }
    // The id is passed on only if the folder reached is the one requested. With request 7 for
    // folder A, arriving at A emits id 7, while arriving at B emits 0 and the request is dropped.
    const int id = mRequestId > 0 && mRequestedPath == location ? mRequestId : 0;
    // Cleared before the signal goes out, so a slot that answers pathChanged with a new request
    // does not have it wiped.
    mRequestId = 0;
    mRequestedPath = FS::PathInfo();
    Q_EMIT pathChanged(location, id);
    loadImageListView(false);
}

// Reloads the current folder whatever path is passed, and is forced because the folder itself has
// not changed.
void ExplorerWidget::onReloadRequested(const FS::PathInfo &location)
{
    Q_UNUSED(location)
    loadImageListView(true);
}

// Fills the grid only in list mode. In preview mode mLoadedPath stays behind on purpose of the
// comparison below: after browsing from A to B there, the switch to list mode finds B different
// from A and loads it.
void ExplorerWidget::loadImageListView(bool force)
{
    if (mViewMode != ListMode)
        return;
    if (!force && mLoadedPath == mCurrentPath)
        return;
    mLoadedPath = mCurrentPath;
    mFileModel->loadFiles(mCurrentPath);
    mDirListFrame->setCurrentPath(mCurrentPath);
}

// Runs once, from the timer set at the first view mode switch. It brings back the tree and the
// history, then announces a single start folder.
void ExplorerWidget::onRestoreStarted()
{
    mDirTreeView->restore(CoConfig::mapValue(QLatin1String(kDirTreeViewKey)));
    const FS::PathInfo location =
        mPathHistory->restore(CoConfig::value(QLatin1String(kLocationKey)).toByteArray());
    // Set only after tree and history have been read, so an earlier saveConfig cannot replace the
    // stored state, and before the start folder is announced, so a request made in reply is
    // carried out at once.
    mRestored = true;

    const bool blocked = mDirTreeView->blockSignals(true);
    // The pictures folder stands in when no location was stored or the tree cannot go to it, such
    // as a folder that has been removed.
    if (location.isEmpty() || !mDirTreeView->setCurrentPath(location, false))
        mDirTreeView->setCurrentPath(FS::PathInfo::fromPath(CoStandardPaths::pictures()), false);
    mDirTreeView->blockSignals(blocked);

    // A request that arrived before the restore wins over the stored location, and its id is still
    // set, so the answer is tagged as usual.
    const FS::PathInfo start =
        mRequestId > 0 && !mRequestedPath.isEmpty() ? mRequestedPath : mDirTreeView->currentPath();
    if (!mPathHistory->changePath(start))
        onPathHistoryChanged(start);
}

// ---- view modes

void ExplorerWidget::commitPendingViewMode()
{
    // -1 means that no mode is waiting; setViewMode resets it, so a second commit does nothing.
    if (mPendingViewMode >= 0)
        setViewMode(mPendingViewMode);
}

// Swaps the lower pane and gives each mode its own height. The first call also reads the stored
// heights and schedules the restore, so nothing is restored until a mode has been set.
void ExplorerWidget::setViewMode(int mode)
{
    const bool first = !mRestoreStarted;
    if (first) {
        const int panel = height();
        // Without stored values the heights are shares of the panel: at a height of 900, the
        // preview gets 150 and the list 450.
        mSplitterSizes[0] = CoConfig::intValue(QLatin1String(kSplitter0Key), panel / 6);
        mSplitterSizes[1] = CoConfig::intValue(QLatin1String(kSplitter1Key), panel / 2);
    }
    mPendingViewMode = -1;
    // Keeps the height of the mode being left, so it must come before mViewMode changes. On the
    // first call the splitter has not been sized, and its value would overwrite the height just
    // read.
    if (mSplitterSized)
        mSplitterSizes[mViewMode == PreviewMode ? 0 : 1] = mSplitter->sizes().value(1);
    if (mode != mViewMode) {
        // Assigned before the load below, which returns early unless the mode is already ListMode.
        mViewMode = mode;
        mLowerStack->setCurrentIndex(mode == PreviewMode ? 0 : 1);
        loadImageListView(false);
    }
    mLowerStack->setMinimumHeight(mode == PreviewMode ? 4 : 80);
    _applyLowerHeight(mSplitterSizes[mode == PreviewMode ? 0 : 1]);

    if (first) {
        mRestoreStarted = true;
        // The delay lets the event loop run before the tree is restored; requests made in the
        // meantime wait in mRequestedPath.
        QTimer::singleShot(kRestoreDelayMs, this, &ExplorerWidget::onRestoreStarted);
    } else {
        mDirTreeView->scrollTo(QAbstractItemView::EnsureVisible);
    }
}

void ExplorerWidget::_applyLowerHeight(int height)
{
    // Stored heights come from the settings: they are kept within the panel.
    const int panel = this->height();
    const int handle = mSplitter->handleWidth();
    // With a panel of 600 and a handle of 5, a height of 900 is cut to 595 and the tree's share is
    // 0, while 200 leaves 395 for the tree. The inner qMax keeps the upper bound from going
    // negative in a panel smaller than its handle. The splitter still applies the panes' minimum
    // sizes to the result.
    const int lower = qBound(0, height, qMax(0, panel - handle));
    mSplitter->setSizes({qMax(0, panel - lower - handle), lower});
    // From here on setViewMode and saveConfig take the splitter's sizes as real heights.
    mSplitterSized = true;
}

// Remembers the grid's scroll position and puts it back after a short delay. A value of -1 means
// none is held, so a second start within the delay keeps the first position and sets no second
// timer.
void ExplorerWidget::panelChangeStarted()
{
    if (mViewMode != ListMode || mSavedScrollValue != -1)
        return;
    mSavedScrollValue = mImageListView->verticalScrollBar()->value();
    QTimer::singleShot(kPanelChangeDelayMs, this, &ExplorerWidget::onPanelChanged);
}

// Does nothing because the timer from panelChangeStarted restores the position, not the end of the
// change.
void ExplorerWidget::panelChangeFinished()
{
}

void ExplorerWidget::onPanelChanged()
{
    if (mSavedScrollValue != -1)
        mImageListView->verticalScrollBar()->setValue(mSavedScrollValue);
    mSavedScrollValue = -1;
}

// Empties the model but leaves mLoadedPath, so an unforced load of the same folder would be
// skipped; resumeThumbnail is what fills it again.
void ExplorerWidget::pauseThumbnail()
{
    mFileModel->clear();
}

void ExplorerWidget::resumeThumbnail()
{
    if (mCurrentPath.isEmpty())
        return;
    // Loads without looking at the view mode or the loaded path, and records the folder so that a
    // later unforced load does not repeat the work.
    mLoadedPath = mCurrentPath;
    mFileModel->loadFiles(mCurrentPath);
}

void ExplorerWidget::lockFloating(bool lock)
{
    Q_EMIT lockFloatingRequested(lock);
}

void ExplorerWidget::setVisibilityMode(bool editor)
{
    Q_EMIT setVisibilityModeRequested(editor);
}

// ---- preview and grid

void ExplorerWidget::setPreviewPath(const QString &path)
{
    mPreviewPath = path;
    if (path.isEmpty())
        mThumbnailView->clear();
    else
        mThumbnailView->setImagePath(path);
}

void ExplorerWidget::onPreviewClicked()
{
    Q_EMIT previewClicked(mPreviewPath);
}

void ExplorerWidget::onPreviewLoaded(const QString &path, const IMG::Image &image)
{
    // A null image means there is nothing to show, so previewLoaded is emitted only for a preview
    // that has a picture.
    if (!image.isNull())
        Q_EMIT previewLoaded(path);
}

// Marks a file in the grid without emitting imageClicked. A path that the model does not hold
// leaves the present selection as it is.
void ExplorerWidget::setSelectedImagePath(const QString &path)
{
    const QModelIndex index = mFileModel->index(path);
    if (!index.isValid())
        return;
    mImageListView->selectionModel()->clear();
    mImageListView->setCurrentIndex(index);
    mImageListView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// Steps to a neighbour and reports it through imageClicked as if the user had clicked it; the
// grid's selection is not changed here.
void ExplorerWidget::selectPrevNextImage(const QString &path, int direction)
{
    const int rows = mFileModel->rowCount();
    if (rows == 0)
        return;
    const QModelIndex index = mFileModel->index(path);
    int row = 0;
    if (index.isValid()) {
        // Any direction that is not positive goes back. There is no wrap-around: from row 4 of 5,
        // a step forward gives 5 and nothing is emitted. A path not in the model keeps row 0, so
        // the first file is reported.
        row = index.row() + (direction > 0 ? 1 : -1);
        if (row < 0 || row >= rows)
            return;
    }
    Q_EMIT imageClicked(mFileModel->index(row, 0).data(ImageFileModel::FilePathRole).toString());
}

void ExplorerWidget::onImageListClicked(const QModelIndex &index)
{
    Q_EMIT imageClicked(index.data(ImageFileModel::FilePathRole).toString());
}

void ExplorerWidget::onImageListDoubleClicked(const QModelIndex &index)
{
    Q_EMIT imageDoubleClicked(index.data(ImageFileModel::FilePathRole).toString());
}

QList<QModelIndex> ExplorerWidget::_selectedRows() const
{
    return FileDragDropHandler::selectedRows(mImageListView->selectionModel());
}

void ExplorerWidget::onImageListContextMenu(const QPoint &point)
{
    // The point is relative to the widget that sent the signal, so the slot relies on sender() and
    // does nothing when called directly.
    auto *source = qobject_cast<QWidget *>(sender());
    if (!source || !mViewerActions)
        return;
    const QList<QModelIndex> rows = _selectedRows();
    // Filled only when exactly one row is selected; otherwise the table gets a default item along
    // with the count. The item is local, so the pointer passed below is valid only during the
    // call.
    FileItem item;
    if (rows.size() == 1)
        item = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>();
    mViewerActions->showContextMenu(source->mapToGlobal(point), rows.size(), &item, true);
}

void ExplorerWidget::onSelectRequested(const QModelIndex &index)
{
    // Adds the row without clearing, so several requests in a row build up one selection.
    mImageListView->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ExplorerWidget::onFileSelectionRequested(const QList<QString> &pathList)
{
    QItemSelectionModel *selection = mImageListView->selectionModel();
    selection->clear();
    QModelIndex first;
    const QItemSelection rows = mFileModel->selectionOf(pathList, &first);
    // NoUpdate moves the current index without selecting it, leaving the selection itself to the
    // select call below.
    if (first.isValid())
        selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ExplorerWidget::onFileChanged(const QString &srcFilePath, const QString &dstFilePath)
{
    mFileModel->followFileChange(srcFilePath, dstFilePath);
}

void ExplorerWidget::onFileRenamed(const QString &srcFilePath, const QString &dstFilePath)
{
    mFileModel->updateOnRename(srcFilePath, dstFilePath);
}

// ---- the bottom bar and the options

void ExplorerWidget::onDirListToggled(bool checked)
{
    mDirListFrame->setVisible(checked);
    CoConfig::setValue(QLatin1String(kShowDirListKey), checked);
}

// Opens or closes the popup. The grid holds the values in force, so the controls are set from it
// each time before the popup is shown.
void ExplorerWidget::onOptionButtonClicked()
{
    if (mOptionPopup->isVisible()) {
        mOptionPopup->hide();
        return;
    }
    CoFix::fixHover(mOptionButton);
    mOptionPopup->setAnchorWidget(mOptionButton, Qt::AlignRight | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignBottom, 0);
    {
        // Only what the user moves is stored.
        const QSignalBlocker blocker(mScaleSlider);
        mScaleSlider->setValue(mImageListView->scale());
    }
    mBackgroundStyleWidget->setBackgroundStyle(mImageListView->backgroundStyle());
    mOptionPopup->show();
}

// Splits a button id into a sort field and a direction: 4 is field 2 ascending and 5 is field 2
// descending. The sort list must therefore stay in pairs, ascending first. A negative id, which a
// button group returns when nothing is checked, is ignored.
void ExplorerWidget::_sortBy(int id)
{
    if (id < 0)
        return;
    mFileModel->sort(id / 2, id % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ExplorerWidget::onSortButtonClicked(QAbstractButton *button)
{
    _sortBy(mSortGroup->id(button));
    mImageListView->setFocus(Qt::OtherFocusReason);
    CoConfig::setValue(QLatin1String(kSortKey), button->property("_type").toString());
}

void ExplorerWidget::onScaleChanged(int value)
{
    mImageListView->setScale(value);
    CoConfig::setValue(QLatin1String(kScaleKey), value);
}

void ExplorerWidget::onBackgroundStyleChanged(const StyleResource::BackgroundStyle &style)
{
    mImageListView->setBackgroundStyle(style);
    // The stored map is read first and the style written into it, so entries that the style does
    // not set are kept.
    QVariantMap map = CoConfig::mapValue(QLatin1String(kBackgroundStyleKey));
    style.save(map);
    CoConfig::setValue(QLatin1String(kBackgroundStyleKey), map);
}

// ---- the action table's handler

QList<QString> ExplorerWidget::selectedPathList()
{
    QList<QString> paths;
    for (const QModelIndex &index : _selectedRows())
        paths.append(index.data(ImageFileModel::FilePathRole).toString());
    return paths;
}

int ExplorerWidget::flaggedPathCount(int flag)
{
    // Without the range check another flag would read an unrelated counter, as 3 would give
    // counter 21.
    if (flag < 0 || flag > 2)
        return 0;
    // The model's counters 18, 19 and 20: unflagged, picked and rejected.
    return mFileModel->counter(18 + flag);
}

// Goes through the model's item list and not the selection, so the result does not depend on what
// is marked in the grid.
QList<QString> ExplorerWidget::flaggedPathList(int flag)
{
    QList<QString> paths;
    for (const FileItem &item : mFileModel->itemList()) {
        if (item.flag == flag)
            paths.append(item.filePath);
    }
    return paths;
}

// Returns true for the codes dealt with here and false for the rest, which tells the caller that
// the code was not handled.
bool ExplorerWidget::handleAction(int code)
{
    switch (code) {
    case ActionSettings:
        // Goes through the button's own click, so the popup toggles just as it does for the mouse,
        // once the button has been shown pressed for the given time.
        mOptionButton->animateClick(kOptionClickMs);
        return true;
    case ActionPaste:
        mImageListView->pasteFilesFromClipboard();
        return true;
    case ActionDelete:
        _deleteSelectedFiles();
        return true;
    case ActionShowGps:
        _showSelectedOnMap();
        return true;
    default:
        return false;
    }
}

void ExplorerWidget::_deleteSelectedFiles()
{
    // The items are copied out before anything is removed, because removing rows can invalidate
    // the model indexes they came from.
    QList<FileItem> items;
    for (const QModelIndex &index : _selectedRows())
        items.append(index.data(ImageFileModel::FileItemRole).value<FileItem>());
    if (ImageFileModel::confirmRemoval(items))
        mFileModel->removeFiles(items);
}

void ExplorerWidget::_showSelectedOnMap()
{
    const QList<QModelIndex> rows = _selectedRows();
    if (rows.isEmpty())
        return;
    // With several rows selected, only the first one is shown on the map.
    const FileItem item = rows.first().data(ImageFileModel::FileItemRole).value<FileItem>();
    MapService::showLocation(window(), item.latitude, item.longitude);
}
