#pragma once

// A small object kind for driving the object base: its content is its rectangle,
// filled with one colour (through the perspective quad when there is one), and its
// shadow's silhouette is that rectangle in black. Its kind keys are "fill" and the
// shadow's mode, radius, offset and length. It can stand in for a kind of the
// layer's table by its graphics item type, and paint an ellipse in its rectangle.
#include "EditorObjectItem.h"

#include <QPainter>

#include <algorithm>

class RectObjectItem : public EditorObjectItem
{
public:
    explicit RectObjectItem(const QColor &fill = QColor(230, 90, 40), bool lineLike = false, int itemType = 0)
        : mFill(fill)
        , mLineLike(lineLike)
        , mItemType(itemType)
    {
        setOffScreenBufferEnabled(true);
    }

    int type() const override { return mItemType ? mItemType : EditorObjectItem::type(); }

    QString itemName() const override { return QStringLiteral("rectangle"); }
    QString titleText() const override { return itemName(); }
    QImage titleImage(const QSize &size) const override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(mFill);
        return image;
    }
    bool isDiagonalShape() const override { return mLineLike; }
    // As line shapes, a line-like object is never squared.
    bool sizeGuideEnabled() const override { return !mLineLike; }

    EditorObjectItem *clone() const override
    {
        auto *item = new RectObjectItem(mFill, mLineLike, mItemType);
        item->ellipse = ellipse;
        item->label = label;
        item->restoreState(state(StateType::Full), StateType::Full);
        return item;
    }

    // Written in white over the fill (screenshots show mirroring and perspective by it).
    QString label;
    bool ellipse = false;
    // The quad the content was last painted into, in item coordinates.
    QPolygonF paintedCorners;
    int rectChanges = 0;

protected:
    QRectF onBoundingRect(const QRectF &content) const override
    {
        return hasPerspectiveTransform() ? perspectiveTransform(content).mapRect(content) : content;
    }
    void onRectChanged(const QRectF &) override { ++rectChanges; }
    void onPaint(QPainter *painter, const QRectF &content, const QRectF &) override
    {
        if (hasPerspectiveTransform())
            painter->setTransform(perspectiveTransform(content), true);
        paintedCorners = painter->transform().map(QPolygonF(content));
        if (ellipse) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(mFill);
            painter->drawEllipse(content);
        } else {
            painter->fillRect(content, mFill);
        }
        if (!label.isEmpty()) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(std::max(1, int(content.height() / 4)));
            font.setBold(true);
            painter->setFont(font);
            painter->setPen(Qt::white);
            painter->drawText(content, Qt::AlignCenter, label);
        }
    }
    // The outer shadow's silhouette reaches its length beyond the content.
    void onPaintShadow(QPainter *painter, const QRectF &rect) override
    {
        const double grow = shadowMode() == OuterShadow ? shadowLength(OuterShadow) : 0;
        painter->fillRect(rect.adjusted(-grow, -grow, grow, grow), Qt::black);
    }
    void onState(QVariantMap &map, StateType) const override
    {
        map.insert(QStringLiteral("fill"), mFill.rgba());
        map.insert(QStringLiteral("shadow"), convertShadowModeToString(shadowMode()));
        map.insert(QStringLiteral("shadowRadius"), shadowRadius(shadowMode()));
        map.insert(QStringLiteral("shadowOffset"), shadowOffset(DropShadow));
        map.insert(QStringLiteral("shadowLength"), shadowLength(OuterShadow));
    }
    void onRestoreState(const QVariantMap &map, StateType) override
    {
        if (map.contains(QStringLiteral("fill")))
            mFill = QColor::fromRgba(map.value(QStringLiteral("fill")).toUInt());
        const ShadowMode mode = convertStringToShadowMode(map.value(QStringLiteral("shadow")).toString());
        setShadowRadius(mode, map.value(QStringLiteral("shadowRadius")).toDouble());
        setShadowOffset(mode, map.value(QStringLiteral("shadowOffset")).toPointF());
        setShadowLength(mode, map.value(QStringLiteral("shadowLength")).toDouble());
        setShadowMode(mode);
    }

private:
    QColor mFill;
    bool mLineLike;
    int mItemType;
};
