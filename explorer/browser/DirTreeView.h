#pragma once

#include "FSPathInfo.h"

#include <QFrame>
#include <QListView>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <QVariantMap>

class AutoScroller;
class CoIconButton;
class DirFavModel;
class DirTreeModel;
class FileDragDropHandler;
class QAction;
class QButtonGroup;
class QSplitter;

// The folder tree of the folder navigator: files dropped on a folder that takes
// them are moved or copied into it; folders dragged from it become favourites
// when dropped on the favourites list. Return opens the current folder.
class DirTreeView_DirView : public QTreeView
{
    Q_OBJECT

public:
    explicit DirTreeView_DirView(QWidget *parent = nullptr);

    FileDragDropHandler *dragDropHandler() const { return mDragDropHandler; }
    AutoScroller *autoScroller() const { return mAutoScroller; }
    QRect dropIndicatorRect() const { return mDropIndicatorRect; }
    // The folder a drop now lands in: the row last shown as the target, which
    // follows its folder when rows come or go above it.
    QModelIndex dropTarget() const { return mDropTarget; }

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void paintDropIndicator(QPainter *painter);
    bool _acceptsFiles(const QModelIndex &index) const;

    QRect mDropIndicatorRect;
    QPersistentModelIndex mDropTarget;
    AutoScroller *mAutoScroller;
    FileDragDropHandler *mDragDropHandler;
};

// The favourites list of the folder navigator. A drag of folders places them as
// favourites before the row under the cursor (or at the end); a drag of files
// moves or copies them into the favourite under the cursor. Return opens the
// current favourite.
class DirTreeView_FavView : public QListView
{
    Q_OBJECT

public:
    explicit DirTreeView_FavView(QWidget *parent = nullptr);

    // The dropped folders that are not favourites yet, added at the end.
    void addFromMimeData(const QMimeData *data);

    FileDragDropHandler *dragDropHandler() const { return mDragDropHandler; }
    QRect dropIndicatorRect() const { return mDropIndicatorRect; }
    bool isFileDropMode() const { return mFileDropMode; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void paintDropIndicator(QPainter *painter);
    DirFavModel *_favModel() const;
    // The row before which dropped folders go, and the line that shows it (null
    // when the cursor is over no row's rectangle).
    int _folderDropRow(const QPoint &pos, QRect *line) const;

    QRect mDropIndicatorRect;
    AutoScroller *mAutoScroller;
    FileDragDropHandler *mDragDropHandler;
    bool mFileDropMode = true;
};

// The folder navigator at the top of the explorer panel: three tabs (folders,
// favourites, both) over the favourites list and the folder tree, with their
// context menus and drops. A folder chosen in either list, or a favourite's
// subfolder from its menu, becomes the current folder (pathChanged).
class DirTreeView : public QFrame
{
    Q_OBJECT

public:
    enum Tab { FoldersTab = 0, FavoritesTab = 1, BothTab = 2 };

    explicit DirTreeView(QWidget *parent = nullptr);

    // Kept by the explorer under "ExplorerWidget/DirTreeView".
    QVariantMap save();
    void restore(const QVariantMap &state);

    FS::PathInfo currentPath() const;
    // Not exact: the deepest listed ancestor of the location when it is not listed.
    bool setCurrentPath(const FS::PathInfo &location, bool exact);
    void setCurrentIndex(const QModelIndex &index);
    void scrollTo(QAbstractItemView::ScrollHint hint);

    int currentTab() const { return mCurrentTab; }
    int favoritesHeight() const { return mFavoritesHeight; }
    DirTreeModel *model() const { return mModel; }
    DirFavModel *favModel() const { return mFavModel; }
    DirTreeView_DirView *dirView() const { return mDirView; }
    DirTreeView_FavView *favView() const { return mFavView; }
    QSplitter *splitter() const { return mSplitter; }
    CoIconButton *tabButton(int tab) const;

    // A subfolder's name in the favourites menu: longer ones keep their two ends.
    static QString menuName(const QString &name);

    static constexpr int DefaultFavoritesHeight = 100;

Q_SIGNALS:
    void pathChanged(FS::PathInfo pathInfo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onTabButtonClicked(int index);
    void onDirViewClicked(QModelIndex index);
    void onDirViewContextMenuRequested(QPoint pnt);
    void onDirViewSelectionChanged(QModelIndex current, QModelIndex previous);
    void onFavSetPath(FS::PathInfo pathInfo);
    void onFavViewClicked(QModelIndex index);
    void onFavViewContextMenuRequested(QPoint pnt);
    void onFavEndUpdate(int reason);
    void onActionTriggered();
    void onSubfoldersActionTriggered();
    void onSandboxChanged(QString path);

private:
    void setFavPathInfo(const FS::PathInfo &location);
    // Access to the folder under the sandbox; false when refused. The location
    // becomes the one granted, and added tells whether a grant was recorded.
    bool _askAccess(FS::PathInfo &location, bool *added);

    int mCurrentTab = -1;
    int mFavoritesHeight = DefaultFavoritesHeight;
    DirTreeModel *mModel;
    DirFavModel *mFavModel;
    CoIconButton *mFoldersButton;
    CoIconButton *mFavoritesButton;
    CoIconButton *mBothButton;
    QButtonGroup *mTabGroup;
    QSplitter *mSplitter;
    DirTreeView_DirView *mDirView;
    DirTreeView_FavView *mFavView;
    QAction *mNewFolderAction;
    QAction *mDeleteAction;
    QAction *mRenameAction;
    QAction *mAddFavoriteAction;
    QAction *mRemoveFavoriteAction;
    QAction *mRefreshAction;
    QAction *mRevealAction;
    QAction *mEjectAction;
    QAction *mFavAddAction;
    QAction *mFavRemoveAction;
    QAction *mFavRenameAction;
    QAction *mFavRefreshAction;
    QAction *mFavRevealAction;
};
