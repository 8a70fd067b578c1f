#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QVector>

#include <memory>
#include <mutex>
#include <vector>

// The twelve-handle mesh warp: the four edges of a W x H grid bent into cubic
// curves by four corner and eight control-point displacements, sampled into edge
// lists from which the "Warp" kernel builds a per-pixel displacement field; the
// displacement of single grid points for drawing the warped grid; the central
// region that maps without folding; and the splatting of source pixels at their
// displaced positions into floating-point accumulation planes.
//
// Every displacement is multiplied componentwise by the scale where it is used.
// The engine is not copied. The kernel reads the public buffers directly; each
// buffer is owned here and released when rebuilt or when the engine goes.
namespace FilterTransformWarpEngine {

class TransformWarp
{
public:
    // A band's hold on the stripes of output rows that its splats reach, so that
    // splats of several bands at once never update one output pixel together. It
    // holds one run of stripes at a time, taken in ascending order, and lets it go
    // only to take another or when it is destroyed.
    class SplatLock
    {
    public:
        explicit SplatLock(TransformWarp &engine);
        ~SplatLock();
        SplatLock(const SplatLock &) = delete;
        SplatLock &operator=(const SplatLock &) = delete;

        // Holds the stripes of the output rows firstRow..lastRow (rows of the planes, 0
        // or more); nothing to do while the run held covers them.
        void coverRows(int firstRow, int lastRow)
        {
            const int first = firstRow / kStripeRows;
            const int last = lastRow / kStripeRows;
            if (first < mFirst || last > mLast)
                cover(first, last);
        }

    private:
        friend class TransformWarp;
        void cover(int firstStripe, int lastStripe);
        void release();

        TransformWarp &mEngine;
        int mFirst = 0;
        int mLast = -1;
        // Displaced positions of the run that drawWarpRow splats.
        std::vector<double> mPositions;
    };

    TransformWarp();
    ~TransformWarp();
    TransformWarp(const TransformWarp &) = delete;
    TransformWarp &operator=(const TransformWarp &) = delete;

    void setScale(double sx, double sy);
    // Sets the grid size and gives it a zeroed displacement field and no edge
    // lists; the output planes are released when the size changes. False (the
    // engine left without a size) when the field cannot be had. A field of the
    // same size is kept and cleared, else a fresh one's pages are faulted in; from
    // up to threads threads either way.
    bool setSize(const QSize &size, int threads = 1);
    // The zeroed output planes for an outW x outH result, or null (no planes) when
    // they cannot be had: planes of that size already there are kept and cleared,
    // else fresh ones' pages are faulted in; from up to threads threads.
    float *makeOutBuffer(int outW, int outH, int threads = 1);
    void transformOutBufferClear(int w, int h);

    // Arguments clockwise; stored as top-left, top-right, bottom-left, bottom-right.
    void setEdge(const QPointF &topLeft, const QPointF &topRight, const QPointF &bottomRight,
                 const QPointF &bottomLeft);
    // Eight points: left 1/3, left 2/3, right 1/3, right 2/3, top 1/3, top 2/3,
    // bottom 1/3, bottom 2/3.
    void setControlPoint(const QPointF *points);
    void setWarpList(const QVector<QPointF> &points, const QPointF &offset);

    bool leftRightChanged() const;
    bool topBottomChanged() const;

    void updateWarpPath();
    // Appends one cubic from p0 with the controls p1, p2 and the end p3, all relative
    // to p0 (points: x0, y0, ..., x3, y3).
    void updateWarpPath(QPainterPath &path, double *points);

    bool makeWarpLeftRight();
    bool makeWarpTopBottom();
    // Zeroes the displacement field and rebuilds the curves and the edge lists whose
    // displacements changed; the "Warp" kernel's "calc" fills the field. The field
    // is written only through the pointer this returns, after this call.
    double *transform();

    // The displacement of grid point p (add it to p for the warped position); needs
    // only the curves.
    QPointF getWarpPoint(const QPointF &p) const;
    void makeWarpList(double *field, int w, int h);
    void setMaxIndex(int maxIndex);
    // 2 where the grid maps around the centre without folding, 0 elsewhere; the
    // rows and columns of the sweeps split over up to threads threads.
    unsigned char *makeOutOrder(int threads = 1);

    // Splats source pixel (col, row) into the planes under pass id 1..255: sums of
    // one id add up, another id replaces what an earlier pass left.
    void drawWarp(const quint32 *pixels, int col, int row, int id);
    // The same, for splats from several threads at once, each with its own lock.
    void drawWarp(SplatLock &lock, const quint32 *pixels, int col, int row, int id);
    // drawWarp(lock, ...) of the pixels first..last of row (cut to the grid), all
    // of them with a null order, else those whose byte in order (the row's bytes
    // of the order map) is wanted; in column order, as one call for each would.
    void drawWarpRow(SplatLock &lock, const quint32 *pixels, int row, int first, int last,
                     const unsigned char *order, unsigned char wanted, int id);

    QPointF edge[4];
    QPointF controlPoints[8];
    QSize gridSize;
    QSize outSize;
    QPointF scale;
    // X plane then Y plane, W x H each, row-major.
    double *warpMap = nullptr;
    double *warpMapX = nullptr;
    double *warpMapY = nullptr;
    // Red, green, blue, alpha and weight sums, outW x outH each.
    float *outBuffer = nullptr;
    float *outRed = nullptr;
    float *outGreen = nullptr;
    float *outBlue = nullptr;
    float *outAlpha = nullptr;
    float *outWeight = nullptr;
    unsigned char *outOwner = nullptr;
    unsigned char *outOrder = nullptr;
    // Empty while absent: H entries left and right, W entries top and bottom.
    std::vector<QPointF> leftList;
    std::vector<QPointF> topList;
    std::vector<QPointF> rightList;
    std::vector<QPointF> bottomList;
    QPainterPath leftPath;
    QPainterPath rightPath;
    QPainterPath topPath;
    QPainterPath bottomPath;
    QVector<QPointF> warpList;
    // Guards offsetX and offsetY.
    std::mutex mutex;
    int indexCounter = 0;
    int maxIndex = 0;
    double offsetX = 0;
    double offsetY = 0;

private:
    QPointF _e(int k) const;
    QPointF _k(int i) const;
    void _releaseField();
    void _releaseOut();

    // Output rows per stripe lock of the multi-thread splat.
    static constexpr int kStripeRows = 16;
    std::unique_ptr<std::mutex[]> mStripes;
    int mStripeCount = 0;
    // The field as setSize made it, all zero, so transform() need not clear it
    // again (the first touch of its pages then falls to the "calc" bands).
    bool mFieldZero = false;
};

} // namespace FilterTransformWarpEngine
