#pragma once

#include "GraphicsEvent.h"
#include "GraphicsObject.h"

#include <QFrame>
#include <QGraphicsObject>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QVariantMap>

class GraphicsImageItem;
class GraphicsView;
class QGraphicsSceneMouseEvent;

// The line of a drag across the 3D preview, from where the drag began to the
// pointer; on release it reports the drag (commit()), which parameters() gives as
// "size" (the band's size) and "direction" (from the press to the last move). The
// line shows while the pointer is over the view, or within 2 s of showShortly().
class Editor3DRubberBand : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit Editor3DRubberBand(QGraphicsItem *parent = nullptr);

    void setGraphicsView(GraphicsView *view);
    // Places the band at the origin over rect, unturned.
    void setRect(const QRectF &rect);
    QVariantMap parameters() const;
    int mode() const { return mMode; }
    void setMode(int mode);
    void showShortly();
    void enterEvent();
    void leaveEvent();
    // Whether the band took the event; without a view it takes none.
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    bool isLineShown() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void changed();
    void commit();

private Q_SLOTS:
    void onTimeout();

private:
    void setGraphicsViewCursor(Qt::CursorShape shape);
    // Repaints what the line covers from the press point to point.
    void updateLine(const QPointF &point);

    GraphicsView *mView = nullptr;
    QRectF mRect;
    QPointF mPressPoint;
    QPointF mCurrentPoint;
    bool mPressed = false;
    bool mHovered = false;
    int mMode = 1;
    QTimer mShowTimer;
};

// The invisible item over the shown image that carries the drag band.
class Editor3DItem : public GraphicsObject
{
    Q_OBJECT

public:
    Editor3DItem(GraphicsView *view, QGraphicsItem *parent = nullptr);

    // Centres the item and its band on an image of that size.
    void enter(const QSize &imageSize);
    void showRubberBandShortly();
    QVariantMap parameters() const;
    int mode() const;
    void setMode(int mode);
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    void enterEvent();
    void leaveEvent();
    Editor3DRubberBand *rubberBand() const { return mBand; }

    QRectF boundingRect() const override;
    using GraphicsObject::paint;
    void paint(QPainter *painter, const QRectF &exposedRect) override;

Q_SIGNALS:
    void changed();
    void commit();

private Q_SLOTS:
    void onChanged();

private:
    GraphicsView *mView = nullptr;
    Editor3DRubberBand *mBand = nullptr;
    QRectF mRect;
};

// The 3D panels' preview: the photo or the last render fitted into its view (at
// most 95 % of it, never above 100 %, no other zoom), with the drag band over it.
class Editor3DPreviewWdiget : public QFrame, public GraphicsEvent
{
    Q_OBJECT

public:
    explicit Editor3DPreviewWdiget(QWidget *parent = nullptr);

    // Shows a new image and re-arms the band.
    void setImage(const QImage &image);
    // Swaps the shown image only (compare).
    void setPreviewImage(const QImage &image, bool rendered);
    void fitScale(const QSize &viewSize);
    QVariantMap parameters() const;
    QImage image() const { return mImage; }
    GraphicsView *view() const { return mView; }
    Editor3DItem *overlay() const { return mItem; }

    bool eventFilter(QObject *object, QEvent *event) override;
    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

Q_SIGNALS:
    void changed();
    void commit();

private:
    GraphicsView *mView = nullptr;
    GraphicsImageItem *mImageItem = nullptr;
    Editor3DItem *mItem = nullptr;
    QImage mImage;
};
