// Vertex and index data of the round solids: sphere, badge, torus, cone sides,
// caps and the flat disc.
#include "Filter3dEngine.h"

#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace {

// Kept in double so that angles are worked out in double and narrowed to float only when a vertex
// is stored.
constexpr double kSolidPi = 3.14159265358979323846;

// Writes one vertex as eight floats: position, texture u and v, normal. The pointer is taken by
// reference and moves on by eight, so successive calls fill an array in order; the caller must
// have room for them.
inline void putSolidVertex(float *&p, const QVector3D &pos, float u, float v, const QVector3D &normal)
{
    *p++ = pos.x();
    *p++ = pos.y();
    *p++ = pos.z();
    *p++ = u;
    *p++ = v;
    *p++ = normal.x();
    *p++ = normal.y();
    *p++ = normal.z();
}

// Indices are stored in 16 bits, so a mesh must keep its vertex numbers at 65535 or below. A grid
// of 255 stacks and 255 slices has 256 × 256 = 65536 vertices and just fits.
inline void putSolidTriangle(quint16 *&p, int a, int b, int c)
{
    *p++ = quint16(a);
    *p++ = quint16(b);
    *p++ = quint16(c);
}

// North fan, bands and south fan over the grid V(i, j) = i * (slices + 1) + j.
void writeGridIndices(quint16 *&p, int stacks, int slices)
{
    // Each row has slices + 1 vertices, because the last column repeats the seam with its own
    // texture coordinate. With 4 slices, V(2, 1) is 2 * 5 + 1 = 11.
    const auto v = [slices](int i, int j) { return i * (slices + 1) + j; };
    for (int k = 0; k < slices; ++k)
        putSolidTriangle(p, v(1, k), v(0, 0), v(1, k + 1));
    // The bands run between rows 1 and stacks - 1, so there are none with 2 stacks. The fans
    // follow the winding of these triangles, which is counter-clockwise seen from outside on a
    // full sphere.
    for (int i = 1; i <= stacks - 2; ++i) {
        for (int j = 0; j < slices; ++j) {
            putSolidTriangle(p, v(i, j), v(i, j + 1), v(i + 1, j));
            putSolidTriangle(p, v(i + 1, j), v(i, j + 1), v(i + 1, j + 1));
        }
    }
    // Fans and bands together give 2 * slices * (stacks - 1) triangles. With 3 stacks and 4 slices
    // that is 4 + 8 + 4 = 16 triangles, or 48 indices.
    for (int k = 0; k < slices; ++k)
        putSolidTriangle(p, v(stacks - 1, k + 1), v(stacks, 0), v(stacks - 1, k));
}

QByteArray gridIndexData(int stacks, int slices)
{
    // One stack would size the array at zero while the two fans still wrote their triangles, so
    // such grids get no indices at all.
    if (stacks < 2 || slices < 1)
        return QByteArray();
    // The size is exactly what writeGridIndices writes, so no element stays uninitialized. A
    // change to the triangles there must change this formula too.
    QByteArray data(int(sizeof(quint16)) * 6 * slices * (stacks - 1), Qt::Uninitialized);
    auto *p = reinterpret_cast<quint16 *>(data.data());
    writeGridIndices(p, stacks, slices);
    return data;
}

QByteArray vertexArray(int rows, int columns)
{
    // Both sides are clamped before they are multiplied, since two negative sides would give a
    // positive size.
    rows = std::max(0, rows);
    columns = std::max(0, columns);
    return QByteArray(int(sizeof(float)) * 8 * rows * columns, Qt::Uninitialized);
}

} // namespace

// Rows go from the north pole down and columns go round the y axis. The sweep scales both angles:
// with 18 stacks and 36 slices, a sweep of 1 steps 10 degrees each way and covers the sphere, and
// 0.5 steps 5 degrees. Stacks and slices divide, so both must be at least 1.
QByteArray Filter3dEngine::createSphereMeshVertexData(float radius, int stacks, int slices, float sweep)
{
    QByteArray data = vertexArray(stacks + 1, slices + 1);
    auto *p = reinterpret_cast<float *>(data.data());
    const double latStep = sweep * kSolidPi / stacks;
    const double lonStep = 2.0 * kSolidPi * sweep / slices;
    for (int i = 0; i <= stacks; ++i) {
        const double phi = kSolidPi / 2 - i * latStep;
        for (int j = 0; j <= slices; ++j) {
            const double theta = j * lonStep;
            const QVector3D n(float(std::cos(phi) * std::cos(theta)), float(std::sin(phi)),
                float(std::cos(phi) * std::sin(theta)));
            // The unit direction serves as the normal and, times the radius, as the position. The
            // texture's v is 1 in the first row and 0 in the last.
            putSolidVertex(p, radius * n, float(j) / slices, 1.0f - float(i) / stacks, n);
        }
    }
    return data;
}

// Stacks and slices must be those given to createSphereMeshVertexData, or the indices point at the
// wrong vertices.
QByteArray Filter3dEngine::createSphereMeshIndexData(int stacks, int slices)
{
    return gridIndexData(stacks, slices);
}

// A dome bulging towards +z: theta covers half a turn and the depth is 0.15 of the radius.
QByteArray Filter3dEngine::createBadgeMeshVertexData(
    float radius, int stacks, int slices, float scaleU, float scaleV, const QPointF &offset)
{
    QByteArray data = vertexArray(stacks + 1, slices + 1);
    auto *p = reinterpret_cast<float *>(data.data());
    for (int i = 0; i <= stacks; ++i) {
        const double phi = kSolidPi / 2 - i * kSolidPi / stacks;
        for (int j = 0; j <= slices; ++j) {
            const double theta = j * kSolidPi / slices;
            const QVector3D pos(float(radius * std::cos(theta) * std::cos(phi)), float(radius * std::sin(phi)),
                float(0.15 * radius * std::sin(theta) * std::cos(phi)));
            // The scale pivots on x = 1, not on the centre. With scale 1 and no offset, x = 1
            // gives u = 1 and x = -1 gives u = 2, so lookups depend on the texture's wrap mode.
            const float u = float(1.0 - (pos.x() - 1.0) * 0.5 * scaleU + offset.x());
            const float v = float(1.0 - (pos.y() - 1.0) * 0.5 * scaleV + offset.y());
            putSolidVertex(p, pos, u, v, pos.normalized());
        }
    }
    return data;
}

QByteArray Filter3dEngine::createBadgeMeshIndexData(int stacks, int slices)
{
    return gridIndexData(stacks, slices);
}

// The ring lies in the xy plane around the z axis. Row rings repeats row 0 and column sides - 1
// repeats column 0, each with texture coordinate 1 instead of 0.
QByteArray Filter3dEngine::createTorusVertexData(float ringRadius, float tubeRadius, int rings, int sides)
{
    QByteArray data = vertexArray(rings + 1, sides);
    auto *p = reinterpret_cast<float *>(data.data());
    for (int i = 0; i <= rings; ++i) {
        const double u = i * 2.0 * kSolidPi / rings;
        for (int j = 0; j < sides; ++j) {
            const double v = j * 2.0 * kSolidPi / (sides - 1);
            const double rho = ringRadius + tubeRadius * std::cos(v);
            const QVector3D pos(float(rho * std::cos(u)), float(rho * std::sin(u)), float(tubeRadius * std::sin(v)));
            // Every component carries the factor rho, which normalizing removes. Rho must stay
            // positive for the normal to point out of the tube, so the ring radius has to exceed
            // the tube radius.
            const QVector3D normal = QVector3D(float(rho * std::cos(u) * std::cos(v)),
                float(rho * std::sin(u) * std::cos(v)), float(rho * std::sin(v)))
                                         .normalized();
            putSolidVertex(p, pos, float(i) / rings, float(j) / (sides - 1), normal);
        }
    }
    return data;
}

QByteArray Filter3dEngine::createTorusIndexData(int rings, int sides)
{
    if (rings < 1 || sides < 2)
        return QByteArray();
    QByteArray data(int(sizeof(quint16)) * 6 * rings * sides, Qt::Uninitialized);
    auto *p = reinterpret_cast<quint16 *>(data.data());
    const auto t = [sides](int i, int j) { return i * sides + j; };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sides; ++j) {
            // Columns wrap here but rows do not, as the vertices hold an extra closing row. This
            // makes two triangles for each of the rings * sides cells, the count the array is
            // sized for.
            const int next = j + 1 == sides ? 0 : j + 1;
            putSolidTriangle(p, t(i, j), t(i + 1, j), t(i + 1, next));
            putSolidTriangle(p, t(i, j), t(i + 1, next), t(i, next));
        }
    }
    return data;
}

// Here stacks counts rows of vertices, not bands as in the sphere, so the cursor moves on by
// stacks * (slices + 1) vertices. Rows go from the bottom up, and height must not be zero because
// the normal divides by it.
void Filter3dEngine::createSidesVertices(
    float *&cursor, int stacks, int slices, float topRadius, float bottomRadius, float height)
{
    if (stacks < 1 || slices < 0)
        return;
    // One row has no height to spread over; it sits at the bottom.
    const double rowStep = stacks > 1 ? double(height) / (stacks - 1) : 0.0;
    for (int i = 0; i < stacks; ++i) {
        const double y = i * rowStep - height / 2.0;
        const double t = stacks > 1 ? double(i) / (stacks - 1) : 0.0;
        const double rowRadius = (1 - t) * bottomRadius + t * topRadius;
        for (int j = 0; j <= slices; ++j) {
            const double theta = slices > 0 ? j * 2.0 * kSolidPi / slices : 0.0;
            const QVector3D pos(float(rowRadius * std::cos(theta)), float(y), float(rowRadius * std::sin(theta)));
            // The y part is the slope of the side. A bottom radius of 2, a top radius of 0 and a
            // height of 2 give 1, a normal tilted 45 degrees upwards.
            const QVector3D normal
                = QVector3D(float(std::cos(theta)), (bottomRadius - topRadius) / height, float(std::sin(theta)))
                      .normalized();
            putSolidVertex(cursor, pos, float(theta / (2.0 * kSolidPi)), float(t), normal);
        }
    }
}

void Filter3dEngine::createSidesIndices(quint16 *&cursor, int stacks, int slices)
{
    // Numbering starts at vertex 0, so in a shared vertex buffer the sides have to come first.
    // Rows rise here, which is why the corner order differs from writeGridIndices while still
    // facing outwards.
    const auto w = [slices](int i, int j) { return i * (slices + 1) + j; };
    for (int i = 0; i <= stacks - 2; ++i) {
        for (int j = 0; j < slices; ++j) {
            putSolidTriangle(cursor, w(i, j), w(i + 1, j), w(i, j + 1));
            putSolidTriangle(cursor, w(i, j + 1), w(i + 1, j), w(i + 1, j + 1));
        }
    }
}

void Filter3dEngine::createDiscVertices(
    float *&cursor, int slices, float topRadius, float bottomRadius, float height, float y)
{
    const QVector3D normal(0, y < 0 ? -1.0f : 1.0f, 0);
    putSolidVertex(cursor, QVector3D(0, y, 0), 1.0f, 0.0f, normal);
    // The cap takes its radius from its height on the cone. With height 2, y = 1 gives t = 1 and
    // the top radius, and y = -1 gives t = 0 and the bottom radius.
    const double t = (height / 2.0 + y) / height;
    const double ringRadius = t * topRadius + (1 - t) * bottomRadius;
    for (int j = 0; j <= slices; ++j) {
        const double theta = slices > 0 ? j * 2.0 * kSolidPi / slices : 0.0;
        const double x = ringRadius * std::cos(theta);
        const double z = ringRadius * std::sin(theta);
        putSolidVertex(cursor, QVector3D(float(x), y, float(z)), float(x * 0.5 + 0.5), float(z * 0.5 + 0.5), normal);
    }
}

// The centre is the index of the cap's first vertex, and the ring follows it. The direction has to
// agree with the normal from createDiscVertices, which points down for a negative y.
void Filter3dEngine::createDiscIndices(quint16 *&cursor, int centre, int slices, bool facingDown)
{
    if (slices < 1)
        return;
    const auto ring = [centre](int r) { return centre + 1 + r; };
    if (facingDown) {
        for (int r = 0; r <= slices - 2; ++r)
            putSolidTriangle(cursor, centre, ring(r), ring(r + 1));
        // The last triangle closes on ring(0). With centre 10 and 4 slices the downward fan is
        // (10,11,12), (10,12,13), (10,13,14), (10,14,11).
        putSolidTriangle(cursor, centre, ring(slices - 1), ring(0));
    } else {
        for (int r = slices - 1; r >= 1; --r)
            putSolidTriangle(cursor, centre, ring(r), ring(r - 1));
        putSolidTriangle(cursor, centre, ring(0), ring(slices - 1));
    }
}

// Lays the badge's grid flat at height y, with z in the place of the badge's y, so half a turn of
// theta already fills the whole disc. At y = 0 the normal points down, while createDiscVertices
// points it up.
void Filter3dEngine::createDiscMeshVertexData(float *&cursor, float radius, int stacks, int slices, float y)
{
    const QVector3D normal(0, y > 0 ? 1.0f : -1.0f, 0);
    for (int i = 0; i <= stacks; ++i) {
        const double phi = kSolidPi / 2 - i * kSolidPi / stacks;
        for (int j = 0; j <= slices; ++j) {
            const double theta = j * kSolidPi / slices;
            const float x = float(radius * std::cos(theta) * std::cos(phi));
            const float z = float(radius * std::sin(phi));
            putSolidVertex(cursor, QVector3D(x, y, z), 1.0f - (x - 1.0f) * 0.5f, 1.0f - (z - 1.0f) * 0.5f, normal);
        }
    }
}

void Filter3dEngine::createDiscMeshIndexData(quint16 *&cursor, int stacks, int slices)
{
    // The cursor stays where it was for such a grid; otherwise it moves on by 6 * slices * (stacks
    // - 1) indices, numbered from vertex 0.
    if (stacks < 2 || slices < 1)
        return;
    writeGridIndices(cursor, stacks, slices);
}
