#pragma once

#include "IMGImage.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CoWaitingWidget;
class QPropertyAnimation;
class QTimer;
class ThumbnailHandler;
namespace IMG {
class Loader;
}

// The explorer's preview pane: a reduced picture of one file, loaded in the
// background (camera raw, video and audio files through the media previews),
// shown centred and shrunk to fit, cross-faded from the previous one. Requests
// that follow each other faster than the delay are held back, so that running
// through a list with the arrow keys loads only where the user stops; the busy
// overlay shows only for loads that take a while. GUI thread only.
class ThumbnailView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity)

public:
    explicit ThumbnailView(QWidget *parent = nullptr);
    ~ThumbnailView() override;

    void setImagePath(const QString &path);
    QString imagePath() const { return mPreviewPath; }
    void setDelay(int ms);
    int delay() const { return mDelay; }
    void setMaxImageSize(const QSize &size) { mMaxImageSize = size; }
    QSize maxImageSize() const { return mMaxImageSize; }
    float opacity() const { return mOpacity; }
    void setOpacity(float opacity);
    bool waitingWidgetEnagled() const { return mWaitingEnabled; }
    void setWaitingWidgetEnabled(bool enabled) { mWaitingEnabled = enabled; }
    CoWaitingWidget *waitingWidget() const { return mWaiting; }
    // The picture on screen and the one fading out.
    IMG::Image currentImage() const { return mCurrent; }
    IMG::Image previousImage() const { return mPrevious; }
    // The clock of the request delay (milliseconds since the epoch); the system
    // clock unless a test sets another.
    void setClock(const std::function<qint64()> &clock);

public Q_SLOTS:
    void clear();

Q_SIGNALS:
    void loaded(QString path, IMG::Image image);
    void clicked();

protected:
    // Cancels what the loader has queued and asks it for the path.
    virtual void requestLoad(const QString &path);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

protected Q_SLOTS:
    void onImageLoaded(const QString &path, const IMG::Image &image, const QSize &size);

private Q_SLOTS:
    void onTimeout();
    void onAnimationFinished();

private:
    void _load();
    void _startFade();
    qint64 _now() const;

    QString mPreviewPath;
    IMG::Image mCurrent;
    IMG::Image mPrevious;
    float mOpacity = 0.0f;
    float mStartOpacity = 1.0f;
    int mDelay = 500;
    qint64 mLastRequestTime = 0;
    QSize mMaxImageSize{512, 512};
    QTimer *mTimer = nullptr;
    std::unique_ptr<ThumbnailHandler> mHandler;
    IMG::Loader *mLoader = nullptr;
    bool mWaitingEnabled = true;
    CoWaitingWidget *mWaiting = nullptr;
    QPropertyAnimation *mAnimation = nullptr;
    std::function<qint64()> mClock;
};
