#pragma once

#include "IMGImage.h"
#include "ImageZoomViewImageData.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class CoIconButton;
class ImageZoomViewDelegate;
class ImageZoomViewLoader;
class ImageZoomViewReducer;
class QLabel;
class QMovie;
class QPropertyAnimation;
class QThread;
class QTimer;

// Shows one image at a time, zoomable and scrollable, with six fit modes, animated
// zoom, transitions between consecutive images ("none", "slide", "fade"), a loading
// indicator that appears after 500 ms, a failure icon with a line saying why (a
// file that cannot be read, or one that decodes damaged) and a selection marking. The
// images come decoded from an ImageZoomViewLoader (its own, or one shared by several
// views); the view never decodes. A large picture comes as a copy fitted to the
// screens and is laid out at its own size; zoomed in beyond the copy, the view asks
// the loader for the full size, which then replaces the copy where the view stands.
// A picture too large to preview is laid out at its size with the failure look
// until a zoom in on it asks for its full size, which then loads where the view
// stands.
//
// Scales are integers in hundredths of a percent (10000: one image pixel per view
// pixel); the clip is the visible part of the image in image pixels. The user drags
// the image, zooms with the wheel, keys and gestures, and may pull it up to 64 pixels
// beyond an edge: on an axis set to turn, a release beyond 62 pixels asks the owner
// for the previous or next image (horizontalTurned, verticalTurned).
class ImageZoomView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double transition READ transition WRITE setTransition)
    Q_PROPERTY(int animationScale READ animationScale WRITE setAnimationScale)
    Q_PROPERTY(QPointF overScroll READ overScroll WRITE setOverScroll)
    Q_PROPERTY(QPointF animationScroll READ animationScroll WRITE setAnimationScroll)

public:
    enum FitMode { FitNone = -1, FitScreen = 0, FitWidth = 1, FitHeight = 2, FitScreenFull = 3, FitSmart = 4, FitOriginal = 5 };
    enum BounceMode { NoBounce = 0, Bounce = 1, BounceTurn = 2 };

    // Over-scroll reaches at most this many view pixels; a release from this far
    // on a turning axis turns.
    static constexpr int kOverScrollLimit = 64;
    static constexpr int kTurnDistance = 62;

    explicit ImageZoomView(QWidget *parent = nullptr);
    ~ImageZoomView() override;

    void setLoader(ImageZoomViewLoader *loader);
    ImageZoomViewLoader *loader() const { return mLoader; }
    void loadImages(const QList<QString> &paths);
    // The first path is the file on screen, those ahead are decoded in advance; see
    // ImageZoomViewLoader.
    void loadImagesCurrentFirst(const QList<QString> &paths, const QList<QString> &ahead = QList<QString>());
    void loadImage(const QString &path);
    void unloadImage(const QString &path);

    // The newest image asked for, also while the transition to it still runs.
    QString imagePath() const;
    // Shows the loader's image of the path; a positive or negative direction runs
    // the transition from the left or the right, 0 shows it at once.
    virtual void setImagePath(const QString &path, int direction);

    int contentWidth() const;
    int contentHeight() const;
    int scale() const;
    int minScale() const;
    int maxScale() const;
    int fitScale() const;
    int fitSmartScale() const;
    QRectF clipRect() const;
    // Where the image on screen stands in the view, whole: as painted while all of
    // it is in view, else (zoomed in past the view) fitted as it opens, in the
    // middle of the view. Empty without an image's pixels.
    QRect shownImageRect() const;
    QImage thumbnail(int width, int height) const;
    void setSmartFitAmount(int amount);

    QString transitionEffect() const { return mEffect; }
    void setTransitionEffect(const QString &effect);
    bool toggleTransitionEffect();
    static QStringList transitionEffectList();
    static QString fixTransitionEffect(const QString &effect);
    int transitionDuration() const { return mTransitionDuration; }
    void setTransitionDuration(int ms);

    // The stored fit mode while the scale is at most 10 % below its scale, else -1.
    int fitMode() const;

    double transition() const { return mTransition; }
    void setTransition(double value);
    int animationScale() const { return mAnimationScale; }
    void setAnimationScale(int value);

    void updateScale(int scale, int vw, int vh, int anchorX, int anchorY, bool forceUpdate);
    void updateDelegate();
    void setDelegate(ImageZoomViewDelegate *delegate, int direction);
    void updateInitialScale(ImageZoomViewDelegate *delegate, int fitMode);
    void paintDelegate(QPainter *painter, ImageZoomViewDelegate *delegate, bool withOverScroll);

    bool isSelected() const { return mSelected; }
    bool isFastMode() const { return mFastMode; }
    void showLoadingLabel();
    void hideLoadingLabel();

    // ---- input
    void setBounceMode(BounceMode horizontal, BounceMode vertical);
    BounceMode horizontalBounceMode() const { return mBounceH; }
    BounceMode verticalBounceMode() const { return mBounceV; }
    bool processKeyPress(int key);
    bool processKeyRelease(int key);
    QPointF overScroll() const { return mOverScroll; }
    void setOverScroll(const QPointF &point);
    QPointF animationScroll() const { return mAnimationScroll; }
    void setAnimationScroll(const QPointF &point);
    void updateOverScroll(double &dx, double &dy);
    void startOverScroll();
    void stopOverScroll();

public Q_SLOTS:
    void setScale(int value);
    void setScaleToFit(int fitMode);
    void setScaleAnimated(int scale);
    void setClipRect(QRectF rect);
    void enterFastMode();
    void leaveFastMode();
    void setFastMode(bool isFastMode);
    void setSelected(bool selected);
    void setScaleUnderMouse(int value);
    void setScrollAnimated(double dx, double dy);
    void scrollView(double dx, double dy);

Q_SIGNALS:
    void currentImageChanged(QString path, IMG::Image image);
    void contentChanged(int width, int height);
    void scaleChanged(int value);
    void scaleRangeChanged(int minScale, int maxScale, int scale);
    void clipChanged(QRectF rect);
    void fitModeChanged(int fitMode);
    void scaleUnderMouseChanged(int value);
    void horizontalTurned(int dir);
    void verticalTurned(int dir);
    void tap(Qt::MouseButton button);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Back on screen (its tab, the loupe or full screen shown again): what changed on
    // disk meanwhile is read again.
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onImageLoaded(ImageZoomViewImageData data);
    void onFullSizeLoaded(ImageZoomViewImageData data);
    void onLoaderDestroyed(QObject *object);
    void onLoadingTimerTimeout();
    void onTransitionAnimationFinished();
    void onScaleAnimationFinished();
    void onOverScrollAnimationFinished();
    void onScrollAnimationFinished();
    void onReduced(int slot, quint64 id, QImage copy);

private:
    void _fillDelegate(ImageZoomViewDelegate *delegate, const ImageZoomViewImageData &data, bool loading);
    void _followIndicators(const ImageZoomViewDelegate *delegate);
    void _placeFailureLook();
    void _emitRange();
    void _preRender(ImageZoomViewDelegate *delegate, QImage &target, bool background);
    void _requestCopy(ImageZoomViewDelegate *delegate, double scale);
    void _clearDelegate(ImageZoomViewDelegate *delegate);
    int _slotOf(const ImageZoomViewDelegate *delegate) const;
    void _scrollByView(double dx, double dy);
    void _drawOverScroll(QPainter *painter);
    void _keyFit(int fitMode, bool toEdge);
    // A zoom in (to target) beyond the fit on a picture refused for the preview asks
    // the loader for its full size; the picture then loads where the view stands.
    void _askFullSize(int target);
    void _askFullSizeWhereZoomed();

    // indicators
    QMovie *mLoadingMovie = nullptr;
    QLabel *mLoadingLabel = nullptr;
    QTimer *mLoadingTimer = nullptr;
    CoIconButton *mFailedIcon = nullptr;
    QLabel *mFailedText = nullptr;
    // Says at the bottom that the picture shown was read smaller than it is.
    QLabel *mNoteText = nullptr;

    ImageZoomViewLoader *mLoader = nullptr;

    ImageZoomViewDelegate *mDelegates[3] = {nullptr, nullptr, nullptr};
    int mRing = 0;
    ImageZoomViewDelegate *mCurrent = nullptr;
    ImageZoomViewDelegate *mIncoming = nullptr;

    int mFitMode = FitSmart;
    double mTransition = 0;
    int mDirection = 0;
    int mAnimationScale = 0;
    QString mEffect = QStringLiteral("fade");
    QString mRememberedEffect = QStringLiteral("fade");
    int mTransitionDuration = 350;
    bool mJustFinished = false;
    bool mSelected = false;
    bool mOutgoingPreRendered = false;
    bool mIncomingPreRendered = false;
    bool mFastMode = false;
    QImage mOutgoingImage;
    QImage mIncomingImage;

    QPropertyAnimation *mTransitionAnimation = nullptr;
    QPropertyAnimation *mScaleAnimation = nullptr;
    // The image edges that the running scale animation holds at the view's edges.
    Qt::Edges mScaleEdges;
    QPropertyAnimation *mOverScrollAnimation = nullptr;
    QPropertyAnimation *mScrollAnimation = nullptr;

    // reduced copies, made on a worker thread started on first use
    QThread *mReduceThread = nullptr;
    ImageZoomViewReducer *mReducer = nullptr;
    quint64 mReduceId = 0;

    // input
    bool mPressed = false;
    QPoint mLastPos;
    bool mTapCandidate = false;
    QPoint mPressPos;
    BounceMode mBounceH = NoBounce;
    BounceMode mBounceV = NoBounce;
    bool mOverScrollActive = false;
    bool mAtLeft = false;
    bool mAtRight = false;
    bool mAtTop = false;
    bool mAtBottom = false;
    bool mAxisDecided = false;
    int mTurnH = 0;
    int mTurnV = 0;
    QPointF mOverScroll;
    QSize mArrowSize;
    QPixmap mPrevArrow;
    QPixmap mNextArrow;
    float mWheelRemainderH = 0;
    float mWheelRemainderV = 0;
    // Angle delta of a mouse wheel gathered toward a whole notch (120).
    int mWheelNotch = 0;
    QPointF mAnimationScroll;
};
