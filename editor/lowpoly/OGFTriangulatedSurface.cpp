#include "OGFTriangulatedSurface.h"

#include <cstdio>
#include <unordered_map>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

namespace OGF {

namespace {

int index_in_facet(const Vertex *v, const Facet *f)
{
    return f->vertex[0] == v ? 0 : (f->vertex[1] == v ? 1 : 2);
}

} // namespace

Facet *Vertex::next_facet_around_vertex(Facet *f) const
{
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

    struct Triangle
    {
        int corner[3];
    };
    std::vector<Triangle> triangles;
    if (exitcode == 0) {
        facetT *facet;
        FORALLfacets
        {
            if (facet->upperdelaunay)
                continue;
            Triangle t{{-1, -1, -1}};
            int k = 0;
            vertexT *vertex;
            vertexT **vertexp;
            FOREACHvertex_(facet->vertices)
            {
                if (k < 3)
                    t.corner[k] = qh_pointid(qh, vertex->point);
                ++k;
            }
            if (k == 3 && t.corner[0] >= 0 && t.corner[1] >= 0 && t.corner[2] >= 0 && t.corner[0] < int(n) &&
                t.corner[1] < int(n) && t.corner[2] < int(n))
                triangles.push_back(t);
        }
    }
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0;
    int totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    if (quiet)
        std::fclose(quiet);
    if (exitcode != 0)
        return false;

    for (const Triangle &t : triangles) {
        Facet *f = new_facet();
        Vertex *a = vertex_list[size_t(t.corner[0])];
        Vertex *b = vertex_list[size_t(t.corner[1])];
        Vertex *c = vertex_list[size_t(t.corner[2])];
        const double cross = (b->point.x() - a->point.x()) * (c->point.y() - a->point.y()) -
                             (b->point.y() - a->point.y()) * (c->point.x() - a->point.x());
        if (cross < 0)
            std::swap(b, c);
        f->vertex[0] = a;
        f->vertex[1] = b;
        f->vertex[2] = c;
        for (Vertex *v : f->vertex)
            v->facet = f;
    }

    // Neighbours through the shared edges: the edge opposite corner j of one facet is
    // the edge opposite some corner of the other.
    auto edgeKey = [](const Vertex *p, const Vertex *q) {
        const auto a = reinterpret_cast<unsigned long long>(p);
        const auto b = reinterpret_cast<unsigned long long>(q);
        return a < b ? a * 1000003ULL ^ b : b * 1000003ULL ^ a;
    };
    std::unordered_map<unsigned long long, std::vector<std::pair<Facet *, int>>> edges;
    edges.reserve(facet_list.size() * 2);
    for (Facet *f : facet_list)
        for (int j = 0; j < 3; ++j)
            edges[edgeKey(f->vertex[(j + 1) % 3], f->vertex[(j + 2) % 3])].push_back({f, j});
    for (auto &entry : edges) {
        auto &sides = entry.second;
        for (size_t i = 0; i < sides.size(); ++i) {
            for (size_t k = i + 1; k < sides.size(); ++k) {
                Facet *f = sides[i].first;
                Facet *g = sides[k].first;
                const int fj = sides[i].second;
                const int gk = sides[k].second;
                // The same two corners (a hash clash would pair other edges).
                const Vertex *f1 = f->vertex[(fj + 1) % 3];
                const Vertex *f2 = f->vertex[(fj + 2) % 3];
                const Vertex *g1 = g->vertex[(gk + 1) % 3];
                const Vertex *g2 = g->vertex[(gk + 2) % 3];
                if ((f1 == g1 && f2 == g2) || (f1 == g2 && f2 == g1)) {
                    f->adjacent[fj] = g;
                    g->adjacent[gk] = f;
                }
            }
        }
    }
    return true;
}

} // namespace OGF
