#pragma once

#include <QImage>
#include <QRect>
#include <QVector>

// A pixel position or offset.
struct Coordinates
{
    qint32 x = 0;
    qint32 y = 0;
};

// An element of the inward sort: a position and its key.
struct SortElementStruct
{
    Coordinates point;
    float key = 0.0f;
};

// Puts points into fill order: method 0 or 1 shuffles them, 2 orders them from the
// outside in (by the distance from their bounding box's centre relative to the
// farthest point in the same direction, then a local shuffle over a tenth of the
// list). 0, or -1 for any other method (points unchanged). Draws from the calling
// thread's qrand generator.
int orderTargetPoints(int method, QVector<Coordinates> *points);

// The points from the outside in, each with its key (its squared distance from the
// bounding box's centre over that of the farthest point in its direction: 1 for
// the outermost), largest key first; the order of method 2 before its local shuffle.
QVector<SortElementStruct> inwardOrder(const QVector<Coordinates> &points);

// The bounding box of the points (minimums start at 32767, maximums at 0).
QRect get_bounds(QVector<Coordinates> &points);
// The integer centre of the bounding box.
Coordinates get_center(QVector<Coordinates> &points);
Coordinates add_points(const Coordinates &a, const Coordinates &b);
Coordinates subtract_points(const Coordinates &a, const Coordinates &b);

// Comparators for qsort: -1 when the first element goes first, else 1 (never 0).
int lessCartesian(const void *a, const void *b);
int lessInward(const void *a, const void *b);
int moreInward(const void *a, const void *b);
int lessHorizontal(const void *a, const void *b);
int moreHorizontal(const void *a, const void *b);
int lessVertical(const void *a, const void *b);
int moreVertical(const void *a, const void *b);

// Fills the masked pixels of an image by texture synthesis: the pixels to fill are
// visited from the rim inwards, and each takes the colour of the unmasked pixel
// whose surroundings best match its known surroundings (its 15 nearest known
// neighbours), trying the continuations of its neighbours' choices first and then
// random pixels, in up to six refining passes. Single-threaded; reseeds the
// calling thread's qrand generator from the clock at every call.
class BrushInpaintEngine
{
public:
    BrushInpaintEngine();
    virtual ~BrushInpaintEngine();

    // source: a 32-bit image; mask: one byte per source pixel, row-major, non-zero =
    // fill. result becomes the filled image (a copy of source where there is nothing
    // to fill or nothing to fill from). The rectangle and the integer are not used.
    void run(const QImage &source, QImage &result, unsigned char *mask, const QRect &rect, int value);
};

// The local binary pattern of every pixel of a grey picture, as a code 0 … 255.
// image gives the width w and height h; grey holds one byte a pixel, row-major with
// stride w; codes receives one byte a pixel. A pixel (x, y) with r < x < w - r and
// r < y < h - r has the window of rows y - r … y + r - 1 and columns x - r … x + r - 1
// (its own pixel included): its m-th pixel in row order adds 2^m to the pixel's
// pattern when it is brighter than the pixel itself, the sum taken in double
// precision (from 2^1024 on a term is infinite). Every code is the pattern over the
// largest pattern of the picture, times 255, truncated (255 for an infinite pattern
// over an infinite largest); pixels without a window, and all pixels when every
// pattern is 0, get 0.
void LBP(const QImage &image, unsigned char *grey, unsigned char *codes, int radius);

// Computes the local-binary-pattern code map of a picture's greys and fills its
// masked pixels by fast marching from the unmasked ones (BrushInpaintFMMEngine);
// the code map does not steer the fill. Single-threaded; nothing is kept.
class BrushInpaintLBPEngine
{
public:
    BrushInpaintLBPEngine();
    virtual ~BrushInpaintLBPEngine();

    // source: a 32-bit image; mask: one byte per source pixel, row-major, non-zero =
    // fill; radius: the pattern window's radius. Only the masked pixels of result are
    // written; a result of another size or depth than source first becomes a copy
    // of source.
    void run(const QImage &source, QImage &result, unsigned char *mask, int radius);
};
