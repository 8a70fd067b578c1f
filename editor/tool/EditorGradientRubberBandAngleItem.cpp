/*
 * Paints a framed text label whose size is fixed at construction and whose place follows the
 * angle. setAngle normalises the angle and, when it differs from the current one, has _placeLabel
 * move the rectangle that paint then fills. The bounds cover every direction from the start, so a
 * turn needs update() but no geometry change.
 */
#include "EditorGradientRubberBandAngleItem.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kAngleLabelGap = 24.0;

} // namespace

EditorGradientRubberBandAngleItem::EditorGradientRubberBandAngleItem(QGraphicsItem *parent)
    : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    const QFontMetricsF metrics(mFont);
    mWidth = metrics.horizontalAdvance(QStringLiteral("359\u00b0")) * 1.5;
    mHeight = metrics.height() * 1.5;
    const double w = 2 * (mWidth + kAngleLabelGap);
    const double h = 2 * (mHeight + kAngleLabelGap);
    // Half the width is mWidth plus the gap, just what the label reaches at 90 degrees: its centre
    // lies gap + mWidth / 2 out and its far edge mWidth / 2 further.
    mBounds = QRectF(-w / 2, -h / 2, w, h);
    _placeLabel();
    hide();
}

void EditorGradientRubberBandAngleItem::setAngle(int angle)
{
    int a = angle % 360;
    if (a < 0)
        a += 360;
    // From 0..359 at this point, 270 becomes -90 and 350 becomes -10, while 269 stays.
    if (a >= 270)
        a -= 360;
    if (a == mAngle)
        return;
    mAngle = a;
    _placeLabel();
    update();
}

void EditorGradientRubberBandAngleItem::_placeLabel()
{
    // Outward in the shape's direction, 0 degrees pointing up.
    const double radians = mAngle * M_PI / 180.0;
    const QPointF centre(std::sin(radians) * (kAngleLabelGap + mWidth / 2),
                         -std::cos(radians) * (kAngleLabelGap + mHeight / 2));
    mLabelRect = QRectF(centre.x() - mWidth / 2, centre.y() - mHeight / 2, mWidth, mHeight) & mBounds;
}

QRectF EditorGradientRubberBandAngleItem::boundingRect() const
{
    return mBounds;
}

void EditorGradientRubberBandAngleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QColor(204, 204, 204, 224));
    painter->setBrush(QColor(255, 255, 255, 224));
    painter->drawRect(mLabelRect);
    painter->setFont(mFont);
    painter->setPen(QColor(51, 51, 51));
    painter->drawText(mLabelRect, Qt::AlignCenter, QStringLiteral("%1\u00b0").arg(mAngle));
    painter->restore();
}
