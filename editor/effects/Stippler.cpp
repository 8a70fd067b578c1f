/*
 * Turns a picture into dots by relaxing them in a Voronoi diagram weighted by darkness. The
 * constructor builds the darkness map and draws the first positions; a pass then calls
 * redistributeInit, which builds the cells, and redistribute for each cell, which moves a dot to
 * the cell's centre of darkness and sizes it. getAverageDisplacement tells how far the last pass
 * moved the dots, and getStipples reads out positions, radii and colours. distribute does one
 * whole pass, and the free functions at the end offer the same steps through an opaque handle.
 */
#include "Stippler.h"

#include "VoronoiDiagramGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// x has to stay below 100000, or sites in different rows share a key: (100012.5, 2) and (12.5, 3)
// both give 300012.5.
double stippleKey(float x, float y)
{
    return double(y) * 100000.0 + double(x);
}

} // namespace

template<typename T>
bool Stippler::Point<T>::operator==(const Point &o) const
{
    return std::fabs(x - o.x) < FLT_EPSILON && std::fabs(y - o.y) < FLT_EPSILON;
}

template struct Stippler::Point<float>;

uint8_t Stippler::darkness(int red, int green, int blue)
{
    const double lum = std::ceil(0.299 * red + 0.587 * green + 0.194 * blue);
    if (lum <= 0)
        return 255;
    // White adds up to 276 after rounding up; min holds it at 255, so that its darkness is 0 and
    // the byte does not wrap.
    return uint8_t(255 - std::min(lum, 255.0));
}

Stippler::Stippler(const StipplingParameters &parameters)
    : mParameters(parameters)
    , mImage(parameters.image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
    , mAverageDisplacement(FLT_MAX)
    // A fixed seed: the same picture gives the same dots on every run.
    , mRandom(5489u)
{
    mParameters.image = QImage();
    mWidth = mImage.width();
    mHeight = mImage.height();
    mDarkness.resize(size_t(mWidth) * size_t(mHeight));
    for (int y = 0; y < mHeight; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(mImage.constScanLine(y));
        uint8_t *out = mDarkness.data() + size_t(y) * size_t(mWidth);
        for (int x = 0; x < mWidth; ++x)
            out[x] = darkness(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
    if (mParameters.samplesPerPixel == 0)
        mParameters.samplesPerPixel = 1;
    createInitialDistribution();
}

Stippler::~Stippler() = default;

float Stippler::randomUnit()
{
    // The quotient stays below 1 as a double, but the largest ones round to 1 as a float, so
    // callers must cope with 0 to 1 inclusive.
    return float(double(mRandom() % 2147483647u) / 2147483648.0);
}

void Stippler::createInitialDistribution()
{
    double total = 0;
    for (uint8_t d : mDarkness)
        total += d;
    if (total <= 0 || mWidth < 1 || mHeight < 1) {
        // Nothing dark to stipple: no dots at all, the result stays white.
        mParameters.stippleCount = 0;
    }
    const unsigned int count = mParameters.stippleCount;
    mX.assign(count, 0.f);
    mY.assign(count, 0.f);
    mRadius.assign(count, 0.f);
    if (count == 0)
        return;

    // Rejection sampling: a point is kept with a probability of its darkness / 255.
    const unsigned long long maxDraws = 64ull * count;
    unsigned int accepted = 0;
    // The draws are limited to 64 for each dot, so that a nearly white picture cannot stall the
    // loop: for 1000 dots at a mean darkness of 2, 64000 draws give only about 500, and the code
    // below supplies the rest.
    for (unsigned long long draw = 0; draw < maxDraws && accepted < count; ++draw) {
        const float x = randomUnit() * float(mWidth - 1);
        const float y = randomUnit() * float(mHeight - 1);
        const float threshold = std::ceil(randomUnit() * 255.f);
        if (threshold <= getIntensity(x, y)) {
            mX[accepted] = x;
            mY[accepted] = y;
            ++accepted;
        }
    }
    if (accepted == count)
        return;

    // Dark pixels are rare: the rest is drawn from the darkness map's cumulative
    // distribution, a pixel with a probability of its darkness and a position
    // uniform within it, which is the same density.
    std::vector<double> cumulative(mDarkness.size());
    double sum = 0;
    for (size_t i = 0; i < mDarkness.size(); ++i) {
        sum += mDarkness[i];
        cumulative[i] = sum;
    }
    const float maxX = float(std::max(0, mWidth - 1));
    const float maxY = float(std::max(0, mHeight - 1));
    while (accepted < count) {
        const double pick = double(randomUnit()) * sum;
        // The first sum above pick is taken, which passes over pixels of darkness 0: for 0, 3, 0,
        // 5 the sums are 0, 3, 3, 8, so a pick of 0 finds the second pixel and one of 3 the
        // fourth. A pick equal to the whole sum finds the end, hence the min below.
        const size_t index = size_t(std::upper_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
        const size_t pixel = std::min(index, mDarkness.size() - 1);
        const float px = float(pixel % size_t(mWidth));
        const float py = float(pixel / size_t(mWidth));
        mX[accepted] = std::min(px + randomUnit(), maxX);
        mY[accepted] = std::min(py + randomUnit(), maxY);
        ++accepted;
    }
}

float Stippler::getIntensity(float x, float y) const
{
    const int i = std::max(0, std::min(int(std::floor(x)), mWidth - 1));
    const int j = std::max(0, std::min(int(std::floor(y)), mHeight - 1));
    const float fx = std::max(0.f, std::min(x - float(i), 1.f));
    const float fy = std::max(0.f, std::min(y - float(j), 1.f));
    const int i1 = std::min(i + 1, mWidth - 1);
    const int j1 = std::min(j + 1, mHeight - 1);
    auto d = [this](int px, int py) { return float(mDarkness[size_t(py) * size_t(mWidth) + size_t(px)]); };
    return d(i, j) * (1 - fx) * (1 - fy) + d(i1, j) * fx * (1 - fy) + d(i, j1) * (1 - fx) * fy + d(i1, j1) * fx * fy;
}

void Stippler::getColor(float x, float y, uint8_t *red, uint8_t *green, uint8_t *blue) const
{
    const int i = std::max(0, std::min(int(std::floor(x)), mWidth - 1));
    const int j = std::max(0, std::min(int(std::floor(y)), mHeight - 1));
    const float fx = std::max(0.f, std::min(x - float(i), 1.f));
    const float fy = std::max(0.f, std::min(y - float(j), 1.f));
    const int i1 = std::min(i + 1, mWidth - 1);
    const int j1 = std::min(j + 1, mHeight - 1);
    auto px = [this](int cx, int cy) { return reinterpret_cast<const QRgb *>(mImage.constScanLine(cy))[cx]; };
    const QRgb c00 = px(i, j), c10 = px(i1, j), c01 = px(i, j1), c11 = px(i1, j1);
    auto mix = [&](int (*channel)(QRgb)) {
        const float v = float(channel(c00)) * (1 - fx) * (1 - fy) + float(channel(c10)) * fx * (1 - fy)
            + float(channel(c01)) * (1 - fx) * fy + float(channel(c11)) * fx * fy;
        return uint8_t(std::max(0.f, std::min(std::floor(v), 255.f)));
    };
    *red = mix(qRed);
    *green = mix(qGreen);
    *blue = mix(qBlue);
}

bool Stippler::createVoronoiDiagram()
{
    mCells.clear();
    VoronoiDiagramGenerator generator;
    if (!generator.generateVoronoi(mX.data(), mY.data(), int(mX.size()), 0, float(mWidth - 1), 0,
                                   float(mHeight - 1), 0))
        return false;
    // Each edge is filed under both of its sites, so that a cell can be worked on alone. Edges
    // without length have no direction to bound a cell with and are left out.
    for (const ClippedEdge *e = generator.edges(); e; e = e->next) {
        const Point<float> p1{e->x1, e->y1};
        const Point<float> p2{e->x2, e->y2};
        if (p1 == p2)
            continue;
        const Point<float> s0{e->site0x, e->site0y};
        const Point<float> s1{e->site1x, e->site1y};
        mCells[stippleKey(s0.x, s0.y)].append(Edge<float>{p1, p2, s0});
        mCells[stippleKey(s1.x, s1.y)].append(Edge<float>{p1, p2, s1});
    }
    return true;
}

void Stippler::getCellExtents(const QVector<Edge<float>> &edges, float *minX, float *minY, float *maxX,
                              float *maxY) const
{
    *minX = *minY = FLT_MAX;
    *maxX = *maxY = -FLT_MAX;
    for (const Edge<float> &e : edges) {
        for (const Point<float> &p : {e.begin, e.end}) {
            *minX = std::min(*minX, p.x);
            *minY = std::min(*minY, p.y);
            *maxX = std::max(*maxX, p.x);
            *maxY = std::max(*maxY, p.y);
        }
    }
}

void Stippler::calculateCellCentroid(Point<float> &site, const QVector<Edge<float>> &edges, Point<float> *centroid,
                                     float *radius) const
{
    float minX, minY, maxX, maxY;
    getCellExtents(edges, &minX, &minY, &maxX, &maxY);
    const float w = maxX - minX;
    const float h = maxY - minY;

    struct Line
    {
        float nx, ny, c;
    };
    QVector<Line> lines;
    lines.reserve(edges.size());
    for (const Edge<float> &e : edges) {
        const float a = e.begin.y - e.end.y;
        const float b = e.begin.x - e.end.x;
        Line l{0, 0, 0};
        if (std::fabs(a) >= FLT_EPSILON || std::fabs(b) >= FLT_EPSILON) {
            // The expression is zero along the edge, and its sign is turned to be negative on the
            // site's side. An edge from (4, 0) to (4, 6) with the site at (1, 3) gives 6x - 24:
            // -18 at the site, 6 at x = 5.
            l = Line{-a, b, e.begin.x * a - e.begin.y * b};
            if (l.nx * site.x + l.ny * site.y + l.c > 0)
                l = Line{-l.nx, -l.ny, -l.c};
        }
        if (l.nx >= FLT_EPSILON || std::fabs(l.ny) >= FLT_EPSILON)
            lines.append(l);
    }

    // samplesPerPixel counts in each direction, so 2 means four samples for a pixel; a cell 7.3
    // wide then gets 8 * 2 = 16 columns. A cell whose edges span no width or no height gets no
    // samples, stays at its site and has radius 0.
    const int spp = int(mParameters.samplesPerPixel);
    const int columns = int(std::ceil(w)) * spp;
    const int rows = int(std::ceil(h)) * spp;
    double sum = 0;
    long long count = 0;
    double wx = 0, wy = 0;
    if (columns > 0 && rows > 0) {
        const float stepX = w / float(columns);
        const float stepY = h / float(rows);
        float py = minY;
        for (int j = 0; j < rows; ++j, py += stepY) {
            float px = minX;
            for (int i = 0; i < columns; ++i, px += stepX) {
                bool inside = true;
                for (const Line &l : lines) {
                    if (!(l.nx * px + l.ny * py + l.c < 0)) {
                        inside = false;
                        break;
                    }
                }
                if (!inside)
                    continue;
                const float d = getIntensity(px, py);
                sum += d;
                ++count;
                wx += double(d) * px;
                wy += double(d) * py;
            }
        }
    }
    if (sum > FLT_EPSILON)
        *centroid = Point<float>{float(wx / sum), float(wy / sum)};
    else
        *centroid = site;
    const float mean = count > 0 ? float(sum / (255.0 * double(count))) : 0.f;

    // The radius is the mean darkness, 0 to 1, times a distance from the new centre to the edges:
    // with a mean of 0.5, a nearest edge at 3 and a farthest at 5 it is 1.5 with avoidOverlap and
    // 2.5 without.
    float nearest = FLT_MAX;
    float farthest = 0;
    for (const Edge<float> &e : edges) {
        const float ex = e.end.x - e.begin.x;
        const float ey = e.end.y - e.begin.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        if (!(length > 0))
            continue;
        const float d = std::fabs((e.begin.y - centroid->y) * ex - (e.begin.x - centroid->x) * ey) / length;
        if (d > 0)
            nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    if (nearest == FLT_MAX)
        nearest = 0;
    *radius = mean * (mParameters.avoidOverlap ? nearest : farthest);
}

// The site is read from the cell's edges, not from mX, because slot i need not be the one the site
// came from. A call writes only slot i and reads nothing that another cell writes, so the order of
// the cells does not matter. The distance is divided by the number of cells, so that the sum over
// all of them is the mean.
double Stippler::relaxCell(int i)
{
    const QVector<Edge<float>> &edges = *mCellList[size_t(i)];
    Point<float> site = edges.front().site;
    Point<float> centroid;
    float radius = 0;
    calculateCellCentroid(site, edges, &centroid, &radius);
    mX[size_t(i)] = centroid.x;
    mY[size_t(i)] = centroid.y;
    mRadius[size_t(i)] = radius;
    const double dx = double(site.x) - centroid.x;
    const double dy = double(site.y) - centroid.y;
    return std::sqrt(dx * dx + dy * dy) / double(mCellList.size());
}

bool Stippler::redistributeInit()
{
    // mCellList points into mCells, so it is emptied before the cells are rebuilt. On failure both
    // stay empty, redistribute then does nothing and the average displacement is 0.
    mAverageDisplacement = 0;
    mDisplacement.clear();
    mDisplacementPending = false;
    mCellList.clear();
    if (!createVoronoiDiagram()) {
        mCells.clear();
        return false;
    }
    mCellList.reserve(mCells.size());
    for (const auto &cell : mCells) {
        // The cell list is indexed by stipple: never more cells than stipples.
        if (mCellList.size() >= mX.size())
            break;
        if (!cell.second.isEmpty())
            mCellList.push_back(&cell.second);
    }
    mDisplacement.assign(mCellList.size(), 0.0);
    mDisplacementPending = true;
    return true;
}

double Stippler::redistribute(int i)
{
    if (i < 0 || size_t(i) >= mCellList.size())
        return 0;
    const double d = relaxCell(i);
    mDisplacement[size_t(i)] = d;
    return d;
}

void Stippler::redistributeStipples()
{
    for (int i = 0; i < int(mCellList.size()); ++i)
        redistribute(i);
}

void Stippler::distribute()
{
    redistributeInit();
    redistributeStipples();
}

float Stippler::getAverageDisplacement()
{
    // Added up once, on the first call after redistributeInit; a redistribute that runs after that
    // call is not counted.
    if (mDisplacementPending) {
        double total = 0;
        for (double d : mDisplacement)
            total += d;
        mAverageDisplacement = float(total);
        mDisplacementPending = false;
    }
    return mAverageDisplacement;
}

void Stippler::getStipples(StipplePoint *out)
{
    for (size_t i = 0; i < mX.size(); ++i) {
        out[i].x = mX[i];
        out[i].y = mY[i];
        out[i].radius = mRadius[i];
        getColor(mX[i], mY[i], &out[i].red, &out[i].green, &out[i].blue);
    }
}

// The caller owns the handle and must give it back to destroy_stippler. The stippler works on its
// own copy of the parameters.
void *create_stippler(StipplingParameters *parameters)
{
    return new Stippler(*parameters);
}

void destroy_stippler(void *handle)
{
    delete static_cast<Stippler *>(handle);
}

void stippler_distribute(void *handle)
{
    static_cast<Stippler *>(handle)->distribute();
}

float stippler_getAverageDisplacement(void *handle)
{
    return static_cast<Stippler *>(handle)->getAverageDisplacement();
}

void stippler_getStipples(void *handle, StipplePoint *out)
{
    static_cast<Stippler *>(handle)->getStipples(out);
}

unsigned int stippler_getStippleCount(void *handle)
{
    return static_cast<Stippler *>(handle)->stippleCount();
}

int stippler_distributeInit(void *handle)
{
    return static_cast<Stippler *>(handle)->redistributeInit() ? 1 : 0;
}

double stippler_redistribute(void *handle, int i)
{
    return static_cast<Stippler *>(handle)->redistribute(i);
}
