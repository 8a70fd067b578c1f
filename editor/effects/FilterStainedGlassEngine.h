#pragma once

#include <QVariant>

#include <memory>

// Stained glass: the picture cut into cells around feature points of a lattice
// (square, hexagonal, octagonal, triangular, or a random count of 0 to 7 points
// per cell), each cell painted with the source colour under its point and faded
// toward dark leading, or toward the mean with the neighbouring cell, where two
// points are nearly as far.
//
// Set up on one thread (setGridNum before setRandom, then initRandomTable for the
// image size); getPixel then only reads the engine, so band threads share it. The
// random grid and the cells outside the jitter table reseed the calling thread's
// generator (KernelRandom) per cell, so a cell always yields the same points.
class FilterStainedGlassEngine
{
public:
    enum GridType { Random = 0, Square = 1, Hexagonal = 2, Octagonal = 3, Triangular = 4 };

    // One of the three nearest feature points: its position in lattice units
    // (offset 1000 included), the weighted offset to the sample and the weighted
    // distance.
    struct _Point
    {
        float x = 0;
        float y = 0;
        float dx = 0;
        float dy = 0;
        float distance = 0;
    };

    static constexpr int kProbabilityCount = 8192;

    FilterStainedGlassEngine();
    virtual ~FilterStainedGlassEngine();

    FilterStainedGlassEngine(const FilterStainedGlassEngine &) = delete;
    FilterStainedGlassEngine &operator=(const FilterStainedGlassEngine &) = delete;

    // 3 triangular, 4 square, 6 hexagonal, 8 octagonal, any other the random grid.
    void setGridNum(int number);
    // The jitter of the feature points, by grid type (0 when off).
    void setRandom(bool on);
    // On: dark leading between the cells; off: cells fade into the neighbour's mean.
    void setBorder(bool on);
    void setEdgeColor(unsigned argb) { mEdgeColor = argb; }
    // The side of a lattice cell in pixels.
    void setCellSize(float size) { mCellSize = size; }

    GridType gridType() const { return mGridType; }
    float randomness() const { return mRandomness; }
    float cellSize() const { return mCellSize; }
    int columns() const { return mColumns; }
    int rows() const { return mRows; }
    const unsigned char *probabilities() const { return mProbabilities.get(); }

    // The lattice and the jitter of its points for an image of that size. The
    // jitter follows from seed when one is given (a recorded step draws the same
    // cells again), else from the time of day.
    void initRandomTable(int width, int height, const QVariant &seed = QVariant());

    // The output pixel at (x, y) of premultiplied ARGB pixels, width a row.
    unsigned getPixel(int x, int y, const unsigned *pixels, int width, int height) const;
    // The three nearest feature points of lattice position (x, y) into results;
    // returns the nearest distance.
    float evaluate(float x, float y, _Point *results) const;
    // Offers the points of lattice cell (cubeX, cubeY), (x, y) being the sample
    // relative to its corner; returns the third nearest distance so far.
    float checkCube(float x, float y, int cubeX, int cubeY, _Point *results) const;

private:
    std::unique_ptr<unsigned char[]> mProbabilities;
    GridType mGridType = Square;
    float mRandomness = 0;
    float mCellSize = 16;
    bool mNoBorder = false;
    std::unique_ptr<float[]> mJitter;
    long long mJitterSize = 0;
    int mColumns = 0;
    int mRows = 0;
    unsigned mEdgeColor = 0xff000000u;
};
