// The media player's context menu and the commands behind it (speed, audio track,
// colour, frame steps, rotation, capture, information), and the window rules.
#include "CoSaveFailure.h"
#include "FS.h"
#include "VideoPlayDialog.h"

#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "CoStandardPaths.h"
#include "CoToast.h"
#include "IMGImage.h"
#include "MediaPlayer.h"
#include "SaveUtils.h"
#include "VideoOutput.h"
#include "VideoPlayGeometry.h"
#include "VideoPlayInfoDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QTime>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Speed entries: their data and the speed each sets.
struct SpeedEntry
{
    // The text after a leading tab is drawn by QMenu in the shortcut column, so the speeds line up
    // at the right edge of the entry.
    const char *text;
    // Carried as the action's data. menuExec recognises a speed entry by the range 1000 to 1003,
    // so an entry added with another number needs that range widened too.
    int data;
    qreal speed;
};
const SpeedEntry kSpeeds[] = {{"\t0.5x", 1000, 0.5}, {"\t1.0x", 1001, 1.0}, {"\t1.5x", 1002, 1.5}, {"\t2.0x", 1003, 2.0}};

// Turns an entry's data into its speed, for both ticking the entry and applying it: 1002 gives
// 1.5. Data that is not in the table gives normal speed.
qreal speedOfData(int data)
{
    for (const SpeedEntry &e : kSpeeds)
        if (e.data == data)
            return e.speed;
    return 1.0;
}

} // namespace

// Builds the menu tree with the fixed entries. Ticks and enabled states are set in menuExec before
// each opening, and the audio tracks are filled in by initAudioTrackMenu.
void VideoPlayDialog::createContextMenu()
{
    mMenu = new QMenu(this);
    mMenu->setObjectName(QStringLiteral("contextMenu"));

    mSpeedMenu = mMenu->addMenu(tr("av/speed"));
    mSpeedMenu->setObjectName(QStringLiteral("speedMenu"));
    for (const SpeedEntry &e : kSpeeds) {
        QAction *a = mSpeedMenu->addAction(QString::fromLatin1(e.text));
        a->setData(e.data);
    }

    mAudioTrackMenu = mMenu->addMenu(tr("av/audiotrack"));
    mAudioTrackMenu->setObjectName(QStringLiteral("audioTrackMenu"));
    // Connected to the menu and not to its entries, so it keeps working when initAudioTrackMenu
    // replaces them.
    connect(mAudioTrackMenu, &QMenu::triggered, this, &VideoPlayDialog::changeAudioTrack);

    // Outside testing mColorMenu stays null, which is why menuExec checks it before use.
    if (CoSettings::isTesting()) {
        mColorMenu = mMenu->addMenu(tr("color/title"));
        mColorMenu->setObjectName(QStringLiteral("colorMenu"));
        auto *panel = new QWidget(mColorMenu);
        auto *layout = new QVBoxLayout(panel);
        // QT_TR_NOOP only marks the strings for translation; tr() looks them up in the loop. The
        // order must match that of the handlers below, since both arrays share one index.
        const char *prefixes[] = {QT_TR_NOOP("color/bright"), QT_TR_NOOP("color/contrast"), QT_TR_NOOP("color/hue"),
                                  QT_TR_NOOP("color/saturation")};
        void (VideoPlayDialog::*handlers[])(double) = {&VideoPlayDialog::onBrightness, &VideoPlayDialog::onContrast,
                                                       &VideoPlayDialog::onHue, &VideoPlayDialog::onSaturation};
        for (int i = 0; i < 4; ++i) {
            auto *box = new CoSliderBox(CoSliderBox::Integer, panel);
            box->setSliderType(CoSlider::SliderType(1));
            box->setPrefix(tr(prefixes[i]));
            box->setRange(-100, 0, 100);
            box->setTracking(true);
            connect(box, &CoSliderBox::valueChanged, this, handlers[i]);
            layout->addWidget(box);
        }
        auto *entry = new QWidgetAction(mColorMenu);
        // The action takes ownership of the panel, and the sliders inside go with it.
        entry->setDefaultWidget(panel);
        mColorMenu->addAction(entry);
    }

    mFrameMenu = mMenu->addMenu(tr("av/frame"));
    mFrameMenu->setObjectName(QStringLiteral("frameMenu"));
    mPrevFrameAction = mFrameMenu->addAction(tr("av/gotoprevframe"), this, &VideoPlayDialog::onPrevFrame);
    mPrevFrameAction->setShortcut(Qt::Key_Comma);
    mNextFrameAction = mFrameMenu->addAction(tr("av/gotonextframe"), this, &VideoPlayDialog::onNextFrame);
    mNextFrameAction->setShortcut(Qt::Key_Period);
    mFrameMenu->addSeparator();
    mCopyAction = mFrameMenu->addAction(tr("clipboard/copytoclipboard"), this, &VideoPlayDialog::onSaveToClipboard);
    mCopyAction->setShortcut(QKeySequence::Copy);
    mSaveAsAction = mFrameMenu->addAction(tr("save/saveas"), this, &VideoPlayDialog::onSaveAs);
    mSaveAsAction->setShortcut(Qt::CTRL | Qt::Key_S);
    // The keys label the entries and work while the menu is open; otherwise the
    // dialog's own shortcuts take them.
    for (QAction *a : {mPrevFrameAction, mNextFrameAction, mCopyAction, mSaveAsAction})
        a->setShortcutContext(Qt::WidgetShortcut);

    mRotateAction = mMenu->addAction(tr("rotate/title"), this, &VideoPlayDialog::onRotate);
    mRotateAction->setObjectName(QStringLiteral("rotateAction"));
    mInfoAction = mMenu->addAction(tr("viewer/showinfo"), this, &VideoPlayDialog::onInfo);
    mInfoAction->setObjectName(QStringLiteral("infoAction"));
}

// Rebuilds the track list from the player: one entry per stream with its index as data, or a
// single "None" entry with data -1.
void VideoPlayDialog::initAudioTrackMenu()
{
    mAudioTrackMenu->clear();
    // clear() deletes the old entries, so the pointer to the ticked one would dangle if it were
    // kept.
    mCurrentAudioTrack = nullptr;
    const int count = mPlayer->audioStreamCount();
    for (int i = 0; i < count; ++i) {
        QAction *a = mAudioTrackMenu->addAction(QString::number(i));
        a->setCheckable(true);
        a->setChecked(false);
        a->setData(i);
    }
    if (count == 0) {
        QAction *a = mAudioTrackMenu->addAction(tr("None"));
        a->setCheckable(true);
        a->setChecked(false);
        a->setData(-1);
    }
    const int current = mPlayer->currentAudioStream();
    for (QAction *a : mAudioTrackMenu->actions()) {
        // The check for a negative index matters when no stream is active: -1 would otherwise
        // equal the data of the "None" entry and tick it.
        const bool isCurrent = current >= 0 && a->data().toInt() == current;
        a->setChecked(isCurrent);
        if (isCurrent)
            mCurrentAudioTrack = a;
    }
}

// Qt has already flipped the clicked entry's tick when this runs, so each path for a real track
// must leave the tick in the right state. With track 0 current, a click on 1 switches the stream,
// unticks 0 and keeps 1 ticked.
void VideoPlayDialog::changeAudioTrack(QAction *action)
{
    const int id = action->data().toInt();
    if (id < 0 || action != mCurrentAudioTrack) {
        // An outside sound file is never attached here, so there is none to drop.
        if (id >= 0 && !mPlayer->setAudioStream(id)) {
            // The player refused the stream: undo the tick from the click. The former track is
            // still ticked and still current.
            action->toggle();
            return;
        }
        if (id >= 0) {
            if (mCurrentAudioTrack)
                mCurrentAudioTrack->setChecked(false);
            mCurrentAudioTrack = action;
            action->setChecked(true);
        }
        return;
    }
    // A click on the current track leaves it checked.
    action->toggle();
}

// Ticks the entry that matches the player's speed. A speed outside the table, such as 1.25, leaves
// them all unticked.
void VideoPlayDialog::menuAdjustSpeed()
{
    const qreal speed = mPlayer->speed();
    for (QAction *a : mSpeedMenu->actions()) {
        a->setCheckable(true);
        a->setChecked(qFuzzyCompare(speedOfData(a->data().toInt()), speed));
    }
}

bool VideoPlayDialog::_hasVideo() const
{
    return mPlayer->statistics().video.available;
}

void VideoPlayDialog::menuExec(const QPoint &globalPosition)
{
    // The cursor timer must not run while the menu is open; it starts again after exec() if a file
    // is still loaded.
    if (mCursorTimer) {
        killTimer(mCursorTimer);
        mCursorTimer = 0;
    }
    unsetCursor();
    menuAdjustSpeed();
    const MediaStatistics stats = mPlayer->statistics();
    const bool video = stats.video.available;
    if (mColorMenu)
        mColorMenu->setEnabled(video);
    mRotateAction->setEnabled(video);
    mFrameMenu->setEnabled(video);
    mCopyAction->setEnabled(video);
    mSaveAsAction->setEnabled(video);
    mInfoAction->setEnabled(video || stats.audio.available);
    // The same conditions as in _stepFrames, which needs a paused video.
    mPrevFrameAction->setEnabled(video && mPlayer->isPaused());
    mNextFrameAction->setEnabled(video && mPlayer->isPaused());
    // Blocks in a nested event loop, so the player's state may differ afterwards and is asked for
    // again below.
    QAction *chosen = mMenu->exec(globalPosition);
    if (mPlayer->isLoaded())
        mCursorTimer = startTimer(3000, Qt::CoarseTimer);
    if (chosen) {
        const int data = chosen->data().toInt();
        // Speed entries have no slot and are applied here. An entry without data gives 0 and falls
        // outside the range, as its own slot does the work.
        if (data >= 1000 && data <= 1003)
            mPlayer->setSpeed(speedOfData(data));
    }
}

// The colour handlers scale the slider value by 1/100 for the renderer, so 50 becomes 0.5 and -100
// becomes -1.0.
void VideoPlayDialog::onBrightness(double value)
{
    if (mPlayer && mRenderer)
        mRenderer->setBrightness(value / 100.0);
}

void VideoPlayDialog::onContrast(double value)
{
    if (mPlayer && mRenderer)
        mRenderer->setContrast(value / 100.0);
}

void VideoPlayDialog::onHue(double value)
{
    if (mPlayer && mRenderer)
        mRenderer->setHue(value / 100.0);
}

void VideoPlayDialog::onSaturation(double value)
{
    if (mPlayer && mRenderer)
        mRenderer->setSaturation(value / 100.0);
}

// Frame steps go 1.5 frames back or 0.9 forward, so that the accurate seek lands on
// the neighbouring picture.
void VideoPlayDialog::_stepFrames(int direction, double frames)
{
    // Both isPlaying() and isPaused() must hold: a paused file still counts as playing here. The
    // shortcut can arrive without the menu, so its enabled state is not enough.
    if (!mPlayer->isPlaying() || !mPlayer->isSeekable() || !mPlayer->isPaused() || !_hasVideo())
        return;
    const MediaStatistics stats = mPlayer->statistics();
    double fps = stats.video.frameRate;
    // Without a stated frame rate the average is used, with the time in milliseconds: 250 frames
    // in 10000 ms give 25. A zero duration or frame count leaves no usable rate, and the step is
    // dropped before the division below.
    if (fps == 0) {
        const qint64 t = stats.video.totalTime;
        if (t == 0)
            return;
        fps = double(stats.video.frameCount) * 1000.0 / t;
    }
    if (fps == 0)
        return;
    // At 25 frames per second a picture lasts 40 ms, so from 1000 ms a step back seeks to 940 and
    // a step forward to 1036.
    mPlayer->setPosition(mPlayer->position() + direction * qRound(frames * 1000 / fps));
}

void VideoPlayDialog::onPrevFrame()
{
    _stepFrames(-1, 1.5);
}

void VideoPlayDialog::onNextFrame()
{
    _stepFrames(1, 0.9);
}

void VideoPlayDialog::onRotate()
{
    if (!mPlayer || !_hasVideo() || !mRenderer)
        return;
    // The window is turned first because adjustRotate measures the renderer, which must still have
    // its old orientation at that point.
    adjustRotate();
    mRenderer->setOrientation(mRenderer->orientation() - 90);
}

void VideoPlayDialog::onSaveToClipboard()
{
    if (!mPlayer->isLoaded())
        return;
    // Set before capture(), so that onImageCaptured finds the destination even if the picture
    // arrives during the call. Mode 1 is the clipboard, mode 2 a file.
    mCaptureMode = 1;
    mPlayer->capture();
}

void VideoPlayDialog::onSaveAs()
{
    if (!mPlayer->isLoaded())
        return;
    mCaptureMode = 2;
    mPlayer->capture();
}

void VideoPlayDialog::onImageCaptured(const QImage &image)
{
    if (mCaptureMode == 1) {
        QApplication::clipboard()->setImage(image, QClipboard::Clipboard);
        const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
        CoToast::showMessage(mapToGlobal(centre), tr("clipboard/copytoclipboard"), true, 0);
    } else if (mCaptureMode == 2) {
        // A path that is not local is suggested whole as the name, in the pictures folder. A local
        // file suggests its own folder and base name.
        QString folder = CoStandardPaths::pictures();
        QString name = mCurrentPath;
        if (_isLocal(mCurrentPath)) {
            const QFileInfo info(mCurrentPath.startsWith(QLatin1String("file://")) ? QUrl(mCurrentPath).toLocalFile()
                                                                                   : mCurrentPath);
            // baseName() stops at the first dot: "trip.day1.mp4" suggests "trip".
            name = info.baseName();
            folder = info.absolutePath();
        }
        QString path;
        QString format;
        if (!SaveUtils::getSaveImageFileName(this, tr("save/saveas"), folder, name, QString(), path, format))
            return;
        const int quality = format == QLatin1String("jpeg") ? 95 : -1;
        IMG::Image picture;
        picture.setQImage(image);
        // Clears what an earlier write may have left, so that a failure told below belongs to this
        // one.
        FS::clearWriteFailure();
        // The general message appears only when the write failed and tellWriteFailure returned
        // false, so the user does not get two boxes.
        if (!picture.writeFile(path, format, quality) && !CoSaveFailure::tellWriteFailure(this, path)) {
            QMessageBox box(QMessageBox::NoIcon, QString(), tr("failedtosave"), QMessageBox::Ok, this);
            box.exec();
        }
    }
}

void VideoPlayDialog::onInfo()
{
    VideoPlayInfoDialog dialog(this);
    // The dialog shows the figures as they were on opening; nothing here refreshes them.
    dialog.setStatistics(mPlayer->statistics());
    dialog.exec();
}

// Fits the window to the video and does nothing more once mFitted is set.
void VideoPlayDialog::adjustPlayerSize()
{
    if (mFitted || !mRenderer)
        return;
    const MediaStatistics stats = mPlayer->statistics();
    VideoPlayGeometry::FitInput in;
    in.frame = frameGeometry().size();
    in.client = size();
    in.renderer = mRenderer->rendererSize();
    in.margins = _frameMargins();
    in.available = QApplication::desktop()->availableGeometry(this);
    const QSize frameSize = mRenderer->videoFrameSize();
    const bool rendererKnows = frameSize.width() > 0 && frameSize.height() > 0;
    // The renderer's frame size has priority; the stream's figures stand in until it has one.
    in.source = rendererKnows ? frameSize : QSize(stats.video.width, stats.video.height);
    in.displayAspectRatio = stats.video.displayAspectRatio;
    in.sourceAspectRatio = mRenderer->sourceAspectRatio();
    in.rotation = stats.video.rotation;
    // The fit stays provisional while there is video but neither a frame size from the renderer
    // nor a display aspect ratio, so a later call can fit again with better figures. Sound alone
    // is final at once.
    mFitted = rendererKnows || !stats.video.available || stats.video.displayAspectRatio > 0;
    const VideoPlayGeometry::FitResult out = VideoPlayGeometry::fit(in);
    // The minimum goes first, since setGeometry() would enlarge a size that is below the old
    // minimum.
    setMinimumSize(out.minimum);
    setGeometry(out.client);
    mRenderer->resizeRenderer(out.renderer);
}

// Turns the window for a quarter rotation. It uses mRenderer unchecked, so the caller must have
// tested it, as onRotate does.
void VideoPlayDialog::adjustRotate()
{
    VideoPlayGeometry::TurnInput in;
    in.frame = frameGeometry();
    in.renderer = mRenderer->rendererSize();
    in.margins = _frameMargins();
    in.available = QApplication::desktop()->availableGeometry(this);
    in.minimum = minimumSize();
    const VideoPlayGeometry::TurnResult out = VideoPlayGeometry::turn(in);
    setMinimumSize(out.minimum);
    setGeometry(out.client);
}

// The thickness of the window frame on each side. With the client from x 100 to 899 and the frame
// from 92 to 907, left and right are both 8. A window without a frame gives zeros.
QMargins VideoPlayDialog::_frameMargins() const
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}
