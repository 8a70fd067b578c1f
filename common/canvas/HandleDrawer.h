#pragma once

#include <QPixmap>
#include <QPointF>
#include <QSize>

class QPainter;

// Paints one of the themed handle images of crop bands, objects and geometry
// tools, centred on a point. The theme decides the images' sizes and colours
// (with their "@2x" forms); the size here is the image's size in logical pixels.
class HandleDrawer
{
public:
    enum Type {
        Small = 0,
        Small02 = 1,
        SmallGray = 2,
        SmallRed = 3,
        Big = 4,
        BigGray = 5,
        Move = 6,
    };

    // Any type outside 0 to 6 takes the small handle.
    explicit HandleDrawer(int type);

    // The larger side in logical pixels; 0 when the theme has no such image.
    int size() const;
    int radius() const { return size() / 2; }
    QSize logicalSize() const { return mSize; }
    const QPixmap &pixmap() const { return mPixmap; }

    // Draws the whole image scaled by scale, centred on (x, y); the top-left corner
    // is truncated toward zero to whole units.
    void paint(QPainter *painter, double x, double y, double scale) const;
    void paint(QPainter *painter, const QPointF &point, double scale) const;

    // The theme image of a type ("common_handle_small.png" and so on).
    static QString imageName(int type);

private:
    QPixmap mPixmap;
    QSize mSize;
};
