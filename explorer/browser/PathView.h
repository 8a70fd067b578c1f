#pragma once

#include "FSPathInfo.h"

#include <QFrame>
#include <QPointer>

class CoIconButton;
class PathHistory;
class PathViewTextWidget;
class QAction;

// The bar above a thumbnail list that shows and drives a path history: favourite
// toggle, reload, back, forward and parent buttons, the breadcrumb of the current
// folder and a place on the right for one widget of the owner.
class PathView : public QFrame
{
    Q_OBJECT

public:
    explicit PathView(QWidget *parent = nullptr);

    void setPathHistory(PathHistory *history);
    PathHistory *pathHistory() const { return mHistory; }
    FS::PathInfo currentPath() const { return mCurrentPath; }
    void setTextEnabled(bool enabled);
    // The widget that was there is deleted later.
    void setRightWidget(QWidget *widget);

    CoIconButton *favoriteButton() const { return mFavoriteButton; }
    CoIconButton *reloadButton() const { return mReloadButton; }
    CoIconButton *backButton() const { return mBackButton; }
    CoIconButton *forwardButton() const { return mForwardButton; }
    CoIconButton *parentButton() const { return mParentButton; }
    PathViewTextWidget *textWidget() const { return mTextWidget; }

    // Names longer than this show as "..." and their end in the parent button's tip.
    static constexpr int MaxParentNameLength = 60;

Q_SIGNALS:
    void reloadRequeted(FS::PathInfo pathInfo);

public Q_SLOTS:
    void onHistoryChanged(FS::PathInfo pathInfo);
    void onPathSelected(FS::PathInfo pathInfo);
    void onFavLinkUpdated(int reason);

private Q_SLOTS:
    void onButtonClicked();
    void onActionTriggered();

private:
    void updateButtonStates();

    QPointer<PathHistory> mHistory;
    FS::PathInfo mCurrentPath;
    CoIconButton *mFavoriteButton;
    CoIconButton *mReloadButton;
    CoIconButton *mBackButton;
    CoIconButton *mForwardButton;
    CoIconButton *mParentButton;
    PathViewTextWidget *mTextWidget;
    QFrame *mRightFrame;
    QAction *mAddFavoriteAction;
    QAction *mRemoveFavoriteAction;
};
