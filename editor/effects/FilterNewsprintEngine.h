#pragma once

// The halftone screens of the newsprint effect: one threshold matrix per colour
// channel (red, green, blue; all built by one rule, so equal), each screen turned
// by its own angle around the image's top-left corner, and the dots sampled
// oversample times per pixel along each axis. Built once per run; processLine
// only reads it, so every filter thread renders its rows from one engine without
// a lock.
class FilterNewsprintEngine
{
public:
    // The widest cell (in pixels) an engine builds: its matrices and their sort
    // stay within a few tens of megabytes.
    static constexpr int kMaxCellWidth = 512;

    // A matrix side of oversample x max(1, |cellWidth|) units. With a cell wider
    // than kMaxCellWidth, or a matrix that cannot be allocated, the engine is not
    // valid and renders nothing.
    FilterNewsprintEngine(int cellWidth, int oversample);
    virtual ~FilterNewsprintEngine();

    FilterNewsprintEngine(const FilterNewsprintEngine &) = delete;
    FilterNewsprintEngine &operator=(const FilterNewsprintEngine &) = delete;

    bool isValid() const;
    // The matrix side in units.
    int width() const { return mWidth; }
    // The threshold matrix of a channel (0 red, 1 green, 2 blue), width() x
    // width() bytes row by row; null when the engine is not valid.
    const unsigned char *matrix(int channel) const { return mMatrix[channel]; }

    // Renders row y (from 0 at the top) of count premultiplied ARGB pixels from
    // source into destination: each colour becomes the weighted share of the
    // oversampled neighbourhood whose thresholds lie below it, alpha stays.
    // Writes destination[0 .. count - 1] and nothing else.
    void processLine(int y, const unsigned int *source, unsigned int *destination, int count) const;

private:
    bool _buildMatrix(unsigned char *matrix) const;

    int mOversample = 1;
    unsigned char *mMatrix[4] = {nullptr, nullptr, nullptr, nullptr};
    // Each matrix with a border of oversample / 2 units copied from the opposite
    // sides, so that a sample window never wraps.
    unsigned char *mPadded[3] = {nullptr, nullptr, nullptr};
    int mPaddedWidth = 0;
    // With oversample 2 (3 x 3 sample windows): for each matrix position, row by
    // row, the window's nine thresholds (row by row, each with its top bit
    // flipped, so that a signed byte compare orders them as unsigned) and seven
    // bytes that never lie below a value; one table serves the three equal
    // screens. Null for other windows, or when it cannot be had: processLine then
    // reads the padded matrices.
    unsigned char *mWindows = nullptr;
    // Screen angle offsets, added to an angle in radians as they stand.
    double mAngle[3] = {15.0, 75.0, 0.0};
    double mCos[3] = {0, 0, 0};
    double mSin[3] = {0, 0, 0};
    int mWidth = 0;
    int mNormaliser = 1;
};
