#include "GraphicsObject.h"

#include "CoSys.h"
#include "GraphicsScene.h"

#include <QGraphicsView>
#include <QStyleOptionGraphicsItem>
#include <cmath>

GraphicsObject::GraphicsObject(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

void GraphicsObject::setOffScreenBufferEnabled(bool enabled)
{
    mOffScreenBufferEnabled = enabled;
}

void GraphicsObject::setCompositionMode(QPainter::CompositionMode mode)
{
    if (mode == mCompositionMode)
        return;
    mCompositionMode = mode;
    update();
}

double GraphicsObject::scaleOfView() const
{
    const QGraphicsScene *s = scene();
    if (!s || s->views().isEmpty())
        return 1;
    const QGraphicsView *view = s->views().first();
    const double f = CoSys::scaleFactor(view);
    const QTransform t = view->transform();
    return qMin(t.m11() * f, t.m22() * f);
}

void GraphicsObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    auto *graphicsScene = qobject_cast<GraphicsScene *>(scene());
    if (!mOffScreenBufferEnabled || !graphicsScene) {
        paint(painter, option->exposedRect);
        return;
    }
    const QList<QGraphicsView *> views = graphicsScene->views();
    const double f = views.isEmpty() ? 1.0 : CoSys::scaleFactor(views.first());
    const QTransform t = painter->transform();
    QRectF device = QRectF(t.mapRect(option->exposedRect).toAlignedRect());
    // Only what lands on the painted image or widget is seen: an item far larger than
    // it (a scene rendered into a picture exposes whole items) needs no buffer beyond.
    const QPaintDevice *target = painter->device();
    const int type = target ? target->devType() : QInternal::UnknownDevice;
    if (type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget) {
        const double ratio = type == QInternal::Widget ? 1.0 : target->devicePixelRatioF();
        device &= QRectF(0, 0, target->width() / ratio, target->height() / ratio);
    }
    const QSize bufferSize(qRound(device.width() * f), qRound(device.height() * f));
    if (bufferSize.width() <= 0 || bufferSize.height() <= 0)
        return;
    QImage *buffer = graphicsScene->offScreenBuffer(bufferSize);
    const QRectF exposed = t.inverted().mapRect(device).intersected(boundingRect());
    QPainter inner(buffer);
    inner.setCompositionMode(QPainter::CompositionMode_Clear);
    inner.fillRect(QRect(QPoint(0, 0), bufferSize), Qt::transparent);
    inner.setCompositionMode(QPainter::CompositionMode_SourceOver);
    inner.setRenderHints(painter->renderHints());
    inner.scale(f, f);
    inner.translate(-device.x(), -device.y());
    inner.setTransform(t, true);
    paint(&inner, exposed);
    inner.end();

    if (mCompositionMode != QPainter::CompositionMode_SourceOver)
        painter->setCompositionMode(mCompositionMode);
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(device, *buffer, QRectF(0, 0, device.width() * f, device.height() * f));
}
