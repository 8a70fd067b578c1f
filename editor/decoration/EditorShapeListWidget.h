#pragma once

#include "CoImageListWidget.h"

#include <QColor>

// Paints a shape's SVG as a flat silhouette: its coverage kept, its colours replaced
// by one colour (another while selected).
class EditorShapeListItemDelegate : public CoImageListFileItemDelegate
{
    Q_OBJECT

public:
    EditorShapeListItemDelegate();

    QColor color() const { return mColor; }
    void setColor(const QColor &color) { mColor = color; }
    QColor selColor() const { return mSelColor; }
    void setSelColor(const QColor &color) { mSelColor = color; }

    void drawImage(QPainter *painter, const QString &path, const QVariant &userData, const QSize &size,
                   const QRect &rect, bool selected) override;

private:
    QColor mColor = Qt::white;
    QColor mSelColor = Qt::white;
};

// The bundle's shapes (":/res/shapes", "free" then "pro") as silhouettes in the
// groups of its category.ini. The theme's style sheets give the two swatch colours
// through the properties shapeColor and shapeSelColor. Used by the shapes page of
// the decoration and by the image object's properties.
class EditorShapeListWidget : public CoImageListWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor shapeColor READ shapeColor WRITE setShapeColor)
    Q_PROPERTY(QColor shapeSelColor READ shapeSelColor WRITE setShapeSelColor)

public:
    explicit EditorShapeListWidget(QWidget *parent = nullptr);

    QColor shapeColor() const;
    void setShapeColor(const QColor &color);
    QColor shapeSelColor() const;
    void setShapeSelColor(const QColor &color);

    // Builds the groups again from the bundle.
    void load();

private:
    EditorShapeListItemDelegate *mDelegate;
};
