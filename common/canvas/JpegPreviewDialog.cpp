/*
 * Shows an image beside what JPEG makes of it at a chosen quality, with the file sizes. A change
 * of quality stores a request in a worker and wakes it by signal; the worker encodes the newest
 * request or finds it in a small cache, and reports the size. The dialog then fetches the file
 * from the cache, decodes it and shows it. Requests and cache are shared between the two threads
 * under one mutex. A second worker finds the PNG size, and the two views follow each other in zoom
 * and visible rectangle.
 */
#include "JpegPreviewDialog.h"

#include "CleanUpManager.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "CoStringUtil.h"
#include "CoSys.h"
#include "GraphicsImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "IMGImage.h"
#include "JpegQualityFrame.h"
#include "ZoomSlider.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

CoIconButton *newValueButton(const QString &text, int minimumWidth)
{
    auto *button = new CoIconButton;
    button->setText(text);
    if (minimumWidth > 0)
        button->setMinimumWidth(minimumWidth);
    return button;
}

QLabel *newNameLabel(const QString &text)
{
    auto *label = new QLabel(text + QLatin1Char(':'));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// ---------------------------------------------------------------- Worker

JpegPreviewWorker::JpegPreviewWorker(const QImage &image)
    : mImage(image)
{
}

// Called directly from the dialog while process may be encoding. It only stores the number; the
// caller must emit processRequested afterwards to have it served.
void JpegPreviewWorker::addRequest(int quality)
{
    const QMutexLocker lock(&mMutex);
    mRequests.append(quality);
}

// Moves a cached quality to the end of both lists and returns its new index, or -1 when it is
// missing. The lists match index by index, least recently used first. cachedFile and process
// already hold mMutex when they call this, so the mutex must let one thread lock it twice.
int JpegPreviewWorker::_touch(int quality)
{
    const QMutexLocker lock(&mMutex);
    const int index = mCachedQualities.indexOf(quality);
    if (index < 0)
        return -1;
    mCachedQualities.move(index, mCachedQualities.size() - 1);
    mCachedFiles.move(index, mCachedFiles.size() - 1);
    return mCachedQualities.size() - 1;
}

// Fetching counts as a use and puts the file last in line for removal. An empty array means the
// quality is not cached.
QByteArray JpegPreviewWorker::cachedFile(int quality)
{
    const QMutexLocker lock(&mMutex);
    const int index = _touch(quality);
    return index < 0 ? QByteArray() : mCachedFiles.at(index);
}

QList<int> JpegPreviewWorker::cachedQualities()
{
    const QMutexLocker lock(&mMutex);
    return mCachedQualities;
}

void JpegPreviewWorker::process()
{
    int quality;
    {
        const QMutexLocker lock(&mMutex);
        if (mRequests.isEmpty())
            return;
        // Only the newest request counts: with 70, 75 and 80 waiting, the first call takes 80 and
        // empties the list, and the two calls still queued return at once.
        quality = mRequests.last();
        mRequests.clear();
    }
    // Stays -1 until a size is known. A quality of 0 or below is not encoded and is reported with
    // -1.
    qint64 size = -1;
    if (quality > 0) {
        {
            const QMutexLocker lock(&mMutex);
            const int index = _touch(quality);
            if (index >= 0)
                size = mCachedFiles.at(index).size();
        }
        if (size < 0) {
            // Only this thread fills the cache, so the file is encoded outside the
            // lock and the dialog never waits for an encoding to add a request.
            const QByteArray file = JpegQualityFrame::encode(mImage, QStringLiteral("jpeg"), quality);
            size = file.size();
            const QMutexLocker lock(&mMutex);
            mCachedQualities.append(quality);
            mCachedFiles.append(file);
            // The new file went to the end, so the first entry is the one unused for longest. It
            // must leave both lists together to keep their indexes matched.
            if (mCachedQualities.size() > CacheSize) {
                mCachedQualities.removeFirst();
                mCachedFiles.removeFirst();
            }
        }
    }
    {
        // A newer request is served by its own queued call.
        const QMutexLocker lock(&mMutex);
        if (!mRequests.isEmpty())
            return;
    }
    Q_EMIT processed(quality, size);
}

// ---------------------------------------------------------------- PngWorker

JpegPreviewPngWorker::JpegPreviewPngWorker(const QImage &image)
    : mImage(image)
{
}

void JpegPreviewPngWorker::process()
{
    Q_EMIT processed(JpegQualityFrame::encode(mImage, QStringLiteral("png"), -1).size());
}

// ---------------------------------------------------------------- JpegPreviewDialog

JpegPreviewDialog::JpegPreviewDialog(const QImage &image, int quality, QWidget *parent)
    : QDialog(parent)
    , mImage(image)
{
    setCursor(Qt::WaitCursor);
    setWindowTitle(tr("jpegoptions/jpegpreview"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    mSourceView = new GraphicsView;
    mSourceView->setDragScrollingEnabled(true);
    mSourceItem = new GraphicsImageItem;
    mSourceItem->setImage(image);
    mResultView = new GraphicsView;
    mResultView->setDragScrollingEnabled(true);
    mResultItem = new GraphicsImageItem;
    // The result view starts with the source picture and keeps it until the first JPEG has been
    // decoded.
    mResultItem->setImage(image);
    for (auto pair : {qMakePair(mSourceView, mSourceItem), qMakePair(mResultView, mResultItem)}) {
        pair.first->graphicsScene()->addItem(pair.second);
        pair.first->setSceneRectWithMargin(pair.second->sceneBoundingRect());
        pair.first->centerOn(pair.second);
    }
    mZoomSlider = new ZoomSlider;

    mQualityBox = JpegQualityFrame::newQualityBox(260);
    // Set before valueChanged is connected, because a request needs the worker that createThread
    // makes later.
    mQualityBox->setValue(quality);
    mJpegSizeButton = newValueButton(JpegQualityFrame::waitingCaptions().first(), 72);
    mPngSizeButton = newValueButton(JpegQualityFrame::waitingCaptions().first(), 72);
    auto *dimensions = newValueButton(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()), 0);
    // Three bytes per pixel, multiplied in 64 bits: 30000 x 30000 gives 2,700,000,000, more than
    // an int holds.
    auto *uncompressed =
        newValueButton(CoStringUtil::sizeToString(qint64(image.width()) * image.height() * 3), 72);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto *info = new QGridLayout;
    info->setContentsMargins(8, 8, 8, 8);
    info->setSpacing(2);
    // The stretch in the outer columns 0 and 3 keeps names and values together in the middle.
    info->setColumnStretch(0, 1);
    info->setColumnStretch(3, 1);
    info->addWidget(newNameLabel(tr("file/dimensions")), 0, 1);
    info->addWidget(dimensions, 0, 2);
    info->addWidget(newNameLabel(tr("jpegoptions/uncompressedfilesize")), 1, 1);
    info->addWidget(uncompressed, 1, 2);
    info->addWidget(newNameLabel(QStringLiteral("(") + tr("jpegoptions/lossless") + QStringLiteral(") ")
                                 + tr("jpegoptions/pngfilesize")),
                    2, 1);
    info->addWidget(mPngSizeButton, 2, 2);
    grid->addLayout(info, 0, 0);

    auto *qualityRow = new QHBoxLayout;
    qualityRow->setContentsMargins(8, 8, 8, 8);
    auto *qualityColumn = new QVBoxLayout;
    qualityColumn->setContentsMargins(0, 0, 0, 0);
    qualityColumn->setSpacing(4);
    QLabel *description = JpegQualityFrame::newDescriptionLabel();
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(4);
    sizeRow->addWidget(new QLabel(tr("jpegoptions/estimatedjpegfilesize") + QLatin1Char(':')));
    sizeRow->addWidget(mJpegSizeButton);
    sizeRow->addStretch();
    qualityColumn->addWidget(mQualityBox);
    qualityColumn->addWidget(description);
    qualityColumn->addLayout(sizeRow);
    qualityRow->addStretch();
    qualityRow->addLayout(qualityColumn);
    qualityRow->addStretch();
    grid->addLayout(qualityRow, 0, 1);

    grid->addWidget(mSourceView, 1, 0);
    grid->addWidget(mResultView, 1, 1);
    grid->setRowStretch(1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 8, 8, 8);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The zoom slider in the middle, the buttons at the right.
    bottom->addStretch(1);
    bottom->addWidget(mZoomSlider);
    bottom->addWidget(buttons, 1, Qt::AlignRight);
    grid->addLayout(bottom, 2, 0, 1, 2);

    const QRect available = screen()->availableGeometry();
    // The width counts the image twice because the views stand side by side. For a 1000 x 600
    // image on 1920 x 1040 of free screen this gives 1920 * 8 / 10 = 1536 by 600 * 8 / 10 = 480.
    setMinimumSize(qMin(2 * image.width(), available.width()) * 8 / 10,
                   qMin(image.height(), available.height()) * 8 / 10);

    mAnimationTimer = new QTimer(this);
    mAnimationTimer->setInterval(100);

    mSourceView->setObjectName(QStringLiteral("sourceView"));
    mResultView->setObjectName(QStringLiteral("resultView"));
    mZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    mQualityBox->setObjectName(QStringLiteral("qualityBox"));
    mJpegSizeButton->setObjectName(QStringLiteral("jpegSizeButton"));
    mPngSizeButton->setObjectName(QStringLiteral("pngSizeButton"));
    dimensions->setObjectName(QStringLiteral("dimensionsButton"));
    uncompressed->setObjectName(QStringLiteral("uncompressedSizeButton"));
    buttons->setObjectName(QStringLiteral("buttonBox"));

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The slider drives both views directly, while a zoom made in one view reaches the slider and
    // the other view through onZoomChanged. Fast mode lasts as long as the slider is held.
    for (GraphicsView *view : {mSourceView, mResultView}) {
        connect(view, &GraphicsView::zoomChanged, this, &JpegPreviewDialog::onZoomChanged);
        connect(view, &GraphicsView::visualRectChanged, this, &JpegPreviewDialog::onVisualRectChanged);
        connect(mZoomSlider, &ZoomSlider::valueChanged, view, &GraphicsView::setZoom);
        connect(mZoomSlider, &ZoomSlider::sliderPressed, view, &GraphicsView::enterFastMode);
        connect(mZoomSlider, &ZoomSlider::sliderReleased, view, &GraphicsView::leaveFastMode);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    connect(mQualityBox, &CoSliderBox::valueChanged, this, &JpegPreviewDialog::onValueChanged);
    connect(mAnimationTimer, &QTimer::timeout, this, &JpegPreviewDialog::onTimeout);

    createThread();
    unsetCursor();
}

JpegPreviewDialog::~JpegPreviewDialog()
{
    // quit() takes effect once a running process() call has returned, so closing the dialog waits
    // for a JPEG encoding in progress.
    if (mJpegThread) {
        mJpegThread->quit();
        mJpegThread->wait();
    }
    // A PNG still being encoded finishes in the background; the process waits for it
    // at exit.
    if (mPngThread) {
        CleanUpManager::instance()->add(mPngThread);
        mPngThread->quit();
    }
}

// Connecting before the workers are started on their threads is fine: Qt chooses between a direct
// and a queued call at each emit, by the receiver's thread at that moment.
void JpegPreviewDialog::createThread()
{
    mWorker = new Worker(mImage);
    connect(this, &JpegPreviewDialog::processRequested, mWorker, &Worker::process);
    connect(mWorker, &Worker::processed, this, &JpegPreviewDialog::onProcessed);
    mJpegThread = CoSys::startWorkerThread(mWorker);

    mPngWorker = new PngWorker(mImage);
    connect(this, &JpegPreviewDialog::pngProcessRequested, mPngWorker, &PngWorker::process);
    connect(mPngWorker, &PngWorker::processed, this, &JpegPreviewDialog::onPngProcessed);
    mPngThread = CoSys::startWorkerThread(mPngWorker);
}

// Encoding starts here and not in the constructor, so a dialog that is built but not shown costs
// no encoding.
void JpegPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    mAnimationTimer->start();
    processRequest(int(mQualityBox->value()));
    Q_EMIT pngProcessRequested();
}

void JpegPreviewDialog::processRequest(int quality)
{
    if (quality == mResultQuality)
        return;
    // Remembered at once, not when the result arrives, so that the same quality is not requested
    // twice. The size of -1 marks the result as pending.
    mResultQuality = quality;
    mResultSize = -1;
    setCursor(Qt::WaitCursor);
    mJpegSizeButton->setText(JpegQualityFrame::waitingCaptions().first());
    // Stored before the signal goes out, since process returns without work when it finds no
    // request.
    mWorker->addRequest(quality);
    Q_EMIT processRequested();
}

void JpegPreviewDialog::onValueChanged(double value)
{
    // The fraction is cut off here just as in showEvent and onProcessed, so that the comparisons
    // agree: 79.2 and 79.8 are both quality 79.
    processRequest(int(value));
}

void JpegPreviewDialog::onProcessed(int quality, qlonglong size)
{
    unsetCursor();
    // The box may have moved on during the encoding. A result for another quality is dropped, as
    // the newer request brings its own.
    if (int(mQualityBox->value()) != quality)
        return;
    mResultSize = size;
    mJpegSizeButton->setText(CoStringUtil::sizeToString(size));
    const QByteArray file = mWorker->cachedFile(quality);
    if (file.isEmpty())
        return; // dropped from the cache meanwhile: the previous picture stays
    // The picture comes from the encoded file itself, so it shows the losses the file really has.
    // If decoding fails, the previous picture stays.
    IMG::Image decoded;
    decoded.readMem(file, 0u, 0);
    if (!decoded.isNull())
        mResultItem->setImage(decoded.qImage());
}

void JpegPreviewDialog::onPngProcessed(qlonglong size)
{
    mPngSizeButton->setText(CoStringUtil::sizeToString(size));
}

// Runs on every tick, also after the sizes have arrived, so it relies on advanceWaitingCaption to
// leave a text alone that is not a waiting caption.
void JpegPreviewDialog::onTimeout()
{
    JpegQualityFrame::advanceWaitingCaption(mJpegSizeButton);
    JpegQualityFrame::advanceWaitingCaption(mPngSizeButton);
}

void JpegPreviewDialog::onZoomChanged(double zoom)
{
    GraphicsView *other = sender() == mSourceView ? mResultView : mSourceView;
    other->setZoom(zoom);
    mSourceView->setSceneRectWithMargin(mSourceItem->sceneBoundingRect());
    mResultView->setSceneRectWithMargin(mResultItem->sceneBoundingRect());
    if (mZoomSlider->value() != zoom) {
        // Unblocked, valueChanged would call setZoom on both views again from within their own
        // zoom change.
        const QSignalBlocker block(mZoomSlider);
        mZoomSlider->setValue(zoom);
    }
}

void JpegPreviewDialog::onVisualRectChanged(QRectF rect)
{
    GraphicsView *other = sender() == mSourceView ? mResultView : mSourceView;
    // With the signals of both views blocked, the rectangle set on the other view is not sent back
    // here, where it would move the first view in turn.
    const QSignalBlocker blockSource(mSourceView);
    const QSignalBlocker blockResult(mResultView);
    other->setVisualRect(rect);
}

bool JpegPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The filter also sits on the result view and the viewports, but only the source view's own
    // resize counts. Its size() is already the new one when the event arrives, before the view
    // handles it.
    if (watched == mSourceView && event->type() == QEvent::Resize) {
        // The range has to come before the zoom: setZoom clamps to the stored range, and the old
        // one might not admit the new fitting value. Each resize thus drops the user's zoom and
        // fits the picture again.
        updateZoomRange();
        for (GraphicsView *view : {mSourceView, mResultView})
            view->setZoom(mZoomSlider->fitValue());
        mSourceView->centerOn(mSourceItem);
        mResultView->centerOn(mResultItem);
    }
    return QDialog::eventFilter(watched, event);
}

// Measures the source view alone and gives both views the slider's range, so that a zoom copied
// from one to the other is not clamped differently.
void JpegPreviewDialog::updateZoomRange()
{
    const QSizeF scene = mSourceView->graphicsScene()->sceneRect().size();
    mZoomSlider->updateRange(mSourceView->size(), CoSys::scaleFactor(mSourceView),
                             QSize(qRound(scene.width()), qRound(scene.height())));
    for (GraphicsView *view : {mSourceView, mResultView})
        view->setZoomRange(mZoomSlider->minimum(), mZoomSlider->maximum());
}
