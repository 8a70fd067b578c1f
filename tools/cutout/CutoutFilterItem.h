#pragma once

#include "GraphicsObject.h"

#include <QImage>
#include <QPair>
#include <QRect>

class CutoutImageItem;
class GraphicsView;
class QGraphicsSceneMouseEvent;
class QKeyEvent;

// The base of the cut-out tools: a canvas item over the image layer (its graphics
// parent) that reports masks through its three signals only. A tool is kept by the
// layer under its id, which also names its action.
class CutoutFilterItem : public GraphicsObject
{
    Q_OBJECT

public:
    using ImagePair = QPair<QImage, QImage>;

    explicit CutoutFilterItem(CutoutImageItem *imageItem);

    void paint(QPainter *painter, const QRectF &exposedRect) override = 0;
    virtual QString id() const = 0;
    virtual bool canApply() const { return false; }
    QRectF boundingRect() const override { return mItemRect; }
    virtual void mouseEnter(bool entered) {}
    // True when the tool handled the event.
    virtual bool mouseEvent(QGraphicsSceneMouseEvent *event) { return false; }
    virtual bool keyEvent(QKeyEvent *event) { return false; }

    CutoutImageItem *imageItem() const { return mImageItem; }
    QImage image() const;
    QSize imageSize() const;
    QRectF imageRect() const;
    double zoom() const;
    ImagePair maskImage() const;
    ImagePair firstMaskImageInHistory() const;
    ImagePair lastMaskImageInHistory() const;
    GraphicsView *graphicsView() const;

Q_SIGNALS:
    void maskChanged(QPair<QImage, QImage> imagePair);
    void maskPreviewChanged(QPair<QImage, QImage> imagePair);
    void maskPreviewUpdated(QPair<QImage, QImage> imagePair, QRect rect);

public Q_SLOTS:
    virtual void enter() {}
    virtual void leave() {}
    virtual void apply() {}
    virtual void compare(bool on, bool original) {}
    virtual void imageChanged();
    virtual void maskImageChanged() {}
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void setWaitingProgress(int value);
    void turnOffBlurTemporary(bool turnOff);

private:
    CutoutImageItem *mImageItem;
    QRectF mItemRect;
};
