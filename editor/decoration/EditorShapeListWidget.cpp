/*
 * Draws shape files as one-colour swatches in a four-column list. The list widget owns no colours
 * itself: its colour properties forward to the delegate, which applies them each time it paints a
 * swatch. The delegate only stores a new colour, so the widget's setters follow up with a repaint.
 */
#include "EditorShapeListWidget.h"

#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "DecorationContentList.h"

#include <QPainter>

EditorShapeListItemDelegate::EditorShapeListItemDelegate()
    : CoImageListFileItemDelegate(QList<QString>())
{
}

void EditorShapeListItemDelegate::drawImage(QPainter *painter, const QString &path, const QVariant &,
                                            const QSize &size, const QRect &rect, bool selected)
{
    if (path.isEmpty())
        return;
    // Null while the loader still reads the file; the list repaints when it arrives.
    QImage image = loadImage(path, size);
    if (image.isNull())
        return;
    {
        // Painting detaches the image from the loader's cache.
        QPainter tint(&image);
        // SourceIn replaces the colour and scales it by the alpha already there, so a half-covered
        // edge pixel stays half transparent and the outline remains smooth.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRect(QPoint(0, 0), size), selected ? mSelColor : mColor);
    }
    painter->drawImage(QRectF(rect), image);
}

EditorShapeListWidget::EditorShapeListWidget(QWidget *parent)
    : CoImageListWidget(parent)
    , mDelegate(new EditorShapeListItemDelegate)
{
    setImageSize(QSize(60, 60));
    setImageMargin(QSize(4, 4));
    setColumnCount(4);
    setNameVisible(CoSettings::isTesting());
    setGroupVisible(true);
    // The pointer is also kept in mDelegate, because the colour accessors need the concrete type.
    setItemDelegate(mDelegate);
}

QColor EditorShapeListWidget::shapeColor() const
{
    return mDelegate->color();
}

void EditorShapeListWidget::setShapeColor(const QColor &color)
{
    mDelegate->setColor(color);
    // Without this the swatches on screen would keep the old colour until something else repainted
    // them.
    listWidget()->update();
}

QColor EditorShapeListWidget::shapeSelColor() const
{
    return mDelegate->selColor();
}

void EditorShapeListWidget::setShapeSelColor(const QColor &color)
{
    mDelegate->setSelColor(color);
    listWidget()->update();
}

void EditorShapeListWidget::load()
{
    setData(DecorationContentList::load(CoResource::path(QStringLiteral(":/res/shapes")), QStringLiteral("*.svg")));
}
