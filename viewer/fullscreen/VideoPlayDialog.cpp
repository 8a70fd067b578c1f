/*
 * Runs a modal window that plays one clip, with a seek bar, volume, shortcuts and a control bar
 * that hides itself when maximized. exec() stores the path and shows the dialog; showEvent emits
 * ready, which starts play(), and the player's started signal leads to onStartPlay, where the
 * controls are enabled. Slider changes go to the player, and its position reports move the slider
 * back with signals blocked, so that they do not seek. Pausing is asynchronous: mWantedPause holds
 * the wish, mPauseRequestPending an unanswered request, and onPaused reconciles them. Playback
 * positions are kept per path across calls of exec().
 */
#include "VideoPlayDialog.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSys.h"
#include "MediaPlayer.h"
#include "VideoOutput.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QSlider>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

// The on-screen text over the video: the volume for two seconds after a change.
class OSDFilter : public QObject, public VideoOverlay
{
public:
    explicit OSDFilter(QObject *parent) : QObject(parent) {}

    void paint(QPainter &painter, const QRect &rect) override
    {
        // The output calls this at each repaint, so hiding the text takes both this flag and a
        // repaint.
        if (!shown)
            return;
        painter.save();
        painter.setPen(pen);
        painter.setBrush(brush);
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        // rect is the whole widget, not the picture, so the text is centred in the window even
        // when there are black bars.
        painter.drawText(rect, Qt::AlignCenter, text);
        painter.restore();
    }

    bool shown = false;
    QString text;
    QPen pen;
    QBrush brush;
};

// Static, so it is shared by all dialogs and outlives each of them. The key is the path given to
// exec(), the value a qint64 in milliseconds.
QMap<QString, QVariant> VideoPlayDialog::mPlayerPos;

namespace {

constexpr int kBarHideDelayMs = 3000;
constexpr int kCursorTimerMs = 3000;
constexpr int kOSDTimerMs = 2000;
// A position is kept only when it is past the first and before the slider's maximum less the
// second. With a maximum of 60000 that means 3001 to 29999, and a clip of 33 seconds or less is
// not remembered at all.
constexpr int kRememberAfterMs = 3000;
constexpr int kRememberBeforeEndMs = 30000;

const char *const kSliderStyle = "QSlider { height: 10px; }"
                                 "QSlider::groove:horizontal { height: 4px; background: #666666; }"
                                 "QSlider::handle:horizontal { width: 2px; height: 4px; margin: 0px;"
                                 " border-radius: 0px; background: #48ceff; }"
                                 "QSlider::handle:horizontal:hover { background: #48ceff; }"
                                 "QSlider::handle:horizontal:pressed { background: #48ceff; }"
                                 "QSlider::handle:horizontal:disabled { background: #a7a7a7; }"
                                 "QSlider::sub-page:horizontal { background: #3291c9; }"
                                 "QSlider::sub-page:horizontal:disabled { background: #c1c1c1; }"
                                 "QSlider::add-page:horizontal:disabled { background: #c1c1c1; }";

CoIconButton *minIconButton(const QString &icon, const char *name, QWidget *parent)
{
    auto *button = new CoIconButton(icon, parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

} // namespace

// The order matters: the text object and the layout must exist before initPlayer(), which hands
// them to setRenderer(). The slots connected here use mPlayer, so nothing before initPlayer() may
// trigger them.
VideoPlayDialog::VideoPlayDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    setMinimumSize(320, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mOSD = new OSDFilter(this);
    mOSD->pen = QPen(Qt::green);
    mOSD->brush = QBrush(Qt::green, Qt::SolidPattern);

    mControlBar = new QWidget(this);
    mControlBar->setObjectName(QStringLiteral("controlBar"));
    auto *bar = new QVBoxLayout(mControlBar);
    bar->setContentsMargins(16, 5, 16, 5);
    bar->setSpacing(0);
    auto *row1 = new QHBoxLayout;
    row1->setContentsMargins(0, 0, 0, 0);
    row1->setSpacing(0);
    mSeekSlider = new QSlider(Qt::Horizontal, mControlBar);
    mSeekSlider->setObjectName(QStringLiteral("seekSlider"));
    mSeekSlider->setStyleSheet(QLatin1String(kSliderStyle));
    row1->addWidget(mSeekSlider, 1);
    auto *row2 = new QHBoxLayout;
    row2->setContentsMargins(0, 0, 0, 0);
    row2->setSpacing(0);
    mPlayButton = minIconButton(QStringLiteral("playmin_play"), "playButton", mControlBar);
    mVolumeButton = minIconButton(QStringLiteral("playmin_volume"), "volumeButton", mControlBar);
    mVolumeButton->setCheckable(true);
    mVolumeButton->setIconModeExtra(CoIconButton::extraSelectedUsesNormalColor);
    mVolumeSlider = new QSlider(Qt::Horizontal, mControlBar);
    mVolumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    mVolumeSlider->setStyleSheet(QLatin1String(kSliderStyle)
                                 + QStringLiteral("QSlider { margin-left: 5px; margin-right: 5px; }"));
    mVolumeSlider->setRange(0, 100);
    // Set before the signal is connected; otherwise onVolumeChanged would run while there is no
    // player yet.
    mVolumeSlider->setValue(100);
    mTimeLabel = new QLabel(QStringLiteral("00:00:00"), mControlBar);
    mTimeLabel->setObjectName(QStringLiteral("timeLabel"));
    mTimeLabel->setMinimumWidth(90);
    mTimeLabel->setStyleSheet(QStringLiteral("color: #666666; font-size: 12px;"));
    mMenuButton = minIconButton(QStringLiteral("playmin_menu"), "menuButton", mControlBar);
    row2->addWidget(mPlayButton);
    row2->addWidget(mVolumeButton);
    row2->addWidget(mVolumeSlider);
    row2->addWidget(mTimeLabel);
    row2->addStretch();
    row2->addWidget(mMenuButton);
    bar->addLayout(row1);
    bar->addLayout(row2);
    layout->addWidget(mControlBar);

    // Any change of value seeks, by mouse or by code. Code that merely shows a position must block
    // the slider's signals around setValue().
    connect(mSeekSlider, &QSlider::valueChanged, this, &VideoPlayDialog::seek);
    connect(mSeekSlider, &QSlider::sliderPressed, this, &VideoPlayDialog::onSliderPressed);
    connect(mSeekSlider, &QSlider::sliderReleased, this, &VideoPlayDialog::onSliderReleased);
    connect(mVolumeSlider, &QSlider::valueChanged, this, &VideoPlayDialog::onVolumeChanged);
    connect(mVolumeButton, &CoIconButton::clicked, this, &VideoPlayDialog::onMute);
    connect(mPlayButton, &CoIconButton::clicked, this, &VideoPlayDialog::togglePlayPause);
    connect(mMenuButton, &CoIconButton::clicked, this, &VideoPlayDialog::onMenu);
    connect(this, &VideoPlayDialog::ready, this, &VideoPlayDialog::processPendingActions);
    // eventFilter() replaces the sliders' own mouse handling, so a click goes straight to the
    // place under the pointer.
    mSeekSlider->installEventFilter(this);
    mVolumeSlider->installEventFilter(this);

    const QList<QKeySequence> keys{Qt::Key_Space,    Qt::Key_Enter,       Qt::Key_Return, Qt::Key_Left,
                                   Qt::Key_PageUp,   Qt::Key_Right,       Qt::Key_PageDown, Qt::Key_M,
                                   Qt::Key_Up,       Qt::Key_Down,        Qt::Key_A,      QKeySequence::Copy,
                                   Qt::CTRL | Qt::Key_S, Qt::Key_R,       Qt::Key_I,      Qt::Key_Comma,
                                   Qt::Key_Period};
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, this);
        // The keys work whichever child of the dialog has the focus.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // activated() carries no argument, so the shortcut itself is captured and its key is read
        // back later.
        connect(shortcut, &QShortcut::activated, this, [this, shortcut] { onShortcutActivated(shortcut); });
    }

    // Moves must arrive with no button held too, as mouseMoveEvent uses them to bring back the
    // cursor and the bar. setRenderer() does the same for the video widget, which covers most of
    // the dialog.
    setMouseTracking(true);
    initPlayer();
    createContextMenu();
}

VideoPlayDialog::~VideoPlayDialog()
{
    // The player's threads stop before the output they draw into goes.
    if (mPlayer) {
        mPlayer->setRenderer(nullptr);
        // The player is also a child of the dialog. Deleting it here takes it off the list of
        // children, so Qt does not delete it a second time.
        delete mPlayer;
        mPlayer = nullptr;
    }
}

void VideoPlayDialog::initPlayer()
{
    mPlayer = new MediaPlayer(this);
    VideoOutput *renderer = VideoOutput::create(VideoOutput::preferOpenGL(), this);
    if (!renderer || !renderer->widget())
        QMessageBox::critical(nullptr, QStringLiteral("LumivandraX"), QStringLiteral("error"), QMessageBox::Ok);
    // With no output this returns false and leaves mRenderer alone, so other methods test
    // mRenderer before they use it.
    setRenderer(renderer);
    connect(mPlayer, &MediaPlayer::seekFinished, this, &VideoPlayDialog::onSeekFinished);
    connect(mPlayer, &MediaPlayer::started, this, &VideoPlayDialog::onStartPlay);
    connect(mPlayer, &MediaPlayer::stopped, this, &VideoPlayDialog::onStopPlay);
    connect(mPlayer, &MediaPlayer::paused, this, &VideoPlayDialog::onPaused);
    connect(mPlayer, &MediaPlayer::positionChanged, this, &VideoPlayDialog::onPositionChange);
    connect(mPlayer, &MediaPlayer::imageCaptured, this, &VideoPlayDialog::onImageCaptured);
}

// Swaps in a new output and removes the old one; false means that nothing was changed. The player
// gets the new output first, so that it has let go of the old widget by the time that is deleted.
bool VideoPlayDialog::setRenderer(VideoOutput *renderer)
{
    if (!renderer)
        return false;
    if (!renderer->widget()) {
        QMessageBox::warning(nullptr, QStringLiteral("LumivandraX"), tr("renderer fail"), QMessageBox::Ok);
        return false;
    }
    renderer->widget()->setMouseTracking(true);
    mPlayer->setRenderer(renderer);
    if (mRenderer && mRenderer != renderer) {
        QWidget *old = mRenderer->widget();
        layout()->removeWidget(old);
        old->close();
        // With WA_DeleteOnClose, close() already arranges the deletion, and deleting here as well
        // would free the widget twice.
        if (!old->testAttribute(Qt::WA_DeleteOnClose))
            delete old;
    }
    mRenderer = renderer;
    // Position 0 with stretch 1 puts the picture above the control bar and gives it the spare
    // height. The cast relies on the QVBoxLayout made in the constructor.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, renderer->widget(), 1);
    renderer->setOverlay(mOSD);
    return true;
}

QString VideoPlayDialog::osdText() const
{
    return mOSD->shown ? mOSD->text : QString();
}

void VideoPlayDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!mColorSpaceSet && mRenderer && mRenderer->widget())
        mColorSpaceSet = CoSys::setWindowProfileToSRGB(mRenderer->widget());
    // A window restored by the window system (spontaneous) goes on as it was.
    if (!event->spontaneous())
        emit ready();
}

void VideoPlayDialog::processPendingActions()
{
    // Runs inside showEvent through the direct connection of ready, so mCurrentPath must be set
    // before the dialog is shown, as exec() does.
    play(mCurrentPath);
    // Takes the focus to the dialog itself, away from the buttons and sliders.
    setFocus(Qt::OtherFocusReason);
}

// Blocks until the dialog closes, then decides whether to remember the position. The old entry
// goes first, so a clip closed near its start or end begins from the start next time.
bool VideoPlayDialog::exec(const QString &path)
{
    mFitted = false;
    mCurrentPath = path;
    mInExec = true;
    const int result = QDialog::exec();
    // Cleared before stop() below, because onStopPlay would otherwise remove the position that is
    // about to be stored.
    mInExec = false;
    mPlayerPos.remove(path);
    if (mPlayer->isPlaying()) {
        // Read before the player is stopped, while it still has a position in the clip.
        const qint64 position = mPlayer->position();
        if (mPlayer->isSeekable() && position > kRememberAfterMs
            && position < mSeekSlider->maximum() - kRememberBeforeEndMs)
            mPlayerPos.insert(path, QVariant::fromValue<qint64>(position));
        mPlayer->pause(true);
        mPlayer->stop();
    }
    return result != 0;
}

// A plain path has no scheme separator and counts as local, and so does one with the file scheme.
// For the rest, play() leaves the title empty.
bool VideoPlayDialog::_isLocal(const QString &path) const
{
    return !path.contains(QLatin1String("://")) || path.contains(QLatin1String("file://"));
}

void VideoPlayDialog::play(const QString &name)
{
    // The controls stay off until onStartPlay, which turns them on again according to what the
    // clip offers.
    mPlayButton->setEnabled(false);
    mSeekSlider->setEnabled(false);
    mVolumeSlider->setEnabled(false);
    mVolumeButton->setEnabled(false);
    setWindowTitle(_isLocal(name) ? QFileInfo(name).fileName() : QString());
    mPlayer->stop();
    mPlayer->setInterruptOnTimeout(true);
    mPlayer->setInterruptTimeout(30000);
    mPlayer->play(name);
    // The clip is asked to pause right after it is opened; onStartPlay answers with pause(false)
    // once it has called adjustPlayerSize().
    mPlayer->pause(true);
}

void VideoPlayDialog::onStartPlay()
{
    adjustPlayerSize();
    mStopped = false;
    mPauseRequestPending = false;
    mBarZone = 0;
    // Set before pause(false), so that the report which follows agrees with the wish and onPaused
    // has nothing to correct.
    mWantedPause = false;
    mPlayer->pause(false);
    mPlayButton->setIconName(QStringLiteral("playmin_pause"));
    if (mRenderer)
        mRenderer->setRegionOfInterest(QRect());
    initAudioTrackMenu();
    // The slider counts in milliseconds, so its value can be used as a position without
    // conversion.
    mSeekSlider->setRange(int(mPlayer->mediaStartPosition()), int(mPlayer->mediaStopPosition()));
    mSeeking = false;
    mSliderPressed = false;
    if (mPlayerPos.contains(mCurrentPath)) {
        const qint64 position = mPlayerPos.value(mCurrentPath).toLongLong();
        // Moves the handle without running seek(); the jump itself is made by setPosition() below.
        const bool blocked = mSeekSlider->blockSignals(true);
        mSeekSlider->setValue(int(position));
        mSeekSlider->blockSignals(blocked);
        mPlayer->setPosition(position);
    } else {
        const bool blocked = mSeekSlider->blockSignals(true);
        mSeekSlider->setValue(0);
        mSeekSlider->blockSignals(blocked);
    }
    mPlayButton->setEnabled(true);
    mSeekSlider->setEnabled(mPlayer->isSeekable());
    const bool audio = mPlayer->isAudioAvailable();
    mVolumeSlider->setEnabled(audio);
    mVolumeButton->setEnabled(audio);
    displayTime(0, mPlayer->mediaStopPosition());
    // play() can start a clip again within the same dialog, so an earlier timer is stopped before
    // its id is overwritten.
    if (mCursorTimer)
        killTimer(mCursorTimer);
    mCursorTimer = startTimer(kCursorTimerMs, Qt::CoarseTimer);
    // The conditions are tested when the timer fires, not now, so this does nothing if the window
    // is not maximized by then.
    QTimer::singleShot(kBarHideDelayMs, this, &VideoPlayDialog::tryHideControlBar);
}

void VideoPlayDialog::onStopPlay()
{
    // Once the modal loop has ended, the report of the stop issued at close must not
    // forget the position just stored.
    if (!mInExec)
        return;
    mPlayerPos.remove(mCurrentPath);
    // Within the dialog a clip that started stops only by running to its end: the
    // bar stays full and the time reads the clip's length at both places.
    const qint64 end = mStopped ? 0 : mSeekSlider->maximum();
    mStopped = true;
    mPlayButton->setIconName(QStringLiteral("playmin_play"));
    if (mSliderPressed) {
        mSeekSlider->releaseMouse();
        // Left set, this would keep onPositionChange from moving the slider in the next clip.
        mSliderPressed = false;
    }
    const bool blocked = mSeekSlider->blockSignals(true);
    mSeekSlider->setValue(int(end));
    mSeekSlider->blockSignals(blocked);
    displayTime(end, end);
    if (mCursorTimer) {
        killTimer(mCursorTimer);
        mCursorTimer = 0;
    }
    // The cursor may be blank at this point, and with its timer gone it should stay visible.
    unsetCursor();
}

void VideoPlayDialog::onPositionChange(qlonglong pos)
{
    adjustPlayerSize();
    displayTime(pos, mPlayer->mediaStopPosition());
    // The handle is left alone while the user holds it, while a seek is under way, since reports
    // may still be from the old place, and after the end, so that a late report does not pull back
    // the full bar. The time label follows in any case.
    if (!mSeeking && !mSliderPressed && !mStopped) {
        const bool blocked = mSeekSlider->blockSignals(true);
        mSeekSlider->setValue(int(pos));
        mSeekSlider->blockSignals(blocked);
    }
}

void VideoPlayDialog::displayTime(qint64 position, qint64 duration)
{
    constexpr qint64 kDay = 24 * 3600 * 1000;
    auto text = [](qint64 ms) {
        // QTime covers one day, so times wrap: 25 hours read 01:00:00. The added day keeps the
        // remainder from being negative, and -1000 reads 23:59:59.
        return QTime(0, 0).addMSecs(int(((ms % kDay) + kDay) % kDay)).toString(QStringLiteral("HH:mm:ss"));
    };
    mTimeLabel->setText(text(position) + QStringLiteral(" / ") + text(duration));
}

void VideoPlayDialog::seek(int value)
{
    // Holds the slider still against position reports until onSeekFinished clears it.
    mSeeking = true;
    // Set at each seek, so the result does not depend on a type chosen elsewhere.
    mPlayer->setSeekType(MediaPlayer::AccurateSeek);
    mPlayer->seek(value);
}

void VideoPlayDialog::onSeekFinished(qlonglong)
{
    mSeeking = false;
    // Deferred so that the player is not called back from within its own signal.
    QTimer::singleShot(1, this, &VideoPlayDialog::recoverPause);
}

// Starts a player that is paused although it should run. The icon on the button serves as the
// record of what the user chose: the pause icon means playing. A held slider keeps the pause, and
// onSliderReleased ends it.
void VideoPlayDialog::recoverPause()
{
    if (mSliderPressed || mPlayButton->iconName() != QLatin1String("playmin_pause"))
        return;
    if (mPlayer->isPaused())
        mPlayer->pause(false);
}

// Holds the clip while the handle is dragged. A clip the user has paused is left as it is, with
// mWantedPause untouched, so letting go of the handle does not start it.
void VideoPlayDialog::onSliderPressed()
{
    mSliderPressed = true;
    if (!mSeekSlider->isEnabled() || mPlayer->isPaused() || !mPlayer->isPlaying())
        return;
    mWantedPause = true;
    // One request is under way at a time. If the user lets go before the report arrives,
    // onSliderReleased just sets mWantedPause to false; the report paused(true) then differs from
    // the wish, and onPaused has the pause released.
    if (!mPauseRequestPending && !mPlayer->isPaused()) {
        mPauseRequestPending = true;
        mPlayer->pause(true);
    }
}

void VideoPlayDialog::onSliderReleased()
{
    mSliderPressed = false;
    // The icon tells whether the clip was running before the drag; with the play icon showing, the
    // user had paused it and it stays paused.
    if (!mSeekSlider->isEnabled() || mPlayButton->iconName() != QLatin1String("playmin_pause")
        || !mPlayer->isPlaying())
        return;
    mWantedPause = false;
    if (!mPauseRequestPending && mPlayer->isPaused()) {
        mPauseRequestPending = true;
        mPlayer->pause(false);
    }
}

// Compares what the player reports with what is wanted. If they differ, the opposite request is
// posted and stays marked as pending; if they agree, the slider handlers may send requests again.
// After the end of the clip, differences are ignored.
void VideoPlayDialog::onPaused(bool p)
{
    if (!mStopped && p != mWantedPause) {
        mPauseRequestPending = true;
        if (mWantedPause)
            QTimer::singleShot(0, this, [this] { mPlayer->pause(true); });
        else
            QTimer::singleShot(0, this, &VideoPlayDialog::releasePause);
        return;
    }
    mPauseRequestPending = false;
}

void VideoPlayDialog::releasePause()
{
    // Tested again because the clip may have stopped or resumed between the posting and this call.
    if (mPlayer->isPlaying() && mPlayer->isPaused())
        mPlayer->pause(false);
}

void VideoPlayDialog::togglePlayPause()
{
    if (mPlayer->isPlaying()) {
        // isPlaying() holds for a paused clip as well, so isPaused() tells the two states apart.
        const bool p = !mPlayer->isPaused();
        // The wish changes before the request, or onPaused would take the report for a mistake and
        // undo the user's choice.
        mWantedPause = p;
        mPlayer->pause(p);
        if (p) {
            mPlayButton->setIconName(QStringLiteral("playmin_play"));
        } else {
            mPlayer->play();
            mPlayButton->setIconName(QStringLiteral("playmin_pause"));
        }
        return;
    }
    if (mCurrentPath.isEmpty())
        return;
    // A clip that ran to its end is opened again. onStopPlay removed its stored position, so it
    // begins at the start.
    play(mCurrentPath);
    mPlayButton->setIconName(QStringLiteral("playmin_pause"));
}

// Handles the mouse for both sliders and returns true, which keeps QSlider from seeing the event.
// The pressed and released signals are therefore emitted by hand. Other events, and those of a
// disabled slider, take the normal way.
bool VideoPlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *slider = qobject_cast<QSlider *>(watched);
    if (!slider || (slider != mSeekSlider && slider != mVolumeSlider) || !slider->isEnabled())
        return QDialog::eventFilter(watched, event);
    auto valueAt = [slider](const QMouseEvent *e) {
        // A slider 200 wide with a range of 0 to 60000 gives 15000 at x = 50. The minimum of 1
        // avoids a division by zero, and values from beyond the ends are clamped by setValue().
        const int width = qMax(1, slider->width());
        return qRound(double(slider->maximum() - slider->minimum()) * e->pos().x() / width + slider->minimum());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton)
            slider->setValue(valueAt(e));
        e->accept();
        emit slider->sliderPressed();
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->buttons() & Qt::LeftButton)
            slider->setValue(valueAt(e));
        e->accept();
        return true;
    }
    case QEvent::MouseButtonRelease:
        event->accept();
        emit slider->sliderReleased();
        return true;
    // The second press of a double click arrives as this event; swallowing it keeps QSlider from
    // acting on it.
    case QEvent::MouseButtonDblClick:
        event->accept();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void VideoPlayDialog::onVolumeChanged(int value)
{
    if (!mPlayer->isAudioAvailable())
        return;
    // The slider counts from 0 to 100 and the player from 0 to 1, so 50 becomes 0.5.
    mPlayer->setVolume(value / 100.0);
    setVolumeIcon();
    setOSDVolume();
}

// The button is checkable, so clicked() brings its new checked state, which is the mute wanted.
void VideoPlayDialog::onMute(bool mute)
{
    if (!mPlayer->isAudioAvailable())
        return;
    mPlayer->setMute(mute);
    setVolumeIcon();
    setOSDVolume();
}

void VideoPlayDialog::setVolumeIcon()
{
    if (!mPlayer->isAudioAvailable())
        return;
    // From 50 up, and at any volume while muted, the first icon is used; 49 and below get the
    // second.
    const QString name = mPlayer->isMute() || mVolumeSlider->value() >= 50 ? QStringLiteral("playmin_volume")
                                                                          : QStringLiteral("playmin_volume02");
    if (name != mVolumeButton->iconName())
        mVolumeButton->setIconName(name);
}

void VideoPlayDialog::setOSDVolume()
{
    // Reads the volume back from the player and shows 0 while muted, although the slider keeps its
    // place.
    const int percent = mPlayer->isMute() ? 0 : int(mPlayer->volume() * 100);
    setOSDText(QString::asprintf("%s %d%%", tr("volume").toUtf8().constData(), percent));
}

void VideoPlayDialog::setOSDText(const QString &text)
{
    mOSD->shown = true;
    mOSD->text = text;
    // Each new text restarts the time, so a row of quick changes stays visible until two seconds
    // after the last one.
    if (mOSDTimer)
        killTimer(mOSDTimer);
    mOSDTimer = startTimer(kOSDTimerMs, Qt::CoarseTimer);
    if (mRenderer)
        mRenderer->widget()->update();
}

void VideoPlayDialog::onClearOSD()
{
    mOSD->shown = false;
    mOSD->text.clear();
    // startTimer() repeats until it is killed, so this is what makes the text timer fire once. An
    // id of 0 stands for no timer.
    if (mOSDTimer) {
        killTimer(mOSDTimer);
        mOSDTimer = 0;
    }
    if (mRenderer)
        mRenderer->widget()->update();
}

void VideoPlayDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == mOSDTimer) {
        onClearOSD();
    } else if (event->timerId() == mCursorTimer) {
        // This timer keeps ticking during the clip. A mouse move brings the cursor back and the
        // next tick hides it again, so the wait after a move is anything up to three seconds.
        if (!mControlBar->isVisible() && mMaximized)
            setCursor(Qt::BlankCursor);
    } else {
        QDialog::timerEvent(event);
    }
}

// Called from delayed timers, so it checks the state afresh: the bar stays if the window is no
// longer maximized or the pointer has come back to it.
void VideoPlayDialog::tryHideControlBar()
{
    if (!mMaximized || mBarZone != 0 || mControlBar->isHidden())
        return;
    mControlBar->hide();
    if (mRenderer) {
        // Qt ignores a resize to the size a widget already has. Going one pixel larger and back
        // makes sure that it gets a real change.
        mRenderer->widget()->resize(width() + 1, height() + 1);
        mRenderer->widget()->resize(width(), height());
    }
}

void VideoPlayDialog::tryShowControlBar()
{
    unsetCursor();
    if (mControlBar->isHidden())
        mControlBar->show();
}

void VideoPlayDialog::mouseMoveEvent(QMouseEvent *event)
{
    unsetCursor();
    // The zone is a strip as high as the control bar along the lower edge: in a window 600 high
    // with a bar of 60, y above 540. A hidden bar keeps its height, so the test still works while
    // it is not shown.
    const bool inZone = qRound(event->localPos().y()) > height() - mControlBar->height();
    // Acts on crossing the border of the zone, not on each move, so one hide timer is started for
    // each time the pointer leaves.
    if (mBarZone == 0 && inZone) {
        mBarZone = 1;
        tryShowControlBar();
    } else if (mBarZone == 1 && !inZone) {
        mBarZone = 0;
        QTimer::singleShot(kBarHideDelayMs, this, &VideoPlayDialog::tryHideControlBar);
    }
    QDialog::mouseMoveEvent(event);
}

void VideoPlayDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        // Compares the whole state, so a window that is maximized and minimized at once does not
        // count as maximized.
        const bool maximized = windowState() == Qt::WindowMaximized;
        if (maximized != mMaximized) {
            mMaximized = maximized;
            tryShowControlBar();
            // Started on leaving the maximized state as well, where tryHideControlBar() then does
            // nothing.
            QTimer::singleShot(kBarHideDelayMs, this, &VideoPlayDialog::tryHideControlBar);
        }
    }
    QDialog::changeEvent(event);
}

void VideoPlayDialog::toggleFull()
{
    // mMaximized is not changed here; changeEvent() updates it when the window state has really
    // changed.
    if (mMaximized)
        showNormal();
    else
        showMaximized();
}

void VideoPlayDialog::onPrev()
{
    // The length of the step is the player's own. Nothing happens without a running clip or in a
    // source that cannot seek.
    if (mPlayer->isPlaying() && mPlayer->isSeekable())
        mPlayer->seekBackward();
}

void VideoPlayDialog::onNext()
{
    if (mPlayer->isPlaying() && mPlayer->isSeekable())
        mPlayer->seekForward();
}

void VideoPlayDialog::onMenu()
{
    CoFix::fixHover(mMenuButton);
    // The button opens the same menu as a right click, at the pointer.
    menuExec(QCursor::pos());
}

void VideoPlayDialog::contextMenuEvent(QContextMenuEvent *event)
{
    menuExec(event->globalPos());
}

void VideoPlayDialog::onShortcutActivated(QShortcut *shortcut)
{
    processShortcut(shortcut->key());
}

// Sets the volume from the keyboard, kept within 0 to 100, so 98 + 5 gives 100. The slider sends
// no signal when its value stays the same, so the steps of onVolumeChanged are done here directly;
// that way the text also appears when the volume is already at its limit.
void VideoPlayDialog::_setVolumeValue(int value)
{
    const bool blocked = mVolumeSlider->blockSignals(true);
    mVolumeSlider->setValue(qBound(0, value, 100));
    mVolumeSlider->blockSignals(blocked);
    mPlayer->setVolume(mVolumeSlider->value() / 100.0);
    setVolumeIcon();
    setOSDVolume();
}

// Maps each key registered in the constructor to its action; a key added there needs a branch here
// too, or it does nothing.
void VideoPlayDialog::processShortcut(const QKeySequence &key)
{
    const bool audio = mPlayer->isAudioAvailable();
    if (key == QKeySequence(Qt::Key_Space)) {
        togglePlayPause();
    } else if (key == QKeySequence(Qt::Key_Enter) || key == QKeySequence(Qt::Key_Return)) {
        toggleFull();
    } else if (key == QKeySequence(Qt::Key_Left) || key == QKeySequence(Qt::Key_PageUp)) {
        onPrev();
    } else if (key == QKeySequence(Qt::Key_Right) || key == QKeySequence(Qt::Key_PageDown)) {
        onNext();
    } else if (key == QKeySequence(Qt::Key_M)) {
        if (!audio)
            return;
        // Here the player changes first and the button follows, the reverse of a click, so its
        // checked state is brought into line by hand.
        mPlayer->setMute(!mPlayer->isMute());
        const bool blocked = mVolumeButton->blockSignals(true);
        mVolumeButton->setChecked(mPlayer->isMute());
        mVolumeButton->blockSignals(blocked);
        setVolumeIcon();
        setOSDVolume();
    } else if (key == QKeySequence(Qt::Key_Up)) {
        if (audio)
            _setVolumeValue(mVolumeSlider->value() + 5);
    } else if (key == QKeySequence(Qt::Key_Down)) {
        if (audio)
            _setVolumeValue(mVolumeSlider->value() - 5);
    } else if (key == QKeySequence(Qt::Key_A)) {
        if (mRenderer)
            mRenderer->setOutAspectRatioMode(
                VideoOutput::AspectRatioMode((int(mRenderer->outAspectRatioMode()) + 1) % 2));
    } else if (key == QKeySequence(QKeySequence::Copy)) {
        onSaveToClipboard();
    } else if (key == QKeySequence(Qt::CTRL | Qt::Key_S)) {
        onSaveAs();
    } else if (key == QKeySequence(Qt::Key_R)) {
        onRotate();
    } else if (key == QKeySequence(Qt::Key_I)) {
        onInfo();
    } else if (key == QKeySequence(Qt::Key_Comma)) {
        onPrevFrame();
    } else if (key == QKeySequence(Qt::Key_Period)) {
        onNextFrame();
    }
}
