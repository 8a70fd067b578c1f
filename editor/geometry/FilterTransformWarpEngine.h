#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QVector>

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
    // One splat pass: with a null order every source pixel, else those of columns
    // minX..maxX and rows minY..maxY whose byte in order (the order map, grid
    // rows after one another) is wanted; under pass id 1..255. fresh: the rows it
    // goes over hold nothing yet (all zero), so that no sum is replaced and the
    // pass ids are set once after the splats.
    struct SplatPass
    {
        const unsigned char *order = nullptr;
        unsigned char wanted = 0;
        int minX = 0;
        int maxX = 0;
        int minY = 0;
        int maxY = 0;
        int id = 1;
        bool fresh = false;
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
    // The size of the result alone, for splats into planes of their callers' rows
    // (drawWarpRows with RowPlanes): the engine's planes are released unless they
    // have that size.
    void setOutSize(int outW, int outH);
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
    // Notes for each grid row, in pieces of columns, the output rows that its
    // splats may reach, from the field and the offsets as they are now, over up to
    // threads threads; drawWarpRows then looks at those grid rows alone. Call it
    // again after changing the field or the offsets: setSize, transform,
    // makeWarpList and makeOutBuffer drop it. False (nothing noted) when memory
    // cannot be had.
    bool indexSplats(int threads = 1);
    // The splats of the pixels of pass into the output rows firstRow..endRow - 1
    // alone, in source order (grid rows from the top, each from the left): every
    // output pixel takes its sums in the order of one drawWarp call per pixel over
    // the whole grid, whichever rows a call covers, so that calls over rows of
    // their own may run at once and any split of the rows gives the same planes.
    void drawWarpRows(const quint32 *pixels, int firstRow, int endRow, const SplatPass &pass);
    // Planes of a caller's own for output rows firstRow..firstRow + rows - 1, laid
    // out as the engine's (rows of the result's width, in the order of the rows).
    struct RowPlanes
    {
        float *red = nullptr;
        float *green = nullptr;
        float *blue = nullptr;
        float *alpha = nullptr;
        float *weight = nullptr;
        unsigned char *owner = nullptr;
        int firstRow = 0;
        int rows = 0;
    };
    // drawWarpRows into those planes and their rows: the same sums and pass ids as
    // the engine's planes would take there (the result's size as setOutSize or
    // makeOutBuffer gave it).
    void drawWarpRows(const quint32 *pixels, const RowPlanes &planes, const SplatPass &pass);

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
    // The splat index (each grid row's pieces' first and last output rows, and the
    // least and greatest of each row), all null without an index for the field,
    // offsets and output as they are.
    struct Reach
    {
        const int *first = nullptr;
        const int *last = nullptr;
        const int *rowFirst = nullptr;
        const int *rowLast = nullptr;
    };
    Reach _reach() const;

    // Columns of a piece of the splat index.
    static constexpr int kIndexColumns = 64;
    // For each grid row, and each piece of kIndexColumns columns of it (with the
    // columns beside it), the first and last output row its displaced pixels lie on
    // (first > last: none), the splats of a row reaching those of it and the rows
    // beside it; the least and greatest of each row; valid while mIndexed, for the
    // offset and output height noted beside them.
    std::vector<int> mReachFirst;
    std::vector<int> mReachLast;
    std::vector<int> mRowFirst;
    std::vector<int> mRowLast;
    bool mIndexed = false;
    double mIndexOffsetY = 0;
    int mIndexHeight = 0;
    // The field as setSize made it, all zero, so transform() need not clear it
    // again (the first touch of its pages then falls to the "calc" bands).
    bool mFieldZero = false;
};

} // namespace FilterTransformWarpEngine
