/*
 * Turns an area pointer into its editing context through one registered function, and answers the
 * few questions that the context's virtual parts suffice for. Until setResolver has run, of() and
 * widgetOf() give null for every area.
 */
#include "EditorToolContext.h"

#include "EditorImageItem.h"
#include "EditorObjectLayer.h"

#include <QPointF>

#include <cmath>

namespace {

// Constant-initialised, so a resolver set while another source file initialises its statics is not
// overwritten afterwards.
EditorToolContext::Resolver gResolver = nullptr;

} // namespace

EditorToolContext *EditorToolContext::of(EditorArea *area)
{
    return area && gResolver ? gResolver(area) : nullptr;
}

QWidget *EditorToolContext::widgetOf(EditorArea *area)
{
    EditorToolContext *context = of(area);
    return context ? context->contextWidget() : nullptr;
}

bool EditorToolContext::setResolver(Resolver resolver)
{
    // The constant result lets a static variable's initialiser make this call.
    gResolver = resolver;
    return true;
}

EditorToolContext::~EditorToolContext() = default;

QVariant EditorToolContext::imagePosition(const QPointF &scenePos)
{
    // std::round takes halves away from zero, as a read-out of pixel positions should.
    const QPointF p(std::round(scenePos.x()), std::round(scenePos.y()));
    EditorImageItem *item = imageItem();
    if (!item->boundingRect().contains(p))
        return QVariant();
    const QRectF image = item->imageRect();
    // Both terms are rounded before subtracting: a left edge at 10.4 and a scene x of 12.6 give 13
    // - 10 = 3.
    return QPoint(int(p.x() - std::round(image.left())), int(p.y() - std::round(image.top())));
}

bool EditorToolContext::objectLayerVisible() const
{
    EditorObjectLayer *layer = objectControlItem();
    return layer && layer->isVisible();
}

bool EditorToolContext::setObjectLayerVisible(bool visible)
{
    EditorObjectLayer *layer = objectControlItem();
    if (!layer)
        return false;
    const bool was = layer->isVisible();
    layer->setVisible(visible);
    return was;
}
