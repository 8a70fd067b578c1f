#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Brush strokes on a displacement grid of at most 1024 cells on the longer side:
// every cell remembers the source point whose colour it shows (its own position
// until a stroke covers it). Shapes (lines along an angle, crosses, squares,
// discs) are placed from the seed 567, so a grid size and an amount always give
// one shape list; drawing shape i scatters with the drawing thread's generator
// restarted from the seed and i, so that every run gives one picture. Each cell's
// point is one 64-bit word, written whole; the worker draws the shapes in their
// order, so that where they overlap the later one wins on every run.
class FilterStrokesEngine
{
public:
    enum ShapeType { Line = 0, Cross = 1, Square = 2, Disc = 3 };

    struct Shape
    {
        int x = 0;
        int y = 0;
        quint16 size = 0;
    };

    static constexpr int kMaxGridSide = 1024;

    FilterStrokesEngine();

    FilterStrokesEngine(const FilterStrokesEngine &) = delete;
    FilterStrokesEngine &operator=(const FilterStrokesEngine &) = delete;

    void setAngle(int degrees);
    // The scatter of line points in grid cells per step (the thickness / 100).
    void setJitterRadius(float radius) { mJitterRadius = radius; }
    // The grid for an image of that size, every cell showing its own position.
    void init(int width, int height);
    // The shape list for amount (1 at least) and shape type.
    void generateShapes(int amount, int type);

    void drawShapeLineBuff(int index, bool perpendicular);
    void drawShapeCrossBuff(int index);
    void drawShapeSquareBuff(int index);
    void drawShapeCircleBuff(int index);
    // Output pixel (x, y): the source (width x height, row stride width) sampled
    // through the grid, written to the destination.
    void updateBuff(int x, int y, const unsigned *source, unsigned *destination, int width, int height) const;

    int shapeType() const { return mShapeType; }
    int amount() const { return mAmount; }
    int gridWidth() const { return mGridWidth; }
    int gridHeight() const { return mGridHeight; }
    double horizontalScale() const { return mHorizontalScale; }
    double verticalScale() const { return mVerticalScale; }
    const std::vector<Shape> &shapes() const { return mShapes; }
    // The source point of grid cell (x, y), in grid units.
    void cellPoint(int x, int y, float &px, float &py) const;

    // Where the shapes' places and scatter draws start from.
    int seed() const { return mSeed; }

private:
    void _plot(int px, int py, int sx, int sy);
    void _store(int x, int y, float px, float py);
    bool _inside(int x, int y) const { return x >= 0 && y >= 0 && x < mGridWidth && y < mGridHeight; }

    std::vector<Shape> mShapes;
    std::unique_ptr<std::atomic<uint64_t>[]> mGrid;
    int mAmount = 1;
    int mGridWidth = 0;
    int mGridHeight = 0;
    double mHorizontalScale = 1;
    double mVerticalScale = 1;
    float mDensity = 1.0f;
    float mJitterRadius = 0.5f;
    int mJitterCount = 10;
    int mSeed = 567;
    int mShapeType = Line;
    float mCos = 1;
    float mSin = 0;
    float mCosPerpendicular = 0;
    float mSinPerpendicular = 1;
};
