/*
 * Keeps the explorer pane beside the tab pages, and moves that one pane between a splitter slot
 * and a sliding overlay. Button clicks, tab changes and mode changes go to
 * setLeftWidgetVisibility, which sets the splitter sizes and has updateWidgetLayouts rehome the
 * pane. A drag of the handle comes in the other way: eventFilter reads the new size back into
 * mVisible and mWidth. Those two are the live state of the current tab, copied to mStates when the
 * tab or mode changes or the settings are saved. setWidgets belongs before the first setTabId,
 * because without an explorer the splitter is left alone.
 */
#include "MainPanel.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CommExplorerWidget.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>

namespace {
const char kConfigKey[] = "MainWindow/MainPanel";
// Extra width of the overlay to the right of the pane. The strip belongs to the overlay, so the
// pointer can overshoot the pane by this much before the overlay gets its Leave event.
constexpr int kOverlayStrip = 32;
constexpr int kAnimationMs = 300;
// Stored widths come from the settings database; keep them to a sane range.
constexpr int kMaxStoredWidth = 16384;
} // namespace

QSize MainPanel_DummyWidget::sizeHint() const
{
    return mReference ? mReference->sizeHint() : QWidget::sizeHint();
}

QSize MainPanel_DummyWidget::minimumSizeHint() const
{
    return mReference ? mReference->minimumSizeHint() : QWidget::minimumSizeHint();
}

MainPanel::MainPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("mainPanel"));
    setFrameStyle(0);
    setLineWidth(0);

    mShowButton = _newToggleButton();
    mShowButton->setParent(this);
    mShowButton->setMinimumHeight(200);
    mShowButton->hide();

    mSplitter = new QSplitter(Qt::Horizontal, this);

    mLeftPanel = new QFrame;
    mLeftPanel->setObjectName(QStringLiteral("leftPanel"));
    mLeftPanel->setProperty("float", false);
    auto *leftLayout = new QHBoxLayout(mLeftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);

    mRightPanel = new QFrame;
    mRightPanel->setObjectName(QStringLiteral("rightPanel"));
    auto *rightLayout = new QHBoxLayout(mRightPanel);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    // A child of the right pane but in no layout, so eventFilter centres it vertically when that
    // pane is resized.
    mHideButton = _newToggleButton();
    mHideButton->setParent(mRightPanel);

    mDockHolder = new MainPanel_DummyWidget;
    mDockHolder->setReferenceWidget(mLeftPanel);
    auto *dockLayout = new QHBoxLayout(mDockHolder);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    dockLayout->addWidget(mLeftPanel);

    mSplitter->addWidget(mDockHolder);
    mSplitter->addWidget(mRightPanel);
    // Only the explorer side may shrink to nothing, since hiding means a first size of 0. The
    // stretch factors give extra window width to the tab pages.
    mSplitter->setCollapsible(1, false);
    mSplitter->setStretchFactor(0, 0);
    mSplitter->setStretchFactor(1, 1);

    // In no layout either. It is created after the splitter so that it stacks above it.
    mOverlay = new QWidget(this);
    mOverlay->hide();
    auto *overlayLayout = new QHBoxLayout(mOverlay);
    overlayLayout->setContentsMargins(0, 0, kOverlayStrip, 0);

    mAnimation = new QPropertyAnimation(mOverlay, "geometry", this);
    mAnimation->setDuration(kAnimationMs);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mShowButton);
    layout->addWidget(mSplitter);

    connect(mShowButton, &QAbstractButton::clicked, this, &MainPanel::onButtonClicked);
    connect(mHideButton, &QAbstractButton::clicked, this, &MainPanel::onButtonClicked);

    mShowButton->installEventFilter(this);
    mSplitter->installEventFilter(this);
    mRightPanel->installEventFilter(this);
    mDockHolder->installEventFilter(this);
    mOverlay->installEventFilter(this);

    loadConfig();
}

MainPanel::~MainPanel() = default;

QAbstractButton *MainPanel::_newToggleButton()
{
    auto *button = new CoIconButton(QStringLiteral("common_panel_toggle_h"));
    button->setObjectName(QStringLiteral("panelToggle"));
    button->setProperty("_style", QStringLiteral("minIcon"));
    button->setCheckable(true);
    button->setChecked(true);
    return button;
}

void MainPanel::setWidgets(CommExplorerWidget *left, QWidget *right)
{
    mExplorer = left;
    mHasLeft = left != nullptr;
    if (left)
        mLeftPanel->layout()->addWidget(left);
    if (right)
        mRightPanel->layout()->addWidget(right);
    if (!mHasLeft) {
        // Nothing to dock: the tabs take the whole width.
        mDockHolder->hide();
        mShowButton->hide();
        mHideButton->hide();
        return;
    }
    // The right widget was added after the button and would otherwise cover it.
    mHideButton->raise();
}

void MainPanel::setTabId(const QString &tab)
{
    if (tab == mTabId)
        return;
    // The tab being left is stored while mTabId still names it; an unknown new tab then gets a
    // default state from operator[].
    if (!mTabId.isEmpty() && mStates.contains(mTabId))
        updateCurrentInfo();
    mTabId = tab;
    TabState &state = mStates[mTabId];
    mWidth = state.width;
    setLeftWidgetVisibility(state.mode == 1 ? state.visibleEditor : state.visibleNormal);
}

void MainPanel::updateCurrentInfo()
{
    if (mTabId.isEmpty() || !mStates.contains(mTabId))
        return;
    TabState &state = mStates[mTabId];
    // Only the flag of the active mode is written, so the other mode keeps its own.
    if (state.mode == 1)
        state.visibleEditor = mVisible;
    else
        state.visibleNormal = mVisible;
    state.width = mWidth;
}

void MainPanel::setOverlayMode(bool shown)
{
    // A slide still running would go on moving the overlay after the pane has been docked or
    // parked.
    mAnimation->stop();
    mOverlayShown = shown;
}

void MainPanel::setLeftWidgetVisibility(bool visible)
{
    // A held overlay ignores requests to hide, while a request to show docks the pane and drops
    // the hold.
    if (mFloatingLocked) {
        if (!visible)
            return;
        mFloatingLocked = false;
    }
    setOverlayMode(false);
    mVisible = visible;
    if (!mHasLeft)
        return;
    const int handle = mSplitter->handleWidth();
    const int total = width();
    if (visible) {
        // With a total of 1000, a handle of 4 and a stored width of 300, the panes get 300 and
        // 696; a minimum hint of 350 would make that 350 and 646.
        const int left = qMax(mLeftPanel->minimumSizeHint().width(), mWidth);
        mSplitter->setSizes({left, qMax(0, total - handle - left)});
    } else {
        mSplitter->setSizes({0, qMax(0, total - handle)});
    }
    updateWidgetLayouts(visible);
}

// Does nothing before setTabId has made an entry. With default values, entering editor mode hides
// the pane and leaving it shows the pane again.
void MainPanel::setLeftWidgetVisibilityMode(bool editor)
{
    if (mTabId.isEmpty() || !mStates.contains(mTabId))
        return;
    TabState &state = mStates[mTabId];
    const int mode = editor ? 1 : 0;
    if (state.mode == mode)
        return;
    // Leaving normal mode stores "shown", so that it comes back shown afterwards.
    if (state.mode == 0)
        state.visibleNormal = true;
    else
        state.visibleEditor = mVisible;
    state.width = mWidth;
    state.mode = mode;
    setLeftWidgetVisibility(mode == 1 ? state.visibleEditor : state.visibleNormal);
}

void MainPanel::lockLeftWidgetFloating(bool lock)
{
    if (lock) {
        // Only an overlay that is slid in can be held there.
        mFloatingLocked = mOverlayShown;
        return;
    }
    // During the hold eventFilter dropped the overlay's Leave event, so a pointer that has gone
    // elsewhere is looked for here. The overlay's geometry is in panel coordinates, hence the
    // mapping.
    if (mFloatingLocked && !mOverlay->geometry().contains(mapFromGlobal(QCursor::pos())))
        startHideAnimation();
    mFloatingLocked = false;
}

void MainPanel::onButtonClicked(bool checked)
{
    setLeftWidgetVisibility(checked);
}

void MainPanel::updateWidgetLayouts(bool docked)
{
    // The check mark of mHideButton doubles as the record of where the pane is. eventFilter
    // compares it with mVisible, so it is set before the pane moves, and a resize caused by the
    // move does not start this again.
    mShowButton->setChecked(docked);
    mShowButton->setVisible(mHasLeft && !docked);
    mHideButton->setChecked(docked);
    mHideButton->setVisible(mHasLeft && docked);

    if (mExplorer)
        mExplorer->panelChangeStarted();

    if (docked) {
        mOverlay->hide();
        mDockHolder->layout()->addWidget(mLeftPanel);
        mLeftPanel->setProperty("float", false);
    } else {
        mOverlay->show();
        // Parked far to the left: shown, but out of sight until startShowAnimation brings it in.
        mOverlay->move(-10000000, 0);
        mOverlay->layout()->addWidget(mLeftPanel);
        mLeftPanel->setProperty("float", true);
    }
    mLeftPanel->show();
    // Style sheets select on "float"; re-polish so that the change shows at once.
    mLeftPanel->style()->unpolish(mLeftPanel);
    mLeftPanel->style()->polish(mLeftPanel);
    mLeftPanel->update();
    mLeftPanel->setStyleSheet(mLeftPanel->styleSheet());

    if (mExplorer)
        mExplorer->panelChangeFinished();
}

void MainPanel::saveConfig()
{
    updateCurrentInfo();
    QVariantMap map;
    for (auto it = mStates.constBegin(); it != mStates.constEnd(); ++it) {
        // The editor always starts with the explorer shown in normal mode.
        const bool normal = it.key() == QLatin1String("editor") || it->visibleNormal;
        // An untouched tab gives "1,0,300": shown in normal mode, hidden in editor mode, 300 wide.
        // The mode itself is not stored.
        map.insert(it.key(), QStringLiteral("%1,%2,%3").arg(normal ? 1 : 0).arg(it->visibleEditor ? 1 : 0).arg(it->width));
    }
    CoConfig::setValue(QLatin1String(kConfigKey), map);
}

void MainPanel::loadConfig()
{
    const QVariantMap map = CoConfig::mapValue(QLatin1String(kConfigKey));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QStringList parts = it.value().toString().split(QLatin1Char(','));
        if (parts.size() < 3)
            continue;
        TabState state;
        state.visibleNormal = parts.at(0).toInt() > 0;
        state.visibleEditor = parts.at(1).toInt() > 0;
        // A stored "0,1,20000" loads as hidden in normal mode, shown in editor mode and 16384
        // wide; a width that is not a number becomes 0.
        state.width = qBound(0, parts.at(2).toInt(), kMaxStoredWidth);
        state.mode = 0;
        mStates.insert(it.key(), state);
    }
}

void MainPanel::startShowAnimation()
{
    if (mOverlayShown)
        return;
    mAnimation->stop();
    mOverlayShown = true;
    // Starting from the present geometry lets a slide that interrupts a hide turn round where it
    // is.
    const QRect start = mOverlay->geometry();
    QRect end = start;
    end.moveLeft(mShowButton->width());
    mAnimation->setStartValue(start);
    mAnimation->setEndValue(end);
    mAnimation->setEasingCurve(QEasingCurve::OutQuad);
    mAnimation->start();
}

void MainPanel::startHideAnimation()
{
    if (!mOverlayShown)
        return;
    mAnimation->stop();
    mOverlayShown = false;
    const QRect start = mOverlay->geometry();
    QRect end = start;
    // Puts the right edge at x = -2, just outside the panel's left border, whatever the overlay's
    // width.
    end.moveRight(-2);
    mAnimation->setStartValue(start);
    mAnimation->setEndValue(end);
    mAnimation->setEasingCurve(QEasingCurve::InQuad);
    mAnimation->start();
}

bool MainPanel::event(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        if (!rect().contains(mapFromGlobal(QCursor::pos())))
            startHideAnimation();
    } else if (event->type() == QEvent::WindowDeactivate) {
        startHideAnimation();
    }
    return QFrame::event(event);
}

bool MainPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == mSplitter && type == QEvent::Resize) {
        auto *resize = static_cast<QResizeEvent *>(event);
        // Before its first resize the splitter has no real width to share out, so the wanted sizes
        // are applied again here. Later resizes are left to the stretch factors.
        if (resize->oldSize().width() <= 0 && mHasLeft) {
            const int left = mVisible ? qMax(mLeftPanel->minimumSizeHint().width(), mWidth) : 0;
            mSplitter->setSizes({left, qMax(0, resize->size().width() - left - mSplitter->handleWidth())});
        }
    } else if (watched == mDockHolder && type == QEvent::Resize && mHasLeft) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        const int first = mSplitter->sizes().value(0);
        mVisible = first > 0;
        // A size of 0 leaves mWidth alone, so the last docked width survives hiding and sizes the
        // overlay: 300 gives 332, strip included.
        if (first > 0) {
            mWidth = first;
            mOverlay->resize(size.width() + kOverlayStrip, size.height());
        } else {
            mOverlay->resize(mWidth + kOverlayStrip, size.height());
        }
        // Dragging the handle shut hides the pane; dragging it open docks it.
        if (mVisible && !mHideButton->isChecked())
            updateWidgetLayouts(true);
        else if (!mVisible && mHideButton->isChecked())
            updateWidgetLayouts(false);
    } else if (watched == mRightPanel && type == QEvent::Resize) {
        const int h = static_cast<QResizeEvent *>(event)->size().height();
        mHideButton->move(0, (h - mHideButton->height()) / 2);
    } else if (watched == mShowButton && type == QEvent::Enter) {
        if (!mShowButton->isChecked())
            startShowAnimation();
    } else if (watched == mOverlay && type == QEvent::Leave) {
        if (!mFloatingLocked)
            startHideAnimation();
    }
    return QFrame::eventFilter(watched, event);
}
