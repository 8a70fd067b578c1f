#pragma once

#include "EditorObjectItem.h"

#include <QColor>
#include <QPointer>

#include <memory>

class EditorObjectImageVector;

namespace IMG
{
class Holder;
}

// The magnifier: a square object showing an enlarged copy of the picture under the
// layer (read through the layer's image holder) around a source point, inside a
// circle ("basic-01", with a ring of the stroke colour), a circle with a soft edge
// ("basic-02") or the mask of an SVG frame file (the frame "x.svg" beside its mask
// "x-m.svg"). The source point is the inner handle: it follows the object's centre
// until the user drags it, then stays at its place in the scene. Where the source
// leaves the picture the magnifier stays transparent. GUI thread only.
class EditorObjectGlassItem : public EditorObjectItem
{
    Q_OBJECT

public:
    // Ranges of the magnifier page, to which values from state maps are held.
    static constexpr int kMinZoom = 50;
    static constexpr int kMaxZoom = 500;
    static constexpr int kMaxStrokeWidth = 100;
    // Frame and mask files larger than this are not read.
    static constexpr qint64 kMaxShapeFileBytes = 4 * 1024 * 1024;

    EditorObjectGlassItem(IMG::Holder *holder, QGraphicsItem *parent);
    ~EditorObjectGlassItem() override;

    int type() const override { return GlassItemType; }

    QString itemName() const override;
    QString titleText() const override;
    QImage titleImage(const QSize &size) const override;

    HandleDrawer *innerHandleDrawer(int index) const override;
    bool innerHandleLine(int index, QPointF &end) const override;
    QPointF innerHandlePos(int index) const override;
    // byUser fixes the source point at pos; otherwise a fixed point takes pos and a
    // following one stays on the centre. zoom is not used.
    void setInnerHandlePos(int index, const QPointF &pos, double zoom, bool byUser) override;
    bool sizeGuideEnabled() const override;
    // Always square: the side follows the width unless only a vertical edge is kept.
    void setRect(const QRectF &rect, Qt::Alignment align = Qt::Alignment()) override;
    // A fixed source point scales with the picture.
    void scaleTo(double factor) override;
    QPainterPath boundingPath(const QSizeF &minSize) const override;
    bool inBoundingPath(const QPointF &itemPos, const QSizeF &minSize) const override;

    // Magnification in percent.
    int zoom() const { return mZoom; }
    void setZoom(int zoom);
    QString shapeFile() const { return mShapeFile; }
    void setShapeFile(const QString &file);
    int strokeWidth() const { return mStrokeWidth; }
    void setStrokeWidth(int width);
    QColor strokeColor() const { return mStrokeColor; }
    void setStrokeColor(const QColor &color);
    bool isPositionChanged() const { return mPositionChanged; }
    // Lets the source point follow the centre again; emits stateChanged() when it
    // was fixed.
    void resetPosition();
    // Loads the frame and mask of an SVG shape file; the built-in shapes need none.
    void updateShapeFile();
    // Whether the frame and the mask of the shape file were loaded.
    bool hasFrame() const;
    bool hasMask() const;

    EditorObjectItem *clone() const override;

protected:
    QRectF onBoundingRect(const QRectF &content) const override;
    void onPaint(QPainter *painter, const QRectF &content, const QRectF &exposed) override;
    void onState(QVariantMap &map, StateType type) const override;
    void onRestoreState(const QVariantMap &map, StateType type) override;

private:
    void _repaint();

    std::unique_ptr<HandleDrawer> mInnerHandleDrawer;
    QPointer<IMG::Holder> mHolder;
    int mZoom = 200;
    QString mShapeFile;
    int mStrokeWidth = 10;
    QColor mStrokeColor = Qt::white;
    QPointF mSourcePoint;
    bool mPositionChanged = false;
    EditorObjectImageVector *mFrameRenderer;
    EditorObjectImageVector *mMaskRenderer;
};
