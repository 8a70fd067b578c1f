#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QMovie;
class QPropertyAnimation;

// Plays an animated GIF over its owner's area: the animation grows out of the
// rectangle where the still picture was shown to the middle of the bounding
// rectangle while the background darkens, plays there, and shrinks back when the
// user presses Escape, clicks or leaves the player. The owner creates it once as a
// child covering its area and reuses it for every file.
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
    // The animation's target: its size (shrunk to 90 % of the bounding rectangle
    // when larger) centred in the bounding rectangle.
    QRect calculatePaintRect() const;
    QRect paintRect() const { return mPaintRect; }
    QRect startRect() const { return mStartRect; }
    QRect endRect() const { return mEndRect; }

    void setAnimationDuration(int ms);
    // 0 shrunk into the start rectangle, 1 fully shown.
    double factor() const { return mFactor; }
    void setFactor(double factor);

    // Whether the decoder can read the file; without a frame to show (a file it
    // cannot read, or cut short) the player shows a white rectangle.
    bool isMovieValid() const;
    bool isZooming() const;

    // The largest canvas handed to the decoder, in pixels (width times height).
    static qint64 maxCanvasPixels();

public Q_SLOTS:
    void startPlay(const QString &path, const QSize &imageSize, const QRect &startRect);
    void stopPlay();

Q_SIGNALS:
    // The animation has grown to its place and plays.
    void started();
    // The animation has shrunk back and the player is hidden.
    void stopped();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onMovieResized(const QSize &size);
    void onMovieUpdated(const QRect &rect);
    void onAnimationFinished();

private:
    void _finishRunningZoom();
    void _setCursor();

    QMovie *mMovie = nullptr;
    QRect mBoundingRect;
    QRect mPaintRect;
    QSize mImageSize{-1, -1};
    QPropertyAnimation *mAnimation = nullptr;
    double mFactor = 0;
    QRect mStartRect;
    QRect mEndRect;
    // Held weakly: the view that had the focus may be closed while the GIF plays.
    QPointer<QWidget> mFocusWidget;
    bool mPlaying = false;
};
