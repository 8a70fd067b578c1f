#pragma once

#include <QPointF>

#include <limits>
#include <vector>

// The planar triangle mesh of the low-poly filter and its Delaunay builder.
namespace OGF {

struct Facet;

struct Vertex
{
    // Position in working-image pixels (x to the right, y down).
    QPointF point;
    // One facet with this vertex as a corner; null before a triangulation and for a
    // vertex that no triangle uses.
    Facet *facet = nullptr;

    // The neighbour of f after it counter-clockwise around this vertex, or null at
    // the border; prev the one before it.
    Facet *next_facet_around_vertex(Facet *f) const;
    Facet *prev_facet_around_vertex(Facet *f) const;
    // Whether the facets around it do not close into a ring (true without a facet).
    bool is_on_border() const;
    // The facet from which next_facet_around_vertex visits every facet of a border
    // vertex; facet for an interior one. Only for a vertex with a facet.
    Facet *first_facet() const;
};

struct Facet
{
    // adjacent[j]: across the edge opposite corner j, null on the border.
    Facet *adjacent[3] = {nullptr, nullptr, nullptr};
    // Positively oriented: (vertex[1] − vertex[0]) × (vertex[2] − vertex[0]) > 0.
    Vertex *vertex[3] = {nullptr, nullptr, nullptr};
    // The circumcentre the relaxation computed for this facet, NaN until it does.
    QPointF circum_center{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
};

// Owns its vertex and facet records.
class TriangulatedSurface
{
public:
    TriangulatedSurface() = default;
    ~TriangulatedSurface();
    TriangulatedSurface(const TriangulatedSurface &) = delete;
    TriangulatedSurface &operator=(const TriangulatedSurface &) = delete;

    void clear();

    std::vector<Vertex *> vertices;
    std::vector<Facet *> facets;
};

// Builds the Delaunay triangulation of the vertices added between begin() and end()
// into its target surface (through Qhull). Points at the same position as an earlier
// one lie in no facet, as may a point that Qhull finds cocircular with others within
// its rounding; too few points or points on one line give no facets.
class DelaunayDorvask
{
public:
    explicit DelaunayDorvask(TriangulatedSurface *surface);
    virtual ~DelaunayDorvask();

    void set_target(TriangulatedSurface *surface) { target = surface; }

    // Re-adds the target's positions in order as new records, without facets.
    virtual void begin();
    // Triangulates the added vertices; false when no triangulation exists.
    virtual bool end();
    virtual Vertex *add_vertex(const QPointF &p);

    Vertex *new_vertex();
    Facet *new_facet();

    TriangulatedSurface *target;
    std::vector<Vertex *> vertex_list;
    std::vector<Facet *> facet_list;
};

} // namespace OGF
