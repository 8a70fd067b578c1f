/*
 * Passes key presses and releases and mouse presses, moves and releases to the listener, and on to
 * the items only if the listener leaves them ignored. It also lends out one image for buffered
 * painting; each borrower must clear the part it uses and finish before the next one asks.
 */
#include "GraphicsScene.h"

#include "GraphicsEvent.h"

#include <QGraphicsItem>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

GraphicsScene::GraphicsScene(QObject *parent)
    : QGraphicsScene(parent)
{
    setBackgroundBrush(Qt::NoBrush);
}

void GraphicsScene::setEventListener(GraphicsEvent *listener)
{
    mListener = listener;
}

void GraphicsScene::updateAllItems()
{
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all)
        item->update();
}

QImage *GraphicsScene::offScreenBuffer(const QSize &size)
{
    // Each dimension grows by itself: a buffer of 800 by 300 asked for 400 by 600 becomes 800 by
    // 600. The new image has undefined pixels.
    if (mBuffer.width() < size.width() || mBuffer.height() < size.height())
        mBuffer = QImage(qMax(mBuffer.width(), size.width()), qMax(mBuffer.height(), size.height()),
                         QImage::Format_ARGB32_Premultiplied);
    return &mBuffer;
}

void GraphicsScene::clearOffScreenBuffer()
{
    mBuffer = QImage();
}

// The listener sees the event first; one that accepts it keeps it from the items.
bool GraphicsScene::_offerKey(QKeyEvent *event)
{
    // Events can arrive already accepted, so the flag is cleared first; with no listener it stays
    // cleared and the items get the event.
    event->ignore();
    if (mListener)
        mListener->sceneKeyEvent(event);
    return event->isAccepted();
}

bool GraphicsScene::_offerMouse(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
    if (mListener)
        mListener->sceneMouseEvent(event);
    return event->isAccepted();
}

void GraphicsScene::keyPressEvent(QKeyEvent *event)
{
    if (!_offerKey(event))
        QGraphicsScene::keyPressEvent(event);
}

void GraphicsScene::keyReleaseEvent(QKeyEvent *event)
{
    if (!_offerKey(event))
        QGraphicsScene::keyReleaseEvent(event);
}

void GraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!_offerMouse(event))
        QGraphicsScene::mousePressEvent(event);
}

void GraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!_offerMouse(event))
        QGraphicsScene::mouseMoveEvent(event);
}

void GraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!_offerMouse(event))
        QGraphicsScene::mouseReleaseEvent(event);
}
