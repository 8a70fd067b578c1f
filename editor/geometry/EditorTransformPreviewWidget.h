#pragma once

#include "GraphicsEvent.h"
#include "GraphicsObject.h"

#include <QFrame>
#include <QImage>
#include <QVariantMap>

class EditorTransformGrid;
class EditorTransformRubberBand;
class GraphicsImageItem;
class GraphicsView;

// The canvas item that carries the transform band and lays it out on the working
// rectangle, centred on the origin. It paints nothing itself.
class EditorTransformItem : public GraphicsObject
{
    Q_OBJECT

public:
    EditorTransformItem(GraphicsView *view, QGraphicsItem *parent = nullptr);

    EditorTransformRubberBand *rubberBand() const { return mBand; }
    int mode() const;
    void setMode(int mode);
    QVariantMap parameters() const;
    // Images kept for a caller that marks shapes on a pair of pictures.
    void setImage(const QImage &first, const QImage &second);
    void setKeepOriginal(bool keep);
    void showRubberBandShortly();
    void setBand(const QVariantMap &band);
    void setImageSize(const QSize &size);
    // Lays the band out on the centred rectangle of size (a laid-out shape stays).
    void enter(const QSize &size);
    QSizeF getSize();
    void setDefault();
    void showBand(bool show);
    void leave();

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
    EditorTransformRubberBand *mBand;
    QImage mFirst;
    QImage mSecond;
    QRectF mRect;
};

// The canvas of the free transform (and of the warp and scissor-cut panels): the
// image its owner hands it, centred, the thirds grid and the band on top. The zoom
// is fixed so that the image and the whole shape stay in view, never above 100 %.
// The widget processes no pixels: it relays the band's changes and commits to its
// owner, which renders and hands the result back.
class EditorTransformPreviewWidget : public QFrame, public GraphicsEvent
{
    Q_OBJECT

public:
    explicit EditorTransformPreviewWidget(QWidget *parent = nullptr);
    ~EditorTransformPreviewWidget() override;

    // The working size on which the band's rectangle is laid out; written by the
    // owner before the first setImage and kept while results of other sizes show.
    QSize orgSize = QSize(-1, -1);

    GraphicsView *view() const { return mView; }
    GraphicsImageItem *imageItem() const { return mImageItem; }
    EditorTransformGrid *grid() const { return mGrid; }
    EditorTransformItem *transformItem() const { return mItem; }
    EditorTransformRubberBand *rubberBand() const;
    QImage image() const { return mImage; }

    // Shows the image, lays the band out (keeping its shape) and flashes its handles.
    void setImage(const QImage &image);
    // Shows the image and leaves the band as it is.
    void setPreviewImage(const QImage &image, bool processed);
    void setKeepOriginal(bool keep);
    void setShowGrid(bool show);
    void setDefault();
    QVariantMap parameters() const;
    void setMode(int mode);
    void setBand(const QVariantMap &band);
    void reset();
    void fitScale(const QSize &size);

    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

Q_SIGNALS:
    void changed();
    void commit();

private:
    void showImage();

    GraphicsView *mView;
    GraphicsImageItem *mImageItem;
    EditorTransformGrid *mGrid;
    EditorTransformItem *mItem;
    QImage mImage;
};
