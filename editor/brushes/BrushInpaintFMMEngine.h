#pragma once

#include "BrushInpaintHeap.h"

#include <QImage>
#include <QObject>
#include <QRect>

// One entry of the fast-marching band: a pixel of the work area and its distance.
struct HeapValue
{
    int x = 0; // column
    int y = 0; // row
    float T = 0.0f;
};

// Fills the masked pixels around a rectangle by fast marching (Telea's method): a
// band on the hole's edge advances into the hole by distance from the edge, and
// each hole pixel it reaches takes a weighted first-order extrapolation of the
// known pixels within 5 pixels, preferring sources close by, along the band's
// direction of travel and at a similar distance from the edge. Works on the
// rectangle grown by half its size on every side (clipped to the image) and
// writes that area into dst; the rest of dst is not touched, so the caller passes
// a copy of src. Single-threaded; nothing is kept between calls.
class BrushInpaintFMMEngine : public QObject
{
    Q_OBJECT

public:
    explicit BrushInpaintFMMEngine(QObject *parent = nullptr);
    ~BrushInpaintFMMEngine() override;

    // src and dst: 32-bit images of one size; mask: 8-bit, non-zero = hole; rect in
    // src coordinates (right and bottom inclusive). The integer is not used.
    void run(const QImage &src, QImage &dst, const QImage *mask, const QRect &rect, int value);

    // The work area of rect in an image of size: rect grown by half its size on
    // every side, clipped to the image.
    static QRect workArea(const QRect &rect, const QSize &size);

Q_SIGNALS:
    void progressChanged(int pos);
};

// The steps of the fill over a work area (flags, distances T and gradients are
// row-major arrays of the work image's size); public so that each can be checked.
namespace BrushInpaintFMM {

// Flags of the work area's pixels.
enum Flag : uchar { Far = 0, Known = 1, Band = 2, Inside = 3 };

// The distance assigned where no solve applies.
constexpr float kFar = 1.0e6f;

void initialize(const QImage &image, uchar *mask, uchar *flags);
void outsideFMM(const QImage &image, Heap<HeapValue> &heap, uchar *flags, float *T);
void insideFMM(QImage &image, Heap<HeapValue> &heap, uchar *flags, float *T, float *gTx, float *gTy, float *gIx,
               float *gIy);
float solve(uchar *flags, float *T, int r1, int c1, int r2, int c2, int flagA, int flagB, int width, int height);
void get_gI(const QImage &image, float *gIx, float *gIy, uchar *flags, int row, int col);
void init_gI(const QImage &image, float *gIx, float *gIy, uchar *flags);
void get_gT(const QImage &image, uchar *flags, float *T, float *gTx, float *gTy, int row, int col);
void renew_gI_gT(const QImage &image, uchar *flags, float *T, float *gTx, float *gTy, float *gIx, float *gIy, int row,
                 int col);
void inpaint(QImage &image, int row, int col, uchar *flags, float *T, float *gTx, float *gTy, float *gIx, float *gIy);
float min(float a, float b, float c, float d);
// The distance of pixel (row, col): the smallest of the four quadrant solves over
// neighbours flagged Band or Known.
float distance(uchar *flags, float *T, int row, int col, int width, int height);
// The heap's order: whether a's distance is greater than b's.
bool heapGreater(const HeapValue &a, const HeapValue &b);

} // namespace BrushInpaintFMM
