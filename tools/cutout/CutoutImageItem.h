#pragma once

#include "GraphicsObject.h"
#include "ScaledImageHolder.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QPointer>

class CutoutFilterItem;
class CutoutGridItem;
class CutoutHistory;
class CutoutWidget;
class GraphicsView;
class QGraphicsSceneMouseEvent;
class QKeyEvent;

// The canvas layer of the Cutout tab: the photo (never changed), its mask pair
// (hard, feathered; Alpha8, 255 keeps a pixel), the pending preview pair a tool
// shows before committing, the trim guide, the undo history and the registry of
// the tools by id. Removed pixels are shown in the out colour (transparent: the
// view's pattern shows through); the result is the photo with the mask as alpha,
// cropped to the kept pixels when trim is on. GUI thread only.
class CutoutImageItem : public GraphicsObject
{
    Q_OBJECT

public:
    using ImagePair = QPair<QImage, QImage>;

    // tab may be null (the view is then the scene's first).
    explicit CutoutImageItem(CutoutWidget *tab);
    ~CutoutImageItem() override;

    void paint(QPainter *painter, const QRectF &exposedRect) override;
    QRectF boundingRect() const override { return mImageRect; }

    // Takes ownership; replaces a tool of the same id.
    void addFilterItem(CutoutFilterItem *item);
    // An id that is not registered leaves no tool current.
    void setFilterItem(const QString &id);
    CutoutFilterItem *filterItem() const { return mFilterItem; }
    CutoutFilterItem *filterItem(const QString &id) const { return mFilterItems.value(id); }

    // A premultiplied ARGB32 photo, or a null image to empty the layer.
    void setImage(const QImage &image);
    QImage image() const { return mImage; }

    ImagePair maskImage() const { return mMask; }
    ImagePair maskPreview() const { return mPreview; }
    ImagePair firstMaskImageInHistory() const;
    ImagePair lastMaskImageInHistory() const;
    QImage resultImage() const;
    QImage resultMaskImage() const;
    void sizeInfo(QSize &imageSize, QSize &resultSize) const;
    QRect trimRect() const { return mTrimRect; }
    CutoutGridItem *gridItem() const { return mGridItem; }
    CutoutHistory *history() const { return mHistory; }

    bool blurMask() const { return mBlurMask; }
    bool trimMask() const { return mTrimMask; }
    QColor outColor() const { return mOutColor; }
    void setOutColor(const QColor &color);

    int undoCount() const;
    int redoCount() const;
    void emitHistoryChanged();

    void compareImage(bool on, bool original);
    bool isComparing() const { return mComparing; }
    bool canApply() const;
    void apply();

    void mouseEnter(bool entered);
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    bool keyEvent(QKeyEvent *event);

    double zoom() const { return mZoom; }
    void setZoom(double zoom) { mZoom = zoom; }
    GraphicsView *graphicsView() const;
    void updateGridItem();

    void showWaiting(bool useProgress, int delay);
    void hideWaiting();
    void setWaitingProgress(int value);

Q_SIGNALS:
    void blurMaskChanged();
    void trimMaskChanged();
    void historyChanged(int undoCount, int redoCount, bool hasPreview);

public Q_SLOTS:
    void setBlurMask(bool blur);
    void setTrimMask(bool trim);
    void turnOffBlurTemporary(bool turnOff);
    void undo();
    void undoAll();
    void redo();
    void reverseMask();

private Q_SLOTS:
    void onMaskChanged(QPair<QImage, QImage> imagePair);
    void onMaskPreviewChanged(QPair<QImage, QImage> imagePair);
    void onMaskPreviewUpdated(QPair<QImage, QImage> imagePair, QRect rect);

private:
    void _maskReplaced();
    bool _useBlur() const { return mBlurMask && !mBlurTemporarilyOff; }

    QPointer<CutoutWidget> mTab;
    QHash<QString, CutoutFilterItem *> mFilterItems;
    CutoutFilterItem *mFilterItem = nullptr;
    CutoutGridItem *mGridItem;
    CutoutHistory *mHistory;
    QRectF mImageRect;
    double mZoom = 1.0;
    QImage mImage;
    ImagePair mMask;
    ImagePair mPreview;
    bool mBlurMask = true;
    bool mBlurTemporarilyOff = false;
    bool mTrimMask = true;
    QRect mTrimRect;
    bool mComparing = false;
    ScaledImageHolder mCache;
    QColor mOutColor = QColor(0, 0, 0, 0);
};
