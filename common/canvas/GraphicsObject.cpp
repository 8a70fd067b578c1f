#include "GraphicsObject.h"

#include "CoSys.h"
#include "GraphicsScene.h"

#include <QGraphicsView>
#include <QPixmapCache>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {
// What the pixmap cache may hold once objects keep their paints there (a 4K screen
// of pixels three times over).
constexpr int kPixmapCacheKb = 96 * 1024;
} // namespace

GraphicsObject::GraphicsObject(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

void GraphicsObject::setOffScreenBufferEnabled(bool enabled)
{
    mOffScreenBufferEnabled = enabled;
    _updateCacheMode();
}

void GraphicsObject::setCompositionMode(QPainter::CompositionMode mode)
{
    if (mode == mCompositionMode)
        return;
    mCompositionMode = mode;
    _updateCacheMode();
    update();
}

void GraphicsObject::setDeviceCacheEnabled(bool enabled)
{
    mDeviceCacheEnabled = enabled;
    _updateCacheMode();
}

void GraphicsObject::_updateCacheMode()
{
    // The buffer is composed onto the cached pixmap, which starts transparent, so the
    // pixmap holds the buffer's pixels as they are; drawn over the scene it gives what
    // the buffer drawn there would. Another composition of the buffer depends on what
    // lies below and cannot be kept.
    const bool cached = mDeviceCacheEnabled && mOffScreenBufferEnabled &&
                        mCompositionMode == QPainter::CompositionMode_SourceOver;
    if (cached) {
        // The cached pixmaps of a view's objects live in the pixmap cache: room for
        // a screen full of them, so that one paint does not push out another's.
        static const bool roomy = [] {
            QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), kPixmapCacheKb));
            return true;
        }();
        Q_UNUSED(roomy)
        // Its moves are heard of (itemChange).
        setFlag(QGraphicsItem::ItemSendsGeometryChanges);
    }
    setCacheMode(cached ? QGraphicsItem::DeviceCoordinateCache : QGraphicsItem::NoCache);
}

QVariant GraphicsObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // What was kept is shown at whole device pixels: moved by a fraction of one it
    // would not match a fresh paint, so the object is painted afresh where it went.
    if (cacheMode() != QGraphicsItem::NoCache &&
        (change == QGraphicsItem::ItemPositionHasChanged || change == QGraphicsItem::ItemTransformHasChanged))
        update();
    return QGraphicsObject::itemChange(change, value);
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
    // Within the object's bounds whatever the scene exposes (a kept paint is exposed
    // with a margin), so that a kept paint holds what a fresh one shows.
    QRectF device = QRectF(t.mapRect(option->exposedRect & boundingRect()).toAlignedRect());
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
