#pragma once

#include "GraphicsEvent.h"
#include "GraphicsObject.h"

#include <QFrame>
#include <QImage>
#include <QVariantMap>

class EditorStretchRubberBand;
class GraphicsImageItem;
class GraphicsView;

// The canvas item that carries the stretch band and gives it the image's rectangle,
// centred on the origin. It paints nothing itself.
class EditorStretchItem : public GraphicsObject
{
    Q_OBJECT

public:
    EditorStretchItem(GraphicsView *view, QGraphicsItem *parent = nullptr);

    EditorStretchRubberBand *rubberBand() const { return mBand; }
    // Gives the band the rectangle of an image of this size, at the default lines.
    void enter(const QSize &size);
    void leave();
    void showBand(bool show);
    // Images kept for a caller that marks bands on a pair of pictures.
    void setImage(const QImage &first, const QImage &second);

    int mode() const;
    void setMode(int mode);
    void setBand(const QVariantMap &band);
    void showRubberBandShortly();
    QVariantMap parameters() const;

    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    void enterEvent(QEvent *event);
    void leaveEvent(QEvent *event);

    QRectF boundingRect() const override;
    using GraphicsObject::paint;
    void paint(QPainter *painter, const QRectF &exposedRect) override;

public Q_SLOTS:
    void onChanged();

Q_SIGNALS:
    void changed();
    void commit();

private:
    GraphicsView *mView;
    QRectF mRect;
    QImage mFirst;
    QImage mSecond;
    EditorStretchRubberBand *mBand;
};

// The stretch panel's preview: one image always fitted to the widget (no zooming,
// no drag scrolling) with the stretch band over it.
class EditorStretchPreviewWidget : public QFrame, public GraphicsEvent
{
    Q_OBJECT

public:
    explicit EditorStretchPreviewWidget(QWidget *parent = nullptr);
    ~EditorStretchPreviewWidget() override;

    GraphicsView *view() const { return mView; }
    GraphicsImageItem *imageItem() const { return mImageItem; }
    EditorStretchItem *stretchItem() const { return mStretchItem; }
    EditorStretchRubberBand *rubberBand() const;

    // Shows the image with the band at its default lines.
    void setImage(const QImage &image);
    // Shows the image and keeps the band.
    void setPreviewImage(const QImage &image, bool);
    void fitScale(const QSize &size);
    QImage image() const { return mImage; }
    QVariantMap parameters() const;
    void setBand(const QVariantMap &band);
    void setMode(int mode);
    void reset();

    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

public Q_SLOTS:
    void onShow();

Q_SIGNALS:
    void changed();
    void commit();

private:
    void showImage();

    GraphicsView *mView;
    GraphicsImageItem *mImageItem;
    EditorStretchItem *mStretchItem;
    QImage mImage;
};
