// Vertex and index data of planes and of the boxes made of six of them: the
// cube, the quarter cube and the gallery wraps.
#include "Filter3dEngine.h"

#include <array>

namespace {

// A face number from 0 to 5 indexes the arrays of BoxLayout and is also cast to PlaneNormal, so
// the enumerators have to keep the order +X, -X, +Y, -Y, +Z, -Z.
constexpr int kBoxFaces = 6;

struct BoxPlaneAxes
{
    int column; // axis of the W columns
    int row; // axis of the H rows
    int fixed; // axis of the offset
    float sign; // of the normal
    bool descending; // columns stored last to first
};

// The Y planes store their columns backwards so that one winding rule serves all three axes: y
// cross z is +x and x cross y is +z, but x cross z is -y, and running x from high to low turns
// that into +y. createPlaneIndexData depends on this.
BoxPlaneAxes boxPlaneAxes(Filter3dEngine::PlaneNormal n)
{
    switch (n) {
    case Filter3dEngine::PlusX: return {1, 2, 0, 1.0f, false};
    case Filter3dEngine::MinusX: return {1, 2, 0, -1.0f, false};
    case Filter3dEngine::PlusY: return {0, 2, 1, 1.0f, true};
    case Filter3dEngine::MinusY: return {0, 2, 1, -1.0f, true};
    case Filter3dEngine::PlusZ: return {0, 1, 2, 1.0f, false};
    case Filter3dEngine::MinusZ: return {0, 1, 2, -1.0f, false};
    }
    return {-1, -1, -1, 0.0f, false};
}

bool usableBoxGrid(const QSize &grid)
{
    return grid.width() >= 2 && grid.height() >= 2;
}

// Positions and normals of a plane; texture(a, b, st) fills the two texture
// floats from the column and row fractions.
template <typename Texture>
void writeBoxPlane(float p, float q, const QSize &grid, Filter3dEngine::PlaneNormal n, float offset, float *out,
    const Texture &texture)
{
    // out needs room for W * H * 8 floats: position, two texture floats, normal. A normal outside
    // the six cases gets axis -1 and, like a grid with a single row or column, leaves out
    // untouched.
    const BoxPlaneAxes axes = boxPlaneAxes(n);
    if (axes.column < 0 || !usableBoxGrid(grid))
        return;
    const int columns = grid.width();
    const int rows = grid.height();
    const float columnStep = p / float(columns - 1);
    const float rowStep = q / float(rows - 1);
    const float columnFraction = float(1.0 / (columns - 1));
    const float rowFraction = float(1.0 / (rows - 1));
    std::array<float, 3> normal{0.0f, 0.0f, 0.0f};
    normal[size_t(axes.fixed)] = axes.sign;
    for (int k = 0; k < rows; ++k) {
        const float rowCoordinate = rowStep * float(k) - q / 2;
        const float b = float(k) * rowFraction;
        for (int slot = 0; slot < columns; ++slot) {
            // The fractions follow the position, not the storage slot, so reversing the columns
            // does not mirror the texture. With 3 columns and p = 2, a descending plane stores x =
            // 1, 0, -1 with a = 1, 0.5, 0.
            const int i = axes.descending ? columns - 1 - slot : slot;
            const float a = float(i) * columnFraction;
            float *v = out + (size_t(k) * size_t(columns) + size_t(slot)) * 8;
            v[axes.column] = columnStep * float(i) - p / 2;
            v[axes.row] = rowCoordinate;
            v[axes.fixed] = offset;
            texture(a, b, v + 3);
            v[5] = normal[0];
            v[6] = normal[1];
            v[7] = normal[2];
        }
    }
}

// A face's texture range; s1 below s0 or t1 below t0 mirrors the picture along that direction.
struct BoxFaceRange
{
    float s0, s1, t0, t1;
};

// Texture positions of a plane's corners in column and row fractions (a, b): c1 at (0, 0), c2 at
// (0, 1), c3 at (1, 1), c4 at (1, 0).
struct BoxTrapezoid
{
    QPointF c1, c2, c3, c4;
};

// The six faces' plane arguments, grids and sizes, in face order.
struct BoxLayout
{
    std::array<QSize, kBoxFaces> grids;
    std::array<float, kBoxFaces> p, q, offset;
    int vertices = 0;
    bool usable = false;

    // p runs along the columns and q along the rows, so they have to agree with boxPlaneAxes: X
    // faces span h by d, Y faces w by d and Z faces w by h.
    BoxLayout(float w, float h, float d, const QSize &gx, const QSize &gy, const QSize &gz)
        : grids{gx, gx, gy, gy, gz, gz}
        , p{h, h, w, w, w, w}
        , q{d, d, d, d, h, h}
        , offset{w / 2, -w / 2, h / 2, -h / 2, d / 2, -d / 2}
    {
        usable = usableBoxGrid(gx) && usableBoxGrid(gy) && usableBoxGrid(gz);
        for (const QSize &g : grids)
            vertices += g.width() * g.height();
        // 16-bit indices reach 65,536 vertices.
        if (vertices > 65536)
            usable = false;
    }
};

QByteArray boxFromRanges(float w, float h, float d, const QSize &gx, const QSize &gy, const QSize &gz,
    const std::array<BoxFaceRange, kBoxFaces> &ranges)
{
    const BoxLayout layout(w, h, d, gx, gy, gz);
    if (!layout.usable)
        return QByteArray();
    // The array can start uninitialised because a usable layout lets the plane writer fill the
    // record of every vertex.
    QByteArray data(layout.vertices * 8 * int(sizeof(float)), Qt::Uninitialized);
    float *out = reinterpret_cast<float *>(data.data());
    for (int face = 0; face < kBoxFaces; ++face) {
        const BoxFaceRange &r = ranges[size_t(face)];
        Filter3dEngine::createPlaneVertexData(layout.p[size_t(face)], layout.q[size_t(face)],
            layout.grids[size_t(face)], Filter3dEngine::PlaneNormal(face), layout.offset[size_t(face)], out, r.s0,
            r.s1, r.t0, r.t1);
        out += layout.grids[size_t(face)].width() * layout.grids[size_t(face)].height() * 8;
    }
    return data;
}

// The inner rectangle and margins of a gallery wrap as doubles.
struct WrapFrame
{
    double x0, y0, x1, y1, mw, mh;

    // m is a fraction of the rectangle's own width and height. For the unit rectangle and m = 0.25
    // both margins are 0.25 and front() covers 0.25 to 0.75 each way.
    WrapFrame(const QRectF &rect, float m)
        : x0(rect.x())
        , y0(rect.y())
        , x1(rect.x() + rect.width())
        , y1(rect.y() + rect.height())
        , mw(double(m) * rect.width())
        , mh(double(m) * rect.height())
    {
    }

    BoxFaceRange front() const { return {float(x0 + mw), float(x1 - mw), float(y0 + mh), float(y1 - mh)}; }
};

} // namespace

void Filter3dEngine::createPlaneVertexData(float p, float q, const QSize &grid, PlaneNormal n, float offset,
    float *out, float s0, float s1, float t0, float t1)
{
    const float ds = s1 - s0;
    const float dt = t1 - t0;
    // On the X planes the columns run along y and the rows along z, so s takes the row fraction
    // and t the column fraction. That keeps t along y, as on the Z planes.
    const bool alongRows = n == PlusX || n == MinusX;
    writeBoxPlane(p, q, grid, n, offset, out, [=](float a, float b, float *st) {
        st[0] = s0 + ds * (alongRows ? b : a);
        st[1] = t0 + dt * (alongRows ? a : b);
    });
}

void Filter3dEngine::createPlaneGWTrapezoidVertexData(float p, float q, const QSize &grid, PlaneNormal n,
    float offset, float *out, const QPointF &c1, const QPointF &c2, const QPointF &c3, const QPointF &c4)
{
    const float c1x = float(c1.x()), c1y = float(c1.y());
    const float acrossX = float(c4.x() - c1.x()), acrossY = float(c4.y() - c1.y());
    const float upX = float(c2.x() - c1.x()), upY = float(c2.y() - c1.y());
    // The twist is what the edge from c4 to c3 has beyond the edge from c1 to c2. With it the
    // blend reaches the last corner: at a = b = 1 the sum is c4 + (c2 - c1) + twist = c3.
    const float twistX = float(c3.x() - c4.x()) - upX, twistY = float(c3.y() - c4.y()) - upY;
    writeBoxPlane(p, q, grid, n, offset, out, [=](float a, float b, float *st) {
        st[0] = c1x + acrossX * a + b * (upX + a * twistX);
        st[1] = c1y + acrossY * a + b * (upY + a * twistY);
    });
}

// Writes two triangles per cell and moves base past this plane's vertices, so that the next
// plane's indices start where its vertices do. out is passed by value, so the caller has to
// advance it by 6 * (W - 1) * (H - 1).
void Filter3dEngine::createPlaneIndexData(PlaneNormal n, const QSize &grid, quint16 *out, quint16 &base)
{
    const int columns = grid.width();
    const int rows = grid.height();
    if (columns >= 2 && rows >= 2) {
        // Minus planes swap two corners of each triangle so that the winding turns with the
        // normal. For 3 columns and base 0 the first cell gives 0, 1, 3, 3, 1, 4 on a plus plane
        // and 0, 3, 1, 3, 4, 1 on a minus plane.
        const bool plus = n == PlusX || n == PlusY || n == PlusZ;
        const auto v = [base, columns](int k, int j) { return quint16(base + k * columns + j); };
        for (int k = 0; k < rows - 1; ++k) {
            for (int j = 0; j < columns - 1; ++j) {
                if (plus) {
                    *out++ = v(k, j);
                    *out++ = v(k, j + 1);
                    *out++ = v(k + 1, j);
                    *out++ = v(k + 1, j);
                    *out++ = v(k, j + 1);
                    *out++ = v(k + 1, j + 1);
                } else {
                    *out++ = v(k, j);
                    *out++ = v(k + 1, j);
                    *out++ = v(k, j + 1);
                    *out++ = v(k + 1, j);
                    *out++ = v(k + 1, j + 1);
                    *out++ = v(k, j + 1);
                }
            }
        }
    }
    base = quint16(base + columns * rows);
}

QByteArray Filter3dEngine::createCuboidVertexData(
    float w, float h, float d, const QSize &gx, const QSize &gy, const QSize &gz)
{
    return boxFromRanges(w, h, d, gx, gy, gz,
        {{{0, 1, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 0}, {0, 1, 0, 1}, {1, 0, 0, 1}}});
}

QByteArray Filter3dEngine::createCubequadVertexData(
    float w, float h, float d, const QSize &gx, const QSize &gy, const QSize &gz)
{
    // The -Z face takes the whole texture; the other five take a quarter of it, such as s 0.5 to 1
    // and t 0 to 0.5 on +Z.
    return boxFromRanges(w, h, d, gx, gy, gz,
        {{{0.5f, 1, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0.5f, 1, 1, 0.5f}, {0, 0.5f, 1, 0.5f}, {0.5f, 1, 0, 0.5f},
            {0, 1, 0, 1}}});
}

QByteArray Filter3dEngine::createGWVertexData(
    float w, float h, float d, float m, const QSize &gx, const QSize &gy, const QSize &gz, const QRectF &rect)
{
    const WrapFrame f(rect, m);
    // The four sides take the margin strips, outer edge at the back and inner edge at the front,
    // where they meet the +Z range. The corner blocks of mw by mh appear on none of these sides.
    return boxFromRanges(w, h, d, gx, gy, gz,
        {{{float(f.x1), float(f.x1 - f.mw), float(f.y0 + f.mh), float(f.y1 - f.mh)},
            {float(f.x0), float(f.x0 + f.mw), float(f.y0 + f.mh), float(f.y1 - f.mh)},
            {float(f.x0 + f.mw), float(f.x1 - f.mw), float(f.y1), float(f.y1 - f.mh)},
            {float(f.x0 + f.mw), float(f.x1 - f.mw), float(f.y0), float(f.y0 + f.mh)}, f.front(), {0, 1, 0, 1}}});
}

QByteArray Filter3dEngine::createGWTrapezoidVertexData(
    float w, float h, float d, float m, const QSize &gx, const QSize &gy, const QSize &gz, const QRectF &rect)
{
    const BoxLayout layout(w, h, d, gx, gy, gz);
    if (!layout.usable)
        return QByteArray();
    const WrapFrame f(rect, m);
    // c1 and c4 lie at the back on the outer rectangle, c2 and c3 at the front on the inner one,
    // so neighbouring sides share a mitred corner. With the unit rectangle and m = 0.25, the lower
    // edge of +X runs from (1, 0) to (0.75, 0.25).
    const std::array<BoxTrapezoid, 4> sides{{
        {{f.x1, f.y0}, {f.x1 - f.mw, f.y0 + f.mh}, {f.x1 - f.mw, f.y1 - f.mh}, {f.x1, f.y1}},
        {{f.x0, f.y0}, {f.x0 + f.mw, f.y0 + f.mh}, {f.x0 + f.mw, f.y1 - f.mh}, {f.x0, f.y1}},
        {{f.x0, f.y1}, {f.x0 + f.mw, f.y1 - f.mh}, {f.x1 - f.mw, f.y1 - f.mh}, {f.x1, f.y1}},
        {{f.x0, f.y0}, {f.x0 + f.mw, f.y0 + f.mh}, {f.x1 - f.mw, f.y0 + f.mh}, {f.x1, f.y0}},
    }};
    const std::array<BoxFaceRange, 2> ends{{f.front(), {0, 1, 0, 1}}};
    QByteArray data(layout.vertices * 8 * int(sizeof(float)), Qt::Uninitialized);
    float *out = reinterpret_cast<float *>(data.data());
    for (int face = 0; face < kBoxFaces; ++face) {
        const size_t i = size_t(face);
        if (face < 4) {
            const BoxTrapezoid &t = sides[i];
            createPlaneGWTrapezoidVertexData(layout.p[i], layout.q[i], layout.grids[i], PlaneNormal(face),
                layout.offset[i], out, t.c1, t.c2, t.c3, t.c4);
        } else {
            const BoxFaceRange &r = ends[i - 4];
            createPlaneVertexData(layout.p[i], layout.q[i], layout.grids[i], PlaneNormal(face), layout.offset[i],
                out, r.s0, r.s1, r.t0, r.t1);
        }
        out += layout.grids[i].width() * layout.grids[i].height() * 8;
    }
    return data;
}

QByteArray Filter3dEngine::createCuboidIndexData(const QSize &gx, const QSize &gy, const QSize &gz)
{
    // Only the grids matter here, not the sizes of 1. Sharing the layout check with the vertex
    // functions makes both return empty arrays for the same grids.
    const BoxLayout layout(1, 1, 1, gx, gy, gz);
    if (!layout.usable)
        return QByteArray();
    int count = 0;
    for (const QSize &g : layout.grids)
        count += 6 * (g.width() - 1) * (g.height() - 1);
    QByteArray data(count * int(sizeof(quint16)), Qt::Uninitialized);
    quint16 *out = reinterpret_cast<quint16 *>(data.data());
    quint16 base = 0;
    for (int face = 0; face < kBoxFaces; ++face) {
        const QSize &g = layout.grids[size_t(face)];
        createPlaneIndexData(PlaneNormal(face), g, out, base);
        out += 6 * (g.width() - 1) * (g.height() - 1);
    }
    return data;
}

QByteArray Filter3dEngine::createGWIndexData(const QSize &gx, const QSize &gy, const QSize &gz)
{
    return createCuboidIndexData(gx, gy, gz);
}
