#pragma once

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>

#include <functional>

class CoIconButton;
class CoSliderBox;
class QAbstractButton;
class QLabel;
class QThread;
class QTimer;

// The JPEG sizes of a quality frame, computed on the frame's thread: only the
// newest of the waiting requests is encoded, and a result is reported only when no
// newer one waits.
class JpegQualityFrameWorker : public QObject
{
    Q_OBJECT

public:
    explicit JpegQualityFrameWorker(const QImage &image);

    // Queued by the frame; the quality is put in with addRequest first.
    void addRequest(int quality);

public Q_SLOTS:
    void process();

Q_SIGNALS:
    void calculated(int quality, qlonglong size);

private:
    const QImage mImage;
    QList<int> mRequests;
    QHash<int, qint64> mSizeCache;
    QMutex mMutex;
};

// The JPEG quality control (1 to 100) with the size of the JPEG file at that
// quality, found by encoding the actual image in memory on a worker thread of the
// frame, and a button that opens the JPEG preview. Sizes follow the quality by
// themselves, whatever the image's size; while one is computed the size button
// shows a waiting animation. Each quality is encoded at most once per frame.
class JpegQualityFrame : public QFrame
{
    Q_OBJECT

public:
    using Worker = JpegQualityFrameWorker;

    explicit JpegQualityFrame(QWidget *parent = nullptr);
    ~JpegQualityFrame() override;

    int value() const;
    // As a change by the user: an estimate is requested and valueChanged follows.
    void setValue(int value);
    // The image whose JPEG size is estimated; given once, before the first estimate.
    void setImage(const QImage &image);

    // Null until the first estimate is requested.
    Worker *worker() const { return mWorker; }

    // Encodes the picture as the estimate and the preview do: in memory, without
    // metadata, quality -1 for the encoder's default. Any thread.
    static QByteArray encode(const QImage &image, const QString &format, int quality);
    // Tests only: hears every encode call first, on the encoding thread.
    static void setEncodeHookForTesting(std::function<void(const QString &format, int quality)> hook);

    // The captions of the waiting animation, in their order, and the step that
    // moves a button showing one of them on to the next (other captions stay).
    static const QStringList &waitingCaptions();
    static void advanceWaitingCaption(QAbstractButton *button);
    // The quality control and its explanation, as the frame and the preview show them.
    static CoSliderBox *newQualityBox(int minimumSliderWidth);
    static QLabel *newDescriptionLabel();

Q_SIGNALS:
    void valueChanged(int value);
    void processRequested();

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onValueChanged(double value);
    void onCalculated(int quality, qlonglong size);
    void onTimeout();

private:
    void updateButtonVisibility();
    void requestToWorker();
    void createThread();
    void _setWaitCursor(bool waiting);

    CoSliderBox *mSliderBox;
    CoIconButton *mSizeButton;
    CoIconButton *mPreviewButton;
    bool mEstimationEnabled = false;
    int mLastRequestedQuality = -1;
    QImage mImage;
    QTimer *mAnimationTimer;
    QThread *mThread = nullptr;
    Worker *mWorker = nullptr;
    bool mWaitCursor = false;
};
