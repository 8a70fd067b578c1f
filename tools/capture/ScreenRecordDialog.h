#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class AniGifSaver;
class QLabel;
class QPushButton;
class QTemporaryFile;
class QTimer;
namespace FS
{
class PathInfo;
}

// Records what the screen shows through the hole in the middle of this frameless
// frame as an animated GIF in the temporary folder, a frame every 33 ms for at most a
// minute, and shows the finished file in the file manager. The bar below the hole
// moves the frame; its grip resizes it while no recording runs.
class ScreenRecordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ScreenRecordDialog(QWidget *parent);
    ~ScreenRecordDialog() override;

    // The milliseconds since the epoch; the system clock unless a test sets another.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    // Shows a finished file; CoSys::openFinder unless a test sets another.
    using Revealer = std::function<void(const FS::PathInfo &location)>;
    void setRevealer(Revealer revealer);

    bool isRecording() const { return mSaver != nullptr; }
    QString outputPath() const { return mOutputPath; }
    QWidget *captureArea() const { return mCaptureArea; }
    static constexpr int FrameIntervalMs = 33;
    static constexpr qint64 MaximumMs = 60000;

    // The picture of a global rectangle, as the capture tool takes it.
    static QImage captureFrame(const QRect &rect);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onTimeout();

private:
    void start();
    void stop();

    QWidget *mCaptureArea = nullptr;
    QWidget *mBar = nullptr;
    QLabel *mSizeLabel = nullptr;
    QLabel *mTimeLabel = nullptr;
    QPushButton *mStartButton = nullptr;
    QPushButton *mStopButton = nullptr;
    QPushButton *mCloseButton = nullptr;
    QTimer *mTimer = nullptr;
    QPoint mDragPos;
    qint64 mStartTime = 0;
    QString mOutputPath;
    AniGifSaver *mSaver = nullptr;
    std::unique_ptr<QTemporaryFile> mOutput;
    QSize mLogicalSize;
    QSize mFrameSize; // the first frame's size, which every later frame keeps
    Clock mClock;
    Revealer mRevealer;
};
