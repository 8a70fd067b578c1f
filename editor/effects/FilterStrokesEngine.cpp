/*
 * Turns an image into strokes through a coarse grid whose cells hold the source point to show.
 * init builds the grid, generateShapes scatters shapes over it, and the draw calls overwrite cells
 * with a shape's centre; updateBuff then looks up the grid for each output pixel. The order
 * matters: generateShapes takes its ranges from the grid size, and lines use the angle and jitter
 * radius set before them. Drawing writes the shared grid and updateBuff only reads it, so the
 * shapes have to be finished before pixels are sampled.
 */
#include "FilterStrokesEngine.h"

#include "ImageMath.h"
#include "KernelBand.h"
#include "KernelRandom.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps the raw bits of both floats, x in the low half and y in the high half, so that one atomic
// store replaces the pair and a reader cannot get x from one stroke and y from another.
inline uint64_t strokesPack(float x, float y)
{
    uint32_t bx;
    uint32_t by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    return uint64_t(bx) | uint64_t(by) << 32;
}

inline void strokesUnpack(uint64_t word, float &x, float &y)
{
    const uint32_t bx = uint32_t(word);
    const uint32_t by = uint32_t(word >> 32);
    std::memcpy(&x, &bx, sizeof x);
    std::memcpy(&y, &by, sizeof y);
}

// Rounds halves up, 2.5 to 3, then clamps to 0..last, so that a pixel at the far edge still falls
// on a cell.
inline int strokesRound(double v, int last)
{
    return qBound(0, int(std::floor(v + 0.5)), last);
}

} // namespace

FilterStrokesEngine::FilterStrokesEngine() = default;

void FilterStrokesEngine::setAngle(int degrees)
{
    const double a = degrees * M_PI / 180.0;
    const double b = (degrees + 90) * M_PI / 180.0;
    mCos = float(std::cos(a));
    mSin = float(std::sin(a));
    mCosPerpendicular = float(std::cos(b));
    mSinPerpendicular = float(std::sin(b));
}

// The longer side is capped and the other follows in proportion: 4000 x 3000 becomes 1024 x 768,
// with both scales 3.90625.
void FilterStrokesEngine::init(int width, int height)
{
    width = qMax(1, width);
    height = qMax(1, height);
    if (width > height && width > kMaxGridSide) {
        mGridWidth = kMaxGridSide;
        mGridHeight = int(float(height) / (float(width) * (1.0f / kMaxGridSide)) + 0.5f);
    } else if (height >= width && height > kMaxGridSide) {
        mGridHeight = kMaxGridSide;
        mGridWidth = int(float(width) / (float(height) * (1.0f / kMaxGridSide)) + 0.5f);
    } else {
        mGridWidth = width;
        mGridHeight = height;
    }
    // A very thin image, such as 5000 x 1, rounds its short side to 0 cells; one is kept because
    // the scales divide by it.
    mGridWidth = qMax(1, mGridWidth);
    mGridHeight = qMax(1, mGridHeight);
    mHorizontalScale = double(width) / mGridWidth;
    mVerticalScale = double(height) / mGridHeight;
    const size_t cells = size_t(mGridWidth) * size_t(mGridHeight);
    mGrid.reset(new std::atomic<uint64_t>[cells]);
    for (size_t i = 0; i < cells; ++i)
        mGrid[i].store(strokesPack(float(i % size_t(mGridWidth)), float(i / size_t(mGridWidth))),
                       std::memory_order_relaxed);
}

void FilterStrokesEngine::generateShapes(int amount, int type)
{
    mAmount = qMax(1, amount);
    mShapeType = type;
    // Twice the cell count over amount + 1: a 1024 x 768 grid with amount 10 gets 142987 shapes.
    // Before init the grid is 0 x 0 and the list stays empty.
    const int count = qMax(0, int(float(mGridHeight) * (float(mGridWidth) * (mDensity * 2)) / float(mAmount + 1)));
    mShapes.assign(size_t(count), Shape());
    KernelRandom::seed(uint(mSeed));
    for (Shape &shape : mShapes) {
        // Separate statements fix the order of the three draws; changing it would move every shape
        // for the same seed.
        const int r1 = KernelRandom::draw();
        const int r2 = KernelRandom::draw();
        const int r3 = KernelRandom::draw();
        shape.x = r1 % mGridWidth;
        shape.y = r2 % mGridHeight;
        shape.size = static_cast<quint16>(r3 % mAmount);
    }
}

void FilterStrokesEngine::cellPoint(int x, int y, float &px, float &py) const
{
    strokesUnpack(mGrid[size_t(y) * size_t(mGridWidth) + size_t(x)].load(std::memory_order_relaxed), px, py);
}

// Does no range check: callers test _inside first, as an index outside would write past the array.
void FilterStrokesEngine::_store(int x, int y, float px, float py)
{
    mGrid[size_t(y) * size_t(mGridWidth) + size_t(x)].store(strokesPack(px, py), std::memory_order_relaxed);
}

// With jitter, one line point becomes a spray of mJitterCount cells around (px, py); without it,
// just that cell is set.
void FilterStrokesEngine::_plot(int px, int py, int sx, int sy)
{
    const float r = mJitterRadius;
    if (r != 0) {
        for (int k = 0; k < mJitterCount; ++k) {
            // Both draws come before any test, so each line point uses the same number of draws
            // even where its spray misses the grid.
            const int a = KernelRandom::draw() % 11 - 5;
            const int b = KernelRandom::draw() % 11 - 5;
            const float fx = float(a) * r + float(px);
            const float fy = float(b) * r + float(py);
            // Written as a negated "less than" so that NaN is skipped too; converting such values
            // to int would be undefined.
            if (!(std::fabs(fx) < 1.0e9f) || !(std::fabs(fy) < 1.0e9f))
                continue;
            const int ix = int(fx);
            const int iy = int(fy);
            if (_inside(ix, iy))
                _store(ix, iy, float(sx) + fx - float(ix), float(sy) + fy - float(iy));
        }
        return;
    }
    if (_inside(sx, sy) && _inside(px, py))
        _store(px, py, float(sx), float(sy));
}

// Walks an integer Bresenham line through the centre, shape.size to each side. Size 10 at 30
// degrees gives dx 8 and dy 5, so 17 points from (-8, -5) to (8, 5); size 0 plots the centre
// alone.
void FilterStrokesEngine::drawShapeLineBuff(int index, bool perpendicular)
{
    if (index < 0 || size_t(index) >= mShapes.size() || !mGrid)
        return;
    const Shape &shape = mShapes[size_t(index)];
    const float c = perpendicular ? mCosPerpendicular : mCos;
    const float s = perpendicular ? mSinPerpendicular : mSin;
    const int dx = int(c * float(shape.size));
    const int dy = int(s * float(shape.size));
    int x = shape.x - dx;
    int y = shape.y - dy;
    const int x2 = shape.x + dx;
    const int y2 = shape.y + dy;
    _plot(x, y, shape.x, shape.y);
    const int diffX = x2 - x;
    const int diffY = y2 - y;
    const bool alongX = std::abs(diffX) > std::abs(diffY);
    const int stepX = diffX < 0 ? -1 : 1;
    const int stepY = diffY < 0 ? -1 : 1;
    const int major = alongX ? std::abs(diffX) : std::abs(diffY);
    const int minor = alongX ? std::abs(diffY) : std::abs(diffX);
    // The sign of error tells when the shorter axis has to step; the longer one steps on every
    // pass, which ends the walk exactly on (x2, y2).
    int error = 2 * minor - major;
    for (int i = 0; i < major; ++i) {
        if (error > 0) {
            if (alongX)
                y += stepY;
            else
                x += stepX;
            error += 2 * (minor - major);
        } else {
            error += 2 * minor;
        }
        if (alongX)
            x += stepX;
        else
            y += stepY;
        _plot(x, y, shape.x, shape.y);
    }
}

void FilterStrokesEngine::drawShapeCrossBuff(int index)
{
    drawShapeLineBuff(index, false);
    drawShapeLineBuff(index, true);
}

// The half side comes from the amount, not from shape.size: amount 10 gives h = 2, a 5 x 5 block.
// The draw leaves out about a third of the cells, and cells outside the grid use no draw.
void FilterStrokesEngine::drawShapeSquareBuff(int index)
{
    if (index < 0 || size_t(index) >= mShapes.size() || !mGrid)
        return;
    const Shape &shape = mShapes[size_t(index)];
    const int h = qMax(1, mAmount / 5);
    for (int x = shape.x - h; x <= shape.x + h; ++x)
        for (int y = shape.y - h; y <= shape.y + h; ++y)
            if (_inside(x, y) && KernelRandom::draw() % 3 > 0)
                _store(x, y, float(shape.x), float(shape.y));
}

void FilterStrokesEngine::drawShapeCircleBuff(int index)
{
    if (index < 0 || size_t(index) >= mShapes.size() || !mGrid)
        return;
    const Shape &shape = mShapes[size_t(index)];
    // The squared distance is compared with k itself: a disc of radius √k.
    const int k = qMax(1, mAmount);
    // The loops span k cells each way although the disc is smaller: for k = 10 it reaches 3 cells
    // from the centre and holds 37 cells before the random gaps.
    for (int x = shape.x - k; x <= shape.x + k; ++x)
        for (int y = shape.y - k; y <= shape.y + k; ++y) {
            const int ddx = x - shape.x;
            const int ddy = y - shape.y;
            if (_inside(x, y) && ddx * ddx + ddy * ddy <= k && KernelRandom::draw() % 3 > 0)
                _store(x, y, float(shape.x), float(shape.y));
        }
}

void FilterStrokesEngine::updateBuff(int x, int y, const unsigned *source, unsigned *destination, int width,
                                     int height) const
{
    if (!mGrid || !source || !destination || x < 0 || y < 0 || x >= width || y >= height)
        return;
    const double gx = x / mHorizontalScale;
    const double gy = y / mVerticalScale;
    const int cx = strokesRound(gx, mGridWidth - 1);
    const int cy = strokesRound(gy, mGridHeight - 1);
    float bx;
    float by;
    cellPoint(cx, cy, bx, by);
    double sx = bx;
    double sy = by;
    // Lines add the cell's displacement to the exact position, so an uncovered cell gives the
    // pixel itself back: x = 100 at scale 3.90625 is gx 25.6 in cell 26, and 25.6 + 26 - 26
    // returns to 100. Squares and discs take the stored point as it is, which makes each cell one
    // flat colour.
    if (mShapeType != Square && mShapeType != Disc) {
        sx = gx + bx - cx;
        sy = gy + by - cy;
    }
    const unsigned p = ImageMath::bilinearInterpolate(source, width, height, float(sx * mHorizontalScale),
                                                      float(sy * mVerticalScale), ImageMath::OverflowMirror, 0);
    // The index is widened before multiplying, so that y * width cannot overflow an int on a large
    // image.
    destination[qint64(y) * width + x] = KernelBand::clampedPixel(p);
}
