#pragma once

#include <QFrame>
#include <QStringList>

class AniGifFrame;
class AniGifWidget;
class BackgroundPatternButton;
class CoIconButton;
class QAction;
class QLabel;
class QMenu;
class ShareMenuHelper;

// The bar under the Animated GIF tab: the preview's background, play and pause,
// the counter of the frame shown ("3/12"), and open (Ctrl+O) and the more menu
// (open photos, paste from the clipboard), and save (Ctrl+S), which is also the preview's context
// menu. Without frames only open and more are usable.
class AniGifBottomFrame : public QFrame
{
    Q_OBJECT

public:
    AniGifBottomFrame(AniGifFrame *frame, AniGifWidget *widget);

    BackgroundPatternButton *backgroundButton() const { return mBackgroundButton; }
    CoIconButton *playButton() const { return mPlayButton; }
    CoIconButton *pauseButton() const { return mPauseButton; }
    QLabel *counter() const { return mCounter; }
    CoIconButton *openButton() const { return mOpenButton; }
    CoIconButton *saveButton() const { return mSaveButton; }
    CoIconButton *moreButton() const { return mMoreButton; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QAction *openAction() const { return mOpenAction; }
    // Null without the sharing area; the bar's own paste entry stands in then.
    ShareMenuHelper *shareHelper() const { return mShareHelper; }

public Q_SLOTS:
    void triggerMoreMenu(QPoint globalPos);
    // "open" and "paste" from the strip's menu; other texts are ignored.
    void processListContextMenu(QString menu);

private Q_SLOTS:
    void onButtonClicked();
    void onMoreActionTriggered();
    void onPlayStatusChanged(bool isPlay);
    void onRowChanged(int row, int total);

private:
    CoIconButton *_menuButton(const QString &icon, const char *captionKey, const char *name);
    void _paste();

    AniGifWidget *mTab;
    AniGifFrame *mPreview;
    BackgroundPatternButton *mBackgroundButton;
    CoIconButton *mPlayButton;
    CoIconButton *mPauseButton;
    QLabel *mCounter;
    QFrame *mMenuFrame;
    CoIconButton *mOpenButton;
    CoIconButton *mSaveButton;
    CoIconButton *mMoreButton;
    QMenu *mMoreMenu;
    QAction *mOpenAction;
    QAction *mPasteAction = nullptr;
    ShareMenuHelper *mShareHelper = nullptr;
};
