#pragma once

#include "CommWidget.h"
#include "FileItem.h"
#include "StyleResource.h"
#include "ViewerActionHandler.h"
#include "ViewerOption.h"

#include <QItemSelection>
#include <QList>
#include <QModelIndex>
#include <QPointer>

#include <functional>

class CoIconButton;
class CoPopup;
class CoSlider;
class DirListFrame;
class FullScreenView;
class GifPlayerWidget;
class ImageFileModel;
class ImageInfoView;
class ImageListView;
class ImageTreeView;
class PathView;
class QAbstractItemView;
class QButtonGroup;
class QComboBox;
class QFrame;
class QItemSelectionModel;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTimer;
class LoupeView;
class ViewerActions;

// The viewer tab: the files of the folder the shared explorer shows, as a
// thumbnail grid or a details list over one file model, with the path bar, the
// folder list, the information pane, the filter and sort boxes with their counts,
// the scale slider, the options popup and the command buttons. Commands go through
// the viewer's action table, which asks the tab first; videos and audio play in
// the media player and animated GIFs in an overlay over their cell; a photo goes
// to the editor tab by hand-over. The tab remembers, for the last 50 folders, where
// the user had scrolled. GUI thread only.
class ViewerWidget : public CommWidget, public ViewerActionHandler
{
    Q_OBJECT

public:
    // What openFile is doing: nothing, waiting for the explorer, waiting for the listing.
    enum PendingOpen { OpenIdle = 0, OpenRequested = 1, OpenListing = 2 };
    // The explorer request id of the tab's own open-file requests.
    static constexpr int OpenFileRequestId = 100;
    static constexpr int ScrollMemorySize = 50;
    static constexpr int MinScale = 35;
    static constexpr int MaxScale = 100;

    explicit ViewerWidget(QWidget *parent = nullptr);
    ~ViewerWidget() override;

    // Registers the tab's factory under "viewer".
    static void registerTab();

    // Sort-box index <-> (model column, order); the box has separators at 4 and 9.
    static int sortIndexToColumn(int index, Qt::SortOrder *order);
    static int columnToSortIndex(int column, Qt::SortOrder order);

    // The clock of the selection throttle and of openFile (milliseconds since the
    // epoch); the system clock unless a test sets another.
    void setClock(const std::function<qint64()> &clock);

    // ViewerActionHandler
    QList<QString> selectedPathList() override;
    int flaggedPathCount(int flag) override;
    QList<QString> flaggedPathList(int flag) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The parts, for tests and the window.
    FS::PathInfo requestedPath() const { return mRequestedPath; }
    FS::PathInfo shownPath() const { return mShownPath; }
    ImageFileModel *fileModel() const { return mFileModel; }
    ImageListView *listView() const { return mListView; }
    ImageTreeView *treeView() const { return mTreeView; }
    QAbstractItemView *currentView() const;
    QItemSelectionModel *selectionModel() const { return mSelectionModel; }
    QStackedWidget *viewStack() const { return mStack; }
    PathView *pathView() const { return mPathView; }
    DirListFrame *dirListFrame() const { return mDirListFrame; }
    ImageInfoView *infoView() const { return mInfoView; }
    CoIconButton *infoToggle() const { return mInfoButton; }
    CoIconButton *dirListToggle() const { return mDirListButton; }
    CoSlider *scaleSlider() const { return mScaleSlider; }
    QComboBox *sortBox() const { return mSortBox; }
    QComboBox *filterBox() const { return mFilterBox; }
    QLabel *emptyMessageLabel() const { return mEmptyLabel; }
    QProgressBar *progressBar() const { return mProgressBar; }
    GifPlayerWidget *gifPlayer() const { return mGifPlayer; }
    CoIconButton *gridModeButton() const { return mGridButton; }
    CoIconButton *listModeButton() const { return mListButton; }
    CoIconButton *loupeButton() const { return mLoupeButton; }
    // The loupe; null until it is first opened.
    LoupeView *loupeView() const;
    CoIconButton *optionButton() const { return mOptionButton; }
    CoIconButton *fullScreenButton() const { return mFullScreenButton; }
    // Null until full screen was first opened.
    FullScreenView *fullScreenView() const { return mFullScreenView; }
    // The command button of an action code (46, 47, 48, 16, 26, 25, 77, 9, 5).
    CoIconButton *commandButton(int code) const;
    ViewerActions *viewerActions() const { return mViewerActions; }
    // The open options popup, null when none is open.
    CoPopup *optionPopup() const;
    bool isIconMode() const { return mIconMode; }
    int pendingOpenState() const { return mPendingOpen; }
    bool isOpeningFile() const override { return mPendingOpen != OpenIdle; }
    int scrollMemoryCount() const { return mScrollMemory.size(); }

public Q_SLOTS:
    void saveConfig() override {}
    void created() override;
    void explorerPathChanged(const FS::PathInfo &pathInfo, int requestId) override;
    void explorerPreviewClicked(const QString &path) override;
    void explorerPreviewLoaded(const QString &path) override;
    void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) override;
    void visibilityChanged(bool visible) override;
    void pauseThumbnail() override;
    void resumeThumbnail() override;
    void openFile(const QString &filePath, bool loupeView, bool separate = false) override;

    void refresh();
    void load(const FS::PathInfo &pathInfo, bool reload, bool resetFilter);
    void updateFocus();
    void configChanged(const QString &key, const QVariant &value);
    void scrollToTop();
    void scrollToCurrentIndex();
    void setScale(int scale);
    bool handleAction(int actionCode) override;

protected:
    void onExplorerEvent(const QString &what, const QVariant &data) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onDirListPathChanged(const FS::PathInfo &pathInfo);
    void onFolderDropped(const FS::PathInfo &pathInfo);
    void onDirListButtonToggled(bool checked);
    void onModeButtonClicked(int id);
    void onFileModelListPrepared(const FS::PathInfo &pathInfo);

    // Selection, information and the model's events.
    void onSelectionChanged();
    void onDelayedSelectionChanged();
    void onInfoButtonToggled(bool checked);
    void onInfoTimerTimeout();
    void onInfoNavigate(int dir);
    void onInfoEditMetaRequested(const QString &filePath);
    void onInfoMetaMenuRequested(const QPoint &pnt);
    void onListTreeViewClicked(const QModelIndex &index);
    void onFileSelectionRequested(const QList<QString> &pathList);
    void onFileChanged(const QString &srcFilePath, const QString &dstFilePath);
    void onFileRenamed(const QString &srcFilePath, const QString &dstFilePath);
    void onFileFlagChanged(const QList<QString> &pathList, int flag);
    void onFileModelStarted(const FS::PathInfo &pathInfo);
    void onFileModelProgressChanged(int progress);
    void onFileModelFinished();
    void onFileModelFileChanged(const QModelIndex &index);
    void onFileModelClearSelectionRequested();
    void onFileModelSelectRequested(const QModelIndex &index);

    // Sort, filter, counts and the empty-folder message.
    void onSortComboBoxCurrentIndexChanged(int index);
    void onSortIndicatorChanged(int column, Qt::SortOrder order);
    void onFileModelSortChanged(int column, Qt::SortOrder order);
    void onFilterComboBoxCurrentIndexChanged(int index);
    void onFilterComboBoxActivated(int index);
    void onFilterCustomRequested();
    void onFileModelFilterChanged(int filter);
    void onFileModelCounterChanged();
    void onEmptyMessageLabelLinkActivated();

    // Commands, menus, options and hand-over.
    void onCommandButtonClicked();
    void onContextMenuRequested(const QPoint &pnt);
    void onItemMenuClicked(const QModelIndex &index, const QString &menuId, const QRect &menuRect);
    void onDeleteAction();
    void onShowInfoAction();
    void onShowExifGpsAction();
    void onPasteAction();
    void onEditorAction();
    void onLoupeViewAction();
    void onLoupeViewFinished(int mode, const QString &path);
    void onOptionAction();
    void onOptionRequested(const QWidget *anchor);
    void onFullScreenAction(bool bAutoPlay = false);
    void onFullScreenFinished(const QString &path, int flag);
    void onIconStyleChanged(const StyleResource::IconStyle &style);
    void onBackgroundStyleChanged(const StyleResource::BackgroundStyle &style);
    void onTransitionEffectChanged(const QString &effect);
    void onSlideshowSpeedChanged(const QString &speed);
    void onFullScreenShowInfoChanged(bool show);
    void onFullScreenBackgroundStyleChanged(const StyleResource::BackgroundStyle &style);
    void onLoupeViewBackgroundStyleChanged(const StyleResource::BackgroundStyle &style);

private:
    struct ScrollRecord
    {
        FS::PathInfo location;
        int row = 0;
        int sortIndex = 0;
        int filterIndex = 0;
    };

    void _buildTopBar();
    void _buildBottomBar();
    void _connectFileModel();
    CoIconButton *_newButton(const QString &image, const QString &tip, bool checkable = false);
    void _updateCommandVisibility();
    qint64 _now() const;

    void setIconMode();
    void setListMode();
    void _sortAsShown();
    // Makes the index current in the visible view (clearing and selecting it alone).
    void _setCurrent(const QModelIndex &index);
    // The open-file request is over, done or given up.
    void _settleOpen();

    // The selected files of either view, one column 0 index each, top row first.
    QList<QModelIndex> _selectedRows() const;
    QList<FileItem> selectedItemList() const;
    void updateInfo();
    void updateFlagButtons(const QList<QModelIndex> &rows);

    void updateSort(bool save);
    void _applySort();
    int _filterItemIndex(int code) const;
    void updateEmptyMessageLabel();
    void updateEmptyMessageLabelPosition();
    void saveScrollPosition();
    void restoreScrollPosition();
    void _updateFloatingChildren();

    void playIndex(const QModelIndex &index);
    void openOption(const QWidget *anchor, ViewerOption::Mode mode);
    static void _storeBackgroundStyle(const QString &key, const StyleResource::BackgroundStyle &style);

    FS::PathInfo mRequestedPath;
    FS::PathInfo mShownPath;
    PathView *mPathView = nullptr;
    DirListFrame *mDirListFrame = nullptr;
    QStackedWidget *mStack = nullptr;
    ImageListView *mListView = nullptr;
    ImageTreeView *mTreeView = nullptr;
    QLabel *mEmptyLabel = nullptr;
    CoIconButton *mDirListButton = nullptr;
    ImageInfoView *mInfoView = nullptr;
    CoIconButton *mInfoButton = nullptr;
    bool mHover = false;
    QTimer *mInfoTimer = nullptr;
    CoSlider *mScaleSlider = nullptr;
    QComboBox *mSortBox = nullptr;
    QComboBox *mFilterBox = nullptr;
    CoIconButton *mGridButton = nullptr;
    CoIconButton *mListButton = nullptr;
    CoIconButton *mLoupeButton = nullptr;
    QButtonGroup *mModeGroup = nullptr;
    CoIconButton *mOptionButton = nullptr;
    CoIconButton *mFullScreenButton = nullptr;
    CoIconButton *mUnflagButton = nullptr;
    CoIconButton *mPickButton = nullptr;
    CoIconButton *mRejectButton = nullptr;
    CoIconButton *mDeleteButton = nullptr;
    CoIconButton *mRotateLeftButton = nullptr;
    CoIconButton *mRotateRightButton = nullptr;
    CoIconButton *mShareButton = nullptr;
    CoIconButton *mShowInfoButton = nullptr;
    CoIconButton *mEditButton = nullptr;
    QFrame *mTopBar = nullptr;
    QFrame *mBottomBar = nullptr;
    QProgressBar *mProgressBar = nullptr;
    GifPlayerWidget *mGifPlayer = nullptr;
    FullScreenView *mFullScreenView = nullptr;
    bool mIconMode = true;
    ImageFileModel *mFileModel = nullptr;
    QItemSelectionModel *mSelectionModel = nullptr;
    QTimer *mSelectionTimer = nullptr;
    qint64 mLastSelectionTime = 0;
    QList<ScrollRecord> mScrollMemory;
    bool mPendingScroll = false;
    ViewerActions *mViewerActions = nullptr;
    QPointer<LoupeView> mLoupeView;
    // Whether the loupe was shown when the tab was hidden.
    bool mLoupeWasVisible = false;
    QPointer<CoPopup> mOptionPopup;
    int mPendingOpen = OpenIdle;
    bool mOpenInLoupe = false;
    qint64 mLastOpenTime = 0;
    FS::PathInfo mPendingFolder;
    QString mPendingFile;
    std::function<qint64()> mClock;
};
