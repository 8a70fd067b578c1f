#pragma once

#include "CommExplorerWidget.h"
#include "IMGImage.h"
#include "StyleResource.h"
#include "ViewerActionHandler.h"

#include <QModelIndex>
#include <QVariant>

class BackgroundStyleWidget;
class CoIconButton;
class CoPopup;
class CoSlider;
class DirListFrame;
class DirTreeView;
class ImageFileModel;
class ImageListView;
class PathHistory;
class PathView;
class QAbstractButton;
class QButtonGroup;
class QSplitter;
class QStackedWidget;
class ThumbnailView;
class ViewerActionTable;

// The one file browser of the application, lent by the main window to every tab:
// the folder tree with the favourites above either a preview of one file (preview
// mode, for the viewer) or the current folder's thumbnail grid with the folder
// list and a bottom bar of path bar and options (list mode, for every other tab).
// Every change of folder goes through the path history and reaches the tabs as one
// pathChanged; a tab's request comes back tagged with its id. The layout, the list
// options and the location are kept in the settings. The grid's file commands come
// from the viewer's action table, which asks this panel for its selection.
// GUI thread only.
class ExplorerWidget : public CommExplorerWidget, public ViewerActionHandler
{
    Q_OBJECT

public:
    // The view modes: the preview pane below the tree, or the grid.
    enum ViewMode { PreviewMode = 0, ListMode = 1 };
    // The action codes the explorer leaves out of its table, and those it handles.
    static const QList<int> &excludedActionCodes();

    explicit ExplorerWidget(QWidget *parent = nullptr);
    ~ExplorerWidget() override;

    CoWaitingWidget *waitingWidget() const { return mWaitingWidget; }
    void setWaitingWidget(CoWaitingWidget *widget) override;
    void saveConfig() override;
    PathHistory *pathHistory() const override { return mPathHistory; }
    FS::PathInfo currentPath() const override { return mCurrentPath; }
    void setCurrentPath(const FS::PathInfo &pathInfo) override;
    void requestChangePath(const FS::PathInfo &pathInfo, int requestId) override;
    QString previewPath() const override { return mPreviewPath; }
    void setPreviewPath(const QString &path) override;
    void setSelectedImagePath(const QString &path) override;
    void selectPrevNextImage(const QString &path, int direction) override;
    void lockFloating(bool lock) override;
    void setVisibilityMode(bool editor) override;
    void setPendingViewMode(int mode) override { mPendingViewMode = mode; }
    void commitPendingViewMode() override;

    int viewMode() const { return mViewMode; }
    int pendingViewMode() const { return mPendingViewMode; }
    bool isRestored() const { return mRestored; }
    FS::PathInfo loadedPath() const { return mLoadedPath; }
    // The lower-pane heights of preview and list mode (read at the first switch).
    int splitterSize(int mode) const { return mSplitterSizes[mode == PreviewMode ? 0 : 1]; }

    // The parts, for the window and for tests.
    QSplitter *splitter() const { return mSplitter; }
    DirTreeView *dirTreeView() const { return mDirTreeView; }
    QStackedWidget *lowerStack() const { return mLowerStack; }
    ThumbnailView *thumbnailView() const { return mThumbnailView; }
    ImageListView *imageListView() const { return mImageListView; }
    ImageFileModel *fileModel() const { return mFileModel; }
    DirListFrame *dirListFrame() const { return mDirListFrame; }
    CoIconButton *dirListButton() const { return mDirListButton; }
    PathView *pathView() const { return mPathView; }
    CoIconButton *optionButton() const { return mOptionButton; }
    CoPopup *optionPopup() const { return mOptionPopup; }
    QButtonGroup *sortGroup() const { return mSortGroup; }
    CoSlider *scaleSlider() const { return mScaleSlider; }
    BackgroundStyleWidget *backgroundStyleWidget() const { return mBackgroundStyleWidget; }
    // Null while the viewer has set no table factory.
    ViewerActionTable *viewerActions() const { return mViewerActions; }

    // ViewerActionHandler
    QList<QString> selectedPathList() override;
    int flaggedPathCount(int flag) override;
    QList<QString> flaggedPathList(int flag) override;
    bool handleAction(int code) override;

public Q_SLOTS:
    void pauseThumbnail() override;
    void resumeThumbnail() override;
    void panelChangeStarted() override;
    void panelChangeFinished() override;
    // The settings store's notice of a changed key (queued).
    void configChanged(const QString &key, const QVariant &value);

protected:
    void setViewMode(int mode);

private Q_SLOTS:
    void onDirTreePathChanged(const FS::PathInfo &location);
    void onDirListPathSelected(const FS::PathInfo &location);
    void onFolderDropped(const FS::PathInfo &location);
    void onPathHistoryChanged(const FS::PathInfo &location);
    void onReloadRequested(const FS::PathInfo &location);
    void onRestoreStarted();
    void onPanelChanged();
    void onPreviewClicked();
    void onPreviewLoaded(const QString &path, const IMG::Image &image);
    void onImageListClicked(const QModelIndex &index);
    void onImageListDoubleClicked(const QModelIndex &index);
    void onImageListContextMenu(const QPoint &point);
    void onSelectRequested(const QModelIndex &index);
    void onDirListToggled(bool checked);
    void onOptionButtonClicked();
    void onSortButtonClicked(QAbstractButton *button);
    void onScaleChanged(int value);
    void onBackgroundStyleChanged(const StyleResource::BackgroundStyle &style);
    void onFileChanged(const QString &srcFilePath, const QString &dstFilePath);
    void onFileRenamed(const QString &srcFilePath, const QString &dstFilePath);
    void onFileSelectionRequested(const QList<QString> &pathList);

private:
    void _buildListPage(QWidget *page);
    void _buildOptionPopup();
    void loadImageListView(bool force);
    void _sortBy(int id);
    void _deleteSelectedFiles();
    void _showSelectedOnMap();
    QList<QModelIndex> _selectedRows() const;
    // The height the lower pane gets, within what the panel has.
    void _applyLowerHeight(int height);

    QSplitter *mSplitter = nullptr;
    DirTreeView *mDirTreeView = nullptr;
    QStackedWidget *mLowerStack = nullptr;
    ThumbnailView *mThumbnailView = nullptr;
    DirListFrame *mDirListFrame = nullptr;
    CoIconButton *mDirListButton = nullptr;
    PathView *mPathView = nullptr;
    CoIconButton *mOptionButton = nullptr;
    ImageListView *mImageListView = nullptr;
    ImageFileModel *mFileModel = nullptr;
    CoWaitingWidget *mWaitingWidget = nullptr;
    ViewerActionTable *mViewerActions = nullptr;
    CoPopup *mOptionPopup = nullptr;
    QButtonGroup *mSortGroup = nullptr;
    BackgroundStyleWidget *mBackgroundStyleWidget = nullptr;
    CoSlider *mScaleSlider = nullptr;
    int mViewMode = PreviewMode;
    int mPendingViewMode = -1;
    int mSplitterSizes[2] = {0, 0};
    bool mSplitterSized = false;
    bool mRestoreStarted = false;
    bool mRestored = false;
    int mSavedScrollValue = -1;
    QString mPreviewPath;
    FS::PathInfo mCurrentPath;
    int mRequestId = 0;
    FS::PathInfo mRequestedPath;
    FS::PathInfo mLoadedPath;
    PathHistory *mPathHistory = nullptr;
};
