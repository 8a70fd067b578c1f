// The shape object's painting, its shadow silhouette and parameters, and its name
// and picture in the layer list.
#include "EditorObjectShapeItem.h"

#include "CoResource.h"
#include "EditorObjectFill.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace
{

struct ShapeTitleIcon {
    const char *type;
    const char *icon;
};

// Vector types have no entry here; titleImage() draws those from the figure itself.
const ShapeTitleIcon kShapeTitleIcons[] = {
    { "line", "batch_thumbnail_line_nor.png" },
    { "arrow", "batch_thumbnail_arrow_nor.png" },
    { "rect", "batch_thumbnail_box_nor.png" },
    { "rect-fill", "batch_thumbnail_filledbox_nor.png" },
    { "roundedrect", "batch_thumbnail_roundedbox_nor.png" },
    { "roundedrect-fill", "batch_thumbnail_filledroundedbox_nor.png" },
    { "ellipse", "batch_thumbnail_circle_nor.png" },
    { "ellipse-fill", "batch_thumbnail_filledcircle_nor.png" },
};

} // namespace

void EditorObjectShapeItem::onPaint(QPainter *painter, const QRectF &content, const QRectF &)
{
    // Source mode replaces pixels instead of blending, so a translucent fill does not show the
    // inner half of the outline beneath it. Both ways out set SourceOver again.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    updatePathCache(&mPaintCache, content, mPen);
    const PathCache &cache = mPaintCache;
    if (cache.path.isEmpty()) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    const QRectF r = rect();
    const double mx = r.width() < 0 ? -1 : 1;
    const double my = r.height() < 0 ? -1 : 1;
    const bool diagonal = isDiagonalShape();

    // Fills are placed about the centre and unmirrored; on a turned line or arrow they
    // stay upright on the picture.
    QTransform placement;
    placement.translate(content.center().x(), content.center().y());
    placement.scale(mx, my);
    // Cancels the item's turn: at 30 degrees the fill is turned by -30.
    if (diagonal && rotation() != 0)
        placement.rotate(-rotation());
    // A horizontal line has a content height of 0, so lines and arrows size the fill by the bounds
    // of their stroked path.
    const QSizeF target = diagonal ? cache.pathRect.size() : content.size();
    const QSizeF ref = referenceSize();

    // Drawn before the fill, which then covers the half of the stroke lying inside the path: of a
    // width of 10, 5 stays visible.
    if (cache.outlineStrokeWidth > 0) {
        // The outline pen's stroke of the path, kept in the cache.
        painter->setPen(Qt::NoPen);
        painter->setBrush(EditorObjectFill::brush(mOutlineBrush, target, ref, placement));
        painter->drawPath(cache.outlineStroke);
    }

    QBrush fill;
    // An enabled gradient takes precedence over the brush.
    if (mGradient.enabled()) {
        fill = mGradient.createBrush(cache.guideRect);
        if (diagonal) {
            // Along the line: the gradient is laid out on the horizontal guide.
            const QPointF c = cache.guideRect.center();
            QTransform along;
            along.translate(c.x(), c.y());
            along.scale(mx, my);
            // The rotation acts before the mirror. For a rectangle of -100 x 100 the angle is 135
            // degrees, and the x mirror turns that direction into 45, the diagonal of the
            // unmirrored content.
            along.rotate(qRadiansToDegrees(std::atan2(r.height(), r.width())));
            along.translate(-c.x(), -c.y());
            // The gradient's own transform applies first, then the turn onto the line.
            fill.setTransform(fill.transform() * along);
        }
    } else {
        fill = EditorObjectFill::brush(mBrush, target, ref, placement);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawPath(cache.path);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void EditorObjectShapeItem::onPaintShadow(QPainter *painter, const QRectF &rect)
{
    QColor color;
    double extra = 0;
    switch (shadowMode()) {
    case DropShadow:
        color = mDropShadowColor;
        break;
    case OuterShadow:
        color = mOuterShadowColor;
        // Doubled because a stroke centred on the edge puts only half its width outside: a length
        // of 15 needs a pen of 30.
        extra = 2 * shadowLength(OuterShadow);
        break;
    default:
        return;
    }
    // The stroke and the fill below overlap; in Source mode a translucent colour is not laid on
    // twice there.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    // The silhouette is asked for at another place than the content: painted from the
    // content's paths, moved there, so that the shadow builds no paths of its own.
    const QRectF content = this->rect().normalized();
    QRectF at = rect;
    // Sizes are compared with a small tolerance. With content at (10, 20) and a rectangle at (0,
    // 0) the painter moves by (-10, -20) and the cached paths fit. For a different size the paint
    // cache is rebuilt at the given rectangle.
    if (std::abs(content.width() - rect.width()) <= 1e-9 * std::max(1.0, content.width())
        && std::abs(content.height() - rect.height()) <= 1e-9 * std::max(1.0, content.height())) {
        painter->translate(rect.topLeft() - content.topLeft());
        at = content;
    }
    updatePathCache(&mPaintCache, at, mPen);
    const PathCache &cache = mPaintCache;
    double width = 0;
    // The outline's width is already scaled, so only the extra is multiplied. Outline 6, length 15
    // and scale 1 give 36, which reaches 18 past the edge: 3 for the outline and 15 for the
    // shadow.
    if (cache.outlineStrokeWidth > 0)
        width = extra * cache.scale + cache.outlineStrokeWidth;
    else if (shadowMode() == OuterShadow)
        width = extra * cache.scale;
    if (width > 0) {
        painter->setPen(QPen(color, width, Qt::SolidLine, mPen.capStyle(), Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(cache.path);
    }
    // The stroke covers only a band along the edge; this fills the interior.
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPath(cache.path);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Turns the percentage settings into lengths. It reads the reference size, the pen width, the
// angle and the signs of the rectangle, so it has to run again after a change to one of them.
void EditorObjectShapeItem::updateShadow()
{
    const QSizeF ref = referenceSize();
    const double m = ref.width() > 0 && ref.height() > 0 ? std::min(ref.width(), ref.height()) : 0;
    const double u = 0.1 * m;
    const double p = mPen.widthF();
    // With a 4000 x 3000 reference, u is 300 and a setting of 7 gives a length of 21.
    const double length = mDropShadowLength * u / 100;
    // Subtracting the item's angle makes up for its turn, so the shadow keeps its direction on the
    // picture. Setting 0 on an unturned item gives 90 degrees, straight down; 45 gives an offset
    // of about (14.8, 14.8) for a length of 21.
    const double alpha = qDegreesToRadians(double(90 - mDropShadowAngle - angle()));
    const QRectF r = rect();
    const double sx = r.width() < 0 ? -1 : 1;
    const double sy = r.height() < 0 ? -1 : 1;
    setShadowOffset(DropShadow, QPointF(sx * length * std::cos(alpha), sy * length * std::sin(alpha)));
    setShadowRadius(DropShadow, mDropShadowRadius * u / 100);
    // Stroked types scale with the pen: 30 percent of pen 50 is 15. Filled ones take a twentieth
    // of the shorter reference side: 3000 gives 150, and 30 percent of it 45.
    setShadowLength(OuterShadow, isStroke() || isDiagonalShape() ? mOuterShadowLength * p / 100
                                                                 : mOuterShadowLength * (0.05 * m) / 100);
    setShadowRadius(OuterShadow, mOuterShadowRadius * u / 100);
}

void EditorObjectShapeItem::setShadowMode(ShadowMode mode)
{
    EditorObjectItem::setShadowMode(mode);
    updateShadow();
}

void EditorObjectShapeItem::onRectChanged(const QRectF &)
{
    // A flip changes the signs of width and height, which the drop shadow's offset depends on.
    updateShadow();
}

void EditorObjectShapeItem::onAngleChanged(int)
{
    // Only the drop shadow's offset uses the angle, so other modes skip the work.
    if (shadowMode() == DropShadow)
        updateShadow();
}

// Stroked and filled variants share one name; an unknown type gets an empty string.
QString EditorObjectShapeItem::itemName() const
{
    const QString &t = mShapeType;
    if (t == QLatin1String("line"))
        return tr("object/line");
    if (t == QLatin1String("arrow"))
        return tr("object/arrow");
    if (t == QLatin1String("rect") || t == QLatin1String("rect-fill"))
        return tr("object/rectangle");
    if (t == QLatin1String("roundedrect") || t == QLatin1String("roundedrect-fill"))
        return tr("object/roundedrectangle");
    if (t == QLatin1String("ellipse") || t == QLatin1String("ellipse-fill"))
        return tr("object/ellipse");
    if (isVector())
        return tr("object/figure");
    return QString();
}

QImage EditorObjectShapeItem::titleImage(const QSize &size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An empty size yields a null image, which cannot be painted on.
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    for (const ShapeTitleIcon &entry : kShapeTitleIcons) {
        if (mShapeType != QLatin1String(entry.type))
            continue;
        QImage icon(CoResource::themePath(QLatin1String(entry.icon)));
        // An icon that fails to load leaves the picture transparent.
        if (icon.isNull() || icon.width() <= 0 || icon.height() <= 0)
            return image;
        // Fits the whole icon and centres it: 100 x 50 in 40 x 40 is drawn as 40 x 20, 10 from the
        // top.
        const double f = std::min(double(size.width()) / icon.width(), double(size.height()) / icon.height());
        const QSizeF drawn(icon.width() * f, icon.height() * f);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn),
            icon);
        return image;
    }
    if (!isVector())
        return image;
    const QSizeF natural = mVector.size();
    // Guards the divisions below against a figure without a natural size.
    if (!(natural.width() > 0) || !(natural.height() > 0))
        return image;
    // The factor 0.85 leaves a margin: a 200 x 100 figure in 40 x 40 becomes 34 x 17. The box
    // offsets use integer division, here 3 and 11, so it starts on whole pixels.
    const double f = std::min(size.width() / natural.width(), size.height() / natural.height()) * 0.85;
    const int w = int(natural.width() * f);
    const int h = int(natural.height() * f);
    const QRectF box((size.width() - w) / 2, (size.height() - h) / 2, w, h);
    const QPainterPath figure = mVector.path(box);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (mShapeType == QLatin1String("vector-fill")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(figure);
    } else {
        const QPen thin(Qt::white);
        QPainterPathStroker stroker(thin);
        painter.setPen(thin);
        painter.setBrush(Qt::NoBrush);
        // The contour of a one-unit stroke is itself drawn with the pen, so the line comes out
        // about two units wide.
        painter.drawPath(stroker.createStroke(figure));
    }
    return image;
}
