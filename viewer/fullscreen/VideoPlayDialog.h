#pragma once

#include <QDialog>
#include <QImage>
#include <QMargins>
#include <QMap>
#include <QVariant>

class CoIconButton;
class MediaPlayer;
class OSDFilter;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QShortcut;
class QSlider;
class VideoOutput;

// The modal dialog in which the viewer plays one video or audio file: the video
// area over a control bar with the seek slider, play, volume, time and menu, the
// keyboard, the context menu with speed, audio track, frame steps, rotation,
// capture and information, and a window that fits itself to the video.
class VideoPlayDialog : public QDialog
{
    Q_OBJECT

public:
    explicit VideoPlayDialog(QWidget *parent = nullptr);
    ~VideoPlayDialog() override;

    // Plays the file modally; true when the modal loop returned a non-zero result.
    bool exec(const QString &path);

    MediaPlayer *player() const { return mPlayer; }
    VideoOutput *renderer() const { return mRenderer; }
    QMenu *contextMenu() const { return mMenu; }
    // The on-screen text while it shows, else empty.
    QString osdText() const;

    // Where each file was left, in milliseconds, for this run of the application.
    static QMap<QString, QVariant> mPlayerPos;

Q_SIGNALS:
    void ready();

private Q_SLOTS:
    void onShortcutActivated(QShortcut *shortcut);
    void initPlayer();
    void play(const QString &name);
    void processPendingActions();
    void seek(int value);
    void onSeekFinished(qlonglong pos);
    void onStartPlay();
    void onStopPlay();
    void onPaused(bool p);
    void onPositionChange(qlonglong pos);
    void onSliderPressed();
    void onSliderReleased();
    void onVolumeChanged(int value);
    void onMute(bool mute);
    void togglePlayPause();
    void recoverPause();
    void releasePause();
    void toggleFull();
    void onPrev();
    void onNext();
    void tryHideControlBar();
    void tryShowControlBar();
    void onClearOSD();
    void onMenu();

    void onInfo();
    void changeAudioTrack(QAction *action);
    void onBrightness(double value);
    void onContrast(double value);
    void onHue(double value);
    void onSaturation(double value);
    void onRotate();
    void onImageCaptured(const QImage &image);
    void onSaveToClipboard();
    void onSaveAs();
    void onPrevFrame();
    void onNextFrame();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool setRenderer(VideoOutput *renderer);
    void displayTime(qint64 position, qint64 duration);
    void setVolumeIcon();
    void setOSDVolume();
    void setOSDText(const QString &text);
    void processShortcut(const QKeySequence &key);
    void createContextMenu();
    void initAudioTrackMenu();
    void menuAdjustSpeed();
    void menuExec(const QPoint &globalPosition);
    void adjustPlayerSize();
    void adjustRotate();
    bool _hasVideo() const;
    bool _isLocal(const QString &path) const;
    void _setVolumeValue(int value);
    void _stepFrames(int direction, double frames);
    QMargins _frameMargins() const;

    MediaPlayer *mPlayer = nullptr;
    VideoOutput *mRenderer = nullptr;
    OSDFilter *mOSD = nullptr;
    QWidget *mControlBar = nullptr;
    QSlider *mSeekSlider = nullptr;
    CoIconButton *mPlayButton = nullptr;
    CoIconButton *mVolumeButton = nullptr;
    QSlider *mVolumeSlider = nullptr;
    QLabel *mTimeLabel = nullptr;
    CoIconButton *mMenuButton = nullptr;

    QMenu *mMenu = nullptr;
    QMenu *mSpeedMenu = nullptr;
    QMenu *mAudioTrackMenu = nullptr;
    QMenu *mColorMenu = nullptr;
    QMenu *mFrameMenu = nullptr;
    QAction *mRotateAction = nullptr;
    QAction *mCopyAction = nullptr;
    QAction *mSaveAsAction = nullptr;
    QAction *mInfoAction = nullptr;
    QAction *mPrevFrameAction = nullptr;
    QAction *mNextFrameAction = nullptr;
    QAction *mCurrentAudioTrack = nullptr;

    QString mCurrentPath;
    bool mStopped = true;
    bool mSeeking = false;
    bool mSliderPressed = false;
    bool mWantedPause = false;
    bool mPauseRequestPending = false;
    bool mMaximized = false;
    int mBarZone = 2;
    bool mFitted = false;
    bool mColorSpaceSet = false;
    bool mInExec = false;
    int mCursorTimer = 0;
    int mOSDTimer = 0;
    int mCaptureMode = 0;
};
