/*
 * Builds the navigation bar and keeps it in step with a PathHistory. Clicks on the buttons and the
 * breadcrumb do not change the shown path themselves: they ask the history to move, and its
 * changed() signal comes back through onHistoryChanged(), which stores the path, lays out the
 * breadcrumb and refreshes the buttons. Favourites take a similar round trip through DirFavManager
 * and its updated() signal. updateButtonStates() is the common end of these routes.
 */
#include "PathView.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSandbox.h"
#include "DirFavManager.h"
#include "PathHistory.h"
#include "PathViewTextWidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

PathView::PathView(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pathView"));
    mFavoriteButton = new CoIconButton(QStringLiteral("common_star"), this);
    mFavoriteButton->setCheckable(true);
    mReloadButton = new CoIconButton(QStringLiteral("common_refresh"), this);
    mBackButton = new CoIconButton(QStringLiteral("common_backward"), this);
    mForwardButton = new CoIconButton(QStringLiteral("common_forward"), this);
    mParentButton = new CoIconButton(QStringLiteral("common_upward"), this);
    mFavoriteButton->setObjectName(QStringLiteral("favoriteButton"));
    mReloadButton->setObjectName(QStringLiteral("reloadButton"));
    mBackButton->setObjectName(QStringLiteral("backButton"));
    mForwardButton->setObjectName(QStringLiteral("forwardButton"));
    mParentButton->setObjectName(QStringLiteral("parentButton"));

    mTextWidget = new PathViewTextWidget(this);
    mTextWidget->setObjectName(QStringLiteral("textLabel"));

    mRightFrame = new QFrame(this);
    auto *rightLayout = new QHBoxLayout(mRightFrame);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);

    // Both actions belong to the view and live as long as it does; the short-lived favourites menu
    // only borrows them.
    mAddFavoriteAction = new QAction(tr("addtofavorites"), this);
    mRemoveFavoriteAction = new QAction(tr("removefromfavorites"), this);
    connect(mAddFavoriteAction, &QAction::triggered, this, &PathView::onActionTriggered);
    connect(mRemoveFavoriteAction, &QAction::triggered, this, &PathView::onActionTriggered);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(mFavoriteButton);
    layout->addWidget(mReloadButton);
    layout->addWidget(mBackButton);
    layout->addWidget(mForwardButton);
    layout->addWidget(mParentButton);
    // The stretch of 1 gives the breadcrumb the width that the buttons and the right frame leave.
    layout->addWidget(mTextWidget, 1, Qt::AlignVCenter);
    layout->addWidget(mRightFrame);

    // These four wait for updateButtonStates() to enable them. Reload stays enabled and checks for
    // an empty path when clicked.
    mFavoriteButton->setEnabled(false);
    mBackButton->setEnabled(false);
    mForwardButton->setEnabled(false);
    mParentButton->setEnabled(false);
    mReloadButton->setToolTip(tr("refresh"));
    mBackButton->setToolTip(tr("goback"));
    mForwardButton->setToolTip(tr("goforward"));
    mParentButton->setToolTip(tr("folder/gotoparentfolder"));

    // One slot serves all five buttons and tells them apart by sender(), so it has to be reached
    // through a signal and not by a direct call.
    for (CoIconButton *button : {mFavoriteButton, mReloadButton, mBackButton, mForwardButton, mParentButton})
        connect(button, &QAbstractButton::clicked, this, &PathView::onButtonClicked);
    connect(mTextWidget, &PathViewTextWidget::pathSelected, this, &PathView::onPathSelected);
    connect(DirFavManager::instance(), &DirFavManager::updated, this, &PathView::onFavLinkUpdated);
}

void PathView::setPathHistory(PathHistory *history)
{
    // Without this the previous history, if still alive, would go on moving the bar. mHistory is a
    // QPointer, so a history deleted elsewhere reads as null here.
    if (mHistory)
        disconnect(mHistory, nullptr, this, nullptr);
    mHistory = history;
    if (history) {
        connect(history, &PathHistory::changed, this, &PathView::onHistoryChanged);
        connect(history, &PathHistory::restored, this, &PathView::onHistoryChanged);
        // Attaching a history emits no signal, so its present location is fetched by hand.
        mCurrentPath = history->currentPath();
    } else {
        mCurrentPath = FS::PathInfo();
    }
    mTextWidget->setPathInfo(mCurrentPath);
    updateButtonStates();
}

void PathView::setTextEnabled(bool enabled)
{
    mTextWidget->setTextEnabled(enabled);
}

// The widget must not be the one already shown, since the loop below schedules that one for
// deletion. Null just empties the place.
void PathView::setRightWidget(QWidget *widget)
{
    QLayout *layout = mRightFrame->layout();
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. The old widget is hidden at once because deleteLater() waits for the event loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (widget)
        layout->addWidget(widget);
}

void PathView::onHistoryChanged(FS::PathInfo pathInfo)
{
    mCurrentPath = pathInfo;
    mTextWidget->setPathInfo(pathInfo);
    updateButtonStates();
}

// The breadcrumb is not updated here; that happens when the history emits changed(). Selecting the
// current folder changes nothing, because changePath() turns it down.
void PathView::onPathSelected(FS::PathInfo pathInfo)
{
    if (mHistory)
        mHistory->changePath(pathInfo);
}

// The reason is ignored: the favourite state is asked for afresh whatever happened.
void PathView::onFavLinkUpdated(int)
{
    updateButtonStates();
}

void PathView::onButtonClicked()
{
    QObject *button = sender();
    if (button == mBackButton) {
        if (mHistory)
            mHistory->backward();
    } else if (button == mForwardButton) {
        if (mHistory)
            mHistory->forward();
    } else if (button == mParentButton) {
        if (mCurrentPath.isEmpty())
            return;
        const FS::PathInfo up = mCurrentPath.parent();
        // Access to the parent folder is asked for before the history moves, so a refusal leaves
        // path and history as they were. The history pointer is tested last, after that request
        // has returned.
        if (!up.isEmpty() && CoSandbox::instance()->askForAccessDir(up.path(), false, nullptr, nullptr) && mHistory)
            mHistory->changePath(up);
    } else if (button == mReloadButton) {
        if (!mCurrentPath.isEmpty())
            Q_EMIT reloadRequeted(mCurrentPath);
    } else if (button == mFavoriteButton) {
        if (mCurrentPath.isEmpty())
            return;
        CoFix::fixHover(mFavoriteButton);
        // Puts back the checked state that the click toggled.
        updateButtonStates();
        const bool favorite = DirFavManager::instance()->isFavLink(mCurrentPath);
        mAddFavoriteAction->setEnabled(!favorite);
        mRemoveFavoriteAction->setEnabled(favorite);
        QMenu menu(this);
        menu.addAction(mAddFavoriteAction);
        menu.addAction(mRemoveFavoriteAction);
        // The menu opens at the button's lower left corner. exec() returns once it is closed, so
        // the menu can live on the stack; a chosen action reaches onActionTriggered().
        menu.exec(mFavoriteButton->mapToGlobal(QPoint(0, mFavoriteButton->height())));
    }
}

// Changes the favourites only; the star button follows when DirFavManager emits updated().
void PathView::onActionTriggered()
{
    if (sender() == mAddFavoriteAction)
        DirFavManager::instance()->createLink(mCurrentPath, DirFavManager::AtLast, FS::PathInfo());
    else if (sender() == mRemoveFavoriteAction)
        DirFavManager::instance()->removeLink(mCurrentPath);
}

void PathView::updateButtonStates()
{
    if (mHistory) {
        mBackButton->setEnabled(mHistory->backwardCount() > 0);
        mForwardButton->setEnabled(mHistory->forwardCount() > 0);
    }
    // A location of one component has nothing above it to go to.
    mParentButton->setEnabled(mCurrentPath.count() > 1);
    const FS::PathInfo up = mCurrentPath.parent();
    if (up.isEmpty()) {
        mParentButton->setToolTip(tr("folder/gotoparentfolder"));
    } else {
        // The end of a long name is kept: one of 65 characters shows as "..." and its last 60,
        // while one of exactly 60 stays whole.
        QString name = up.displayNames().last();
        if (name.size() > MaxParentNameLength)
            name = QStringLiteral("...") + name.right(MaxParentNameLength);
        mParentButton->setToolTip(tr("folder/gotoparentfolder") + QStringLiteral(": %1").arg(name));
    }
    if (mCurrentPath.isEmpty()) {
        mFavoriteButton->setEnabled(false);
        mFavoriteButton->setChecked(false);
        mFavoriteButton->setToolTip(QString());
    } else {
        const bool favorite = DirFavManager::instance()->isFavLink(mCurrentPath);
        mFavoriteButton->setEnabled(true);
        // setChecked() does not emit clicked(), so setting the state here cannot open the
        // favourites menu.
        mFavoriteButton->setChecked(favorite);
        mFavoriteButton->setToolTip(favorite ? tr("removefromfavorites") : tr("addtofavorites"));
    }
}
