/*
 * Walks the triangles around a vertex and rebuilds a surface's facets through Qhull. A caller runs
 * begin(), which re-adds the surface's present positions, then add_vertex() for further points,
 * then end(), which triangulates the collected vertices and links the facets. The walks rely on
 * two things end() sets up: adjacent[j] lies opposite corner j, and the corners of each facet turn
 * the same way. Builder and surface hold the same record pointers, but the surface alone deletes
 * them.
 */
#include "OGFTriangulatedSurface.h"

#include <cstdio>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

namespace OGF {

namespace {

// v must be a corner of f: a vertex that is neither corner 0 nor corner 1 is taken for corner 2
// without a check.
int index_in_facet(const Vertex *v, const Facet *f)
{
    return f->vertex[0] == v ? 0 : (f->vertex[1] == v ? 1 : 2);
}

} // namespace

Facet *Vertex::next_facet_around_vertex(Facet *f) const
{
    // With this vertex as corner 0 the step goes through adjacent[1], across the edge from corner
    // 2 to corner 0, so the neighbour shares this vertex too.
    return f->adjacent[(index_in_facet(this, f) + 1) % 3];
}

Facet *Vertex::prev_facet_around_vertex(Facet *f) const
{
    return f->adjacent[(index_in_facet(this, f) + 2) % 3];
}

bool Vertex::is_on_border() const
{
    if (!facet)
        return true;
    Facet *f = facet;
    do {
        f = next_facet_around_vertex(f);
        if (!f)
            return true;
    } while (f != facet);
    return false;
}

Facet *Vertex::first_facet() const
{
    if (!is_on_border())
        return facet;
    Facet *f = facet;
    // Ends because the ring was just found open, so walking backwards reaches a null neighbour.
    while (Facet *prev = prev_facet_around_vertex(f))
        f = prev;
    return f;
}

TriangulatedSurface::~TriangulatedSurface()
{
    clear();
}

void TriangulatedSurface::clear()
{
    for (Vertex *v : vertices)
        delete v;
    for (Facet *f : facets)
        delete f;
    vertices.clear();
    facets.clear();
}

DelaunayDorvask::DelaunayDorvask(TriangulatedSurface *surface)
    : target(surface)
{
}

DelaunayDorvask::~DelaunayDorvask() = default;

Vertex *DelaunayDorvask::new_vertex()
{
    auto *v = new Vertex;
    target->vertices.push_back(v);
    vertex_list.push_back(v);
    return v;
}

Facet *DelaunayDorvask::new_facet()
{
    auto *f = new Facet;
    target->facets.push_back(f);
    facet_list.push_back(f);
    return f;
}

void DelaunayDorvask::begin()
{
    vertex_list.clear();
    facet_list.clear();
    // The positions are copied out first because clear() deletes the vertices that hold them.
    std::vector<QPointF> positions;
    positions.reserve(target->vertices.size());
    for (const Vertex *v : target->vertices)
        positions.push_back(v->point);
    target->clear();
    for (const QPointF &p : positions)
        add_vertex(p);
}

Vertex *DelaunayDorvask::add_vertex(const QPointF &p)
{
    Vertex *v = new_vertex();
    v->point = p;
    return v;
}

bool DelaunayDorvask::end()
{
    // The index in vertex_list is also Qhull's point id, which is how corners find their vertices
    // again below.
    const size_t n = vertex_list.size();
    if (n < 3)
        return false;
    std::vector<coordT> points(2 * n);
    for (size_t i = 0; i < n; ++i) {
        points[2 * i] = vertex_list[i]->point.x();
        points[2 * i + 1] = vertex_list[i]->point.y();
    }

    // Qhull reports on a stream; the builder reports through its result alone.
    FILE *quiet = std::fopen("/dev/null", "w");
    qhT qhull;
    qhT *qh = &qhull;
    qh_zero(qh, quiet);
    char options[] = "qhull d Qt Qbb Qc Qz";
    const int exitcode = qh_new_qhull(qh, 2, int(n), points.data(), False, options, nullptr, quiet);

    // A lower facet's corners and, opposite each, the id of its neighbour (none for
    // an upper one): Qhull keeps a simplicial facet's kth neighbour opposite its kth
    // vertex.
    constexpr unsigned kNoNeighbour = ~0u;
    struct Triangle
    {
        int corner[3];
        unsigned neighbour[3];
        unsigned id;
    };
    std::vector<Triangle> triangles;
    unsigned idLimit = 0;
    if (exitcode == 0) {
        facetT *facet;
        FORALLfacets
        {
            if (facet->upperdelaunay)
                continue;
            Triangle t{{-1, -1, -1}, {kNoNeighbour, kNoNeighbour, kNoNeighbour}, facet->id};
            int k = 0;
            vertexT *vertex;
            vertexT **vertexp;
            FOREACHvertex_(facet->vertices)
            {
                if (k < 3)
                    t.corner[k] = qh_pointid(qh, vertex->point);
                ++k;
            }
            int m = 0;
            facetT *neighbor;
            facetT **neighborp;
            FOREACHneighbor_(facet)
            {
                if (m < 3 && !neighbor->upperdelaunay)
                    t.neighbour[m] = neighbor->id;
                ++m;
            }
            if (k == 3 && m == 3 && t.corner[0] >= 0 && t.corner[1] >= 0 && t.corner[2] >= 0 &&
                t.corner[0] < int(n) && t.corner[1] < int(n) && t.corner[2] < int(n))
                triangles.push_back(t);
        }
        // The next id Qhull would assign, hence above the id of each facet copied here;
        // kNoNeighbour fails the same limit and becomes a null neighbour.
        idLimit = qh->facet_id;
    }
    // Both calls are needed to release Qhull's long and short memory, and they run before the
    // failure return. From here on only the copied triangles may be used.
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0;
    int totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    if (quiet)
        std::fclose(quiet);
    if (exitcode != 0)
        return false;

    std::vector<Facet *> byId(idLimit, nullptr);
    const size_t first = facet_list.size();
    // All facets are created before any are linked, since a neighbour may come later in the list.
    for (const Triangle &t : triangles) {
        Facet *f = new_facet();
        if (t.id < idLimit)
            byId[t.id] = f;
        for (int j = 0; j < 3; ++j)
            f->vertex[j] = vertex_list[size_t(t.corner[j])];
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Triangle &t = triangles[i];
        Facet *f = facet_list[first + i];
        for (int j = 0; j < 3; ++j)
            f->adjacent[j] = t.neighbour[j] < idLimit ? byId[t.neighbour[j]] : nullptr;
        const QPointF &a = f->vertex[0]->point;
        const QPointF &b = f->vertex[1]->point;
        const QPointF &c = f->vertex[2]->point;
        // For a (0,0), b (0,1), c (1,0) this is 0*0 - 1*1 = -1, so b and c trade places and the
        // value becomes 1.
        const double cross = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        // Turned positively; the neighbours go with their opposite corners.
        if (cross < 0) {
            std::swap(f->vertex[1], f->vertex[2]);
            std::swap(f->adjacent[1], f->adjacent[2]);
        }
        for (Vertex *v : f->vertex)
            v->facet = f;
    }
    return true;
}

} // namespace OGF
