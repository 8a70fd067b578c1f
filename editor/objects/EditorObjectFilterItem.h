#pragma once

#include "EditorObjectItem.h"
#include "EditorObjectRenderedPicture.h"

#include <QColor>
#include <QPointF>

class EditorObjectFilterEngine;

namespace IMG
{
class Holder;
}

// An object that shows the base picture under its rectangle with an effect (blur,
// mosaic, crystallize, jitter or newsprint), optionally cut to the inscribed
// ellipse and with a drop shadow. Every move, turn, resize or change of the base
// picture asks the engine for a rendering of the unrotated rectangle; until it
// arrives the previous one is shown fitted to the rectangle. In state maps its
// object type is "filter". GUI thread.
class EditorObjectFilterItem : public EditorObjectItem
{
    Q_OBJECT

public:
    // holder (not owned) supplies the base picture; may be null (renders nothing).
    EditorObjectFilterItem(IMG::Holder *holder, QGraphicsItem *parent);
    ~EditorObjectFilterItem() override;

    int type() const override { return FilterItemType; }

    QString itemName() const override;
    QString titleText() const override;
    QImage titleImage(const QSize &size) const override;
    bool isValid() const override;
    void setRect(const QRectF &rect, Qt::Alignment align = Qt::Alignment()) override;
    // Renders now and returns with the rendering current, or after at most
    // EditorObjectRenderedPicture::kSyncTimeoutMs with the last one.
    void sync() override;
    EditorObjectItem *clone() const override;

    IMG::Holder *holder() const { return mHolder; }
    EditorObjectFilterEngine *engine() const { return mEngine; }

    QString filterType() const;
    void setFilterType(const QString &type);
    int filterStrength() const;
    void setFilterStrength(int strength);
    QString filterShape() const;
    void setFilterShape(const QString &shape);

    int dropShadowAngle() const { return mDropShadow.angle; }
    void setDropShadowAngle(int angle);
    int dropShadowLength() const { return mDropShadow.length; }
    void setDropShadowLength(int length);
    int dropShadowRadius() const { return mDropShadow.radius; }
    void setDropShadowRadius(int radius);
    QColor dropShadowColor() const { return QColor::fromRgba(mDropShadow.color); }
    void setDropShadowColor(const QColor &color);

    // Samples at the rectangle's centre plus offset (item coordinates) with the
    // angle added: a copy drawn elsewhere shows the pixels of another object.
    void setCenterOffset(const QPointF &offset, int angle);
    // Sends the current sampling geometry to the engine; either flag renders even
    // when it equals that of the last rendering.
    void requestUpdate(bool srcImageChanged, bool force);

    // The latest rendering.
    QImage renderedImage() const { return mPicture.image(); }

public Q_SLOTS:
    void onSrcImageChanged();
    void onImageUpdated(QImage image);

protected:
    QRectF onBoundingRect(const QRectF &rect) const override;
    void onRectChanged(const QRectF &rect) override;
    void onAngleChanged(int angle) override;
    void onDistortionChanged(bool enabledChanged) override;
    void onPaint(QPainter *painter, const QRectF &rect, const QRectF &exposed) override;
    void onPaintShadow(QPainter *painter, const QRectF &rect) override;
    void onState(QVariantMap &map, StateType type) const override;
    void onRestoreState(const QVariantMap &map, StateType type) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void _updateShadow();

    IMG::Holder *mHolder;
    EditorObjectFilterEngine *mEngine;
    QPointF mCenterOffset;
    int mAngleOffset = 0;
    EditorObjectRenderedPicture::DropShadow mDropShadow;
    EditorObjectRenderedPicture mPicture;
};
