/*
 * Shows a favourites list and a folder tree in one splitter and keeps them in step with the
 * current folder. The tree's current index is the record of that folder: when it changes, the
 * matching favourite is selected. Clicks, Return and the subfolder entries of the favourites menu
 * lead to pathChanged, after the sandbox has granted access where it is enabled. In both views a
 * drag that is taken sets DraggingState, moves work out the target and its indicator, and a leave
 * or drop returns to NoState. Drops on the tree and files dropped on a favourite go to the
 * FileDragDropHandler, while folders dropped on the list change the favourites model.
 */
#include "DirTreeView.h"

#include "AutoScroller.h"
#include "CoIconButton.h"
#include "CoSandbox.h"
#include "CoStringUtil.h"
#include "CoSys.h"
#include "CoTouchScroller.h"
#include "DirDialogs.h"
#include "DirFavManager.h"
#include "DirFavModel.h"
#include "DirObject.h"
#include "DirTreeModel.h"
#include "FS.h"
#include "FileDragDropHandler.h"
#include "MimeUtils.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Bit 0 of the attribute type marks a folder. The empty test comes first, so an empty location is
// never asked for its attributes.
bool isFolder(const FS::PathInfo &location)
{
    return !location.isEmpty() && (location.absoluteId().attributes().type & 1);
}

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter; both have to open
// a folder.
bool isReturnKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A zero-height rectangle: the style draws it as a line.
QRect lineAt(const QRect &row, int y)
{
    // QRect's corners are inclusive, so a bottom one less than the top gives height 0: y = 20
    // gives corners at 20 and 19. The width is not 0, so isNull() is false, and dragMoveEvent of
    // the list can tell this line from an unset one.
    return QRect(QPoint(row.left(), y), QPoint(row.right(), y - 1));
}

// Draws the style's drop indicator at rect. During automatic scrolling the rows move away from the
// rectangle, so nothing is drawn and rect is cleared; it is passed by reference so that the
// clearing reaches the view's member and lasts until the rectangle is set again.
void drawDropIndicator(QAbstractItemView *view, QPainter *painter, QRect &rect, const AutoScroller *scroller)
{
    if (scroller->isScrolling()) {
        rect = QRect();
        return;
    }
    QStyleOption option;
    option.initFrom(view);
    // Has to follow initFrom, which fills rect with the whole area of the view.
    option.rect = rect;
    view->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, painter, view);
}

} // namespace

// ---------------------------------------------------------------- the folder tree

DirTreeView_DirView::DirTreeView_DirView(QWidget *parent)
    : QTreeView(parent)
    , mAutoScroller(new AutoScroller(this))
    , mDragDropHandler(new FileDragDropHandler(this))
{
    new CoTouchScroller(this);
}

bool DirTreeView_DirView::_acceptsFiles(const QModelIndex &index) const
{
    return index.isValid() && (index.data(DirTreeModel::FlagsRole).toInt() & DirObject::CanCreate);
}

// Qt sends ShortcutOverride before it matches shortcuts, and accepting it keeps a shortcut on
// Return from taking the key. Emitting clicked sends the key down the same route as a mouse click,
// to DirTreeView::onDirViewClicked.
bool DirTreeView_DirView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isReturnKey(static_cast<QKeyEvent *>(event)->key())) {
        event->accept();
        Q_EMIT clicked(currentIndex());
        return true;
    }
    return QTreeView::event(event);
}

void DirTreeView_DirView::mouseReleaseEvent(QMouseEvent *event)
{
    // The right button only opens the menu.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void DirTreeView_DirView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    QPainter painter(viewport());
    // Painted after the base class, so that the indicator lies over the rows.
    paintDropIndicator(&painter);
}

void DirTreeView_DirView::paintDropIndicator(QPainter *painter)
{
    if (state() != QAbstractItemView::DraggingState)
        return;
    // The persistent index follows its folder, so the frame is taken from it at each paint: rows
    // that come or go above the target during a drag would otherwise leave the frame on a
    // different folder.
    if (mDropTarget.isValid())
        mDropIndicatorRect = visualRect(mDropTarget);
    drawDropIndicator(this, painter, mDropIndicatorRect, mAutoScroller);
}

// The handler decides whether the drag is taken. The base class is not called, so the state is set
// here; without DraggingState, paintDropIndicator draws nothing.
void DirTreeView_DirView::dragEnterEvent(QDragEnterEvent *event)
{
    mDragDropHandler->dragEnterEvent(event);
    if (event->isAccepted())
        setState(QAbstractItemView::DraggingState);
}

void DirTreeView_DirView::dragMoveEvent(QDragMoveEvent *event)
{
    // The move is refused and the former target forgotten first, so that blank space, or a folder
    // without CanCreate, leaves neither a frame nor a target for dropEvent to use.
    event->ignore();
    mDropIndicatorRect = QRect();
    mDropTarget = QPersistentModelIndex();
    const QModelIndex index = indexAt(event->posF().toPoint());
    if (_acceptsFiles(index)) {
        event->accept();
        mDropTarget = index;
        mDropIndicatorRect = visualRect(index);
    }
    viewport()->update();
    // Asked on refused moves too, so that a drag can scroll to a folder that is not in view yet.
    if (mAutoScroller->shouldAutoScroll(event->pos()))
        mAutoScroller->startAutoScroll();
}

void DirTreeView_DirView::dragLeaveEvent(QDragLeaveEvent *event)
{
    mDragDropHandler->dragLeaveEvent(event);
    mDropTarget = QPersistentModelIndex();
    mAutoScroller->stopAutoScrollDelayed();
    // Undoes the DraggingState of dragEnterEvent, as the base class does not see this event.
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

void DirTreeView_DirView::dropEvent(QDropEvent *event)
{
    event->ignore();
    // The folder shown as the target, even when rows moved under a still pointer
    // since the last move of the drag.
    const QModelIndex index = mDropTarget.isValid() ? QModelIndex(mDropTarget) : indexAt(event->posF().toPoint());
    // The index was copied out above, so the member can be cleared now, and a refused drop leaves
    // no target behind either.
    mDropTarget = QPersistentModelIndex();
    if (_acceptsFiles(index)) {
        // The cast holds because DirTreeView gives this view a DirTreeModel; a proxy model in
        // between would break it.
        const auto *tree = static_cast<const DirTreeModel *>(model());
        mDragDropHandler->dropEvent(event, tree->pathInfo(index).pathForSave());
        expand(index);
    }
    mAutoScroller->stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

// The actions Qt passes in are ignored: the handler gets LinkAction, the same action the
// favourites list reports when folders are dropped on it.
void DirTreeView_DirView::startDrag(Qt::DropActions)
{
    mDragDropHandler->startDrag(Qt::LinkAction, QPixmap());
}

// ---------------------------------------------------------------- the favourites

DirTreeView_FavView::DirTreeView_FavView(QWidget *parent)
    : QListView(parent)
    , mAutoScroller(new AutoScroller(this))
    , mDragDropHandler(new FileDragDropHandler(this))
{
    new CoTouchScroller(this);
}

DirFavModel *DirTreeView_FavView::_favModel() const
{
    // Like the tree's cast, this relies on DirTreeView setting a DirFavModel and no proxy.
    return static_cast<DirFavModel *>(model());
}

// Folders already listed are skipped and keep their place, whereas a drop on the list itself
// passes them on to be repositioned. The row count is read again for each folder, so new ones keep
// their order: with 4 favourites the first goes to row 4, and once it is in, the next goes to row
// 5.
void DirTreeView_FavView::addFromMimeData(const QMimeData *data)
{
    DirFavModel *favorites = _favModel();
    for (const FS::PathInfo &location : MimeUtils::getPathInfoList(data)) {
        if (isFolder(location) && !favorites->index(location).isValid())
            favorites->repositionOrCreateLink(location, favorites->rowCount());
    }
}

// The base class does not see Return, so it cannot also activate the row or start editing it. The
// clicked signal leads to DirTreeView::onFavViewClicked, as a mouse click does.
void DirTreeView_FavView::keyPressEvent(QKeyEvent *event)
{
    if (isReturnKey(event->key())) {
        event->accept();
        Q_EMIT clicked(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void DirTreeView_FavView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    QPainter painter(viewport());
    paintDropIndicator(&painter);
}

// Unlike the tree, the list tracks no target index: it paints the rectangle left by the last drag
// move.
void DirTreeView_FavView::paintDropIndicator(QPainter *painter)
{
    if (state() == QAbstractItemView::DraggingState)
        drawDropIndicator(this, painter, mDropIndicatorRect, mAutoScroller);
}

// Chooses between the row under the cursor and the one after it. Take row 3 with top 20 and bottom
// 43: y from 20 to 30 gives 3 with a line at the top, and y from 31 to 43 gives 4 with a line at
// the bottom. Blank space gives the row count, which means the end, and leaves the line null.
int DirTreeView_FavView::_folderDropRow(const QPoint &pos, QRect *line) const
{
    *line = QRect();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return model()->rowCount();
    const QRect rect = visualRect(index);
    const int y = pos.y();
    // The two edge tests come before the contains() test, so within a pixel of an edge the line
    // shows even if the position is to the side of the row's rectangle.
    if (y - rect.top() <= 1) {
        *line = lineAt(rect, rect.top());
        return index.row();
    }
    if (rect.bottom() - y <= 1) {
        *line = lineAt(rect, rect.bottom());
        return index.row() + 1;
    }
    if (!rect.contains(pos))
        return model()->rowCount();
    // The middle of 20 and 43 is 31 in integer division, and that pixel already counts as the
    // lower half.
    if (y >= (rect.top() + rect.bottom()) / 2) {
        *line = lineAt(rect, rect.bottom());
        return index.row() + 1;
    }
    *line = lineAt(rect, rect.top());
    return index.row();
}

void DirTreeView_FavView::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
    const QList<FS::PathInfo> list = MimeUtils::getPathInfoList(event->mimeData());
    if (list.isEmpty())
        return;
    // The first item sets the mode for the whole drag. When it is a folder, the handler is left
    // out and dropEvent skips any files among the other items.
    if (isFolder(list.first())) {
        mFileDropMode = false;
        setState(QAbstractItemView::DraggingState);
        event->accept();
        return;
    }
    // The mode outlives this event: the move, leave and drop handlers branch on it and do not look
    // at the first item again.
    mFileDropMode = true;
    mDragDropHandler->dragEnterEvent(event);
    if (event->isAccepted())
        setState(QAbstractItemView::DraggingState);
}

void DirTreeView_FavView::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
    mDropIndicatorRect = QRect();
    const QPoint pos = event->posF().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        // Folders go to the end; files need a favourite to go into.
        if (!mFileDropMode)
            event->accept();
    } else if (mFileDropMode) {
        // The handler can still refuse the favourite under the cursor. The frame takes in the
        // whole row, because files go into a favourite and not between two.
        mDragDropHandler->dragMoveEvent(event);
        if (event->isAccepted())
            mDropIndicatorRect = visualRect(index);
    } else {
        QRect line;
        _folderDropRow(pos, &line);
        // A null line here means the cursor is outside the rectangle of the row that indexAt
        // found; the move then stays ignored.
        if (!line.isNull()) {
            mDropIndicatorRect = line;
            event->accept();
        }
    }
    viewport()->update();
    if (mAutoScroller->shouldAutoScroll(event->pos()))
        mAutoScroller->startAutoScroll();
}

void DirTreeView_FavView::dragLeaveEvent(QDragLeaveEvent *event)
{
    // In folder mode the handler was not told of the enter, so it is not told of the leave either.
    if (mFileDropMode)
        mDragDropHandler->dragLeaveEvent(event);
    else
        event->accept();
    mAutoScroller->stopAutoScrollDelayed();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

void DirTreeView_FavView::dropEvent(QDropEvent *event)
{
    event->ignore();
    const QPoint pos = event->posF().toPoint();
    if (mFileDropMode) {
        const QModelIndex index = indexAt(pos);
        // Files dropped beside the favourites have no folder to go into, so the event stays
        // ignored.
        if (index.isValid()) {
            const FS::PathInfo favorite = index.data(Qt::UserRole).value<FS::PathInfo>();
            mDragDropHandler->dropEvent(event, favorite.pathForSave());
        }
    } else {
        QRect line;
        const int row = _folderDropRow(pos, &line);
        DirFavModel *favorites = _favModel();
        for (const FS::PathInfo &location : MimeUtils::getPathInfoList(event->mimeData())) {
            if (isFolder(location))
                favorites->repositionOrCreateLink(location, row);
        }
        // Reported as a link, so that a source which removes what was moved keeps its folders.
        event->setDropAction(Qt::LinkAction);
        event->accept();
    }
    mAutoScroller->stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

void DirTreeView_FavView::startDrag(Qt::DropActions)
{
    const QModelIndexList rows = FileDragDropHandler::selectedRows(selectionModel());
    if (rows.isEmpty())
        return;
    // Qt deletes the QDrag once the drag is over, and the drag owns its mime data, so neither is
    // deleted here.
    auto *drag = new QDrag(this);
    drag->setMimeData(_favModel()->mimeData(rows));
    drag->exec(Qt::LinkAction, Qt::MoveAction);
    // exec() returns when the drag has ended, in this view or elsewhere, so the dragging state is
    // cleared after it and not before.
    setState(QAbstractItemView::NoState);
    viewport()->update();
}

// ---------------------------------------------------------------- the navigator

DirTreeView::DirTreeView(QWidget *parent)
    : QFrame(parent)
    , mModel(new DirTreeModel(this))
    , mFavModel(new DirFavModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("top"));
    auto *tabs = new QHBoxLayout(top);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    mFoldersButton = new CoIconButton(top);
    mFoldersButton->setText(tr("folder/folders"));
    mFoldersButton->setProperty("_first", true);
    mFavoritesButton = new CoIconButton(top);
    mFavoritesButton->setText(tr("favorites"));
    mFavoritesButton->setAcceptDrops(true);
    // Drops on this button are handled in eventFilter, so the button class needs no drop code of
    // its own.
    mFavoritesButton->installEventFilter(this);
    mBothButton = new CoIconButton(top);
    mBothButton->setText(tr("option/both"));
    mBothButton->setProperty("_last", true);
    mTabGroup = new QButtonGroup(this);
    mTabGroup->setExclusive(true);
    // The ids 0, 1 and 2 follow the order of the list below and have to match the Tab enum,
    // because idClicked hands them to onTabButtonClicked and tabButton looks buttons up by them.
    int id = 0;
    for (CoIconButton *button : {mFoldersButton, mFavoritesButton, mBothButton}) {
        button->setCheckable(true);
        tabs->addWidget(button);
        mTabGroup->addButton(button, id++);
    }
    // setChecked emits no idClicked, so mCurrentTab stays at -1 and no tab is laid out until a
    // button is clicked, as restore() does.
    mFoldersButton->setChecked(true);
    tabs->addStretch(1);
    layout->addWidget(top);
    connect(mTabGroup, &QButtonGroup::idClicked, this, &DirTreeView::onTabButtonClicked);

    mSplitter = new QSplitter(Qt::Vertical, this);
    mSplitter->setMinimumHeight(64);
    layout->addWidget(mSplitter, 1);

    mDirView = new DirTreeView_DirView(this);
    mDirView->setModel(mModel);
    mDirView->setAnimated(true);
    mDirView->setIndentation(16);
    mDirView->setSortingEnabled(true);
    mDirView->setUniformRowHeights(true);
    mDirView->setAllColumnsShowFocus(false);
    mDirView->setHeaderHidden(true);
    for (int column : {1, 2, 3})
        mDirView->setColumnHidden(column, true);
    // Column 0 takes the width of its content and, as it is not stretched, can outgrow the view.
    // That brings up the horizontal scroll bar which scrollTo allows for.
    mDirView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    mDirView->header()->setStretchLastSection(false);
    mDirView->setDragDropMode(QAbstractItemView::DragDrop);
    mDirView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    mDirView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mDirView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mDirView, &QAbstractItemView::clicked, this, &DirTreeView::onDirViewClicked);
    connect(mDirView, &QWidget::customContextMenuRequested, this, &DirTreeView::onDirViewContextMenuRequested);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(mDirView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DirTreeView::onDirViewSelectionChanged);

    mFavView = new DirTreeView_FavView(this);
    mFavView->setModel(mFavModel);
    mFavView->setFrameShape(QFrame::NoFrame);
    mFavView->setDragDropMode(QAbstractItemView::DragDrop);
    mFavView->setUniformItemSizes(true);
    mFavView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mFavView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mFavView->setSelectionMode(QAbstractItemView::SingleSelection);
    mFavView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mFavView, &QAbstractItemView::clicked, this, &DirTreeView::onFavViewClicked);
    connect(mFavView, &QWidget::customContextMenuRequested, this, &DirTreeView::onFavViewContextMenuRequested);
    connect(mFavModel, &DirFavModel::endUpdate, this, &DirTreeView::onFavEndUpdate);

    mDirView->setMinimumHeight(32);
    mFavView->setMinimumHeight(32);
    // The favourites go in first: size 0 of the splitter is read as their height in save() and
    // onTabButtonClicked, and handle 1 lies between the two panes.
    mSplitter->addWidget(mFavView);
    mSplitter->addWidget(mDirView);
    mSplitter->setCollapsible(0, false);
    mSplitter->setCollapsible(1, false);
    // Extra height goes to the tree, and the favourites keep theirs.
    mSplitter->setStretchFactor(0, 0);
    mSplitter->setStretchFactor(1, 1);

    // Connected actions share one slot, which tells them apart by their sender; a new action needs
    // a branch there too.
    auto action = [this](const QString &text, bool connected = true) {
        auto *a = new QAction(text, this);
        if (connected)
            connect(a, &QAction::triggered, this, &DirTreeView::onActionTriggered);
        return a;
    };
    mNewFolderAction = action(tr("folder/newfolder"));
    mDeleteAction = action(tr("delete"));
    mRenameAction = action(tr("cmd/rename"));
    mAddFavoriteAction = action(tr("addtofavorites"));
    mRemoveFavoriteAction = action(tr("removefromfavorites"));
    mRefreshAction = action(tr("refresh"));
    mRevealAction = action(tr("showinfinder"));
    mEjectAction = action(tr("eject"));
    // Nothing enables this entry later, so it is shown greyed in the favourites menu and needs no
    // connection.
    mFavAddAction = action(tr("addtofavorites"), false);
    mFavAddAction->setEnabled(false);
    mFavRemoveAction = action(tr("removefromfavorites"));
    mFavRenameAction = action(tr("cmd/rename"));
    mFavRefreshAction = action(tr("refresh"));
    mFavRevealAction = action(tr("showinfinder"));

    mDirView->expand(mModel->index(0, 0));

    connect(CoSandbox::instance(), &CoSandbox::added, this, &DirTreeView::onSandboxChanged);
    connect(CoSandbox::instance(), &CoSandbox::removed, this, &DirTreeView::onSandboxChanged);
}

CoIconButton *DirTreeView::tabButton(int tab) const
{
    // An id outside 0 to 2 has no button in the group and gives null.
    return qobject_cast<CoIconButton *>(mTabGroup->button(tab));
}

QString DirTreeView::menuName(const QString &name)
{
    if (name.size() <= 64)
        return name;
    // A name of 65 characters becomes 30 + 3 + 30 = 63. As names of up to 64 stay whole,
    // shortening cannot make one longer.
    return name.left(30) + QStringLiteral("...") + name.right(30);
}

QVariantMap DirTreeView::save()
{
    // The splitter tells the favourites' height only while both panes show. On the other tabs the
    // value stored when the both tab was left is saved instead.
    if (mCurrentTab == BothTab)
        mFavoritesHeight = mSplitter->sizes().value(0);
    QVariantMap state;
    state.insert(QStringLiteral("tab"), mCurrentTab == FavoritesTab ? QStringLiteral("favorites")
                                        : mCurrentTab == BothTab    ? QStringLiteral("both")
                                                                    : QString(QLatin1String("")));
    state.insert(QStringLiteral("favoritesHeight"), mFavoritesHeight);
    return state;
}

void DirTreeView::restore(const QVariantMap &state)
{
    // A missing or unreadable value converts to 0 and so becomes the default of 100. The height is
    // set before the click below, because the click may lay out the both tab with it.
    mFavoritesHeight = state.value(QStringLiteral("favoritesHeight")).toInt();
    if (mFavoritesHeight <= 0)
        mFavoritesHeight = DefaultFavoritesHeight;
    const QString tab = state.value(QStringLiteral("tab")).toString();
    // click() works even on the button that is already checked and emits idClicked, which
    // setChecked would not do.
    if (tab == QLatin1String("favorites"))
        mFavoritesButton->click();
    else if (tab == QLatin1String("both"))
        mBothButton->click();
    else
        mFoldersButton->click();
}

void DirTreeView::onTabButtonClicked(int index)
{
    if (index == mCurrentTab)
        return;
    // Read before any pane is hidden, while the splitter still holds the height the user gave the
    // favourites.
    if (mCurrentTab == BothTab)
        mFavoritesHeight = mSplitter->sizes().value(0);
    mCurrentTab = index;
    // This handle is disabled when one pane is hidden, as there is nothing to divide.
    QSplitterHandle *handle = mSplitter->handle(1);
    switch (index) {
    case FoldersTab: {
        mFavView->hide();
        mDirView->show();
        handle->setEnabled(false);
        // The tree took the place of the list under a still pointer: no stale hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(-10, -10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // The point (-10, -10) lies over no row, so the view drops its hover. sendEvent delivers
        // at once, which lets the event live on the stack.
        QApplication::sendEvent(mDirView->viewport(), &move);
        break;
    }
    case FavoritesTab:
        mDirView->hide();
        mFavView->show();
        handle->setEnabled(false);
        break;
    default:
        mFavView->show();
        mDirView->show();
        handle->setEnabled(true);
        // With a splitter 400 high, favourites of 100 and a handle of 5, the tree gets 295. qMax
        // keeps its share from going negative when the splitter is lower than the stored height,
        // as it can be before the first layout.
        mSplitter->setSizes({mFavoritesHeight,
                             qMax(0, mSplitter->height() - mFavoritesHeight - mSplitter->handleWidth())});
        break;
    }
}

FS::PathInfo DirTreeView::currentPath() const
{
    return mModel->pathInfo(mDirView->currentIndex());
}

// When nothing is found, the current folder stays and no signal goes out. Otherwise the signal
// carries the path of the row found, which may be an ancestor of the location asked for when exact
// is false.
bool DirTreeView::setCurrentPath(const FS::PathInfo &location, bool exact)
{
    const QModelIndex index = mModel->index(location, exact);
    if (!index.isValid())
        return false;
    setCurrentIndex(index);
    Q_EMIT pathChanged(mModel->pathInfo(index));
    return true;
}

void DirTreeView::setCurrentIndex(const QModelIndex &index)
{
    // This also triggers onDirViewSelectionChanged, so the favourites list follows. pathChanged is
    // not emitted here; callers do that when it is wanted.
    mDirView->setCurrentIndex(index);
    QModelIndexList chain;
    // The walk goes upward but prepends, so the folders are expanded from the root down. The
    // folder itself comes last in the chain and is opened too.
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        chain.prepend(i);
    for (const QModelIndex &i : qAsConst(chain))
        mDirView->expand(i);
    scrollTo(QAbstractItemView::EnsureVisible);
}

void DirTreeView::scrollTo(QAbstractItemView::ScrollHint hint)
{
    const QModelIndex current = mDirView->currentIndex();
    mDirView->scrollTo(current, hint);
    // Not under the horizontal scroll bar.
    const QScrollBar *bar = mDirView->horizontalScrollBar();
    // In a view 300 high with a bar of 15, a row ending at 290 gives 305 and is scrolled up by
    // another 15, while one ending at 280 gives 295 and stays.
    if (bar->isVisible() && mDirView->visualRect(current).bottom() + bar->height() >= mDirView->height()) {
        QScrollBar *vertical = mDirView->verticalScrollBar();
        // The value counts pixels because the constructor sets ScrollPerPixel; scrolling by item
        // would make this a jump of many rows.
        vertical->setValue(vertical->value() + bar->height());
    }
}

bool DirTreeView::_askAccess(FS::PathInfo &location, bool *added)
{
    *added = false;
    if (!CoSandbox::isEnabled())
        return true;
    QString granted;
    if (!CoSandbox::instance()->askForAccessDir(location.path(), true, &granted, added))
        return false;
    // The folder granted may differ from the one asked for, so a caller has to go on with the
    // changed location and look up its index anew. On refusal the location is left as it was.
    location = FS::PathInfo::fromPath(granted);
    return true;
}

void DirTreeView::onDirViewClicked(QModelIndex index)
{
    FS::PathInfo location = mModel->pathInfo(index);
    if (location.isEmpty())
        return;
    if (CoSandbox::isEnabled()) {
        bool added = false;
        if (!_askAccess(location, &added))
            return;
        // The click's index may no longer match the granted location. A location the tree does not
        // list falls back to its deepest listed ancestor.
        index = mModel->index(location, false);
        if (added)
            mModel->refresh(index);
    }
    setCurrentIndex(index);
    // Carries the granted location itself, even when the row made current is an ancestor of it.
    Q_EMIT pathChanged(location);
}

void DirTreeView::onFavViewClicked(QModelIndex index)
{
    const FS::PathInfo favorite = index.data(Qt::UserRole).value<FS::PathInfo>();
    if (favorite.isEmpty())
        return;
    // The tree is searched for the favourite's canonicalized id, not for the id the favourite
    // holds.
    onFavSetPath(FS::PathInfo::fromId(favorite.absoluteId().canonicalizedId()));
}

void DirTreeView::onFavSetPath(FS::PathInfo pathInfo)
{
    // Kept because _askAccess may overwrite pathInfo, while the refresh below is for the folder
    // first asked for.
    const FS::PathInfo asked = pathInfo;
    bool added = false;
    if (!_askAccess(pathInfo, &added))
        return;
    if (added)
        mModel->refresh(mModel->index(asked, true));
    {
        // setCurrentPath emits pathChanged itself when it finds the folder; blocked here,
        // listeners hear it once, from the line at the end. The blocker covers this object alone,
        // so the tree's own signals still bring the favourites list into step. The braces end the
        // block before that last emit.
        const QSignalBlocker blocker(this);
        setCurrentPath(pathInfo, true);
    }
    // Also when the tree does not list the folder: the explorer still goes there.
    Q_EMIT pathChanged(pathInfo);
}

void DirTreeView::onDirViewSelectionChanged(QModelIndex current, QModelIndex)
{
    // Setting the current row of the favourites list emits no clicked signal, so this does not
    // come back to the tree.
    setFavPathInfo(mModel->pathInfo(current));
}

void DirTreeView::onFavEndUpdate(int)
{
    // The current folder may have become a favourite or ceased to be one, so its row is looked up
    // again after each update of the model.
    setFavPathInfo(currentPath());
}

void DirTreeView::setFavPathInfo(const FS::PathInfo &location)
{
    const QModelIndex index = location.isEmpty() ? QModelIndex() : mFavModel->index(location);
    if (index.isValid()) {
        mFavView->setCurrentIndex(index);
        mFavView->scrollTo(index, QAbstractItemView::EnsureVisible);
    } else {
        // A current folder that is no favourite takes the selection off the list. The favourites'
        // remove, rename and reveal actions then find no row and do nothing.
        mFavView->setCurrentIndex(QModelIndex());
    }
}

void DirTreeView::onDirViewContextMenuRequested(QPoint pnt)
{
    // The entries are enabled by the row under the cursor, while onActionTriggered works on the
    // current row; the right press has already made that row current.
    const QModelIndex index = mDirView->indexAt(pnt);
    QList<QAction *> actions;
    if (!index.isValid()) {
        // True makes the refresh action reload the root. The action object is shared by both kinds
        // of menu, so the other branch has to set it back to false.
        mRefreshAction->setData(true);
        actions << mRefreshAction;
    } else {
        const int bits = index.data(DirTreeModel::FlagsRole).toInt();
        mNewFolderAction->setEnabled(bits & DirObject::CanCreate);
        mDeleteAction->setEnabled(bits & DirObject::CanDelete);
        mRenameAction->setEnabled(bits & DirObject::CanRename);
        actions << mNewFolderAction << mDeleteAction << mRenameAction;
        const FS::PathInfo location = mModel->pathInfo(index);
        if (!location.isEmpty()) {
            const bool favorite = DirFavManager::instance()->isFavLink(location);
            mAddFavoriteAction->setEnabled(!favorite);
            mRemoveFavoriteAction->setEnabled(favorite);
            actions << mAddFavoriteAction << mRemoveFavoriteAction;
        }
        mRefreshAction->setData(false);
        mRevealAction->setEnabled(bits & DirObject::CanReveal);
        actions << mRefreshAction << mRevealAction;
        // Unlike the entries above, which are greyed out when they do not apply, eject is left out
        // altogether.
        if (bits & DirObject::Removable)
            actions << mEjectAction;
    }
    QMenu::exec(actions, mDirView->viewport()->mapToGlobal(QPoint(pnt.x() + 4, pnt.y())), nullptr, this);
}

void DirTreeView::onFavViewContextMenuRequested(QPoint pnt)
{
    const QModelIndex index = mFavView->indexAt(pnt);
    const bool valid = index.isValid();
    QList<QAction *> actions;
    // Renaming is listed only where the favourites manager supports it, and is greyed out when no
    // row is under the cursor.
    if (DirFavManager::instance()->supportRename()) {
        mFavRenameAction->setEnabled(valid);
        actions << mFavRenameAction;
    }
    mFavRemoveAction->setEnabled(valid);
    mFavRefreshAction->setData(false);
    mFavRevealAction->setEnabled(valid);
    actions << mFavAddAction << mFavRemoveAction << mFavRefreshAction << mFavRevealAction;

    // Made anew for each menu: the separator, the header and the subfolders.
    QList<QAction *> made;
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    auto *header = new QAction(this);
    header->setEnabled(false);
    made << separator << header;

    struct Subfolder
    {
        QString name;
        QPixmap icon;
        FS::PathId id;
    };
    QList<Subfolder> subfolders;
    const FS::PathInfo location = index.data(Qt::UserRole).value<FS::PathInfo>();
    if (!location.isEmpty()) {
        FS::PathIdIterator it(location.absoluteId(), 1);
        while (it.next())
            subfolders.append({it.displayName(), it.icon(), it.absoluteId()});
    }
    std::sort(subfolders.begin(), subfolders.end(), [](const Subfolder &a, const Subfolder &b) {
        // Equal names compare false both ways round, as std::sort requires; a test with <= would
        // break its ordering rule.
        return CoStringUtil::NatStrcmp(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    header->setText(subfolders.isEmpty() ? tr("folder/nosubfolders") : tr("folder/subfolders"));
    for (const Subfolder &subfolder : qAsConst(subfolders)) {
        auto *entry = new QAction(QIcon(subfolder.icon), menuName(subfolder.name), this);
        // The entry carries its folder as a property, since its text may have been shortened by
        // menuName and cannot identify the folder.
        entry->setProperty("_pathInfo", QVariant::fromValue(FS::PathInfo::fromId(subfolder.id)));
        connect(entry, &QAction::triggered, this, &DirTreeView::onSubfoldersActionTriggered);
        made << entry;
    }
    QMenu::exec(actions + made, mFavView->viewport()->mapToGlobal(QPoint(pnt.x() + 4, pnt.y())), nullptr, this);
    // exec() returns after the chosen entry's slot has run, so the entry's path has been read by
    // now. The actions are children of this widget and would pile up with each menu if they were
    // not deleted here.
    qDeleteAll(made);
}

void DirTreeView::onSubfoldersActionTriggered()
{
    // sender() is set only while a signal is being delivered, so this slot has no effect when
    // called directly.
    if (auto *entry = qobject_cast<QAction *>(sender()))
        onFavSetPath(entry->property("_pathInfo").value<FS::PathInfo>());
}

void DirTreeView::onActionTriggered()
{
    QObject *action = sender();
    const QModelIndex index = mDirView->currentIndex();
    const QModelIndex favorite = mFavView->currentIndex();
    // Tested before the current row is checked, because reloading the root needs no current
    // folder.
    if (action == mRefreshAction) {
        if (mRefreshAction->data().toBool())
            mModel->refreshRoot();
        else if (index.isValid())
            mModel->refresh(index);
    } else if (action == mFavRefreshAction) {
        mFavModel->refresh();
    } else if (action == mFavRemoveAction || action == mFavRenameAction || action == mFavRevealAction) {
        // The favourites' remove, rename and reveal need a row in the list, whatever is current in
        // the tree.
        if (!favorite.isValid())
            return;
        if (action == mFavRemoveAction) {
            mFavModel->removeLink(favorite);
        } else if (action == mFavRevealAction) {
            CoSys::openFinder(favorite.data(Qt::UserRole).value<FS::PathInfo>());
        } else {
            QString name;
            if (DirDialogs::askName(this, tr("cmd/rename"), tr("file/newname"), favorite.data().toString(), &name))
                mFavModel->renameLink(favorite, name);
        }
    } else if (index.isValid()) {
        // The remaining actions work on the tree's current folder; with none, the slot does
        // nothing.
        if (action == mNewFolderAction) {
            QString name;
            // When askName returns false, no folder is created and the row is not expanded.
            if (DirDialogs::askName(this, tr("folder/newfolder"), tr("folder/foldername"), QString(), &name)) {
                mModel->createDir(index, name);
                mDirView->expand(index);
            }
        } else if (action == mEjectAction) {
            FS::unmountAndEjectDevice(mModel->pathInfo(index).path());
        } else {
            // The chain ends in RevealFolder for whatever is left, which is mRevealAction now. A
            // new connected action without a branch of its own would be run as a reveal.
            const DirDialogs::FolderCommand command = action == mDeleteAction        ? DirDialogs::DeleteFolder
                                                      : action == mRenameAction      ? DirDialogs::RenameFolder
                                                      : action == mAddFavoriteAction ? DirDialogs::AddFavorite
                                                      : action == mRemoveFavoriteAction ? DirDialogs::RemoveFavorite
                                                                                        : DirDialogs::RevealFolder;
            DirDialogs::runFolderCommand(this, mModel, index, command);
        }
    }
}

void DirTreeView::onSandboxChanged(QString path)
{
    // Taken before any refresh, which may replace the rows and lose the current index.
    const FS::PathInfo remembered = currentPath();
    if (path == QLatin1String("/")) {
        mModel->refreshRoot();
    } else {
        // The refresh starts one level up, since the changed folder itself may appear or vanish:
        // for "/a/b" it is "/a", or its deepest listed ancestor when "/a" is not listed. The root
        // has no level above it, hence the case before this one.
        const QModelIndex above = mModel->index(FS::PathInfo::fromPath(path).parent(), false);
        if (above.isValid())
            mModel->refresh(above);
    }
    // An exact search, so that a folder no longer listed does not silently turn into its ancestor.
    // When it is found the selection comes back without pathChanged, as the folder is the same.
    const QModelIndex found = mModel->index(remembered, true);
    if (found.isValid())
        setCurrentIndex(found);
}

bool DirTreeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mFavoritesButton)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        enter->setDropAction(Qt::CopyAction);
        // Any path is enough for the enter to be taken, but addFromMimeData keeps just the
        // folders, so dropping files alone adds no favourite. A refused enter is passed on to the
        // button.
        const bool accepted = !MimeUtils::getPathInfoList(enter->mimeData()).isEmpty();
        enter->setAccepted(accepted);
        return accepted;
    }
    // Moves follow an enter that was accepted, so the data is not examined again.
    case QEvent::DragMove:
    case QEvent::DragLeave:
        event->accept();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Reported as a copy, so that the source does not remove the folders it gave.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        mFavView->addFromMimeData(drop->mimeData());
        // Shows the favourites tab with the new entries in it; when that tab is already current,
        // onTabButtonClicked returns at once.
        mFavoritesButton->click();
        return true;
    }
    default:
        return QFrame::eventFilter(watched, event);
    }
}
