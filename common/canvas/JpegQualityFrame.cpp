/*
 * Shows how large the JPEG file would be at the slider's quality by encoding the image in the
 * background. A new quality goes through requestToWorker, which puts it into the worker's list and
 * then emits processRequested; process() takes the newest entry, encodes it or finds it in its
 * cache, and answers with calculated. onCalculated shows the size only if the slider still stands
 * at that quality. The worker receives its image when the thread is created, on the first request,
 * so setImage has to come before that.
 */
#include "JpegQualityFrame.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "CoStringUtil.h"
#include "CoSys.h"
#include "IMGImage.h"
#include "JpegPreviewDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Guards gEncodeHook, because encode may run on a worker thread while a test sets the hook.
QMutex gEncodeHookMutex;
std::function<void(const QString &, int)> gEncodeHook;

} // namespace

// ---------------------------------------------------------------- Worker

JpegQualityFrameWorker::JpegQualityFrameWorker(const QImage &image)
    : mImage(image)
{
}

void JpegQualityFrameWorker::addRequest(int quality)
{
    const QMutexLocker lock(&mMutex);
    mRequests.append(quality);
}

void JpegQualityFrameWorker::process()
{
    // Stays -1 when the list is empty. If 80, 85 and 90 are waiting, the first call takes 90 and
    // clears the list, and the two calls still queued find nothing and return.
    int quality = -1;
    {
        const QMutexLocker lock(&mMutex);
        if (!mRequests.isEmpty()) {
            quality = mRequests.last();
            mRequests.clear();
        }
    }
    if (quality <= 0)
        return;
    // Needs no lock, as only process() uses the cache. -1 marks a miss, so a failed encode, which
    // gives an empty array, is kept as size 0 and not tried again.
    qint64 size = mSizeCache.value(quality, -1);
    if (size < 0) {
        // The mutex is free during the encode; otherwise addRequest would block the user interface
        // until a large image was done.
        size = JpegQualityFrame::encode(mImage, QStringLiteral("jpeg"), quality).size();
        // Stored before the check below, so a size whose report is dropped is still there when the
        // slider returns to that quality.
        mSizeCache.insert(quality, size);
    }
    {
        // A newer request is served by its own queued call.
        const QMutexLocker lock(&mMutex);
        if (!mRequests.isEmpty())
            return;
    }
    Q_EMIT calculated(quality, size);
}

// ---------------------------------------------------------------- JpegQualityFrame

JpegQualityFrame::JpegQualityFrame(QWidget *parent)
    : QFrame(parent)
{
    mSliderBox = newQualityBox(120);

    mSizeButton = new CoIconButton;
    mSizeButton->setText(QStringLiteral("?"));
    mSizeButton->setMinimumWidth(72);
    mSizeButton->setToolTip(tr("jpegoptions/estimatedjpegfilesize"));
    mPreviewButton = new CoIconButton;
    mPreviewButton->setText(tr("jpegoptions/jpegpreview"));

    QLabel *description = newDescriptionLabel();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(mSliderBox, 1);
    row->addWidget(mSizeButton);
    row->addWidget(mPreviewButton);
    layout->addLayout(row);
    layout->addWidget(description);

    mAnimationTimer = new QTimer(this);
    // Four captions at 100 ms each make one round of the waiting animation last 0.4 seconds.
    mAnimationTimer->setInterval(100);

    mSliderBox->setObjectName(QStringLiteral("qualityBox"));
    mSizeButton->setObjectName(QStringLiteral("sizeButton"));
    mPreviewButton->setObjectName(QStringLiteral("previewButton"));
    description->setObjectName(QStringLiteral("description"));

    connect(mSliderBox, &CoSliderBox::valueChanged, this, &JpegQualityFrame::onValueChanged);
    connect(mSizeButton, &CoIconButton::clicked, this, &JpegQualityFrame::onButtonClicked);
    connect(mPreviewButton, &CoIconButton::clicked, this, &JpegQualityFrame::onButtonClicked);
    connect(mAnimationTimer, &QTimer::timeout, this, &JpegQualityFrame::onTimeout);
    updateButtonVisibility();
}

JpegQualityFrame::~JpegQualityFrame()
{
    // The cursor was set on the window, which can outlive the frame and would keep showing it.
    _setWaitCursor(false);
    if (mThread) {
        // An encode in progress is not interrupted, so wait() can block until it has finished.
        mThread->quit();
        mThread->wait();
    }
}

int JpegQualityFrame::value() const
{
    return int(mSliderBox->value());
}

void JpegQualityFrame::setValue(int value)
{
    mSliderBox->setValue(value);
}

void JpegQualityFrame::setImage(const QImage &image)
{
    mImage = image;
    // Every size is estimated at once: a large photo takes a while, and the size
    // button shows the waiting animation (and the window the wait cursor) until
    // its size arrives, rather than a "?" that looks like no answer will come.
    mEstimationEnabled = !image.isNull();
    updateButtonVisibility();
    requestToWorker();
}

QByteArray JpegQualityFrame::encode(const QImage &image, const QString &format, int quality)
{
    std::function<void(const QString &, int)> hook;
    {
        const QMutexLocker lock(&gEncodeHookMutex);
        // Copied so that the hook runs with the mutex released; a hook that called
        // setEncodeHookForTesting would otherwise deadlock.
        hook = gEncodeHook;
    }
    if (hook)
        hook(format, quality);
    IMG::Image value;
    value.setQImage(image);
    QByteArray bytes;
    // Failure is reported as an empty array, whatever writeMem may have left in the buffer.
    if (!value.writeMem(bytes, format, quality))
        bytes.clear();
    return bytes;
}

void JpegQualityFrame::setEncodeHookForTesting(std::function<void(const QString &, int)> hook)
{
    const QMutexLocker lock(&gEncodeHookMutex);
    gEncodeHook = std::move(hook);
}

const QStringList &JpegQualityFrame::waitingCaptions()
{
    static const QStringList captions{QStringLiteral("..."), QStringLiteral("*.."), QStringLiteral(".*."),
                                      QStringLiteral("..*")};
    return captions;
}

CoSliderBox *JpegQualityFrame::newQualityBox(int minimumSliderWidth)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setPrefix(tr("jpegoptions/jpegquality"));
    box->setRange(1, 100);
    box->setTracking(false);
    box->sliderWidget()->setMinimumWidth(minimumSliderWidth);
    return box;
}

QLabel *JpegQualityFrame::newDescriptionLabel()
{
    auto *description = new QLabel(tr("jpegoptions/jpegquality.desc"));
    description->setWordWrap(true);
    description->setEnabled(false);
    description->setProperty("_fontSize", QStringLiteral("small"));
    return description;
}

void JpegQualityFrame::advanceWaitingCaption(QAbstractButton *button)
{
    const QStringList &captions = waitingCaptions();
    // The caption itself is the animation's state: "..*" is index 3, and (3 + 1) % 4 leads back to
    // "...". A size or "?" is not in the list and gives -1.
    const int index = captions.indexOf(button->text());
    if (index >= 0)
        button->setText(captions.at((index + 1) % captions.size()));
}

void JpegQualityFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    updateButtonVisibility();
    // Keeps running whether or not an estimate is pending; a tick without a waiting caption
    // changes nothing.
    mAnimationTimer->start();
}

void JpegQualityFrame::updateButtonVisibility()
{
    const bool visible = !mImage.isNull();
    mSizeButton->setVisible(visible);
    mPreviewButton->setVisible(visible);
}

void JpegQualityFrame::requestToWorker()
{
    if (!mEstimationEnabled)
        return;
    const int quality = value();
    // Compares with the last request only. Going from 80 to 90 and back sends 80 again, which is
    // needed to replace the caption of 90 and costs no encode, as the worker has it cached.
    if (quality == mLastRequestedQuality)
        return;
    mLastRequestedQuality = quality;
    if (!mThread)
        createThread();
    _setWaitCursor(true);
    mSizeButton->setText(waitingCaptions().first());
    // Has to come before the signal: process() could otherwise run first, find an empty list and
    // never answer this request.
    mWorker->addRequest(quality);
    Q_EMIT processRequested();
}

void JpegQualityFrame::createThread()
{
    mWorker = new Worker(mImage);
    // Whether a call is queued is decided when the signal is emitted, so these connections can be
    // made before the worker gets its thread.
    connect(this, &JpegQualityFrame::processRequested, mWorker, &Worker::process);
    connect(mWorker, &Worker::calculated, this, &JpegQualityFrame::onCalculated);
    mThread = CoSys::startWorkerThread(mWorker);
}

void JpegQualityFrame::onCalculated(int quality, qlonglong size)
{
    _setWaitCursor(false);
    // A result may already be under way when the slider moves. The size for 80 arriving with the
    // slider at 85 would otherwise be shown as the size for 85.
    if (!mEstimationEnabled || value() != quality)
        return;
    mSizeButton->setText(CoStringUtil::sizeToString(size));
}

void JpegQualityFrame::onTimeout()
{
    advanceWaitingCaption(mSizeButton);
}

void JpegQualityFrame::onButtonClicked()
{
    if (mImage.isNull())
        return;
    if (sender() == mSizeButton) {
        mEstimationEnabled = true;
        updateButtonVisibility();
        requestToWorker();
        return;
    }
    if (sender() != mPreviewButton)
        return;
    const int quality = value();
    // The dialog can be destroyed along with its parent window while exec() runs its event loop.
    // The QPointer is then null, and the method returns without touching it.
    QPointer<JpegPreviewDialog> dialog = new JpegPreviewDialog(mImage, quality, window());
    const int result = dialog->exec();
    if (!dialog)
        return;
    if (result == QDialog::Accepted && dialog->resultQuality() != quality) {
        // No usable size came back, either -1 for not yet reported or 0 for a failed encode, so
        // the quality is set the normal way and the frame makes its own estimate.
        if (dialog->resultSize() < 1) {
            setValue(dialog->resultQuality());
        } else {
            // With the box's signals blocked onValueChanged does not run, so the size found by the
            // preview is shown without encoding the same quality again.
            const QSignalBlocker block(mSliderBox);
            mEstimationEnabled = true;
            mSliderBox->setValue(dialog->resultQuality());
            // Recorded as if requested here, so a click on the size button at this quality does
            // not bring back the waiting caption.
            mLastRequestedQuality = dialog->resultQuality();
            mSizeButton->setText(CoStringUtil::sizeToString(dialog->resultSize()));
        }
    }
    dialog->deleteLater();
}

void JpegQualityFrame::onValueChanged(double value)
{
    requestToWorker();
    Q_EMIT valueChanged(int(value));
}

void JpegQualityFrame::_setWaitCursor(bool waiting)
{
    // Several requests in a row set the cursor once, and a call with false leaves the window's
    // cursor alone unless this frame had changed it.
    if (waiting == mWaitCursor)
        return;
    mWaitCursor = waiting;
    if (waiting)
        window()->setCursor(Qt::WaitCursor);
    else
        window()->unsetCursor();
}
