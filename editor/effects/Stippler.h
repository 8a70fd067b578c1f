#pragma once

#include <QImage>
#include <QVector>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

// What a stippler works on, copied by it.
struct StipplingParameters
{
    QImage image; // 32-bit premultiplied ARGB
    unsigned int stippleCount = 0;
    // Radius from the nearest cell edge (no two dots overlap) rather than the farthest.
    bool avoidOverlap = false;
    // Centroid samples per pixel along each axis.
    unsigned int samplesPerPixel = 1;
};

// One dot: its centre, radius and the picture's colour at its centre.
struct StipplePoint
{
    float x, y, radius;
    uint8_t red, green, blue;
};

// Weighted Voronoi stippling, reached by the band kernel through the C-style
// functions below.
class IStippler
{
public:
    virtual void distribute() = 0;
    virtual float getAverageDisplacement() = 0;
    virtual void getStipples(StipplePoint *out) = 0;
    virtual ~IStippler() = default;
};

// Scatters stippleCount points with a density that follows the picture's darkness,
// then moves each point to the darkness-weighted centroid of its Voronoi cell at
// every step and sizes it by its cell's mean darkness. A step runs either whole on
// one thread (distribute) or in parallel: redistributeInit once, then
// redistribute(i) for every index from any thread. Each cell's displacement is kept
// by its index and the average summed in index order when it is asked for, so that
// it is the same however the cells were shared out.
class Stippler : public IStippler
{
public:
    template<typename T>
    struct Point
    {
        T x = 0, y = 0;
        bool operator==(const Point &o) const;
    };
    template<typename T>
    struct Edge
    {
        Point<T> begin, end, site;
    };

    explicit Stippler(const StipplingParameters &parameters);
    ~Stippler() override;

    void distribute() override;
    float getAverageDisplacement() override;
    // Writes stippleCount() records.
    void getStipples(StipplePoint *out) override;

    // The stipples placed: the count asked for, or 0 on a picture without any dark pixel.
    unsigned int stippleCount() const { return mParameters.stippleCount; }

    // False when the diagram could not be built (its sites not allocated); the step
    // then has no cells.
    bool redistributeInit();
    double redistribute(int i);

    // Darkness (0 white .. 255 black) of stored red, green and blue bytes.
    static uint8_t darkness(int red, int green, int blue);

private:
    void createInitialDistribution();
    bool createVoronoiDiagram();
    void redistributeStipples();
    double relaxCell(int i);
    void calculateCellCentroid(Point<float> &site, const QVector<Edge<float>> &edges, Point<float> *centroid,
                               float *radius) const;
    void getCellExtents(const QVector<Edge<float>> &edges, float *minX, float *minY, float *maxX,
                        float *maxY) const;
    float getIntensity(float x, float y) const;
    void getColor(float x, float y, uint8_t *red, uint8_t *green, uint8_t *blue) const;
    float randomUnit();

    StipplingParameters mParameters;
    QImage mImage;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mDarkness;
    std::vector<float> mX, mY, mRadius;
    float mAverageDisplacement;
    // The displacement of each cell of the step, by index; summed into the average
    // when that is asked for after a step (pending).
    std::vector<double> mDisplacement;
    bool mDisplacementPending = false;
    std::map<double, QVector<Edge<float>>> mCells;
    std::vector<const QVector<Edge<float>> *> mCellList;
    std::mt19937 mRandom;
};

extern "C" {
void *create_stippler(StipplingParameters *parameters);
void destroy_stippler(void *handle);
void stippler_distribute(void *handle);
float stippler_getAverageDisplacement(void *handle);
void stippler_getStipples(void *handle, StipplePoint *out);
unsigned int stippler_getStippleCount(void *handle);
int stippler_distributeInit(void *handle);
double stippler_redistribute(void *handle, int i);
}
