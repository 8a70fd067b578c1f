#pragma once

#include "IMGGifAnimation.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class GifPlayerComposer;
class QPropertyAnimation;
class QThread;
class QTimer;

// Plays an animated GIF over its owner's area: the animation grows out of the
// rectangle where the still picture was shown to the middle of the bounding
// rectangle while the background darkens, plays there, and shrinks back when the
// user presses Escape, clicks or leaves the player. The owner creates it once as a
// child covering its area and reuses it for every file.
//
// The frames come from the GIF store the tabs use (IMG::GifAnimation), composed at
// the size the player shows them (never above the screen's own size, nor above the
// store's canvas bound) on a thread of the player's own, one frame ahead of the one
// on screen; each stays for its stored delay (one below 20 ms for 100 ms, as GIFs are
// commonly played), and the animation repeats as often as the file asks (without
// end, or not at all when it has no looping block), ending on its last frame.
class GifPlayerWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double factor READ factor WRITE setFactor)

public:
    explicit GifPlayerWidget(QWidget *parent = nullptr);
    ~GifPlayerWidget() override;

    // The area the animation is centred in and darkened more strongly.
    void setBoundingRect(const QRect &rect);
    QRect boundingRect() const { return mBoundingRect; }
    // Where the file's still is shown whole, in the player's coordinates: the
    // animation then plays there, fitted and placed as the still is. Empty (as
    // before a first call) for a start from a thumbnail.
    void setStillRect(const QRect &rect);
    QRect stillRect() const { return mStillRect; }
    // The animation's target: the still's rectangle when one is set, else its size
    // (shrunk to 90 % of the bounding rectangle when larger) centred in the
    // bounding rectangle.
    QRect calculatePaintRect() const;
    QRect paintRect() const { return mPaintRect; }
    QRect startRect() const { return mStartRect; }
    QRect endRect() const { return mEndRect; }

    void setAnimationDuration(int ms);
    // 0 shrunk into the start rectangle, 1 fully shown.
    double factor() const { return mFactor; }
    void setFactor(double factor);

    // Whether the file opened as an animation; without one (a file the store cannot
    // read, or a screen above maxCanvasPixels()) the player shows a white rectangle.
    bool isMovieValid() const { return !mGif.isNull(); }
    bool isZooming() const;
    // The size the frames are composed at; invalid without an animation.
    QSize frameSize() const { return mGif.size(); }
    // The frame on screen, and how long it stays (ms).
    int frameIndex() const { return mFrameIndex; }
    static int shownDelay(int storedDelay);

    // The largest logical screen a file may name, in pixels (width times height).
    static qint64 maxCanvasPixels();

public Q_SLOTS:
    void startPlay(const QString &path, const QSize &imageSize, const QRect &startRect);
    void stopPlay();

Q_SIGNALS:
    // The animation has grown to its place and its first frame is shown (or the
    // file gave none), or a stop cut the growing short.
    void started();
    // The animation has shrunk back and the player is hidden.
    void stopped();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onAnimationFinished();
    void onOpened(quint64 generation, IMG::GifAnimation gif);
    void onFrameComposed(quint64 generation, int index, QImage frame);
    void onFrameTimeout();

private:
    // The end of the zoom again, for a new bounding or still rectangle: where the
    // animation stands too unless a zoom runs.
    void _placeEnd();
    void _finishRunningZoom();
    void _setCursor();
    GifPlayerComposer *_composer();
    void _request(int index);
    void _show(int index, const QImage &frame);
    void _maybeStarted();

    QRect mBoundingRect;
    QRect mStillRect;
    QRect mPaintRect;
    QSize mImageSize{-1, -1};
    QPropertyAnimation *mZoom = nullptr;
    double mFactor = 0;
    QRect mStartRect;
    QRect mEndRect;
    // Held weakly: the view that had the focus may be closed while the GIF plays.
    QPointer<QWidget> mFocusWidget;
    bool mPlaying = false;

    IMG::GifAnimation mGif;
    // The file is read (every frame's data walked) on the player's thread: until
    // it has been, the player shows nothing in its place.
    bool mOpening = false;
    // Each playback's frames carry its number; older ones are dropped.
    quint64 mGeneration = 0;
    QImage mFrame;
    int mFrameIndex = -1;
    // The next frame, once composed, until its time comes.
    QImage mNext;
    int mNextIndex = -1;
    bool mDue = false;
    // Passes still to come after the one playing; -1 without end.
    int mRepeatsLeft = 0;
    bool mZoomedIn = false;
    bool mStartedSent = false;
    QTimer *mFrameTimer = nullptr;
    QThread *mThread = nullptr;
    GifPlayerComposer *mComposer = nullptr;
};
