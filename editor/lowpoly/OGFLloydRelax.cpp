/*
 * Spreads the vertices of a triangulation by repeated Lloyd steps and adds vertices where the
 * weight image is heavy. Each iteration caches the facets' circumcentres, builds every vertex's
 * clipped Voronoi cell from them, and records a new position, mass and radius. The records are
 * filled in bands on filter threads when there are enough cells; splitting and triangulating again
 * stay on the calling thread. relax hands out the split budgets, checks for cancellation between
 * iterations and ends with a rebuild in sorted order.
 */
#include "OGFLloydRelax.h"

#include "FilterKernelRegistry.h"
#include "FilterWorker.h"
#include "FilterWorkerController.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

namespace OGF {

namespace {

// A point 1000 edge lengths out on the perpendicular through the middle of p → q,
// on the right of the edge; stands for a Voronoi edge that never ends.
QPointF far_point(const QPointF &p, const QPointF &q)
{
    const float dx = float(q.x() - p.x());
    const float dy = float(q.y() - p.y());
    const float mx = float((p.x() + q.x()) / 2);
    const float my = float((p.y() + q.y()) / 2);
    // For p (0,0) and q (2,0) this is (1,-2000). Beside a facet of positive signed area the right
    // of an edge is its outer side.
    return QPointF(double(mx + 1000.0f * dy), double(my - 1000.0f * dx));
}

// v must be a corner of f: anything that is neither of the first two counts as corner 2.
int corner_index(const Vertex *v, const Facet *f)
{
    return f->vertex[0] == v ? 0 : (f->vertex[1] == v ? 1 : 2);
}

bool finite_point(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

bool locked_point2d_lex_ordering_predicate(const LockedPoint2d &a, const LockedPoint2d &b)
{
    if (a.x < b.x)
        return true;
    return a.x == b.x && a.y < b.y;
}

LloydRelax::LloydRelax(TriangulatedSurface *surface)
    : delaunay(new DelaunayDorvask(nullptr))
    , target(surface)
{
    // The maxima start at 0, so the rectangle reaches from the origin to the largest coordinates.
    for (const Vertex *v : surface->vertices) {
        if (v->point.x() > x_max)
            x_max = v->point.x();
        if (v->point.y() > y_max)
            y_max = v->point.y();
    }
    // This order has a negative signed area, -12 for a 4 × 3 rectangle, so its inside lies where
    // side_of is negative. That is the side convex_clip_polygon keeps when the cell's area differs
    // from the rectangle's.
    domain = {QPointF(0, 0), QPointF(0, y_max), QPointF(x_max, y_max), QPointF(x_max, 0)};
}

LloydRelax::~LloydRelax()
{
    delete delaunay;
}

// No count is taken on the image, so the caller keeps it alive as long as this object uses it.
// Band scratches made later receive it in relax_all.
void LloydRelax::set_weight_image(Image *image)
{
    if (!image || image == weight_image || image->color_encoding != Image::FLOAT32)
        return;
    weight_image = image;
    scratch_main.rasterizer.set_image(image);
    for (auto &band : scratch_bands)
        band->rasterizer.set_image(image);
}

void LloydRelax::check_canceled(FilterWorker *worker) const
{
    if (worker && worker->controller() && worker->controller()->isCanceled())
        throw std::exception();
}

void LloydRelax::relax(int iterations, FilterWorker *worker, int progress_from, int progress_to)
{
    // relax_all takes its thread count from here; until relax has run, a direct call of
    // one_iteration stays on the calling thread.
    run_worker = worker;
    const int count = int(target->vertices.size());
    // A split adds one vertex, so the budget is counted in vertices. From 200 vertices with a
    // maximum of 1000 and 8 iterations the quota is 800 / 2 = 400, offered at iterations 0 and 4;
    // iteration 7 may use whatever is still free. The inner max avoids a division by 0 below four
    // iterations.
    const int quota = std::max(0, max_vertices - count) / std::max(1, iterations / 4);
    const float slope = iterations > 0 ? float(progress_to - progress_from) / float(iterations) : 0.0f;
    for (int i = 0; i < iterations; ++i) {
        int budget = 0;
        if (i == iterations - 1)
            budget = std::max(0, max_vertices - int(target->vertices.size()));
        else if (i % 4 == 0)
            budget = quota;
        one_iteration(unsigned(budget));
        if (worker)
            worker->progressChanged(int(float(i) * slope + float(progress_from)));
        check_canceled(worker);
    }
    // Runs without a budget, so the points placed by the last split still move to their centroids.
    // It also runs when iterations is 0.
    one_iteration(0);
    build_lex_ordered_triangulation();
    if (worker)
        worker->progressChanged(progress_to);
    check_canceled(worker);
}

// Must run after the vertices have their positions and before any get_dual_cell, which reads the
// cached centres. Filling them up front leaves the bands with nothing to write in the facets.
void LloydRelax::compute_circum_centers()
{
    for (Facet *f : target->facets)
        f->circum_center =
            Geom::triangle_circum_center(f->vertex[0]->point, f->vertex[1]->point, f->vertex[2]->point);
}

QPointF LloydRelax::circum_center_of(Facet *f) const
{
    return f->circum_center;
}

// An inner vertex gives the closed ring of circumcentres around it. A border vertex has an open
// fan, so its cell starts and ends with a far point in place of the two endless Voronoi edges. A
// vertex in no facet gives an empty cell.
void LloydRelax::get_dual_cell(Vertex *v, std::vector<QPointF> &cell) const
{
    cell.clear();
    if (!v->facet)
        return;
    if (!v->is_on_border()) {
        Facet *f = v->facet;
        do {
            cell.push_back(circum_center_of(f));
            f = v->next_facet_around_vertex(f);
        } while (f && f != v->facet);
        return;
    }
    Facet *first = v->facet;
    // Winds back to the start of the fan. This ends only because a border vertex has a facet
    // without a predecessor; the closed ring was handled above.
    while (Facet *prev = v->prev_facet_around_vertex(first))
        first = prev;
    int i = corner_index(v, first);
    cell.push_back(far_point(v->point, first->vertex[(i + 1) % 3]->point));
    Facet *f = first;
    Facet *last = first;
    while (f) {
        cell.push_back(circum_center_of(f));
        last = f;
        f = v->next_facet_around_vertex(f);
    }
    i = corner_index(v, last);
    cell.push_back(far_point(last->vertex[(i + 2) % 3]->point, v->point));
}

void LloydRelax::get_relaxed_vertex(Vertex *v, LloydRelaxVertex &record)
{
    relaxed_vertex(v, record, scratch_main);
}

// Writes only to the record and the scratch, so bands can run side by side as long as neither is
// shared. The splittable flag is only ever cleared here; the caller sets it beforehand.
void LloydRelax::relaxed_vertex(Vertex *v, LloydRelaxVertex &record, CellScratch &scratch) const
{
    CoverageRasterizer &rasterizer = scratch.rasterizer;
    std::vector<QPointF> &cell_buffer = scratch.cell;
    Polygon2d &clipped_buffer = scratch.clipped;
    record.vertex = v;
    record.mass = 0;
    record.radius = 0;
    get_dual_cell(v, cell_buffer);
    Geom::convex_clip_polygon(cell_buffer, domain, clipped_buffer);
    const Polygon2d &clipped = clipped_buffer;
    if (clipped.empty()) {
        record.relaxed = v->point;
    } else if (weight_image) {
        rasterizer.reset();
        const double w1 = weight_image->width - 1.0;
        const double h1 = weight_image->height - 1.0;
        for (const QPointF &q : clipped)
            rasterizer.add_corner(int(std::trunc(std::max(0.0, std::min(w1, q.x())))),
                                  int(std::trunc(std::max(0.0, std::min(h1, q.y())))));
        rasterizer.rasterize();
        record.mass = rasterizer.mass;
        record.relaxed = rasterizer.centroid();
        // A cell that collapses to less than a pixel has no weighted centroid.
        if (!(record.mass != 0) || !finite_point(record.relaxed))
            record.relaxed = Geom::barycenter(clipped);
    } else {
        record.relaxed = Geom::barycenter(clipped);
    }

    // The farthest clipped corner from the centroid, which one_iteration uses as the distance of
    // the two split points. Cells without mass keep radius 0.
    if (record.mass > 0) {
        double largest = 0;
        for (const QPointF &q : clipped) {
            const float dx = float(q.x() - record.relaxed.x());
            const float dy = float(q.y() - record.relaxed.y());
            largest = std::max(largest, std::sqrt(double(dx * dx + dy * dy)));
        }
        record.radius = largest;
    }

    // The test uses the cell before clipping: with x_max 99, a cell corner at x = 103 puts the
    // vertex on x = 99. A cell reaching past two neighbouring sides lands in the rectangle's
    // corner. This keeps the outline in place, where centroids alone would pull border vertices
    // inwards.
    bool snapped = false;
    for (const QPointF &p : cell_buffer) {
        if (p.x() <= 0) {
            record.relaxed.setX(0);
            snapped = true;
        }
        if (p.x() >= x_max) {
            record.relaxed.setX(x_max);
            snapped = true;
        }
        if (p.y() <= 0) {
            record.relaxed.setY(0);
            snapped = true;
        }
        if (p.y() >= y_max) {
            record.relaxed.setY(y_max);
            snapped = true;
        }
    }
    if (snapped)
        record.flags &= ~LloydRelaxVertex::splittable;
}

void LloydRelax::relax_cells(std::vector<LloydRelaxVertex> &records, int begin, int end, CellScratch &scratch)
{
    for (int i = begin; i < end; ++i) {
        records[size_t(i)].flags = LloydRelaxVertex::splittable;
        relaxed_vertex(target->vertices[size_t(i)], records[size_t(i)], scratch);
    }
}

namespace {

// One band of cells of an iteration, relaxed on a filter thread.
struct LowPolyCellBand
{
    // The records and scratch are borrowed; the band itself belongs to relax_all and is valid only
    // during that call.
    LloydRelax *relax;
    std::vector<LloydRelax::LloydRelaxVertex> *records;
    LloydRelax::CellScratch *scratch;
    int begin;
    int end;
    std::atomic<bool> done{false};
};

void kernelLowPolyCells(FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *)
{
    auto *cells = static_cast<LowPolyCellBand *>(band.value(QStringLiteral("cells")).value<void *>());
    if (!cells)
        return;
    cells->relax->relax_cells(*cells->records, cells->begin, cells->end, *cells->scratch);
    // Set last, so a band that did not run to its end is still seen as open by relax_all.
    cells->done = true;
}

// The kernel name and the "cells" key must match the ones relax_all puts in its request.
LV_FILTER_KERNEL("LowPolyCells", kernelLowPolyCells, false,
                 FilterParamSpec().setBands(FilterParamSpec::Bands::Items).addPointer(QStringLiteral("cells"), false));

// Bands of cells beyond the calling thread's: each keeps a coverage buffer of the
// working size, so their number is bounded.
constexpr int kLowPolyMaxBands = 8;
// Fewer than 512 cells give at most one band and stay on the calling thread.
constexpr int kLowPolyMinCellsPerBand = 256;

} // namespace

void LloydRelax::relax_all(std::vector<LloydRelaxVertex> &records)
{
    const int count = int(records.size());
    const int threads = run_worker && run_worker->controller() ? run_worker->threadCount() : 1;
    // With 16 threads and 5000 cells this is min(16, 8, 19) = 8.
    const int bands = std::min({threads, kLowPolyMaxBands, count / kLowPolyMinCellsPerBand});
    if (bands <= 1) {
        relax_cells(records, 0, count, scratch_main);
        return;
    }
    while (int(scratch_bands.size()) < bands) {
        scratch_bands.push_back(std::make_unique<CellScratch>());
        if (weight_image)
            scratch_bands.back()->rasterizer.set_image(weight_image);
    }
    // Holds the bands by pointer, so the addresses stored in the request stay valid while the
    // vector grows.
    std::vector<std::unique_ptr<LowPolyCellBand>> cells;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("LowPolyCells");
    for (int i = 0; i < bands; ++i) {
        auto band = std::make_unique<LowPolyCellBand>();
        band->relax = this;
        band->records = &records;
        band->scratch = scratch_bands[size_t(i)].get();
        // Each band begins where the one before ends, so no cell is skipped or done twice: 1000
        // cells in 3 bands give 0–333, 333–666 and 666–1000. The 64-bit product cannot overflow.
        band->begin = int(qint64(count) * i / bands);
        band->end = int(qint64(count) * (i + 1) / bands);
        QVariantMap map;
        map.insert(QStringLiteral("threadIndex"), i);
        map.insert(QStringLiteral("startN"), band->begin);
        map.insert(QStringLiteral("endN"), band->end);
        map.insert(QStringLiteral("cells"), QVariant::fromValue(static_cast<void *>(band.get())));
        req.bands.append(map);
        cells.push_back(std::move(band));
    }
    req.bandCount = bands;
    run_worker->runThreadWorker(&req);
    // A cancelled run dispatches nothing: its cells are done here, so that the
    // iteration under way still ends with a whole triangulation.
    for (const auto &band : cells)
        if (!band->done)
            relax_cells(records, band->begin, band->end, scratch_main);
}

void LloydRelax::one_iteration(unsigned int split_budget)
{
    compute_circum_centers();
    std::vector<LloydRelaxVertex> records(target->vertices.size());
    relax_all(records);
    double largest = 0;
    for (const LloydRelaxVertex &r : records)
        largest = std::max(largest, r.mass);

    // Splitting needs weights: without them every cell weighs 0.
    if (split_budget > 0 && weight_image && largest > split_threshold) {
        // Heaviest cells first, so they get the budget. The stable sort keeps equal masses in
        // vertex order, which makes the result repeatable, and the sorted order is also the order
        // of insertion below.
        std::stable_sort(records.begin(), records.end(),
                         [](const LloydRelaxVertex &a, const LloydRelaxVertex &b) { return a.mass > b.mass; });
        // Built after the sort, because it maps each vertex to its record's new index.
        std::unordered_map<Vertex *, size_t> position;
        position.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            position[records[i].vertex] = i;
        unsigned int chosen = 0;
        for (size_t i = 0; i < records.size() && chosen < split_budget; ++i) {
            LloydRelaxVertex &r = records[i];
            // A vertex in no facet has no cell to split.
            if (r.mass < split_threshold || !(r.flags & LloydRelaxVertex::splittable) || !r.vertex->facet)
                continue;
            r.flags |= LloydRelaxVertex::split;
            ++chosen;
            // The other two corners of this facet lose their turn for this iteration, so that
            // neighbours in it do not both split. They come later in the order or have already
            // been passed over, unless they were split before, in which case this vertex was
            // already barred.
            const Facet *f = r.vertex->first_facet();
            for (const Vertex *corner : f->vertex) {
                if (corner == r.vertex)
                    continue;
                const auto at = position.find(const_cast<Vertex *>(corner));
                if (at != position.end())
                    records[at->second].flags &= ~LloydRelaxVertex::splittable;
            }
        }
    }

    // Moves the old mesh aside so that the new one is built into empty lists; the old vertices and
    // facets are deleted below, once the records' positions have been handed over.
    std::vector<Vertex *> old_vertices;
    std::vector<Facet *> old_facets;
    old_vertices.swap(target->vertices);
    old_facets.swap(target->facets);
    delaunay->set_target(target);
    delaunay->begin();
    const float x_limit = weight_image ? float(weight_image->width - 1) : float(x_max);
    const float y_limit = weight_image ? float(weight_image->height - 1) : float(y_max);
    for (const LloydRelaxVertex &r : records) {
        if (!(r.flags & LloydRelaxVertex::split)) {
            delaunay->add_vertex(r.relaxed);
            continue;
        }
        // One random value per split cell, giving an angle from 0 to 1 radian. The two signs place
        // the points on opposite sides of the centroid: at (50,50) with radius 10 and angle 0 they
        // are (60,50) and (40,50), before the clamp to the limits.
        const double angle = random->next() / double(Random::max_value);
        const double dx = double(float(std::cos(angle)));
        const double dy = double(float(std::sin(angle)));
        for (const double sign : {1.0, -1.0}) {
            const double x = r.relaxed.x() + sign * r.radius * dx;
            const double y = r.relaxed.y() + sign * r.radius * dy;
            delaunay->add_vertex(QPointF(std::max(0.0, std::min(double(x_limit), x)),
                                         std::max(0.0, std::min(double(y_limit), y))));
        }
    }
    for (Vertex *v : old_vertices)
        delete v;
    for (Facet *f : old_facets)
        delete f;
    delaunay->end();
}

void LloydRelax::build_lex_ordered_triangulation()
{
    // The positions are copied out first, because clear empties the surface they are read from.
    std::vector<LockedPoint2d> points;
    points.reserve(target->vertices.size());
    for (const Vertex *v : target->vertices)
        points.push_back(LockedPoint2d{v->point.x(), v->point.y()});
    std::sort(points.begin(), points.end(), locked_point2d_lex_ordering_predicate);
    target->clear();
    delaunay->set_target(target);
    delaunay->begin();
    for (const LockedPoint2d &p : points)
        delaunay->add_vertex(QPointF(p.x, p.y));
    delaunay->end();
}

// Without a weight image the split settings are not passed on, and one_iteration then splits
// nothing. A null random leaves the relaxation on its own sequence.
void lloyd_relaxation(TriangulatedSurface *surface, FilterWorker *worker, int progress_from, int progress_to,
                      int iterations, Image *weight_image, double split_threshold, int max_vertices, Random *random)
{
    LloydRelax relax(surface);
    relax.set_random(random);
    if (weight_image) {
        relax.set_weight_image(weight_image);
        relax.split_threshold = split_threshold;
        relax.max_vertices = max_vertices;
    }
    relax.relax(iterations, worker, progress_from, progress_to);
}

} // namespace OGF
