#pragma once

#include "IMGExif.h"
#include "IMGImage.h"
#include "StyleResource.h"
#include "ViewerActionHandler.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

class CoIconButton;
class CoWaitingWidget;
class FullScreenAnimator;
class FullScreenControlFrame;
class FullScreenInfoDetailView;
class FullScreenInfoView;
class FullScreenListFrame;
class FullScreenSideView;
class GifPlayerWidget;
class ImageZoomView;
class QFrame;
class QLabel;
class QMimeData;
class QShortcut;
class QTimer;
class TnListModel;
class ViewerActions;
namespace IMG {
class InfoHolder;
}

// Photos, animated GIFs, videos and audio files of a list, one at a time on the
// whole screen that holds the parent: stepping with wrap-around, a slideshow with
// transitions, panels that slide in at the screen edges (previous and next at the
// sides, the strip and control bar at the bottom, the metadata at the top right),
// the file facts at the bottom centre, the navigator while the photo is enlarged,
// and a pointer that hides after two still seconds. The viewer's file commands act
// on the photo on screen through the view's own action table. Created once by the
// viewer tab and reused for every start; GUI thread only.
class FullScreenView : public QWidget, public ViewerActionHandler
{
    Q_OBJECT

public:
    static constexpr int kLoadingDelayMs = 100;
    static constexpr int kFirstSlideMs = 500;
    static constexpr int kInfoHideMs = 3000;
    static constexpr int kCursorHideMs = 2000;
    static constexpr int kNavigatorSize = 162;
    // The role of a strip row's file path.
    static constexpr int kPathRole = Qt::UserRole + 3;

    explicit FullScreenView(QWidget *parent = nullptr);
    ~FullScreenView() override;

    // Opens the window and, 100 ms later, loads the paths and shows the row; the
    // flag comes back unchanged with finished(). An empty list does nothing.
    void start(const QList<QString> &paths, int row, int flag);
    // The next loading step starts the slideshow.
    void setAutoPlayOnStart();
    // Clears the view after the user left.
    void stop();

    // ViewerActionHandler
    QList<QString> selectedPathList() override;
    int flaggedPathCount(int flag) override;
    QList<QString> flaggedPathList(int flag) override;
    bool handleAction(int actionCode) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The parts, for tests and the screenshots.
    int currentRow() const { return mCurrentRow; }
    bool isAutoPlay() const { return mAutoPlay; }
    bool isPointerActive() const { return mPointerActive; }
    QString slideshowSpeed() const { return mSlideshowSpeed; }
    TnListModel *listModel() const { return mModel; }
    ImageZoomView *zoomView() const { return mZoomView; }
    FullScreenSideView *leftPanel() const { return mLeftPanel; }
    FullScreenSideView *rightPanel() const { return mRightPanel; }
    FullScreenInfoView *infoView() const { return mInfoView; }
    FullScreenInfoDetailView *detailView() const { return mDetailView; }
    QFrame *bottomBox() const { return mBottomBox; }
    FullScreenListFrame *strip() const { return mStrip; }
    FullScreenControlFrame *controlBar() const { return mControlBar; }
    CoIconButton *closeButton() const { return mCloseButton; }
    CoIconButton *gpsButton() const { return mGpsButton; }
    CoIconButton *playButton() const { return mPlayButton; }
    CoIconButton *slideshowButton() const { return mSlideshowButton; }
    QLabel *counterLabel() const { return mCounterLabel; }
    QWidget *navigator() const;
    GifPlayerWidget *gifPlayer() const { return mGifPlayer; }
    FullScreenAnimator *detailAnimator() const { return mDetailAnimator; }
    FullScreenAnimator *sideAnimator() const { return mSideAnimator; }
    FullScreenAnimator *barAnimator() const { return mBarAnimator; }
    QTimer *loadingTimer() const { return mLoadingTimer; }
    QTimer *slideshowTimer() const { return mSlideshowTimer; }
    QTimer *infoHideTimer() const { return mInfoHideTimer; }
    QTimer *cursorTimer() const { return mCursorTimer; }
    ViewerActions *viewerActions() const { return mViewerActions; }
    IMG::Exif exif() const { return mExif; }
    // The view's own key commands (Escape, Space, Enter, Return, arrows, PageUp,
    // PageDown, I, T, S, G).
    void processShortcut(const QKeySequence &key);

public Q_SLOTS:
    void forward();
    void backward();
    void jumpTo(int row, bool reload);
    void toggleInfo(bool viewAllControls);
    void onTransitionEffectChanged(const QString &effect);
    void onSlideshowSpeedChanged(const QString &speed);
    void onBackgroundStyleChanged(const StyleResource::BackgroundStyle &style);
    void onShowGPSChanged(bool show);
    void onShowInfoChanged(bool show);

Q_SIGNALS:
    void finished(QString path, int flag);
    void optionRequested(const QWidget *anchor);
    void tabRequested(const QString &tab, const QMimeData &mimeData, const QString &mode);
    void fileChanged(QString srcFilePath, QString dstFilePath);
    void fileRenamed(QString srcFilePath, QString dstFilePath);
    void fileSelectionRequested(QList<QString> pathList);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private Q_SLOTS:
    void onStartLoading();
    void onCurrentIndexChanged(const QModelIndex &current, const QModelIndex &previous);
    void onZoomViewTurned(int dir);
    void onContentChanged(int width, int height);
    void onScaleChanged(int scale);
    void onScaleRangeChanged(int minScale, int maxScale, int scale);
    void onCurrentImageChanged(const QString &path, const IMG::Image &image);
    void onVisibilityChanged(bool visible, bool isStart);
    void onInfoViewGeometryChanged();
    void onInfoDetailViewGeometryChanged();
    void onInfoDetailViewCloseRequested();
    void onTap(Qt::MouseButton button);
    void onInfoHideTimerTimeout();
    void onShortcutActivated();
    void onCommandRequested(const QString &cmd, QWidget *widget);
    void onButtonClicked();
    void onInfoDetailEditMetaRequested(const QString &filePath);
    void onFileChanged(const QString &srcFilePath, const QString &dstFilePath);
    void onFileRenamed(const QString &srcFilePath, const QString &dstFilePath);
    void onFileFlagChanged(const QList<QString> &pathList, int flag);
    void onVideoThumbnailChanged(const QString &filePath);
    void hideCursor();

private:
    int transitionDuration() const;
    int slideshowInterval() const;
    void setAutoPlay(bool on, bool announce);
    void resetAutoPlay();
    int prevRow(int row) const;
    int nextRow(int row) const;
    QString _pathOf(int row) const;
    // The rows beside the row: its next and its previous (forward) or the other way
    // round.
    QList<QString> _aheadList(int row, bool forwardOrder) const;
    void _setStripRow(int row);
    void _step(int row, bool forwardOrder, int direction);
    void updateInfoView();
    void showCursor(bool pressed);
    void updateNavigationVisibility();
    QRect infoViewGeometry() const;
    QRect mapButtonGeometry() const;
    QRect _detailGeometry() const;
    void updateFitButton();
    void _toast(const QString &text);
    void _deleteCurrent();
    void _editCurrent();
    void _updateCommandVisibility();

    TnListModel *mModel = nullptr;
    int mCurrentRow = 0;
    QList<QString> mPendingPaths;
    int mStartRow = 0;
    int mStartFlag = 0;
    QTimer *mLoadingTimer = nullptr;
    bool mRemoving = false;
    bool mPointerActive = true;
    bool mShowInfo = true;
    bool mShowGps = false;

    ImageZoomView *mZoomView = nullptr;
    FullScreenSideView *mLeftPanel = nullptr;
    FullScreenSideView *mRightPanel = nullptr;
    FullScreenInfoView *mInfoView = nullptr;
    FullScreenInfoDetailView *mDetailView = nullptr;
    CoIconButton *mCloseButton = nullptr;
    CoIconButton *mGpsButton = nullptr;
    CoIconButton *mPlayButton = nullptr;
    class ZoomNavigation *mNavigator = nullptr;
    // The content the navigator is to show, and whether its picture is out of date.
    QSize mContentSize;
    bool mNavigatorStale = false;
    QFrame *mBottomBox = nullptr;
    FullScreenListFrame *mStrip = nullptr;
    FullScreenControlFrame *mControlBar = nullptr;
    CoIconButton *mSlideshowButton = nullptr;
    QLabel *mCounterLabel = nullptr;

    GifPlayerWidget *mGifPlayer = nullptr;
    CoWaitingWidget *mWaitingWidget = nullptr;
    FullScreenAnimator *mDetailAnimator = nullptr;
    FullScreenAnimator *mSideAnimator = nullptr;
    FullScreenAnimator *mBarAnimator = nullptr;
    bool mAutoPlay = false;
    bool mAutoPlayOnStart = false;
    QTimer *mSlideshowTimer = nullptr;
    QString mSlideshowSpeed;
    QTimer *mInfoHideTimer = nullptr;
    StyleResource::BackgroundStyle mBackgroundStyle;
    QTimer *mCursorTimer = nullptr;
    IMG::Exif mExif;
    ViewerActions *mViewerActions = nullptr;
    int mPresentationState = 0;
};
