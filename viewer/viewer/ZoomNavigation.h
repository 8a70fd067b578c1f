#pragma once

#include "ZoomNavigationWidget.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QWidget>

class CoIconButton;
class QGraphicsScene;
class QPropertyAnimation;

// The drawing of the navigator: the thumbnail darkened except inside the clip
// rectangle, which is framed in white. Works in its own pixels.
class ZoomNavigation_Widget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float opacity READ opacity WRITE setOpacity)

public:
    explicit ZoomNavigation_Widget(QWidget *parent = nullptr);

    void setImage(const QImage &image, const QSizeF &thumbnailSize);
    // A side of 1 pixel or less becomes 1 pixel about the same centre.
    void setClipRect(const QRectF &rect);
    QRectF clipRect() const { return mClipRect; }
    QSizeF thumbnailSize() const { return mThumbnailSize; }
    void setBorderEnabled(bool enabled);
    bool isBorderEnabled() const { return mBorder; }
    float opacity() const { return mOpacity; }
    void setOpacity(float opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap mThumbnail;
    QPixmap mDarkThumbnail;
    QSizeF mThumbnailSize = QSizeF(-1, -1);
    QRectF mClipRect = QRectF(0, 0, 0, 0);
    float mOpacity = 0.5f;
    bool mBorder = false;
};

// The overview navigator that floats over a zoomed picture: a thumbnail of the
// whole content with the visible part framed, which the user drags to move the
// view. A toggle button collapses it to the button alone. It is placed by an anchor
// point and an alignment (by default the anchor is its bottom-right corner) and is
// half transparent until the pointer enters it. It never moves the view itself: it
// reports the dragged rectangle (clipChanged, in content coordinates) and its owner
// hands the new visible rectangle back with setClipRect.
class ZoomNavigation : public ZoomNavigationWidget
{
    Q_OBJECT

public:
    explicit ZoomNavigation(QWidget *parent = nullptr);

    // Enters it as the navigator of the editing screens (ViewerWidgetRegistry).
    static void registerWidget();

    void setViewSize(const QSize &size) override;
    QSize viewSize() const { return mViewSize; }
    QSize sizeHint() const override;
    void setAnchorPoint(int x, int y) override;
    void setAnchorAlignment(Qt::Alignment alignment) override;
    Qt::Alignment anchorAlignment() const { return mAnchorAlignment; }
    // The pixel size a caller should give the thumbnail image.
    QSize thumbnailSize() const;

    // The whole content (in the caller's units), the visible part and a picture of
    // the content. An empty content gives scale 0: nothing but the background is
    // drawn and nothing can be dragged.
    void setContent(const QRectF &content, const QRectF &clip, const QImage &image);
    void setContentFromScene(QGraphicsScene *scene, const QRectF &clip, bool smooth) override;
    // The clip in the drawing widget's pixels; for hit tests a side of 10 pixels
    // or less grows to 11 about its centre.
    QRectF scaledClipRect(bool forHitTest) const;
    double scale() const { return mScale; }
    QRectF contentRect() const { return mContentRect; }
    bool isDragging() const { return mDragging; }

    void updateScale();
    void updateRect(const QRectF &clip);
    void updatePositionAndSize();
    void updateButtonVisibility();

public Q_SLOTS:
    void setClipRect(QRectF clipRect) override;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();

private:
    void _animateOpacity(float from, float to);
    void _setCursor(Qt::CursorShape shape);

    QImage mImage;
    double mScale = 1.0;
    QRectF mContentRect = QRectF(0, 0, 0, 0);
    QSizeF mThumbnailSize = QSizeF(-1, -1);
    QRectF mClipRect = QRectF(0, 0, 0, 0);
    bool mDragging = false;
    QRectF mDragClip;
    QPoint mDragStart;
    bool mHovered = false;
    ZoomNavigation_Widget *mWidget = nullptr;
    QWidget *mButtonHolder = nullptr;
    CoIconButton *mToggleButton = nullptr;
    QSize mViewSize = QSize(102, 102);
    QPoint mAnchorPoint = QPoint(0, 0);
    Qt::Alignment mAnchorAlignment = Qt::AlignRight | Qt::AlignBottom;
    bool mAnchorSet = false;
    QPropertyAnimation *mOpacityAnimation = nullptr;
};
