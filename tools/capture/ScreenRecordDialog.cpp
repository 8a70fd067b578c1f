/*
 * Records the screen area seen through a hole in a frameless dialog into an animated GIF in the
 * temporary folder. start() opens the file and the saver, and each tick of mTimer then grabs the
 * area and adds a frame, until stop() finishes the file and hands its path to the revealer. A
 * non-null mSaver is the mark of a running recording, which start(), stop() and onTimeout() all
 * check first. The saver writes into mOutput, so it has to be closed before that file is.
 */
#include "ScreenRecordDialog.h"

#include "AniGifSaver.h"
#include "CoSys.h"
#include "FSPathInfo.h"
#include "ScreenCaptureFullScreen.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

ScreenRecordDialog::ScreenRecordDialog(QWidget *parent)
    : QDialog(parent)
    , mClock(&QDateTime::currentMSecsSinceEpoch)
    , mRevealer(&CoSys::openFinder)
{
    setWindowFlags(
        windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    resize(320, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    mCaptureArea = new QWidget(this);
    mCaptureArea->setObjectName(QStringLiteral("captureArea"));
    mCaptureArea->setMinimumSize(64, 64);
    // The filter sees the resize events of the plain child widget, which keeps the size label
    // current without a subclass.
    mCaptureArea->installEventFilter(this);
    layout->addWidget(mCaptureArea, 1);

    mBar = new QWidget(this);
    mBar->setObjectName(QStringLiteral("recordBar"));
    mBar->setCursor(Qt::SizeAllCursor);
    // A frameless window has no title bar to drag, so presses and moves on the bar are caught in
    // eventFilter to move the dialog.
    mBar->installEventFilter(this);
    auto *barLayout = new QVBoxLayout(mBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    mSizeLabel = new QLabel(mBar);
    mSizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    mTimeLabel = new QLabel(QStringLiteral("00:00"), mBar);
    mTimeLabel->setObjectName(QStringLiteral("timeLabel"));
    mStartButton = new QPushButton(QStringLiteral("Start"), mBar);
    mStartButton->setObjectName(QStringLiteral("startButton"));
    mStopButton = new QPushButton(QStringLiteral("Stop"), mBar);
    mStopButton->setObjectName(QStringLiteral("stopButton"));
    mStopButton->setEnabled(false);
    mCloseButton = new QPushButton(QStringLiteral("Close"), mBar);
    mCloseButton->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(mSizeLabel);
    row->addWidget(mTimeLabel);
    row->addStretch(1);
    row->addWidget(mStartButton);
    row->addWidget(mStopButton);
    row->addWidget(mCloseButton);
    barLayout->addLayout(row);
    auto *grip = new QSizeGrip(mBar);
    grip->setMinimumSize(16, 16);
    grip->setStyleSheet(QStringLiteral("border: 1px solid red;"));
    barLayout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addWidget(mBar);

    // All three share one slot, which tells them apart by sender().
    for (QPushButton *button : { mStartButton, mStopButton, mCloseButton })
        connect(button, &QPushButton::clicked, this, &ScreenRecordDialog::onButtonClicked);
    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("frameTimer"));
    connect(mTimer, &QTimer::timeout, this, &ScreenRecordDialog::onTimeout);
}

ScreenRecordDialog::~ScreenRecordDialog()
{
    // Destroyed during a recording: the saver is closed here in the body, while mOutput is still
    // alive, because members are destroyed only after it. The revealer is not called on this path.
    if (mSaver) {
        mSaver->close();
        mSaver->deleteLater();
        mSaver = nullptr;
    }
}

// The start time and every later elapsed time are read from this clock, so exchanging it during a
// recording would subtract times of two different clocks.
void ScreenRecordDialog::setClock(Clock clock)
{
    mClock = std::move(clock);
}

void ScreenRecordDialog::setRevealer(Revealer revealer)
{
    mRevealer = std::move(revealer);
}

QImage ScreenRecordDialog::captureFrame(const QRect &rect)
{
    return ScreenCaptureFullScreen::captureRect(rect);
}

bool ScreenRecordDialog::event(QEvent *event)
{
    return QWidget::event(event);
}

bool ScreenRecordDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mCaptureArea && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        mSizeLabel->setText(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    } else if (watched == mBar && event->type() == QEvent::MouseButtonPress) {
        mDragPos = static_cast<QMouseEvent *>(event)->screenPos().toPoint();
    } else if (watched == mBar && event->type() == QEvent::MouseMove) {
        // Screen coordinates are used because the bar moves along with the dialog, which would
        // shift positions relative to it. From a press at (500, 300), a move to (510, 305) shifts
        // the dialog by (10, 5), and that point becomes the base for the next move.
        const QPoint global = static_cast<QMouseEvent *>(event)->screenPos().toPoint();
        move(pos() + global - mDragPos);
        mDragPos = global;
    }
    return QDialog::eventFilter(watched, event);
}

// The capture area is a direct child, so its geometry is already in the dialog's coordinates,
// which the mask uses. Taking it out leaves the thin margin around it and the bar.
void ScreenRecordDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The capture area is a hole: the user sees, and clicks through to, what lies
    // under it.
    setMask(QRegion(0, 0, event->size().width(), event->size().height()) - QRegion(mCaptureArea->geometry()));
}

void ScreenRecordDialog::onButtonClicked()
{
    QObject *button = sender();
    if (button == mStartButton) {
        start();
    } else if (button == mStopButton) {
        stop();
    } else if (button == mCloseButton) {
        // click() does nothing on a disabled button, so this is harmless when idle. During a
        // recording it runs stop() to the end before the dialog closes.
        mStopButton->click();
        close();
    }
}

void ScreenRecordDialog::start()
{
    if (mSaver)
        return;
    const QSize size = mCaptureArea->size();
    // Qt answers an empty path for a temporary folder that does not exist, which
    // would put the file at the file system's root.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // Created exclusively under a new name, and kept once the recording is done.
    auto output = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/XXXXXX.gif"));
    // With automatic removal left on, resetting mOutput in stop() would delete the finished
    // recording.
    output->setAutoRemove(false);
    if (!output->open())
        return;
    auto *saver = new AniGifSaver(size.width(), size.height());
    saver->setComment(QStringLiteral("Lumivandra"));
    // Until this succeeds only local variables are touched, so every early return leaves the
    // dialog idle and ready for another attempt.
    if (!saver->open(output.get(), 0, 0)) {
        saver->close();
        delete saver;
        // Needed because automatic removal is off; otherwise each failed start would leave a file
        // behind.
        output->remove();
        return;
    }
    mSaver = saver;
    mOutput = std::move(output);
    // Copied now because stop() destroys mOutput before the revealer needs the path.
    mOutputPath = mOutput->fileName();
    mLogicalSize = size;
    // An invalid size tells onTimeout that the next picture is the first and sets the size for the
    // rest.
    mFrameSize = QSize();
    mStartButton->setEnabled(false);
    mStopButton->setEnabled(true);
    // Holds the capture area at one size while recording; the dialog can still be moved.
    setFixedSize(this->size());
    mStartTime = mClock();
    mTimeLabel->setText(QStringLiteral("00:00"));
    mTimer->start(FrameIntervalMs);
}

void ScreenRecordDialog::stop()
{
    if (!mSaver)
        return;
    // Stopped before the saver goes, so that no further tick is due for it.
    mTimer->stop();
    mSaver->close();
    mSaver->deleteLater();
    mSaver = nullptr;
    mOutput->close();
    mOutput.reset();
    mStartButton->setEnabled(true);
    mStopButton->setEnabled(false);
    // setFixedSize() pinned both the minimum and the maximum, so both have to be released for the
    // dialog to be resizable again.
    setMinimumSize(layout()->minimumSize());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (mRevealer)
        mRevealer(FS::PathInfo::fromPath(mOutputPath));
}

void ScreenRecordDialog::onTimeout()
{
    if (!mSaver)
        return;
    const qint64 elapsed = mClock() - mStartTime;
    // For 83400 ms this gives 83 seconds, shown as "01:23".
    const qint64 seconds = elapsed / 1000;
    mTimeLabel->setText(QStringLiteral("%1:%2")
                            .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                            .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    // Checked before the grab, so no frame is added at or past the limit. The click runs stop() at
    // once, which clears mSaver, hence the return.
    if (elapsed >= MaximumMs) {
        mStopButton->click();
        return;
    }
    // Worked out afresh on each tick, so the recording follows the dialog when it is dragged.
    const QRect rect(mCaptureArea->mapToGlobal(QPoint(0, 0)), mCaptureArea->size());
    QImage image = captureFrame(rect);
    // A tick whose screen query failed gives no frame.
    if (image.isNull())
        return;
    // Every frame keeps the first one's size, so that a change of the screen's scale
    // during the recording never hands the writer frames of drifting sizes.
    if (!mFrameSize.isValid())
        mFrameSize = image.size();
    else if (image.size() != mFrameSize)
        image = image.scaled(mFrameSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    mSaver->addFrame(image, 3);
}
