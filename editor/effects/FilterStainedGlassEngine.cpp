/*
 * Colours each pixel from the feature point nearest to it in a jittered lattice. The setters and
 * initRandomTable prepare the grid type, the jitter table and the cell size; after that, getPixel
 * turns a pixel into a lattice position, evaluate searches the sample's cell and those neighbours
 * that can still matter, and checkCube merges each cell's points into a sorted list of three. The
 * nearest point gives the colour, and the gap to the second decides how far it fades at a cell
 * edge.
 */
#include "FilterStainedGlassEngine.h"

#include "FilterPerlinNoiseEngine.h"
#include "KernelRandom.h"

#include <QTime>

#include <cmath>
#include <limits>

namespace {

// Added to lattice positions so that they stay positive and int() in evaluate rounds down, even
// for the cell before the image's first. It is even, so column and row parity are unchanged.
constexpr int kGlassLatticeOffset = 1000;

// A feature point of a lattice cell in cell units, the jitter slot it takes and
// the weight of its distances.
struct GlassFeature
{
    float x;
    float y;
    // Selects a pair of floats in a cell's eight jitter entries: x at 2 * slot, y at 2 * slot + 1.
    int slot;
    float weight;
};

// The feature points of a lattice cell of the lattice grid types; returns their
// count.
int glassFeatures(FilterStainedGlassEngine::GridType type, int cubeX, int cubeY, GlassFeature *out)
{
    switch (type) {
    case FilterStainedGlassEngine::Square:
        out[0] = {0.5f, 0.5f, 0, 1.0f};
        return 1;
    case FilterStainedGlassEngine::Hexagonal:
        // Odd columns sit half a cell lower than even ones, and this stagger makes the
        // nearest-point regions hexagonal.
        out[0] = (cubeX & 1) == 0 ? GlassFeature{0.75f, 0.0f, 0, 1.0f} : GlassFeature{0.75f, 0.5f, 1, 1.0f};
        return 1;
    case FilterStainedGlassEngine::Octagonal:
        out[0] = {0.207f, 0.207f, 0, 1.0f};
        // The weight makes this point seem farther away, so it wins less area. The two points are
        // about 0.707 apart, and the border between them lies about 0.27 from this one.
        out[1] = {0.707f, 0.707f, 2, 1.6f};
        return 2;
    case FilterStainedGlassEngine::Triangular:
        if ((cubeY & 1) == 0) {
            out[0] = {0.25f, 0.35f, 0, 1.0f};
            out[1] = {0.75f, 0.65f, 2, 1.0f};
        } else {
            out[0] = {0.75f, 0.35f, 1, 1.0f};
            out[1] = {0.25f, 0.65f, 3, 1.0f};
        }
        return 2;
    case FilterStainedGlassEngine::Random:
        break;
    }
    return 0;
}

// A draw as 0 .. 0.9999 in steps of 1/10000.
inline double glassUnitDraw()
{
    return (KernelRandom::draw() % 10000) / 10000.0;
}

// Signed, so that the differences taken in getPixel may go below zero.
inline int glassChannel(unsigned p, int shift)
{
    return int((p >> shift) & 255u);
}

} // namespace

FilterStainedGlassEngine::FilterStainedGlassEngine()
    : mProbabilities(new unsigned char[kProbabilityCount])
{
    // Point counts 0 .. 7 laid down as a Poisson law of mean 2.5; the rest (the
    // chance of 8 and more) holds 7.
    float total = 0;
    float factorial = 1;
    int filled = 0;
    for (int k = 0; k < 8; ++k) {
        if (k > 1)
            factorial *= float(k);
        // 0.082085 is e^-2.5, the chance of no point. Multiplied by 8192 it gives 672, so entries
        // 0 to 671 hold 0; the running total then reaches 2353, so entries 672 to 2352 hold 1.
        const float p = float(std::pow(2.5, k)) * 0.082085f / factorial;
        const int start = int(total * kProbabilityCount);
        total += p;
        const int end = qMin(int(total * kProbabilityCount), int(kProbabilityCount));
        for (int i = qMax(start, 0); i < end; ++i)
            mProbabilities[size_t(i)] = static_cast<unsigned char>(k);
        filled = qMax(filled, end);
    }
    for (int i = filled; i < kProbabilityCount; ++i)
        mProbabilities[size_t(i)] = 7;
}

FilterStainedGlassEngine::~FilterStainedGlassEngine() = default;

void FilterStainedGlassEngine::setGridNum(int number)
{
    switch (number) {
    case 3:
        mGridType = Triangular;
        break;
    case 4:
        mGridType = Square;
        break;
    case 6:
        mGridType = Hexagonal;
        break;
    case 8:
        mGridType = Octagonal;
        break;
    default:
        mGridType = Random;
        break;
    }
}

void FilterStainedGlassEngine::setRandom(bool on)
{
    if (!on) {
        mRandomness = 0;
        return;
    }
    // Reads the grid type, so a later setGridNum would leave the amount chosen for the previous
    // type.
    mRandomness = mGridType == Square || mGridType == Hexagonal ? 0.4f : 0.3f;
}

void FilterStainedGlassEngine::setBorder(bool on)
{
    mNoBorder = !on;
}

void FilterStainedGlassEngine::initRandomTable(int width, int height, const QVariant &seed)
{
    // The noise's tables and the base below draw from this thread's generator.
    if (seed.isValid())
        KernelRandom::seed(seed.toUInt());
    FilterPerlinNoiseEngine noise;
    noise.init();
    const float cell = mCellSize > 0 ? mCellSize : 1.0f;
    // Bounded while still a float, because converting a value outside the int range is undefined.
    // A width of 800 with cells of 16 gives 50 columns; an image smaller than a cell still gets
    // one.
    mColumns = qMax(1, int(qMin(float(width) / cell, 1.0e8f)));
    mRows = qMax(1, int(qMin(float(height) / cell, 1.0e8f)));
    mJitterSize = (qint64(mRows) + 3) * (qint64(mColumns) + 3) * 8;
    // The trailing parentheses zero the table, so slots that are not filled below shift nothing.
    mJitter.reset(new float[size_t(mJitterSize)]());

    if (!seed.isValid()) {
        const QTime now = QTime::currentTime();
        KernelRandom::seed(uint(now.isValid() ? now.msecsSinceStartOfDay() : 0));
    }
    const int base = KernelRandom::draw() % 100 + 593429;
    if (mRandomness == 0 || mGridType == Random)
        return;
    GlassFeature features[2];
    for (int i = -1; i <= mRows; ++i) {
        for (int j = -1; j <= mColumns; ++j) {
            float *entry = mJitter.get() + ((qint64(i) + 1) * (mColumns + 2) + (j + 1)) * 8;
            if (mGridType == Octagonal) {
                // Seeding from the cell's indices makes its jitter independent of the order in
                // which cells are visited. With a randomness of 0.3 each coordinate moves by at
                // most 0.15.
                KernelRandom::seed(uint(base + 23 * i + 571 * (j + 1)));
                for (int slot : {0, 2}) {
                    entry[2 * slot] = float((glassUnitDraw() - 0.5) * mRandomness);
                    entry[2 * slot + 1] = float((glassUnitDraw() - 0.5) * mRandomness);
                }
                continue;
            }
            // Every slot the type uses, whichever column or row parity takes it.
            int count = 0;
            if (mGridType == Square) {
                features[0] = {0.5f, 0.5f, 0, 1.0f};
                count = 1;
            } else if (mGridType == Hexagonal) {
                features[0] = {0.75f, 0.0f, 0, 1.0f};
                features[1] = {0.75f, 0.5f, 1, 1.0f};
                count = 2;
            }
            GlassFeature triangular[4] = {
                {0.25f, 0.35f, 0, 1.0f}, {0.75f, 0.35f, 1, 1.0f}, {0.75f, 0.65f, 2, 1.0f}, {0.25f, 0.65f, 3, 1.0f}};
            const GlassFeature *list = mGridType == Triangular ? triangular : features;
            if (mGridType == Triangular)
                count = 4;
            for (int k = 0; k < count; ++k) {
                // The noise is sampled at the point's own lattice position, so points sharing a
                // cell read different places. The y shift below reads at a further offset to keep
                // it from repeating the x shift.
                const float u = (list[k].x + float(j) + kGlassLatticeOffset) * 271.0f;
                const float v = (list[k].y + float(i) + kGlassLatticeOffset) * 271.0f;
                entry[2 * list[k].slot] = mRandomness * noise.noise2(u, v);
                entry[2 * list[k].slot + 1] = mRandomness * noise.noise2(u + 89.0f, v + 137.0f);
            }
        }
    }
}

float FilterStainedGlassEngine::checkCube(float x, float y, int cubeX, int cubeY, _Point *results) const
{
    GlassFeature features[8];
    int count = 0;
    if (mGridType == Random) {
        // Neighbouring samples visit the same cell separately, perhaps on different threads, and
        // must find identical points there. The count and the coordinates therefore come from a
        // seed made of the cell alone, drawn in a fixed order.
        KernelRandom::seed(uint(571 * cubeX + 23 * cubeY));
        count = mProbabilities[size_t(KernelRandom::draw() & (kProbabilityCount - 1))];
        for (int k = 0; k < count; ++k) {
            features[k].x = float(glassUnitDraw());
            features[k].y = float(glassUnitDraw());
            features[k].slot = 0;
            features[k].weight = 1.0f;
        }
    } else {
        count = glassFeatures(mGridType, cubeX, cubeY, features);
    }
    for (int k = 0; k < count; ++k) {
        float px = features[k].x;
        float py = features[k].y;
        if (mGridType != Random && mRandomness != 0) {
            const qint64 index = (qint64(mColumns + 2) * (cubeY - kGlassLatticeOffset) + (cubeX - kGlassLatticeOffset))
                                     * 8
                                 + 2 * features[k].slot;
            if (index >= 0 && index + 1 < mJitterSize && mJitter) {
                px += mJitter[size_t(index)];
                py += mJitter[size_t(index + 1)];
            } else {
                // Cells before (or past) the table jitter from their own seed.
                KernelRandom::seed(uint(571 * cubeX + 21 * cubeY));
                px += float((glassUnitDraw() - 0.5) * mRandomness);
                py += float((glassUnitDraw() - 0.5) * mRandomness);
            }
        }
        const float w = features[k].weight;
        const float dx = (x - px) * w;
        const float dy = (y - py) * w;
        const float d = std::sqrt(dx * dx + dy * dy);
        int at;
        // Keeps results sorted by distance: a closer point pushes the later ones down and the
        // third drops out. The comparison is strict, so on a tie the point found first stays
        // ahead.
        if (d < results[0].distance) {
            results[2] = results[1];
            results[1] = results[0];
            at = 0;
        } else if (d < results[1].distance) {
            results[2] = results[1];
            at = 1;
        } else if (d < results[2].distance) {
            at = 2;
        } else {
            continue;
        }
        _Point &r = results[at];
        r.distance = d;
        r.dx = dx;
        r.dy = dy;
        // The position is stored without the weight, since getPixel reads the source colour there;
        // the weight affects only dx, dy and the distance.
        r.x = px + float(cubeX);
        r.y = py + float(cubeY);
    }
    return results[2].distance;
}

float FilterStainedGlassEngine::evaluate(float x, float y, _Point *results) const
{
    for (int i = 0; i < 3; ++i) {
        results[i] = _Point();
        // A sample with no point near it takes its own position.
        results[i].x = x;
        results[i].y = y;
        results[i].distance = std::numeric_limits<float>::infinity();
    }
    const int ix = int(x);
    const int iy = int(y);
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    float d = checkCube(fx, fy, ix, iy, results);
    // A neighbour is searched only if the third-best distance reaches past the shared edge. With
    // fy = 0.3, a bound of 0.5 means the cell above may hold a closer point, while a bound of 0.2
    // rules it out. The diagonals are tested the same way, inside the left and right cases.
    if (d > fy)
        d = checkCube(fx, fy + 1, ix, iy - 1, results);
    if (d > 1 - fy)
        d = checkCube(fx, fy - 1, ix, iy + 1, results);
    if (d > fx) {
        checkCube(fx + 1, fy, ix - 1, iy, results);
        if (d > fy)
            d = checkCube(fx + 1, fy + 1, ix - 1, iy - 1, results);
        if (d > 1 - fy)
            d = checkCube(fx + 1, fy - 1, ix - 1, iy + 1, results);
    }
    if (d > 1 - fx) {
        d = checkCube(fx - 1, fy, ix + 1, iy, results);
        if (d > fy)
            d = checkCube(fx - 1, fy + 1, ix + 1, iy - 1, results);
        if (d > 1 - fy)
            d = checkCube(fx - 1, fy - 1, ix + 1, iy + 1, results);
    }
    return results[0].distance;
}

unsigned FilterStainedGlassEngine::getPixel(int x, int y, const unsigned *pixels, int width, int height) const
{
    if (!pixels || width <= 0 || height <= 0)
        return 0;
    const float cell = mCellSize > 0 ? mCellSize : 1.0f;
    _Point r[3];
    evaluate(float(x) / cell + kGlassLatticeOffset, float(y) / cell + kGlassLatticeOffset, r);
    // Undoes the offset and the cell scaling, then clamps to the image, because a point may lie in
    // a cell outside it.
    auto sourceAt = [&](const _Point &p) {
        const float fx = (p.x - kGlassLatticeOffset) * cell;
        const float fy = (p.y - kGlassLatticeOffset) * cell;
        const int px = std::isfinite(fx) ? int(qBound(0.0f, fx, float(width - 1))) : 0;
        const int py = std::isfinite(fy) ? int(qBound(0.0f, fy, float(height - 1))) : 0;
        return pixels[qint64(py) * width + px];
    };
    const unsigned v = sourceAt(r[0]);
    const float f = (r[1].distance - r[0].distance) / 0.4f;
    float t;
    // Written as a negation so that NaN lands here too: with no point found, both distances are
    // infinite and their difference is NaN. Then t = 1 shows the source colour at the sample's own
    // position, which evaluate put in the results.
    if (!(f < 0.4f)) {
        t = 1;
    } else if (f < 0) {
        t = 0;
    } else {
        // Rescales the fade band to 0 .. 1. A distance gap of 0.08 gives f = 0.2 and g = 0.5, and
        // for cells under 25 pixels t = 2 * 0.25 = 0.5.
        const float g = f / 0.4f;
        // Larger cells use a steeper power, which holds t low for more of the band: at g = 0.5, t
        // is 0.125 for a cell of 25 and about 0.008 for 50.
        if (cell < 25)
            t = (3 - 2 * g) * g * g;
        else
            t = (3 - 2 * g) * std::pow(g * g * g * g, cell / 25.0f);
    }
    const int alpha = int(v >> 24);
    unsigned c = mEdgeColor;
    if (mNoBorder) {
        const unsigned w = sourceAt(r[1]);
        c = 0;
        for (int shift : {16, 8, 0}) {
            // Halfway between the two cells' colours, 200 and 100 giving 150, but no higher than
            // this pixel's alpha.
            const int mean = qMin(int(float(glassChannel(v, shift) - glassChannel(w, shift)) * 0.5f
                                      + float(glassChannel(w, shift))),
                                  alpha);
            c |= unsigned(mean) << shift;
        }
    }
    unsigned out = unsigned(alpha) << 24;
    for (int shift : {16, 8, 0}) {
        const int cv = glassChannel(c, shift);
        const int value = int(float(glassChannel(v, shift) - cv) * t + float(cv));
        // Premultiplied channels may not exceed alpha, which an edge colour brighter than a
        // translucent source would otherwise do.
        out |= unsigned(qBound(0, value, alpha)) << shift;
    }
    return out;
}
