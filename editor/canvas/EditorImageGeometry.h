#pragma once

#include <QMargins>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// The geometry of the edited picture and its decoration, in item coordinates (one
// unit per image pixel, the image centred on the origin). Pure functions, so that
// the item, its copies and the decoration panel's size read-out agree.
namespace EditorImageGeometry {

// Decoration modes of the picture.
enum Mode { NoDecoration = 0, Border = 1, Shape = 2, Frame = 3 };

// The border settings that shape the outline.
struct Outline {
    int mode = NoDecoration;
    int strokeType = 0;   // 0 rectangle, 1 ellipse inscribed in the image, 2 circle of the shorter side
    int strokeAmount = 0; // percent of a quarter of the shorter side
    int roundType = 0;    // 0 rounded, 1 cut corners
    int roundAmount = 0;  // percent; radius = amount x shorter side / 200
    int roundCorners = 15;
    int shapeStretch = 2; // 2: the shape mode crops the picture to the centred square
};

// Pixel values read from stored decoration maps are kept within this bound.
constexpr int kMaxPixelValue = 32767;

// (-(w div 2), -(h div 2), w, h).
QRectF imageRect(const QSize &size);
// The rectangle of a size centred on the origin: (-w/2, -h/2, w, h).
QRectF centredRect(const QSizeF &size);
// The shorter side of rect, truncated.
int shorterSide(const QRectF &rect);
// The square of the shorter side about the centre of a rectangle centred on the
// origin: (y, y, h, h) when it is wider than high, else (x, x, w, w).
QRectF centredSquare(const QRectF &rect);

// Margins in item pixels. Unit "%": percent (0..100) of the shorter side of rect;
// any other unit: pixels, times pixelScale when that is not 1.
QMargins margins(const QMargins &values, const QString &unit, const QRectF &rect, double pixelScale);

// A rectangle with rounded (type 0) or cut (type 1) corners of radius r; corners
// whose bit (1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right) is not set in
// corners stay square. Any other type gives an empty path. The radius is kept
// within half the shorter side.
QPainterPath roundedRectPath(const QRectF &rect, int type, int corners, double radius);

// Width of the border stroke for an image rectangle; 0 means no stroke.
int strokeWidth(const QRectF &rect, int strokeAmount);

// The clip of the image, the stroke drawn behind it and the outer rectangle of
// both, for an image occupying rect.
void paths(const Outline &outline, const QRectF &rect, QPainterPath &clip, QPainterPath &stroke, QRectF &pathRect);

// Shadow offset and blur radius in pixels. Unit "%": percent (0..100) of a quarter
// (distance) or of 0.3 (blur) of the shorter side of pathRect; other units: pixels,
// times pixelScale when that is not 1.
int shadowDistance(int value, const QString &unit, const QRectF &pathRect, double pixelScale);
int shadowBlurRadius(int value, const QString &unit, const QRectF &pathRect, double pixelScale);
// pathRect moved by distance at angle (0 degrees down, 90 right) and grown by blur.
QRectF shadowRect(const QRectF &pathRect, int angle, int distance, int blurRadius);

// The extent of the decorated picture: the image when the decoration is off; the
// frame (when it has an area) or the outline in frame mode; in border mode the
// outline grown by the margins, with the shadow; the outline otherwise.
QRectF boundingRect(bool enabled, int mode, const QRectF &imageRect, const QRectF &pathRect,
                    const QRectF &shadowRect, const QRectF &frameRect, const QMargins &margins);

// Where the shape of the shape mode is drawn: the image rectangle (stretch 1) or its
// centred square, inset on each side by margin / 400 of its size.
QRectF shapeArea(const QRectF &imageRect, int stretch, int margin);

// The part of the image an overlay covers: a fraction of its width from the left
// edge (mode > 0) or from the right edge.
QRectF overlayArea(const QRectF &imageRect, int mode, double position);

// Whether a rectangle rounded out to whole pixels has an area of at most maxPixels.
bool fitsPixels(const QRectF &rect, qint64 maxPixels);

} // namespace EditorImageGeometry
