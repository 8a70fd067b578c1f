#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRecursiveMutex>

class CoIconButton;
class CoSliderBox;
class GraphicsImageItem;
class GraphicsView;
class QThread;
class QTimer;
class ZoomSlider;

// The JPEG side of the preview dialog: encodes the newest requested quality; the
// files of the last 12 qualities stay cached, the most recently used last.
class JpegPreviewWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int CacheSize = 12;

    explicit JpegPreviewWorker(const QImage &image);

    void addRequest(int quality);
    // The cached file of a quality (marked as just used), or an empty array.
    QByteArray cachedFile(int quality);
    QList<int> cachedQualities();

public Q_SLOTS:
    void process();

Q_SIGNALS:
    void processed(int quality, qlonglong size);

private:
    // Under the mutex: the position of a quality in the cache moved to the most
    // recent end, or -1.
    int _touch(int quality);

    const QImage mImage;
    QList<int> mRequests;
    QRecursiveMutex mMutex;
    QList<int> mCachedQualities;
    QList<QByteArray> mCachedFiles;
};

// The PNG side of the preview dialog: encodes the image as PNG once.
class JpegPreviewPngWorker : public QObject
{
    Q_OBJECT

public:
    explicit JpegPreviewPngWorker(const QImage &image);

public Q_SLOTS:
    void process();

Q_SIGNALS:
    void processed(qlonglong size);

private:
    const QImage mImage;
};

// Judging a JPEG quality by eye: the image as it is beside the same image after a
// real JPEG round trip at the chosen quality, the two views locked together in zoom
// and scroll position, with the pixel size, the uncompressed size, the size of a
// lossless PNG file and the size of the JPEG file. JPEG encoding runs on one worker
// thread, which keeps the files of the last 12 qualities; the PNG is encoded once on
// another, which is left to finish in the background when the dialog closes.
class JpegPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    using Worker = JpegPreviewWorker;
    using PngWorker = JpegPreviewPngWorker;

    JpegPreviewDialog(const QImage &image, int quality, QWidget *parent = nullptr);
    ~JpegPreviewDialog() override;

    // The last requested quality, and its JPEG size once reported (else -1).
    int resultQuality() const { return mResultQuality; }
    qint64 resultSize() const { return mResultSize; }

    Worker *worker() const { return mWorker; }

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void processRequested();
    void pngProcessRequested();

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onZoomChanged(double zoom);
    void onVisualRectChanged(QRectF rect);
    void onValueChanged(double value);
    void onProcessed(int quality, qlonglong size);
    void onPngProcessed(qlonglong size);
    void onTimeout();

private:
    void createThread();
    void processRequest(int quality);
    void updateZoomRange();

    GraphicsView *mSourceView;
    GraphicsImageItem *mSourceItem;
    GraphicsView *mResultView;
    GraphicsImageItem *mResultItem;
    ZoomSlider *mZoomSlider;
    CoSliderBox *mQualityBox;
    CoIconButton *mJpegSizeButton;
    CoIconButton *mPngSizeButton;
    QImage mImage;
    int mResultQuality = -1;
    qint64 mResultSize = -1;
    QTimer *mAnimationTimer;
    QPointer<QThread> mJpegThread;
    Worker *mWorker = nullptr;
    QPointer<QThread> mPngThread;
    PngWorker *mPngWorker = nullptr;
};
