/*
 * Builds the viewer tab around one file model and one selection model, which move between the grid
 * and the tree as the mode changes. Folder changes arrive from the explorer and go through load,
 * which clears the selection and starts the listing; the model's signals then drive scrolling,
 * progress and selection. Opening a file is a small sequence in mPendingOpen: requested, listing,
 * then idle, with fileOpenSettled sent at the end. The constructor makes and connects the widgets,
 * while created supplies the handler and the stored settings.
 */
#include "ViewerWidget.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSandbox.h"
#include "CoSlider.h"
#include "CommTabRegistry.h"
#include "Constant.h"
#include "DirListFrame.h"
#include "FS.h"
#include "FullScreenView.h"
#include "GifPlayerWidget.h"
#include "ImageFileModel.h"
#include "ImageInfoView.h"
#include "ImageListView.h"
#include "ImageTreeView.h"
#include "LoupeView.h"
#include "PathHistory.h"
#include "PathView.h"
#include "Shortcut.h"
#include "ViewerActions.h"
#include "ViewerSettingsKeys.h"
#include "WheelEventEater.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kShowDirListKey[] = "Viewer/ShowDirList";
const char kListModeKey[] = "Viewer/ListMode";

constexpr int kDefaultScale = 80;
// A second open request that is not marked separate is dropped within this time of the last one.
constexpr int kOpenWindowMs = 1000;
// Delays after the tab becomes visible. The scroll is due before the focus.
constexpr int kFocusDelayMs = 300;
constexpr int kScrollDelayMs = 100;

// The filter box: base text (a translation key, or a literal when not translated)
// and filter code; an empty text is a separator.
struct FilterEntry
{
    const char *text;
    bool translated;
    int code;
};

// The order here is the order in the box, while the code travels as item data, so entries can move
// without changing what they filter. The first entry has to remain the one for all files, because
// load resets the filter by choosing index 0.
const FilterEntry kFilterEntries[] = {
    {"viewerfilter/all", true, 0},        {"viewerfilter/allphotos", true, 1},   {"viewerfilter/allvideos", true, 2},
    {"viewerfilter/allaudio", true, 3},   {"", false, -1},                       {"orientation/landscape", true, 4},
    {"orientation/portrait", true, 5},    {"orientation/square", true, 6},       {"", false, -1},
    {"JPEG", false, 7},                   {"PNG", false, 8},                     {"GIF", false, 9},
    {"TIFF", false, 10},                  {"SVG", false, 11},                    {"RAW", false, 14},
    {"viewerfilter/project", true, 12},   {"viewerfilter/gps", true, 15},        {"", false, -1},
    {"flag/unflagged", true, 18},         {"flag/picked", true, 19},             {"flag/rejected", true, 20},
    {"", false, -1},                      {"metadata/rating", true, 16},         {"custom", true, 17},
};

} // namespace

void ViewerWidget::registerTab()
{
    // Stores a factory only; the tab itself is made when the registry calls it with a parent.
    CommTabRegistry::registerTab(QStringLiteral("viewer"), [](QWidget *parent) { return new ViewerWidget(parent); });
}

// The order matters in a few places: the buttons exist before the bars that place them, and the
// initial values are set before the signals are connected, so that building the tab neither runs
// slots nor writes settings.
ViewerWidget::ViewerWidget(QWidget *parent) : CommWidget(parent)
{
    setObjectName(QStringLiteral("viewerWidget"));

    mPathView = new PathView;
    mDirListFrame = new DirListFrame;
    mStack = new QStackedWidget;
    mStack->setObjectName(QStringLiteral("list"));
    mListView = new ImageListView;
    mTreeView = new ImageTreeView;
    // The order of this list gives the stack pages: 0 is the grid and 1 the tree, the indexes that
    // setIconMode and setListMode switch to.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(mListView),
                                    static_cast<QAbstractItemView *>(mTreeView)}) {
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        mStack->addWidget(view);
    }
    mListView->setItemMenuEnabled(true);
    mInfoView = new ImageInfoView;
    mInfoView->setDialogAlignment(mStack, QPoint(0, 0));

    mScaleSlider = new CoSlider;
    mScaleSlider->setMinimumWidth(100);
    mScaleSlider->setRange(MinScale, MaxScale);
    mScaleSlider->setValue(mListView->scale());

    mSortBox = new QComboBox;
    mSortBox->setObjectName(QStringLiteral("sortBox"));
    const QStringList keys = Constant::imageSortList();
    // The translated text is for display, while the raw key is kept as item data, which created
    // uses to find the stored sort again. Separators occupy indexes of their own, so behind the
    // first one an index in the box is one higher than the key's place in the list.
    for (int i = 0; i < keys.size(); ++i) {
        mSortBox->addItem(tr(QStringLiteral("sort/%1").arg(keys.at(i)).toUtf8().constData()), keys.at(i));
        if (keys.at(i) == QLatin1String("type.desc") || keys.at(i) == QLatin1String("size.desc"))
            mSortBox->insertSeparator(mSortBox->count());
    }
    mSortBox->setMaxVisibleItems(20);

    mFilterBox = new QComboBox;
    mFilterBox->setObjectName(QStringLiteral("filterBox"));
    for (const FilterEntry &entry : kFilterEntries) {
        if (entry.code < 0) {
            mFilterBox->insertSeparator(mFilterBox->count());
            continue;
        }
        QString text = entry.translated ? tr(entry.text) : QString::fromLatin1(entry.text);
        if (entry.code == 16 || entry.code == 17)
            text += QStringLiteral("...");
        mFilterBox->addItem(text, entry.code);
        // The text is kept a second time under its own role, so the base wording stays available
        // if the visible text of the entry is changed.
        mFilterBox->setItemData(mFilterBox->count() - 1, text, Qt::UserRole + 1);
    }
    mFilterBox->setMaxVisibleItems(mFilterBox->count());
    for (QComboBox *box : {mSortBox, mFilterBox}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        WheelEventEater::instance()->addComboBox(box);
    }

    auto *filterAction = new QAction(tr("filtering/filter"), this);
    filterAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_F));
    // The shortcut works while the focus is in the tab or one of its children, and not elsewhere
    // in the window.
    filterAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(filterAction);
    connect(filterAction, &QAction::triggered, this, &ViewerWidget::onFilterCustomRequested);

    mGridButton = _newButton(QStringLiteral("viewer_grid_mode"), tr("viewer/gridview"), true);
    mGridButton->setChecked(true);
    mListButton = _newButton(QStringLiteral("viewer_list_mode"), tr("viewer/listview"), true);
    mModeGroup = new QButtonGroup(this);
    mModeGroup->setExclusive(true);
    // The ids 0 and 1 are what onModeButtonClicked receives.
    mModeGroup->addButton(mGridButton, 0);
    mModeGroup->addButton(mListButton, 1);
    mLoupeButton = _newButton(QStringLiteral("viewer_loupe_mode"), tr("viewer/loupeview"));
    mFullScreenButton = _newButton(QStringLiteral("viewer_fullscreen"), tr("viewer/fullscreen"));
    mOptionButton = _newButton(QStringLiteral("viewer_option"), tr("preferences/settings"));

    auto tip = [](const char *key, const QKeySequence &sequence) { return tr(key) + Shortcut::tooltip(sequence); };
    mUnflagButton = _newButton(QStringLiteral("viewer_flag_unflagged"), tip("flag/unflag", Qt::CTRL + Qt::Key_U), true);
    mPickButton = _newButton(QStringLiteral("viewer_flag_picked"), tip("flag/pick", Qt::CTRL + Qt::Key_P), true);
    mRejectButton = _newButton(QStringLiteral("viewer_flag_rejected"), tip("flag/reject", Qt::CTRL + Qt::Key_J), true);
    mDeleteButton = _newButton(QStringLiteral("common_delete"), tip("delete", Qt::CTRL + Qt::Key_Backspace));
    mRotateLeftButton = _newButton(QStringLiteral("common_rotate270"), tip("rotate/left", Qt::CTRL + Qt::Key_BracketLeft));
    mRotateRightButton =
        _newButton(QStringLiteral("common_rotate90"), tip("rotate/right", Qt::CTRL + Qt::Key_BracketRight));
    mShareButton = _newButton(QStringLiteral("common_share"), tr("share/title"));
    mShowInfoButton = _newButton(QStringLiteral("common_info"), tip("viewer/showinfo", Qt::CTRL + Qt::Key_I));
    mEditButton = _newButton(QStringLiteral("common_edit"), tip("cmd/edit", Qt::SHIFT + Qt::Key_Return));
    const QList<QPair<CoIconButton *, int>> commands{
        {mPickButton, ViewerActions::FlagPicked},   {mRejectButton, ViewerActions::FlagRejected},
        {mUnflagButton, ViewerActions::FlagNone},   {mDeleteButton, ViewerActions::Delete},
        {mRotateLeftButton, ViewerActions::RotateLeft}, {mRotateRightButton, ViewerActions::RotateRight},
        {mShareButton, ViewerActions::SharePopup},  {mShowInfoButton, ViewerActions::ShowInfo},
        {mEditButton, ViewerActions::Edit}};
    // One slot serves all command buttons and finds the command through the "_code" property,
    // which commandButton searches as well. The buttons start disabled, as nothing is selected
    // yet.
    for (const auto &command : commands) {
        command.first->setProperty("_code", command.second);
        command.first->setEnabled(false);
        connect(command.first, &QAbstractButton::clicked, this, &ViewerWidget::onCommandButtonClicked);
    }

    mDirListButton = new CoIconButton(QStringLiteral("common_panel_toggle_v"));
    mInfoButton = new CoIconButton(QStringLiteral("common_panel_toggle_v_inv"));
    for (CoIconButton *toggle : {mDirListButton, mInfoButton}) {
        toggle->setObjectName(QStringLiteral("toggle"));
        toggle->setProperty("_style", QStringLiteral("minIcon"));
        toggle->setCheckable(true);
        // Checked here, before toggled is connected, so the initial state does not write a
        // setting.
        toggle->setChecked(true);
    }

    _buildTopBar();
    _buildBottomBar();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mTopBar);
    layout->addWidget(mStack, 1);
    layout->addWidget(mInfoView);
    layout->addWidget(mBottomBar);

    // A single shot that each start begins anew: when the pointer crosses from the button to the
    // information view, the leave and the enter that follow quickly end in one timeout with the
    // latest state.
    mInfoTimer = new QTimer(this);
    mInfoTimer->setInterval(100);
    mInfoTimer->setSingleShot(true);

    // The progress bar, the GIF player and the empty message are children of the tab but in no
    // layout. They float over the stack, and the code has to place them itself whenever the stack
    // changes size.
    mProgressBar = new QProgressBar(this);
    mProgressBar->setMinimumWidth(200);
    mProgressBar->setValue(0);
    mProgressBar->hide();
    mGifPlayer = new GifPlayerWidget(this);
    mGifPlayer->hide();
    mEmptyLabel = new QLabel(this);
    mEmptyLabel->setObjectName(QStringLiteral("emptyMessage"));
    mEmptyLabel->setTextFormat(Qt::RichText);
    mEmptyLabel->setAlignment(Qt::AlignCenter);
    mEmptyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                         | Qt::LinksAccessibleByKeyboard);
    mEmptyLabel->hide();

    // The stack is watched for its size, the information view and its button for the pointer
    // entering and leaving; see eventFilter.
    mStack->installEventFilter(this);
    mInfoView->installEventFilter(this);
    mInfoButton->installEventFilter(this);

    mFileModel = new ImageFileModel(this);
    mFileModel->setFilenameFiltersForFormat(true, true, true);
    mSelectionModel = new QItemSelectionModel(mFileModel, this);
    mSelectionTimer = new QTimer(this);
    // Lets the work for a new selection wait for a pause of half a second through a timer of its
    // own, beside the immediate selectionChanged slot.
    mSelectionTimer->setInterval(500);
    mSelectionTimer->setSingleShot(true);

    // Closing is for the views over the tab, not the tab itself.
    mViewerActions = new ViewerActions({ViewerActions::Close}, true, this);

    connect(mPathView, &PathView::reloadRequeted, this, &ViewerWidget::refresh);
    connect(mDirListFrame, &DirListFrame::pathSelected, this, &ViewerWidget::onDirListPathChanged);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(mListView),
                                    static_cast<QAbstractItemView *>(mTreeView)}) {
        connect(view, &QWidget::customContextMenuRequested, this, &ViewerWidget::onContextMenuRequested);
        connect(view, &QAbstractItemView::clicked, this, &ViewerWidget::onListTreeViewClicked);
        connect(view, &QAbstractItemView::doubleClicked, this, &ViewerWidget::onLoupeViewAction);
    }
    connect(mListView, &ImageListView::folderDropped, this, &ViewerWidget::onFolderDropped);
    connect(mTreeView, &ImageTreeView::folderDropped, this, &ViewerWidget::onFolderDropped);
    connect(mListView, &ImageListView::itemMenuClicked, this, &ViewerWidget::onItemMenuClicked);
    connect(mTreeView->header(), &QHeaderView::sortIndicatorChanged, this, &ViewerWidget::onSortIndicatorChanged);
    connect(mInfoView, &ImageInfoView::navigate, this, &ViewerWidget::onInfoNavigate);
    connect(mInfoView, &ImageInfoView::editMetaRequested, this, &ViewerWidget::onInfoEditMetaRequested);
    connect(mInfoView, &ImageInfoView::metaMenuRequested, this, &ViewerWidget::onInfoMetaMenuRequested);
    connect(mScaleSlider, &CoSlider::valueChanged, this, &ViewerWidget::setScale);
    connect(mSortBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ViewerWidget::onSortComboBoxCurrentIndexChanged);
    // Both signals are needed: activated comes when the user picks an entry, even the current one
    // again, while currentIndexChanged also comes when code changes the index, as load does.
    connect(mFilterBox, qOverload<int>(&QComboBox::activated), this, &ViewerWidget::onFilterComboBoxActivated);
    connect(mFilterBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ViewerWidget::onFilterComboBoxCurrentIndexChanged);
    // The signal comes from clicks alone, so setIconMode and setListMode can check their buttons
    // without being called again.
    connect(mModeGroup, &QButtonGroup::idClicked, this, &ViewerWidget::onModeButtonClicked);
    connect(mOptionButton, &QAbstractButton::clicked, this, &ViewerWidget::onOptionAction);
    connect(mLoupeButton, &QAbstractButton::clicked, this, &ViewerWidget::onLoupeViewAction);
    // Wrapped so that the checked state sent with clicked is not taken for the slot's own
    // argument.
    connect(mFullScreenButton, &QAbstractButton::clicked, this, [this] { onFullScreenAction(false); });
    connect(mInfoButton, &QAbstractButton::toggled, this, &ViewerWidget::onInfoButtonToggled);
    connect(mDirListButton, &QAbstractButton::toggled, this, &ViewerWidget::onDirListButtonToggled);
    connect(mInfoTimer, &QTimer::timeout, this, &ViewerWidget::onInfoTimerTimeout);
    connect(mEmptyLabel, &QLabel::linkActivated, this, &ViewerWidget::onEmptyMessageLabelLinkActivated);
    _connectFileModel();
    connect(mSelectionModel, &QItemSelectionModel::selectionChanged, this, &ViewerWidget::onSelectionChanged);
    connect(mSelectionTimer, &QTimer::timeout, this, &ViewerWidget::onDelayedSelectionChanged);
    connect(mViewerActions, &ViewerActionTable::fileChanged, this, &ViewerWidget::onFileChanged);
    connect(mViewerActions, &ViewerActionTable::fileRenamed, this, &ViewerWidget::onFileRenamed);
    connect(mViewerActions, &ViewerActionTable::fileSelectionRequested, this, &ViewerWidget::onFileSelectionRequested);

    // The grid starts as the visible view. The hidden view has no model, so that
    // selection signals and the action table see the visible view's selection only.
    mListView->setFileModel(mFileModel);
    mListView->setSelectionModel(mSelectionModel);

    CoConfig::addListener(QLatin1String(kSortKey), this);
}

LoupeView *ViewerWidget::loupeView() const
{
    return mLoupeView;
}

ViewerWidget::~ViewerWidget()
{
    // The loupe lives in the window's content area but works on this tab's model.
    delete mLoupeView;
}

void ViewerWidget::_connectFileModel()
{
    connect(mFileModel, &ImageFileModel::counterChanged, this, &ViewerWidget::onFileModelCounterChanged);
    connect(mFileModel, &ImageFileModel::filterChanged, this, &ViewerWidget::onFileModelFilterChanged);
    connect(mFileModel, &ImageFileModel::sortChanged, this, &ViewerWidget::onFileModelSortChanged);
    connect(mFileModel, &ImageFileModel::started, this, &ViewerWidget::onFileModelStarted);
    connect(mFileModel, &ImageFileModel::listPrepared, this, &ViewerWidget::onFileModelListPrepared);
    connect(mFileModel, &ImageFileModel::progressChanged, this, &ViewerWidget::onFileModelProgressChanged);
    connect(mFileModel, &ImageFileModel::finished, this, &ViewerWidget::onFileModelFinished);
    connect(mFileModel, &ImageFileModel::fileChanged, this, &ViewerWidget::onFileModelFileChanged);
    connect(mFileModel, &ImageFileModel::fileFlagChanged, this, &ViewerWidget::onFileFlagChanged);
    connect(mFileModel, &ImageFileModel::clearSelectionRequested, this,
            &ViewerWidget::onFileModelClearSelectionRequested);
    connect(mFileModel, &ImageFileModel::selectRequested, this, &ViewerWidget::onFileModelSelectRequested);
}

CoIconButton *ViewerWidget::_newButton(const QString &image, const QString &tip, bool checkable)
{
    auto *button = new CoIconButton(image);
    button->setToolTip(tip);
    button->setCheckable(checkable);
    return button;
}

// Lays out two rows: the toggle beside the path, filter and mode buttons, and below them the
// subfolder list across both columns. The list can be hidden without touching the first row.
void ViewerWidget::_buildTopBar()
{
    mTopBar = new QFrame;
    mTopBar->setObjectName(QStringLiteral("top"));
    auto *grid = new QGridLayout(mTopBar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(mDirListButton, 0, 0);
    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("content"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(mPathView, 1);
    row->addWidget(mFilterBox);
    row->addWidget(mGridButton);
    row->addWidget(mListButton);
    row->addWidget(mLoupeButton);
    row->addWidget(mFullScreenButton);
    grid->addWidget(content, 0, 1);
    grid->addWidget(mDirListFrame, 1, 0, 1, 2);
}

void ViewerWidget::_buildBottomBar()
{
    mBottomBar = new QFrame;
    mBottomBar->setObjectName(QStringLiteral("bottom"));
    auto *row = new QHBoxLayout(mBottomBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("content"));
    auto *inner = new QHBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(12);
    // Makes a new line on each call, since one widget can stand in one place of a layout only.
    auto separator = [] {
        auto *line = new QFrame;
        line->setObjectName(QStringLiteral("separator"));
        line->setFrameShape(QFrame::VLine);
        return line;
    };
    inner->addWidget(mSortBox);
    inner->addWidget(mScaleSlider);
    inner->addWidget(mOptionButton);
    inner->addStretch(1);
    inner->addWidget(mUnflagButton);
    inner->addWidget(mPickButton);
    inner->addWidget(mRejectButton);
    inner->addWidget(separator());
    inner->addWidget(mDeleteButton);
    inner->addWidget(mRotateLeftButton);
    inner->addWidget(mRotateRightButton);
    inner->addWidget(separator());
    inner->addWidget(mEditButton);
    inner->addWidget(mShareButton);
    inner->addWidget(mShowInfoButton);
    row->addWidget(content, 1);
    row->addWidget(mInfoButton);
}

// Returns null for a command that has no button in the bottom bar.
CoIconButton *ViewerWidget::commandButton(int code) const
{
    for (CoIconButton *button : {mPickButton, mRejectButton, mUnflagButton, mDeleteButton, mRotateLeftButton,
                                 mRotateRightButton, mShareButton, mShowInfoButton, mEditButton})
        if (button->property("_code").toInt() == code)
            return button;
    return nullptr;
}

void ViewerWidget::_updateCommandVisibility()
{
    // A command the table cannot run here (a service absent, no sharing, no editor
    // tab) has no button either.
    for (CoIconButton *button : {mPickButton, mRejectButton, mUnflagButton, mDeleteButton, mRotateLeftButton,
                                 mRotateRightButton, mShareButton, mShowInfoButton}) {
        const int code = button->property("_code").toInt();
        button->setVisible(mViewerActions->isAvailable(code));
    }
    // Editing opens in another tab, so the command being available is not enough: the editor tab
    // must be registered too.
    mEditButton->setVisible(mViewerActions->isAvailable(ViewerActions::Edit)
                            && CommTabRegistry::hasFactory(QStringLiteral("editor")));
}

void ViewerWidget::setClock(const std::function<qint64()> &clock)
{
    mClock = clock;
}

qint64 ViewerWidget::_now() const
{
    // The clock set by setClock replaces the system time, which makes the time window in openFile
    // controllable. Without one, the current time in milliseconds is used.
    return mClock ? mClock() : QDateTime::currentMSecsSinceEpoch();
}

QAbstractItemView *ViewerWidget::currentView() const
{
    if (mIconMode)
        return mListView;
    return mTreeView;
}

// Second half of the set-up, for what needs the surrounding window: the waiting widget, the
// explorer's path history and the stored settings. The handler is set first, before the
// availability of the commands is asked for.
void ViewerWidget::created()
{
    mViewerActions->setHandler(this);
    mViewerActions->setWaitingWidget(waitingWidget());
    mPathView->setPathHistory(explorerPathHistory());
    _updateCommandVisibility();

    // The slots are connected by now and the button starts out checked. A stored true therefore
    // changes nothing, while a stored false runs the toggled slot, which hides the list.
    mDirListButton->setChecked(CoConfig::value(QLatin1String(kShowDirListKey), true).toBool());
    mInfoButton->setChecked(CoConfig::value(QLatin1String(kShowInfoViewKey), true).toBool());

    // Values of other versions are bounded to the slider's range.
    mScaleSlider->setValue(qBound(int(MinScale), CoConfig::intValue(QLatin1String(kScaleKey), kDefaultScale),
                                  int(MaxScale)));
    // Called directly as well, because a slider that already stood at the value has no change to
    // report.
    setScale(mScaleSlider->value());

    // The default stays in force when no sort is stored or the stored key is not in the box, for
    // which findData returns -1.
    int sortIndex = Constant::imageSortDefaultIndex();
    const QString sortKey = CoConfig::stringValue(QLatin1String(kSortKey), QString());
    if (!sortKey.isEmpty()) {
        const int found = mSortBox->findData(sortKey);
        if (found >= 0)
            sortIndex = found;
    }
    {
        // Keeps the restored index from running the slot for a user's change of sort; the sort is
        // applied by the call below instead.
        const QSignalBlocker blocker(mSortBox);
        mSortBox->setCurrentIndex(sortIndex);
    }
    updateSort(false);

    // Anything other than "list", including no stored value, starts in the grid.
    if (CoConfig::stringValue(QLatin1String(kListModeKey), QString()) == QLatin1String("list"))
        setListMode();
    else
        setIconMode();

    StyleResource::IconStyle iconStyle;
    iconStyle.restore(CoConfig::mapValue(QLatin1String(kIconStyleKey)));
    mListView->setIconStyle(iconStyle);
    StyleResource::BackgroundStyle background;
    background.restore(QStringLiteral("gridBackgroundStyle"), CoConfig::mapValue(QLatin1String(kBackgroundStyleKey)));
    mListView->setBackgroundStyle(background);
}

void ViewerWidget::processMimeData(const QMimeData &, const QString &)
{
}

// Without reload, an empty path or the one already requested is ignored, so callers may repeat
// themselves freely. The comparison is with the requested path, not with what has finished
// loading.
void ViewerWidget::load(const FS::PathInfo &pathInfo, bool reload, bool resetFilter)
{
    if (!reload && (pathInfo == mRequestedPath || pathInfo.isEmpty()))
        return;
    // Saved first, while the view still shows the old listing.
    saveScrollPosition();
    mRequestedPath = pathInfo;
    // Emptied before the model starts on the new folder, so that no selected index of the old
    // listing is carried over.
    mSelectionModel->clear();
    mFileModel->loadFiles(pathInfo);
    if (resetFilter)
        mFilterBox->setCurrentIndex(0);
    mDirListFrame->setCurrentPath(pathInfo);
}

// Lists the same folder again and keeps the filter, unlike a change of folder from the explorer.
void ViewerWidget::refresh()
{
    load(mRequestedPath, true, false);
}

void ViewerWidget::resumeThumbnail()
{
    // The model was emptied by pauseThumbnail while mRequestedPath was kept. The path is thus
    // unchanged, and without the reload argument load would return at once.
    load(mRequestedPath, true, false);
}

void ViewerWidget::pauseThumbnail()
{
    mFileModel->clear();
}

// The request id tells the answer to openFile from an ordinary change of folder.
void ViewerWidget::explorerPathChanged(const FS::PathInfo &pathInfo, int requestId)
{
    if (requestId != OpenFileRequestId) {
        // The explorer went elsewhere: the open's request, or the listing it
        // started, is gone with it.
        if (mPendingOpen != OpenIdle && pathInfo != mPendingFolder)
            _settleOpen();
        load(pathInfo, false, true);
        return;
    }
    // Set before load, because onFileModelListPrepared finishes the open in this state alone.
    mPendingOpen = OpenListing;
    // Reloads even if the folder is already shown: otherwise load would return early, no listing
    // would be prepared and the open would never settle. If access to the folder is not granted,
    // the open ends here without a file.
    if (CoSandbox::instance()->askForAccessDir(pathInfo.path(), false, nullptr, nullptr))
        load(pathInfo, true, true);
    else
        _settleOpen();
}

void ViewerWidget::explorerPreviewClicked(const QString &path)
{
    const QModelIndex index = mFileModel->index(path);
    if (index.isValid())
        currentView()->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void ViewerWidget::explorerPreviewLoaded(const QString &path)
{
    mFileModel->checkBrokenThumbnail(path);
}

// Catches up on what the explorer did while the tab was hidden. The load does nothing if the
// folder is still the requested one.
void ViewerWidget::visibilityChanged(bool visible)
{
    if (visible) {
        load(explorerPath(), false, true);
        QTimer::singleShot(kFocusDelayMs, this, &ViewerWidget::updateFocus);
        if (mPendingScroll) {
            mPendingScroll = false;
            QTimer::singleShot(kScrollDelayMs, this, &ViewerWidget::scrollToCurrentIndex);
        }
    }
    mInfoView->setDialogEnabled(visible);
    if (mLoupeView) {
        if (visible) {
            mLoupeView->setVisible(mLoupeWasVisible);
        } else {
            // The loupe is not a part of the tab's layout, so it is hidden by hand. Its state is
            // remembered so that a loupe closed before the switch does not reappear on return.
            mLoupeWasVisible = mLoupeView->isVisible();
            mLoupeView->hide();
        }
    }
}

void ViewerWidget::onExplorerEvent(const QString &what, const QVariant &data)
{
    if (what != QLatin1String("imageClicked") && what != QLatin1String("imageDoubleClicked"))
        return;
    const QModelIndex index = mFileModel->index(data.toString());
    if (!index.isValid())
        return;
    mSelectionModel->clear();
    _setCurrent(index);
    // Scrolling to the file again is left to the moment the tab is shown, where visibilityChanged
    // consumes this flag.
    mPendingScroll = true;
}

void ViewerWidget::onDirListPathChanged(const FS::PathInfo &pathInfo)
{
    setExplorerPath(pathInfo);
}

void ViewerWidget::onFolderDropped(const FS::PathInfo &pathInfo)
{
    // A folder that is a bundle is not entered when dropped.
    if (FS::isBundlePath(pathInfo.pathForSave()))
        return;
    setExplorerPath(pathInfo);
}

void ViewerWidget::onDirListButtonToggled(bool checked)
{
    // The tooltip is there while the list is hidden, to tell what the button would bring back.
    mDirListButton->setToolTip(checked ? QString() : tr("folder/subfolders"));
    mDirListFrame->setVisible(checked);
    CoConfig::setValue(QLatin1String(kShowDirListKey), checked);
}

// Starts an open by sending the explorer to the file's folder. The file itself is shown later, in
// onFileModelListPrepared. One open runs at a time; a request during another is dropped.
void ViewerWidget::openFile(const QString &filePath, bool loupeView, bool separate)
{
    // Full screen is modal: a file handed over meanwhile would open behind it.
    if (mPendingOpen != OpenIdle || (mFullScreenView && mFullScreenView->isVisible()))
        return;
    const qint64 now = _now();
    // A dropped request also moves the window on. After an open at 5000, a request at 5800 is 800
    // ms later and dropped, and one at 6700 is dropped too, being 900 ms after the second. A last
    // time of 0 means that nothing was opened yet.
    if (!separate && mLastOpenTime != 0 && now - mLastOpenTime <= kOpenWindowMs) {
        mLastOpenTime = now;
        return;
    }
    // State, file and folder are all stored before the request goes out, so that an answer
    // arriving during the call finds them complete.
    mPendingOpen = OpenRequested;
    mOpenInLoupe = loupeView;
    mLastOpenTime = now;
    mPendingFile = filePath;
    mPendingFolder = FS::PathInfo::fromPath(QFileInfo(filePath).absolutePath());
    requestExploperChangePath(mPendingFolder, OpenFileRequestId);
}

// Runs for each listing. The scroll position is restored in any case; the rest applies only if
// this is the folder that an open is waiting for.
void ViewerWidget::onFileModelListPrepared(const FS::PathInfo &pathInfo)
{
    restoreScrollPosition();
    if (mPendingOpen != OpenListing || pathInfo != mPendingFolder)
        return;
    // Back to idle before a view is opened, so the open no longer counts as pending while the
    // loupe or the full-screen view comes up.
    mPendingOpen = OpenIdle;
    const QModelIndex index = mFileModel->index(mPendingFile);
    if (index.isValid()) {
        _setCurrent(index);
        if (mOpenInLoupe)
            onLoupeViewAction();
        else
            onFullScreenAction(false);
    }
    // Sent even if the file is not in the listing, for instance because it was removed, so that a
    // listener is not left waiting.
    Q_EMIT fileOpenSettled();
}

// Ends an open without showing a file. Listeners get the same signal as after a successful one.
void ViewerWidget::_settleOpen()
{
    mPendingOpen = OpenIdle;
    Q_EMIT fileOpenSettled();
}

void ViewerWidget::setIconMode()
{
    // Read before the tree loses its model. Later only the row number is used, to bring the same
    // position to the top of the grid.
    const QModelIndex first = mTreeView->firstVisibleIndex();
    mIconMode = true;
    // The view being left gives up the model before the sort, so it does not have to follow the
    // change.
    mTreeView->setFileModel(nullptr);
    _sortAsShown();
    if (mListView->fileModel() != mFileModel)
        mListView->setFileModel(mFileModel);
    // Has to come after the model: a Qt item view replaces its selection model when it is given a
    // new model, which would cut it off from the shared selection.
    mListView->setSelectionModel(mSelectionModel);
    mStack->setCurrentIndex(0);
    if (first.isValid()) {
        // The cells are laid out now so that the row can be put on top.
        mListView->doItemsLayout();
        mListView->scrollTo(mFileModel->index(first.row(), 0), QAbstractItemView::PositionAtTop);
    }
    mGridButton->setChecked(true);
    mScaleSlider->setEnabled(true);
    CoConfig::setValue(QLatin1String(kListModeKey), QStringLiteral("icon"));
}

// Mirror of setIconMode, with the header's sort mark to set in addition.
void ViewerWidget::setListMode()
{
    const QModelIndex first = mListView->firstVisibleIndex();
    mIconMode = false;
    mListView->setFileModel(nullptr);
    _sortAsShown();
    if (mTreeView->fileModel() != mFileModel)
        mTreeView->setFileModel(mFileModel);
    {
        Qt::SortOrder order = Qt::AscendingOrder;
        const int column = sortIndexToColumn(mSortBox->currentIndex(), &order);
        // The model is sorted already, so the header must only show the mark. Unblocked, it would
        // report the change to onSortIndicatorChanged as if the user had clicked a column.
        const QSignalBlocker blocker(mTreeView->header());
        mTreeView->header()->setSortIndicator(column, order);
    }
    mTreeView->setSelectionModel(mSelectionModel);
    mStack->setCurrentIndex(1);
    if (first.isValid()) {
        // Lays out the rows at once, since scrolling to a row needs its position.
        mTreeView->doItemsLayout();
        mTreeView->scrollTo(mFileModel->index(first.row(), 0), QAbstractItemView::PositionAtTop);
    }
    mListButton->setChecked(true);
    // The slider sizes the cells of the grid and has no use in the list.
    mScaleSlider->setEnabled(false);
    CoConfig::setValue(QLatin1String(kListModeKey), QStringLiteral("list"));
}

void ViewerWidget::_sortAsShown()
{
    // The sort box and the list's header describe the same sort.
    Qt::SortOrder order = Qt::AscendingOrder;
    // The box index is turned into a column, and the direction comes back through the pointer.
    const int column = sortIndexToColumn(mSortBox->currentIndex(), &order);
    mFileModel->sort(column, order);
}

void ViewerWidget::onModeButtonClicked(int id)
{
    if (id == 0)
        setIconMode();
    else
        setListMode();
    // The switch leaves the focus on the clicked button, so it is handed to the view that is now
    // shown.
    updateFocus();
}

void ViewerWidget::updateFocus()
{
    // A visible loupe takes precedence over the view beneath it.
    if (mLoupeView && mLoupeView->isVisible()) {
        // A focus inside the loupe stays where it is: a GIF playing over it ends
        // when it loses the focus, which a sort settling or a filter chosen is no
        // reason for.
        if (!mLoupeView->isAncestorOf(QApplication::focusWidget()))
            mLoupeView->setFocus(Qt::OtherFocusReason);
    } else {
        currentView()->setFocus(Qt::OtherFocusReason);
    }
}

// The Rows flag selects the file across all columns, which the tree needs to show a whole line as
// selected.
void ViewerWidget::_setCurrent(const QModelIndex &index)
{
    // As a plain click would: the file alone selected and current, and in sight.
    mSelectionModel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (index.isValid())
        currentView()->scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool ViewerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mStack && event->type() == QEvent::Resize) {
        // Hovering counts only while the information button is unchecked. The timer then acts on
        // the last state in mHover, and the event is passed on in either case.
        _updateFloatingChildren();
    } else if ((watched == mInfoView || watched == mInfoButton) && !mInfoButton->isChecked()) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            mHover = event->type() == QEvent::Enter;
            mInfoTimer->start();
        }
    }
    return CommWidget::eventFilter(watched, event);
}

void ViewerWidget::_updateFloatingChildren()
{
    const QRect stack = mStack->geometry();
    // Moves the anchor to the stack's right edge, in place of the left one set at construction
    // before the stack had a size.
    mInfoView->setDialogAlignment(mStack, QPoint(stack.width(), 0));
    const QPoint bottomLeft = mStack->mapTo(this, QPoint(0, stack.height()));
    // Puts the bar's lower edge on the stack's lower edge: with the stack's top at 40, a height of
    // 600 and a bar 20 high, the bottom is at 640 and the bar goes to 620.
    mProgressBar->move(bottomLeft.x(), bottomLeft.y() - mProgressBar->sizeHint().height());
    mGifPlayer->setBoundingRect(stack);
    updateEmptyMessageLabelPosition();
}

void ViewerWidget::resizeEvent(QResizeEvent *event)
{
    CommWidget::resizeEvent(event);
    // The player covers the whole tab, bars included, while its bounding rectangle confines it to
    // the area of the stack. Both share the tab's coordinates, because the stack is a direct child
    // of it.
    mGifPlayer->setGeometry(QRect(QPoint(0, 0), event->size()));
    mGifPlayer->setBoundingRect(mStack->geometry());
}
