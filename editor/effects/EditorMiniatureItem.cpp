#include "EditorMiniatureItem.h"

#include "EditorGradientRubberBand.h"
#include "EditorPropertyWidget.h"

#include <QBrush>

EditorMiniatureItem::EditorMiniatureItem(EditorPropertyWidget *panel, QGraphicsItem *parent)
    : GraphicsObject(parent)
    , mPanel(panel)
    , mRubberBand(new EditorGradientRubberBand(this))
{
    // The picture is cut out against the mask in a buffer of its own.
    setOffScreenBufferEnabled(true);
    connect(mRubberBand, &EditorGradientRubberBand::changed, this, &EditorMiniatureItem::onChanged);
}

int EditorMiniatureItem::mode() const
{
    return mRubberBand->mode();
}

void EditorMiniatureItem::setMode(int mode)
{
    mRubberBand->setMode(mode);
}

void EditorMiniatureItem::showRubberBandShortly()
{
    mRubberBand->showShortly();
}

QVariantMap EditorMiniatureItem::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mode"), QStringLiteral("shape"));
    map.insert(QStringLiteral("inverted"), false);
    map.insert(QStringLiteral("size"), mRect.size());
    map.insert(QStringLiteral("shapeParameters"), mRubberBand->parameters());
    return map;
}

void EditorMiniatureItem::setImage(const QImage &image)
{
    mImage = image;
    update();
}

void EditorMiniatureItem::enter(const QSize &imageSize)
{
    prepareGeometryChange();
    mRubberBand->setGraphicsView(mPanel ? mPanel->graphicsView() : nullptr);
    const int w = imageSize.width();
    const int h = imageSize.height();
    mRect = QRectF(w / -2, h / -2, w, h);
    mRubberBand->setRect(mRect);
    mRubberBand->show();
}

void EditorMiniatureItem::leave()
{
    mImage = QImage();
    mRubberBand->reset();
    mRubberBand->hide();
    mRubberBand->setGraphicsView(nullptr);
    update();
}

QRectF EditorMiniatureItem::boundingRect() const
{
    return mRect;
}

void EditorMiniatureItem::paint(QPainter *painter, const QRectF &exposedRect)
{
    if (mImage.isNull())
        return;
    const QRectF target = QRectF(exposedRect.toAlignedRect()).translated(-mRect.topLeft());
    const double s = qMin(mImage.width() / qMax(1.0, mRect.width()), mImage.height() / qMax(1.0, mRect.height()));
    const QRectF source(target.x() * s, target.y() * s, target.width() * s, target.height() * s);
    QBrush brush;
    if (!EditorGradientRubberBand::createBrush(mRubberBand->parameters(), mRect.size(), brush))
        return;
    painter->save();
    painter->translate(mRect.topLeft());
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(target, brush);
    // The picture stays where the mask is transparent and fades where it is not.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOut);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, mImage, source);
    painter->restore();
}

bool EditorMiniatureItem::mouseEvent(QGraphicsSceneMouseEvent *event)
{
    return mRubberBand->mouseEvent(event);
}

void EditorMiniatureItem::enterEvent()
{
    mRubberBand->enterEvent();
}

void EditorMiniatureItem::leaveEvent()
{
    mRubberBand->leaveEvent();
}

void EditorMiniatureItem::onChanged()
{
    update();
}
