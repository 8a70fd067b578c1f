#pragma once

#include "OGFCoverageRasterizer.h"
#include "OGFGeom.h"
#include "OGFTriangulatedSurface.h"

#include <QPointF>

#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

class FilterWorker;

namespace OGF {

// The random sequence of one low-poly run: values 0 … 2147483647. Each run keeps its
// own, so that runs on other threads do not change each other's points.
class Random
{
public:
    static constexpr int max_value = 2147483647;
    explicit Random(unsigned int seed = 9999) : engine(seed) {}
    int next() { return int(engine() >> 1); }

private:
    std::mt19937 engine;
};

// Lloyd relaxation of a triangulated surface inside the rectangle of its vertices:
// every iteration moves each vertex to the centroid of its Voronoi cell cut to the
// rectangle (weighted by the weight image when one is attached), splits the heaviest
// cells while the vertex budget lasts, and triangulates again. The last step rebuilds
// the surface with its vertices sorted by x, then y. One thread.
class LloydRelax
{
public:
    struct LloydRelaxVertex
    {
        enum { split = 1, splittable = 2 };
        unsigned char flags = splittable;
        Vertex *vertex = nullptr;
        QPointF relaxed;
        double mass = 0;
        double radius = 0;
    };

    explicit LloydRelax(TriangulatedSurface *surface);
    virtual ~LloydRelax();
    LloydRelax(const LloydRelax &) = delete;
    LloydRelax &operator=(const LloydRelax &) = delete;

    // Takes a FLOAT32 image other than the current one; anything else is ignored.
    void set_weight_image(Image *image);
    // The split directions' sequence (not owned); without one the object's own,
    // seeded with 9999.
    void set_random(Random *generator) { random = generator ? generator : &own_random; }

    // Throws std::exception after the iteration under way when the worker's run is
    // cancelled; a worker without a controller is never cancelled.
    void relax(int iterations, FilterWorker *worker, int progress_from, int progress_to);
    // Virtual so that a caller can watch the budgets.
    virtual void one_iteration(unsigned int split_budget);
    void compute_circum_centers();
    void get_dual_cell(Vertex *v, std::vector<QPointF> &cell) const;
    void get_relaxed_vertex(Vertex *v, LloydRelaxVertex &record);
    void build_lex_ordered_triangulation();

    // What one thread needs to relax cells: its own rasterizer and polygons.
    struct CellScratch
    {
        CoverageRasterizer rasterizer;
        std::vector<QPointF> cell;
        Polygon2d clipped;
    };
    // Fills records[begin, end) for the target's vertices of the same positions.
    void relax_cells(std::vector<LloydRelaxVertex> &records, int begin, int end, CellScratch &scratch);

    DelaunayDorvask *delaunay = nullptr;
    Image *weight_image = nullptr;
    Polygon2d domain;
    double split_threshold = 1e30;
    int max_vertices = 1000000;
    TriangulatedSurface *target = nullptr;
    double x_max = 0;
    double y_max = 0;

private:
    void check_canceled(FilterWorker *worker) const;
    QPointF circum_center_of(Facet *f) const;
    void relaxed_vertex(Vertex *v, LloydRelaxVertex &record, CellScratch &scratch) const;
    // The records of every vertex, in bands on the worker's filter threads when it
    // has them.
    void relax_all(std::vector<LloydRelaxVertex> &records);

    Random own_random;
    Random *random = &own_random;
    FilterWorker *run_worker = nullptr;
    CellScratch scratch_main;
    // One per band beyond this thread's, made when a band first needs it.
    std::vector<std::unique_ptr<CellScratch>> scratch_bands;
};

struct LockedPoint2d
{
    double x = 0;
    double y = 0;
};

bool locked_point2d_lex_ordering_predicate(const LockedPoint2d &a, const LockedPoint2d &b);

// One relaxation of surface: weighted, with the split settings, when weight_image is
// given; the exception of a cancelled run passes on.
void lloyd_relaxation(TriangulatedSurface *surface, FilterWorker *worker, int progress_from, int progress_to,
                      int iterations, Image *weight_image, double split_threshold, int max_vertices,
                      Random *random = nullptr);

} // namespace OGF
