// Three objects A (bottom), B and C (top) on an object layer, each with a title and
// a one-colour thumbnail of its own, and the mouse and drag events a user's hand
// sends to a list's viewport.
#pragma once

#include "ObjectLayerFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace LayerListTest
{

class TitledObject : public RectObjectItem
{
public:
    TitledObject(const QString &name, const QColor &thumb)
        : RectObjectItem(thumb, false, EditorObjectItem::ShapeItemType)
        , title(name)
        , thumbColor(thumb)
    {
    }
    QString titleText() const override { return title; }
    QImage titleImage(const QSize &size) const override
    {
        ++titleImageCalls;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(thumbColor);
        return image;
    }
    QString title;
    QColor thumbColor;
    mutable int titleImageCalls = 0;
};

struct ThreeObjects {
    ThreeObjects()
    {
        a = add(QStringLiteral("A"), QPointF(100, 100));
        b = add(QStringLiteral("B"), QPointF(200, 150));
        c = add(QStringLiteral("C"), QPointF(300, 200));
    }
    TitledObject *add(const QString &name, const QPointF &pos)
    {
        auto *item = new TitledObject(name, QColor(255, 0, 0));
        item->setRect(QRectF(-40, -20, 80, 40));
        item->setPos(pos);
        layer.layer->addItem(item);
        return item;
    }
    // Stacking order, bottom first, by title.
    QString order() const
    {
        QStringList names;
        for (EditorObjectItem *item : layer.layer->activeItemList(false))
            names << item->titleText();
        return names.join(QString());
    }
    ObjectLayerTest::Layer layer;
    TitledObject *a;
    TitledObject *b;
    TitledObject *c;
};

inline void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget *widget, const QPoint &pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

struct DragResult {
    bool entered = false;
    bool dropped = false;
};

// Enter, move and drop at pos; the drop is sent also when the enter was refused,
// as a misbehaving source might.
inline DragResult dropAt(QWidget *viewport, const QPoint &pos, const QMimeData *data, bool dropRefused = false)
{
    DragResult result;
    QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    result.entered = enter.isAccepted();
    if (!result.entered && !dropRefused)
        return result;
    QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    result.dropped = drop.isAccepted();
    return result;
}

inline QMimeData *layerPayload(const QByteArray &bytes)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/x-lumivandra-layer-dnd"), bytes);
    return data;
}

} // namespace LayerListTest
