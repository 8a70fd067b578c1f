/*
 * Lays a full-area viewer over its parent that shows neighbouring files of a list in side-by-side
 * zoomable cells and steps through them. The place in the list is the pair of the selection
 * model's current row and mZoomViewIndex, the cell showing that row; every other visible cell is
 * filled by its distance from that cell. Stepping moves one or both of them, then hands paths to
 * the shared loader and the cells, and the bars below are refreshed from the current cell. In the
 * other direction the cells' signals come back here, where those of the current cell drive the
 * zoom of the others and the slider. start() must run before the loupe is of use, since it reads
 * the settings and fills the cells, and stop() empties them again.
 */
#include "LoupeView.h"

#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "FS.h"
#include "FileItem.h"
#include "FullScreenControlFrame.h"
#include "GifPlayerWidget.h"
#include "IMGInfoHolder.h"
#include "ImageFileModel.h"
#include "ImageInfoView.h"
#include "ImageZoomViewLoader.h"
#include "LoupeZoomView.h"
#include "MimeUtils.h"
#include "Shortcut.h"
#include "ThumbnailDatabase.h"
#include "VideoPlayDialog.h"
#include "ViewerActions.h"
#include "ViewerSettingsKeys.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Holds a map, which syncConfig() restores into a BackgroundStyle and turns into the loupe's style
// sheet.
const char kLoupeBackgroundKey[] = "LoupeView/BackgroundStyle";

} // namespace

// The button has no parent until a layout takes it in. All buttons made here report to the one
// slot onButtonClicked.
CoIconButton *LoupeView::_newTopButton(const QString &image, const QString &tip)
{
    auto *button = new CoIconButton(image);
    button->setToolTip(tip);
    connect(button, &CoIconButton::clicked, this, &LoupeView::onButtonClicked);
    return button;
}

// Stepping moves the current index of the caller's selectionModel, so whatever else uses that
// selection follows the loupe. The parent may be null; the loupe then keeps no size in step.
LoupeView::LoupeView(ImageFileModel *model, QItemSelectionModel *selectionModel, CoWaitingWidget *waitingWidget,
                     QWidget *parent)
    : QFrame(parent), mModel(model), mSelectionModel(selectionModel)
{
    setObjectName(QStringLiteral("loupeView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Top bar: close and stepping, the number of cells, the ways back to the list.
    mTopFrame = new QFrame;
    mTopFrame->setObjectName(QStringLiteral("top"));
    auto *topLayout = new QHBoxLayout(mTopFrame);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("content"));
    auto *contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    mCloseButton = _newTopButton(QStringLiteral("common_close"), tr("close") + Shortcut::tooltip(Qt::Key_Escape));
    mBackwardButton =
        _newTopButton(QStringLiteral("nav_backward"), tr("previousphoto") + Shortcut::tooltip(Qt::Key_Left));
    mForwardButton = _newTopButton(QStringLiteral("nav_forward"), tr("nextphoto") + Shortcut::tooltip(Qt::Key_Right));
    mOneUpButton = _newTopButton(QStringLiteral("viewer_loupeview_basic"), QString());
    mTwoUpButton = _newTopButton(QStringLiteral("viewer_loupeview_2up"), QString());
    // Exclusive, so checking one of the two buttons unchecks the other; setViewCount() relies on
    // this and checks only the new one.
    mCountGroup = new QButtonGroup(this);
    mCountGroup->setExclusive(true);
    for (CoIconButton *button : {mOneUpButton, mTwoUpButton}) {
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setCheckable(true);
        mCountGroup->addButton(button);
    }
    mOneUpButton->setChecked(true);
    mGridButton = _newTopButton(QStringLiteral("viewer_grid_mode"), tr("viewer/gridview"));
    mListButton = _newTopButton(QStringLiteral("viewer_list_mode"), tr("viewer/listview"));
    mLoupeButton = _newTopButton(QStringLiteral("viewer_loupe_mode"), tr("viewer/loupeview"));
    mLoupeButton->setCheckable(true);
    mLoupeButton->setChecked(true);
    mFullScreenButton = _newTopButton(QStringLiteral("viewer_fullscreen"), tr("viewer/fullscreen"));
    contentLayout->addWidget(mCloseButton);
    contentLayout->addWidget(mBackwardButton);
    contentLayout->addWidget(mForwardButton);
    contentLayout->addStretch(1);
    contentLayout->addWidget(mOneUpButton);
    contentLayout->addWidget(mTwoUpButton);
    contentLayout->addStretch(1);
    contentLayout->addWidget(mGridButton);
    contentLayout->addWidget(mListButton);
    contentLayout->addWidget(mLoupeButton);
    contentLayout->addWidget(mFullScreenButton);
    topLayout->addWidget(content);
    layout->addWidget(mTopFrame);

    // The cells, sharing the width equally and one loader.
    mLoader = new ImageZoomViewLoader(this);
    auto *cellLayout = new QHBoxLayout;
    cellLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < CellCount; ++i) {
        // Neither the cell nor cellLayout has a parent yet: the cells become children of the loupe
        // when cellLayout is added to the main layout below.
        auto *cell = new LoupeZoomView;
        cell->setObjectName(QStringLiteral("zoomView"));
        cell->setLoader(mLoader);
        cellLayout->addWidget(cell, 1);
        mCells << cell;
    }
    layout->addLayout(cellLayout, 1);

    mInfoView = new ImageInfoView;
    layout->addWidget(mInfoView);

    mBottomFrame = new QFrame;
    mBottomFrame->setObjectName(QStringLiteral("bottom"));
    auto *bottomLayout = new QHBoxLayout(mBottomFrame);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    mControlFrame = new FullScreenControlFrame;
    mControlFrame->setObjectName(QStringLiteral("content"));
    mPositionLabel = new QLabel;
    mPositionLabel->setObjectName(QStringLiteral("position"));
    mControlFrame->centerLayout()->addWidget(mPositionLabel);
    mInfoButton = new CoIconButton(QStringLiteral("common_panel_toggle_v_inv"));
    mInfoButton->setProperty("_style", QStringLiteral("minIcon"));
    mInfoButton->setCheckable(true);
    mInfoButton->setChecked(true);
    mInfoButton->setObjectName(QStringLiteral("toggle"));
    bottomLayout->addWidget(mControlFrame, 1);
    bottomLayout->addWidget(mInfoButton);
    layout->addWidget(mBottomFrame);

    // Single shot and restarted by every change of the hover or toggle state, so the information
    // panel takes on only the state that has lasted 100 ms.
    mInfoTimer = new QTimer(this);
    mInfoTimer->setSingleShot(true);
    mInfoTimer->setInterval(100);

    // The loupe covers its parent.
    if (parent) {
        // eventFilter() follows later resizes of the parent only, so the present size is taken
        // over by hand.
        parent->installEventFilter(this);
        resize(parent->size());
    }

    // All cells are connected, hidden ones too. The slots tell them apart by sender(), so they
    // have to be reached by a direct signal and not through a lambda without a context.
    for (int i = 0; i < CellCount; ++i) {
        LoupeZoomView *cell = mCells.at(i);
        connect(cell, &ImageZoomView::horizontalTurned, this, &LoupeView::onZoomViewTurned);
        connect(cell, &ImageZoomView::contentChanged, this, &LoupeView::onContentChanged);
        connect(cell, &ImageZoomView::scaleChanged, this, &LoupeView::onScaleChanged);
        connect(cell, &ImageZoomView::scaleUnderMouseChanged, this, &LoupeView::onScaleUnderMouseChanged);
        connect(cell, &ImageZoomView::scaleRangeChanged, this, &LoupeView::onScaleRangeChanged);
        connect(cell, &ImageZoomView::clipChanged, this, &LoupeView::onClipChanged);
        connect(cell, &ImageZoomView::fitModeChanged, this, &LoupeView::onFitModeChanged);
        connect(cell, &ImageZoomView::currentImageChanged, this, &LoupeView::onCurrentImageChanged);
        connect(cell, &LoupeZoomView::contextMenuRequested, this, &LoupeView::onContextMenuRequested);
        connect(cell, &LoupeZoomView::pressed, this, &LoupeView::onZoomViewPressed);
        connect(cell, &LoupeZoomView::doubleClicked, this, &LoupeView::onZoomViewDoubleClicked);
        connect(cell, &LoupeZoomView::actionRequested, this, &LoupeView::onZoomViewActionRequested);
        connect(cell, &LoupeZoomView::playRequested, this, &LoupeView::onZoomViewPlayRequested);
        // Hidden explicitly: a child that was never hidden would appear together with the loupe.
        cell->setVisible(i < mViewCount);
    }
    connect(mControlFrame, &FullScreenControlFrame::scaleSliderChanged, this, &LoupeView::onZoomSliderChanged);
    connect(mControlFrame, &FullScreenControlFrame::scaleSliderPressed, this, &LoupeView::onZoomSliderPressed);
    connect(mControlFrame, &FullScreenControlFrame::scaleSliderReleased, this, &LoupeView::onZoomSliderReleased);
    connect(mControlFrame, &FullScreenControlFrame::commandRequested, this, &LoupeView::onCommandRequested);
    connect(mInfoView, &ImageInfoView::metaMenuRequested, this, &LoupeView::onInfoMetaMenuRequested);
    connect(mInfoButton, &CoIconButton::toggled, this, &LoupeView::onInfoButtonToggled);
    connect(mInfoTimer, &QTimer::timeout, this, &LoupeView::onInfoTimerTimeout);
    // These two filters let the panel show while the mouse is over it or over its button, although
    // the button is off.
    mInfoView->installEventFilter(this);
    mInfoButton->installEventFilter(this);

    // Switching to the loupe and pasting are not offered here, nor full screen by
    // its key (its button and the slideshow hand over to the tab).
    mViewerActions = new ViewerActions({ViewerActions::LoupeView, ViewerActions::FullScreen, ViewerActions::Paste},
                                       true, this);
    mViewerActions->setHandler(this);
    mViewerActions->setWaitingWidget(waitingWidget);
    connect(mViewerActions, &ViewerActionTable::fileChanged, this, &LoupeView::onFileChanged);
    connect(mViewerActions, &ViewerActionTable::fileRenamed, this, &LoupeView::onFileRenamed);
    connect(mViewerActions, &ViewerActionTable::fileSelectionRequested, this, &LoupeView::fileSelectionRequested);
    connect(mModel, &ImageFileModel::listPrepared, this, &LoupeView::onListPrepared);
    ThumbnailDatabase *database = ThumbnailDatabase::instance();
    connect(database, &ThumbnailDatabase::flagChanged, this, &LoupeView::onFileFlagChanged);
    connect(database, &ThumbnailDatabase::videoThumbnailChange, this, &LoupeView::onVideoThumbnailChanged);
    // Needs the action table, the control frame and the cells, so it can only come after all of
    // them are made.
    _updateCommandVisibility();

    // Without tracking, moves would arrive only while a button is held, and event() passes on just
    // those without one.
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);

    // These keys work only while the loupe or a child of it has the focus, which is why start()
    // takes the focus.
    for (int key : {Qt::Key_Enter, Qt::Key_Return, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Right, Qt::Key_PageDown,
                    Qt::Key_I, Qt::Key_Space, Qt::Key_G}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &LoupeView::onShortcutActivated);
    }
}

LoupeView::~LoupeView() = default;

// Run again by every start(), so a command that became available or was lost since the last
// showing is taken into account.
void LoupeView::_updateCommandVisibility()
{
    // A command the table cannot run here (a service absent, no sharing, no editor
    // tab) has no button either.
    const struct
    {
        const char *command;
        int code;
    } commands[] = {{"unflag", ViewerActions::FlagNone},   {"flagpick", ViewerActions::FlagPicked},
                    {"flagreject", ViewerActions::FlagRejected}, {"delete", ViewerActions::Delete},
                    {"rotate270", ViewerActions::RotateLeft}, {"rotate90", ViewerActions::RotateRight},
                    {"edit", ViewerActions::Edit},            {"share", ViewerActions::SharePopup},
                    {"info", ViewerActions::ShowInfo}};
    for (const auto &entry : commands) {
        // A command for which the control frame has no button is passed over.
        if (CoIconButton *button = mControlFrame->button(QLatin1String(entry.command)))
            button->setVisible(mViewerActions->isAvailable(entry.code));
    }
    // The position in this array is the number given to flagButton(), so the order must stay none,
    // picked, rejected.
    const int flagCodes[3] = {ViewerActions::FlagNone, ViewerActions::FlagPicked, ViewerActions::FlagRejected};
    for (LoupeZoomView *cell : qAsConst(mCells)) {
        for (int flag = 0; flag < 3; ++flag)
            cell->flagButton(flag)->setVisible(mViewerActions->isAvailable(flagCodes[flag]));
        // Once buttons are hidden or shown the menu has to be fitted again, as it would otherwise
        // keep its old size.
        cell->hoverMenu()->adjustSize();
    }
}

// Finds a top bar button by the name of its icon; nullptr when no button there has that icon.
CoIconButton *LoupeView::topButton(const QString &image) const
{
    for (CoIconButton *button : {mCloseButton, mBackwardButton, mForwardButton, mOneUpButton, mTwoUpButton,
                                 mGridButton, mListButton, mLoupeButton, mFullScreenButton})
        if (button->iconName() == image)
            return button;
    return nullptr;
}

// An invalid index yields an empty path, which setImagePath() is also given elsewhere to clear a
// cell.
QString LoupeView::_rowPath(int row) const
{
    return mModel->index(row, 0).data(ImageFileModel::FilePathRole).toString();
}

// Taken from the cell and not from the model, so it still names the file on screen after the list
// has changed; findCurrentRow() and onListPrepared() depend on that.
QString LoupeView::currentPath() const
{
    return currentCell()->imagePath();
}

// ---- rows and cells

int LoupeView::calcRow(int row, int delta, int count)
{
    if (count < 1)
        return 0;
    int r = row + delta;
    if (r < 0)
        r += count * (std::abs(r / count) + 1);
    return r % count;
}

// Falls back in steps: the selection's current row, the row of the file on screen, the first row.
// The result is 0 for an empty list as well, so callers check the count themselves.
int LoupeView::findCurrentRow() const
{
    QModelIndex index = mSelectionModel->currentIndex();
    if (!index.isValid())
        index = mModel->index(currentPath());
    if (!index.isValid())
        index = mModel->index(0, 0);
    return index.isValid() ? index.row() : 0;
}

// Moves the selection's current row by delta with wrapping and returns the new row. It leaves
// mZoomViewIndex and the cells alone: the caller has to bring them into line. An empty list ends
// with no current index.
int LoupeView::adjustCurrentRow(int delta)
{
    const int count = mModel->rowCount();
    if (count < 1) {
        mSelectionModel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return 0;
    }
    const int row = calcRow(findCurrentRow(), delta, count);
    mSelectionModel->setCurrentIndex(mModel->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows |
                                                                 QItemSelectionModel::Current);
    return row;
}

// Fills the cells so that the given row falls on cell mZoomViewIndex. With row 7 on cell 1 of two,
// positions -1, 0, 1 and 2 stand for rows 5, 6, 7 and 8, of which 6 and 7 are shown and 5 and 8
// only decoded. loadOrder has to begin with the current cell. The list must not be empty and
// should have more rows than cells, or wrapping would show a file twice.
void LoupeView::_fillWindow(int row, const QList<int> &loadOrder, int animationDirection)
{
    const int count = mModel->rowCount();
    auto pathAt = [&](int position) { return _rowPath(calcRow(row, position - mZoomViewIndex, count)); };
    // The cells on screen are shown; the neighbours beyond them are decoded ahead.
    QList<QString> paths;
    QList<QString> ahead;
    // Splitting keeps the order within both lists, so the current file stays first among those
    // shown. When the list has just one row more than there are cells, positions -1 and mViewCount
    // wrap to the same row.
    for (int position : loadOrder)
        (position >= 0 && position < mViewCount ? paths : ahead) << pathAt(position);
    mLoader->loadImagesCurrentFirst(paths, ahead);
    for (int k = 0; k < mViewCount; ++k)
        mCells.at(k)->setImagePath(pathAt(k), animationDirection);
    // Only after the cells have their paths, because the information is read for the current
    // cell's path.
    updateInfoView();
}

// Refills all visible cells around the selection's current row without moving it.
void LoupeView::updateCurrent(int animationDirection)
{
    const int count = mModel->rowCount();
    if (count < 1) {
        for (LoupeZoomView *cell : qAsConst(mCells))
            cell->setSelected(false);
        mLoader->loadImages({});
        for (int k = 0; k < mViewCount; ++k)
            mCells.at(k)->setImagePath(QString(), animationDirection);
        updateInfoView();
        return;
    }
    if (count <= mViewCount) {
        // Every file has a cell of its own, in row order.
        mZoomViewIndex = findCurrentRow();
        setZoomViewIndex(mZoomViewIndex, true);
        QList<QString> paths;
        for (int row = 0; row < count; ++row)
            paths << _rowPath(row);
        mLoader->loadImages(paths);
        for (int k = 0; k < mViewCount; ++k) {
            if (k < count)
                mCells.at(k)->setImagePath(paths.at(k), animationDirection);
            else
                mCells.at(k)->setImagePath(QString(), 0);
        }
        // Needed although setZoomViewIndex() has done it already: at that time the cells still had
        // their former paths.
        updateInfoView();
        return;
    }
    // The current cell first, then the cells after it and the neighbour beyond
    // them, then those before it.
    QList<int> order;
    // With two cells and the first one current this gives 0, 1, 2, -1; with the second one current
    // it gives 1, 2, 0, -1.
    for (int v = mZoomViewIndex; v <= mViewCount; ++v)
        order << v;
    for (int v = mZoomViewIndex - 1; v >= -1; --v)
        order << v;
    _fillWindow(findCurrentRow(), order, animationDirection);
}

// Goes one file on. Without lockIndex the mark first moves through the visible cells and the files
// shift only from the last cell; with it the mark stays in its cell and the files shift at once.
// When every file has a cell, only the mark moves, in a circle over the filled cells.
void LoupeView::forward(bool lockIndex)
{
    const int count = mModel->rowCount();
    if (count < 1)
        return;
    const int i = mZoomViewIndex;
    if (count <= mViewCount) {
        setZoomViewIndex(i + 1 < count ? i + 1 : 0, false);
        updateCurrent(0);
        return;
    }
    // Both files are on screen already, so nothing is loaded; the two cells are only repainted for
    // the changed mark. With a single cell this is never true and each step shifts the files.
    if (!lockIndex && i + 1 < mViewCount) {
        setZoomViewIndex(i + 1, false);
        mCells.at(i)->update();
        mCells.at(i + 1)->update();
        return;
    }
    // mZoomViewIndex stays, so a new current row means that every cell takes the file one row
    // further on.
    const int row = adjustCurrentRow(1);
    QList<int> order;
    for (int v = i; v <= mViewCount; ++v)
        order << v;
    for (int v = i - 1; v >= -1; --v)
        order << v;
    _fillWindow(row, order, -1);
}

// The mirror of forward(): the mark moves toward the first cell, and from there the files shift
// back by one row.
void LoupeView::backward(bool lockIndex)
{
    const int count = mModel->rowCount();
    if (count < 1)
        return;
    const int i = mZoomViewIndex;
    if (count <= mViewCount) {
        setZoomViewIndex(i < 1 ? count - 1 : i - 1, false);
        updateCurrent(0);
        return;
    }
    if (!lockIndex && i > 0) {
        setZoomViewIndex(i - 1, false);
        mCells.at(i)->update();
        mCells.at(i - 1)->update();
        return;
    }
    const int row = adjustCurrentRow(-1);
    // The cells before the current one and the neighbour in front come first here, as the next
    // step is likely to go the same way. For the first of two cells the order is 0, -1, 1, 2.
    QList<int> order;
    for (int v = i; v >= -1; --v)
        order << v;
    for (int v = i + 1; v <= mViewCount; ++v)
        order << v;
    _fillWindow(row, order, 1);
}

// Makes another cell current and moves the current row by the same distance, so that the cells
// keep their files. Out of range indexes are clamped. Returns false if nothing was done; force
// runs it for an unchanged index, to refresh the marks, slider and information.
bool LoupeView::setZoomViewIndex(int index, bool force)
{
    index = qBound(0, index, mViewCount - 1);
    if (index == mZoomViewIndex && !force)
        return false;
    // Must come before mZoomViewIndex is overwritten, since the distance is taken from the old
    // value: going from cell 0 to cell 1 moves the row by 1.
    adjustCurrentRow(index - mZoomViewIndex);
    mZoomViewIndex = index;
    // A single cell is not marked, as there is nothing to tell it from.
    for (int i = 0; i < CellCount; ++i)
        mCells.at(i)->setSelected(mViewCount >= 2 && i == index);
    LoupeZoomView *cell = currentCell();
    mControlFrame->updateScaleRange(cell->minScale(), cell->maxScale(), cell->scale());
    updateFitButton();
    updateInfoView();
    return true;
}

// Refuses hidden and empty cells, whose position has no row behind it. A null cell is not found in
// the list and is refused before it is used.
bool LoupeView::setZoomViewIndex(LoupeZoomView *cell)
{
    const int index = mCells.indexOf(cell);
    if (index < 0 || index >= mViewCount || cell->imagePath().isEmpty())
        return false;
    return setZoomViewIndex(index, false);
}

// Changes how many cells are visible, between 1 and CellCount. The current file stays the same:
// with rows 6 and 7 shown and the second cell current, going to one cell leaves row 7 in cell 0.
void LoupeView::setViewCount(int count)
{
    count = qBound(1, count, int(CellCount));
    if (count == mViewCount)
        return;
    // Read first, because the clamping of mZoomViewIndex below can make another cell the current
    // one.
    const int fitMode = currentCell()->fitMode();
    mViewCount = count;
    mZoomViewIndex = std::min(mZoomViewIndex, count - 1);
    (count == 1 ? mOneUpButton : mTwoUpButton)->setChecked(true);
    for (int i = 0; i < CellCount; ++i) {
        LoupeZoomView *cell = mCells.at(i);
        cell->setVisible(i < count);
        cell->setSelected(count >= 2 && i == mZoomViewIndex);
        // A cell that was scaled by hand has no fit mode to pass on; the cells then keep their own
        // scale.
        if (fitMode != ImageZoomView::FitNone)
            cell->setScaleToFit(fitMode);
        cell->setHoverMenuEnabled(count > 1);
        cell->setSideViewEnabled(i == 0, i + 1 == count);
        // A hidden cell gives up its file, so nothing stale appears when it is shown again.
        if (i >= count)
            cell->setImagePath(QString(), 0);
    }
    updateCurrent(0);
}

// ---- zoom kept in step

bool LoupeView::_isCurrentSender() const
{
    return sender() == currentCell();
}

// Scale and clip are shared only between contents of equal width and height, as the same values
// would show a different part of any other picture.
bool LoupeView::_sameContent(const LoupeZoomView *other) const
{
    const LoupeZoomView *current = currentCell();
    return other->contentWidth() == current->contentWidth() && other->contentHeight() == current->contentHeight();
}

// A new picture in the current cell passes its scale and clip to the cells of equal content, which
// may have been set for the former picture.
void LoupeView::onContentChanged(int, int)
{
    if (!_isCurrentSender())
        return;
    const LoupeZoomView *current = currentCell();
    for (int k = 0; k < mViewCount; ++k) {
        LoupeZoomView *other = mCells.at(k);
        if (other != current && _sameContent(other)) {
            other->setScale(current->scale());
            other->setClipRect(current->clipRect());
        }
    }
    updateFitButton();
}

void LoupeView::onScaleChanged(int scale)
{
    if (!_isCurrentSender())
        return;
    for (int k = 0; k < mViewCount; ++k) {
        LoupeZoomView *other = mCells.at(k);
        if (other != currentCell() && _sameContent(other))
            other->setScale(scale);
    }
    mControlFrame->updateScale(scale);
    updateFitButton();
}

void LoupeView::onClipChanged(const QRectF &rect)
{
    if (!_isCurrentSender())
        return;
    for (int k = 0; k < mViewCount; ++k) {
        LoupeZoomView *other = mCells.at(k);
        if (other != currentCell() && _sameContent(other))
            other->setClipRect(rect);
    }
}

// No check for equal content, unlike scale and clip: a fit mode means the same for every picture
// size.
void LoupeView::onFitModeChanged(int fitMode)
{
    if (!_isCurrentSender())
        return;
    for (int k = 0; k < mViewCount; ++k) {
        LoupeZoomView *other = mCells.at(k);
        if (other != currentCell())
            other->setScaleToFit(fitMode);
    }
}

void LoupeView::onScaleRangeChanged(int minScale, int maxScale, int scale)
{
    if (!_isCurrentSender())
        return;
    mControlFrame->updateScaleRange(minScale, maxScale, scale);
    updateFitButton();
}

// The cell zoomed under the mouse becomes current, so that its changes pass _isCurrentSender()
// from then on and lead the others.
void LoupeView::onScaleUnderMouseChanged(int)
{
    setZoomViewIndex(qobject_cast<LoupeZoomView *>(sender()));
}

// Only the current cell is set; the others and the fit button follow through onScaleChanged().
void LoupeView::onZoomSliderChanged(int value)
{
    currentCell()->setScale(value);
}

// All visible cells, because those in step with the current one are redrawn along with the slider
// too. onZoomSliderReleased() ends it.
void LoupeView::onZoomSliderPressed()
{
    for (int k = 0; k < mViewCount; ++k)
        mCells.at(k)->enterFastMode();
}

void LoupeView::onZoomSliderReleased()
{
    for (int k = 0; k < mViewCount; ++k)
        mCells.at(k)->leaveFastMode();
}

void LoupeView::updateFitButton()
{
    mControlFrame->updateFitButton(currentCell()->fitMode());
}

// The current cell stays fixed here, so a turn changes the files even when another visible cell
// could take the mark.
void LoupeView::onZoomViewTurned(int dir)
{
    if (dir <= 0)
        forward(true);
    else
        backward(true);
}

// ---- information

void LoupeView::updateInfoView()
{
    const QString path = currentPath();
    const ImageZoomViewImageData data = mLoader->imageData(path);
    const IMG::InfoHolder info(path, data.image.originalSize(), data.image.dpi(), data.image.duration(),
                               data.image.exif());
    mInfoView->setFile(info);
    mBottomFrame->setEnabled(info.exist());
    const int count = mModel->rowCount();
    // Rows count from 0 and the label from 1: row 2 of 12 reads "3 / 12".
    mPositionLabel->setText(count > 0 ? QStringLiteral("%1 / %2").arg(findCurrentRow() + 1).arg(count) : QString());
    // While the file is loading or its name is not known, the flag buttons are given an empty
    // path.
    const bool known = !data.loading && !info.filePath().isEmpty() && !info.fileName().isEmpty();
    mControlFrame->updateFlagButtons(known ? info.filePath() + QLatin1Char('/') + info.fileName() : QString());
}

void LoupeView::onCurrentImageChanged(const QString &, const IMG::Image &)
{
    if (_isCurrentSender())
        updateInfoView();
}

void LoupeView::onInfoButtonToggled(bool checked)
{
    // Clearing the hover state lets the panel close when the button is switched off with the mouse
    // still on it; it opens again at the next entering.
    mInfoHover = false;
    mInfoTimer->start();
    emit infoViewToggled(checked);
}

void LoupeView::onInfoTimerTimeout()
{
    mInfoView->setVisible(mInfoButton->isChecked() || mInfoHover);
}

bool LoupeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The loupe is no part of a layout of its parent here, so it has to follow the size
        // itself.
        resize(static_cast<QResizeEvent *>(event)->size());
    } else if ((watched == mInfoView || watched == mInfoButton) && !mInfoButton->isChecked()) {
        if (event->type() == QEvent::Enter) {
            mInfoHover = true;
            // Going from the button to the panel sends a Leave and then an Enter. The second
            // restarts the timer, so the panel does not flicker if both come within 100 ms.
            mInfoTimer->start();
        } else if (event->type() == QEvent::Leave) {
            mInfoHover = false;
            mInfoTimer->start();
        }
    }
    // The events are only watched, and go on to their receivers.
    return QFrame::eventFilter(watched, event);
}

bool LoupeView::event(QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() == Qt::NoButton) {
            // Passed on in global coordinates, as each cell has an origin of its own.
            const QPoint global = move->screenPos().toPoint();
            for (int k = 0; k < mViewCount; ++k)
                mCells.at(k)->mouseMoved(global);
        }
    }
    const bool handled = QFrame::event(event);
    // A playing GIF keeps to the loupe and to the still it grew from, which the
    // layout has placed by now.
    if (event->type() == QEvent::Resize && mGifPlayer && mGifPlayer->isVisible()) {
        // The player starts at the loupe's own corner, so rectangles in loupe coordinates serve it
        // unchanged.
        mGifPlayer->setGeometry(rect());
        mGifPlayer->setBoundingRect(rect());
        mGifPlayer->setStillRect(_stillRect());
    }
    return handled;
}

// ---- settings and life

void LoupeView::syncConfig()
{
    {
        // Without the blocker, loading the setting would run onInfoButtonToggled() and announce a
        // change by infoViewToggled that no user made. The panel is therefore set directly below,
        // without the timer's delay.
        const QSignalBlocker blocker(mInfoButton);
        mInfoButton->setChecked(CoConfig::value(QLatin1String(kShowInfoViewKey), true).toBool());
    }
    mInfoHover = false;
    mInfoView->setVisible(mInfoButton->isChecked());

    StyleResource::IconStyle iconStyle;
    iconStyle.restore(CoConfig::mapValue(QLatin1String(kIconStyleKey)));
    // Stored values go through the same slots as changes made while the loupe is open, so both
    // have the same effect.
    onShowGPSChanged(iconStyle.gpsbadge);

    onTransitionEffectChanged(
        ImageZoomView::fixTransitionEffect(CoConfig::value(QLatin1String(kEffectKey), QString()).toString()));

    StyleResource::BackgroundStyle background;
    background.restore(QStringLiteral("loupeBackgroundStyle"), CoConfig::mapValue(QLatin1String(kLoupeBackgroundKey)));
    onBackgroundStyleChanged(background);
}

void LoupeView::onTransitionEffectChanged(const QString &effect)
{
    // Hidden cells are included, so that one shown later by setViewCount() has the current
    // setting.
    for (LoupeZoomView *cell : qAsConst(mCells))
        cell->setTransitionEffect(effect);
}

void LoupeView::onBackgroundStyleChanged(const StyleResource::BackgroundStyle &style)
{
    // Set on the loupe but aimed at ImageZoomView, which as a type selector also matches the
    // derived LoupeZoomView cells. Each call replaces the sheet set before.
    setStyleSheet(QStringLiteral("ImageZoomView { ") + style.css + QStringLiteral(" }"));
}

void LoupeView::onShowGPSChanged(bool show)
{
    for (LoupeZoomView *cell : qAsConst(mCells))
        cell->onShowGPSChanged(show);
}

void LoupeView::syncFlagButtons()
{
    mControlFrame->updateFlagButtons(currentPath());
}

// Brings up the loupe on the selection's current file, placed in the first cell. Everything is
// filled and sized before show().
void LoupeView::start()
{
    ensurePolished();
    _updateCommandVisibility();
    syncConfig();
    mZoomViewIndex = 0;
    updateCurrent(0);
    // Forced, so that a selection of several files shrinks to the current one.
    setZoomViewIndex(mZoomViewIndex, true);
    if (parentWidget())
        resize(parentWidget()->size());
    show();
    // Raised over its siblings in the parent, and focused last so that its shortcuts work at once.
    raise();
    setFocus(Qt::OtherFocusReason);
}

void LoupeView::onListPrepared()
{
    // Nothing shown: the loupe is stopped.
    const QString shown = currentPath();
    if (shown.isEmpty())
        return;
    // The file on screen is still listed, so the cells are left alone; its position and the number
    // of files may have changed.
    if (mModel->index(shown).isValid()) {
        updateInfoView();
        return;
    }
    // The tab lists another folder now (the explorer moved while another tab had
    // it): the loupe steps through that list, from its current file as at start.
    mZoomViewIndex = 0;
    updateCurrent(0);
    setZoomViewIndex(mZoomViewIndex, true);
}

// Empties the loader and the visible cells; hidden ones hold no file already. The loupe is not
// hidden here, and the selection stays where the stepping left it.
void LoupeView::stop()
{
    mLoader->loadImages({});
    for (int k = 0; k < mViewCount; ++k)
        mCells.at(k)->setImagePath(QString(), 0);
    updateInfoView();
}
