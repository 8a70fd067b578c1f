#pragma once

#include "GraphicsEvent.h"

#include <QFrame>
#include <QImage>

class EditorImageItem;
class GraphicsView;

// A picture always fitted to the widget (no zooming, no drag scrolling), drawn by
// an image item with its background fill on, so that the transparent parts of a
// result show a faint white. The scissor cut shows its result in it.
class EditorImagePreviewWidget : public QFrame, public GraphicsEvent
{
    Q_OBJECT

public:
    explicit EditorImagePreviewWidget(QWidget *parent = nullptr);
    ~EditorImagePreviewWidget() override;

    GraphicsView *view() const { return mView; }
    EditorImageItem *imageItem() const { return mImageItem; }
    QImage image() const;

    void setImage(const QImage &image);
    void setPreviewImage(const QImage &image, bool);
    // Fits the picture into size with a 5 % margin, never above 100 %.
    void fitScale(const QSize &size);

    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    GraphicsView *mView;
    EditorImageItem *mImageItem;
};
