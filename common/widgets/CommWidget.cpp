/*
 * Links a module tab to the window's shared explorer and busy overlay. Calls from the tab are
 * forwarded when the target is set and otherwise do nothing or give an empty value. Signals come
 * back the other way: explorer signals pass through private slots that check visibility before
 * calling the tab's hooks, while overlay signals go straight to virtual slots.
 */
#include "CommWidget.h"

#include "CoWaitingWidget.h"
#include "CommExplorerWidget.h"

#include <QCoreApplication>

CommWidget::CommWidget(QWidget *parent)
    : QFrame(parent)
{
    setMinimumWidth(600);
    // Locations travel by name between the explorer and the tabs.
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
}

CommWidget::~CommWidget() = default;

void CommWidget::setExplorerWidget(CommExplorerWidget *explorer)
{
    // Cutting all links first also means that setting the same explorer twice does not deliver its
    // signals twice. The pointer is a plain one, so pass null before the explorer is deleted.
    if (mExplorer)
        disconnect(mExplorer, nullptr, this, nullptr);
    mExplorer = explorer;
    if (!mExplorer)
        return;
    connect(mExplorer, &CommExplorerWidget::pathChanged, this, &CommWidget::onExplorerPathChanged);
    connect(mExplorer, &CommExplorerWidget::imageClicked, this, &CommWidget::onExplorerImageClicked);
    connect(mExplorer, &CommExplorerWidget::imageDoubleClicked, this, &CommWidget::onExplorerImageDoubleClicked);
    connect(mExplorer, &CommExplorerWidget::previewClicked, this, &CommWidget::onExplorerPreviewClicked);
    connect(mExplorer, &CommExplorerWidget::previewLoaded, this, &CommWidget::onExplorerPreviewLoaded);
}

void CommWidget::setWaitingWidget(CoWaitingWidget *waiting)
{
    if (mWaiting)
        disconnect(mWaiting, nullptr, this, nullptr);
    mWaiting = waiting;
    if (!mWaiting)
        return;
    // Connected to the virtual slot directly, so a hidden tab's override runs as well.
    connect(mWaiting, &CoWaitingWidget::visibilityChanged, this, &CommWidget::waitingVisibilityChanged);
    connect(mWaiting, &CoWaitingWidget::cancelRequested, this, &CommWidget::waitingCancelRequested);
}

void CommWidget::showWaiting(bool useProgress, int delay)
{
    // The nesting count belongs to the overlay and is shared by all its users, so each call needs
    // its own hideWaiting().
    if (mWaiting)
        mWaiting->showWaiting(useProgress, delay);
}

void CommWidget::hideWaiting()
{
    if (mWaiting)
        mWaiting->hideWaiting();
}

void CommWidget::setWaitingProgress(int progress)
{
    if (mWaiting)
        mWaiting->setProgress(progress);
}

void CommWidget::setWaitingCancelable(bool cancelable)
{
    if (mWaiting)
        mWaiting->setCancelable(cancelable);
}

bool CommWidget::isWaiting() const
{
    // Follows the count, not the screen: false as soon as the work has ended, even if the spinner
    // is still lingering.
    return mWaiting && mWaiting->isActive();
}

void CommWidget::runWhenIdle(const std::function<void()> &action)
{
    if (mWaiting)
        mWaiting->runWhenIdle(this, action);
    else
        action();
}

void CommWidget::dropWhenIdle()
{
    if (mWaiting)
        mWaiting->dropWhenIdle(this);
}

FS::PathInfo CommWidget::explorerPath() const
{
    return mExplorer ? mExplorer->currentPath() : FS::PathInfo();
}

void CommWidget::setExplorerPath(const FS::PathInfo &pathInfo)
{
    if (mExplorer)
        mExplorer->setCurrentPath(pathInfo);
}

void CommWidget::requestExploperChangePath(const FS::PathInfo &pathInfo, int requestId)
{
    // Without an explorer the request is dropped, and no pathChanged comes back for requestId.
    if (mExplorer)
        mExplorer->requestChangePath(pathInfo, requestId);
}

QString CommWidget::previewPath() const
{
    return mExplorer ? mExplorer->previewPath() : QString();
}

void CommWidget::setPreviewPath(const QString &path)
{
    if (mExplorer)
        mExplorer->setPreviewPath(path);
}

void CommWidget::setSelectedImagePath(const QString &path)
{
    if (mExplorer)
        mExplorer->setSelectedImagePath(path);
}

void CommWidget::selectPrevNextImage(const QString &path, int direction)
{
    if (mExplorer)
        mExplorer->selectPrevNextImage(path, direction);
}

void CommWidget::lockExplorerFloating(bool lock)
{
    if (mExplorer)
        mExplorer->lockFloating(lock);
}

void CommWidget::setExplorerVisibilityMode(bool editor)
{
    if (mExplorer)
        mExplorer->setVisibilityMode(editor);
}

PathHistory *CommWidget::explorerPathHistory() const
{
    return mExplorer ? mExplorer->pathHistory() : nullptr;
}

void CommWidget::quitApp()
{
    // Quits without asking confirmQuit() here; a caller that needs the question has to ask it
    // first.
    QCoreApplication::quit();
}

void CommWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Tied to Qt's show and hide events, so the hook also runs when a parent of the tab is shown
    // or hidden.
    visibilityChanged(true);
}

void CommWidget::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    visibilityChanged(false);
}

// The visible tab reacts through its hooks; every tab can follow the explorer
// through onExplorerEvent.
void CommWidget::onExplorerPathChanged(const FS::PathInfo &pathInfo, int requestId)
{
    // Visibility is tested when the signal arrives; a hidden tab gets no replay of missed hooks
    // when it is shown later.
    if (isVisible())
        explorerPathChanged(pathInfo, requestId);
    // Runs after the hook, so a visible tab handles the change twice if it overrides both. The
    // request id is not passed on here, and the value holds an FS::PathInfo, where the other
    // explorer events carry the path as a string.
    onExplorerEvent(QStringLiteral("pathChanged"), QVariant::fromValue(pathInfo));
}

void CommWidget::onExplorerImageClicked(const QString &path)
{
    if (isVisible())
        explorerImageClicked(path);
    onExplorerEvent(QStringLiteral("imageClicked"), path);
}

void CommWidget::onExplorerImageDoubleClicked(const QString &path)
{
    if (isVisible())
        explorerImageDoubleClicked(path);
    onExplorerEvent(QStringLiteral("imageDoubleClicked"), path);
}

void CommWidget::onExplorerPreviewClicked(const QString &path)
{
    if (isVisible())
        explorerPreviewClicked(path);
    onExplorerEvent(QStringLiteral("previewClicked"), path);
}

void CommWidget::onExplorerPreviewLoaded(const QString &path)
{
    if (isVisible())
        explorerPreviewLoaded(path);
    onExplorerEvent(QStringLiteral("previewLoaded"), path);
}
