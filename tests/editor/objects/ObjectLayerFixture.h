// An object layer over a 400 x 300 picture in a view of its own, objects of the
// tests' plain kind to put on it, and that kind entered as the layer's "shape"
// kind while a test needs to read objects back.
#pragma once

#include "CoResource.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectKindRegistry.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "RectObjectItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

#include <memory>

namespace ObjectLayerTest
{

// The theme images (handles, cursors) come from the program's bundle.
inline bool loadBundle()
{
    return CoResource::loadBinaryResource(CoResource::defaultBundlePath());
}

struct Layer {
    explicit Layer(const QRectF &imageRect = QRectF(0, 0, 400, 300))
    {
        view.resize(600, 500);
        view.setZoomRange(0.01, 32);
        view.setZoom(1);
        view.graphicsScene()->setSceneRect(imageRect.adjusted(-100, -100, 100, 100));
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(imageRect);
        layer->enter();
    }

    GraphicsView view;
    EditorObjectControlItem *layer;
};

// A new object of the plain kind standing in for shapes, centred at pos.
inline RectObjectItem *object(const QPointF &pos, const QRectF &rect = QRectF(-50, -25, 100, 50),
    const QColor &fill = QColor(230, 90, 40), bool lineLike = false)
{
    auto *item = new RectObjectItem(fill, lineLike, EditorObjectItem::ShapeItemType);
    item->setRect(rect);
    item->setPos(pos);
    return item;
}

// Enters the plain kind as the "shape" kind for the life of the object.
class ShapeKind
{
public:
    ShapeKind()
    {
        mPrevious = EditorObjectKindRegistry::setConstructor(
            QStringLiteral("shape"), [this](const QVariantMap &, IMG::Holder *holder) {
                ++made;
                lastHolder = holder;
                return new RectObjectItem(QColor(230, 90, 40), false, EditorObjectItem::ShapeItemType);
            });
    }
    ~ShapeKind() { EditorObjectKindRegistry::setConstructor(QStringLiteral("shape"), mPrevious); }
    int made = 0;
    IMG::Holder *lastHolder = nullptr;

private:
    EditorObjectKindRegistry::Constructor mPrevious;
};

inline void sendMouse(EditorObjectControlItem *layer, QEvent::Type type, const QPointF &scenePos,
    Qt::MouseButtons buttons, bool *consumed = nullptr)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePos);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    const bool taken = layer->mouseEvent(&event);
    if (consumed)
        *consumed = taken;
}

} // namespace ObjectLayerTest
