// The mesh operations that fill an engine with one solid object.
#include "Filter3dEngine.h"

#include <cmath>

namespace {

constexpr double kObjectPi = 3.14159265358979323846;
// With this grid on all six faces a box has 6 * 80 * 80 = 38,400 vertices. A square grid of 105
// would need 66,150, more than BoxLayout accepts.
const QSize kObjectGrid(80, 80);

// pow of a negative base with a fractional exponent is NaN, so the magnitude is raised and the
// sign put back: -0.25 with e = 0.5 gives -0.5.
double signedPower(double w, double e)
{
    const double sign = w > 0 ? 1.0 : (w < 0 ? -1.0 : 0.0);
    return sign * std::pow(std::abs(w), e);
}

} // namespace

// Rounds a box in place: a vertex is clamped to an inner box that is smaller by radius on each
// side, then set at distance radius from that point. A vertex on the flat part of a face moves
// along the face normal and lands where it was. With sizes of 2 and radius 0.5, (1, 1, 0) clamps
// to (0.5, 0.5, 0) and ends near (0.854, 0.854, 0). The texture floats stay as they are.
void Filter3dEngine::GeometryEngine::makeCubeCorner(float w, float h, float d, float radius, QByteArray &vertices)
{
    if (radius == 0)
        return;
    const double lower[3] = {radius - w / 2.0, radius - h / 2.0, radius - d / 2.0};
    const double upper[3] = {w / 2.0 - radius, h / 2.0 - radius, d / 2.0 - radius};
    float *v = reinterpret_cast<float *>(vertices.data());
    const int count = vertices.size() / int(8 * sizeof(float));
    for (int k = 0; k < count; ++k, v += 8) {
        double q[3], dir[3];
        bool clamped = false;
        double length = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double p = v[axis];
            q[axis] = lower[axis] > p ? lower[axis] : (p > upper[axis] ? upper[axis] : p);
            clamped = clamped || q[axis] != p;
            dir[axis] = float(p - q[axis]);
            length += dir[axis] * dir[axis];
        }
        // A vertex inside the inner box has no direction to be pushed in, so it keeps its position
        // and normal.
        if (!clamped)
            continue;
        const double scale = length > 0 ? 1.0 / std::sqrt(length) : 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const float unit = float(dir[axis] * scale);
            v[axis] = float(q[axis] + radius * unit);
            v[5 + axis] = unit;
        }
    }
}

void Filter3dEngine::GeometryEngine::initCubeGeometry(float w, float h, float d, float roundness)
{
    QByteArray vertices = createCuboidVertexData(w, h, d, kObjectGrid, kObjectGrid, kObjectGrid);
    makeCubeCorner(w, h, d, roundness, vertices);
    // Both arrays have to come from the same grids, since the indices count through the vertices
    // face by face.
    _setMesh(vertices, createCuboidIndexData(kObjectGrid, kObjectGrid, kObjectGrid));
}

void Filter3dEngine::GeometryEngine::initCubequadGeometry(float w, float h, float d, float roundness)
{
    QByteArray vertices = createCubequadVertexData(w, h, d, kObjectGrid, kObjectGrid, kObjectGrid);
    makeCubeCorner(w, h, d, roundness, vertices);
    _setMesh(vertices, createCuboidIndexData(kObjectGrid, kObjectGrid, kObjectGrid));
}

void Filter3dEngine::GeometryEngine::initGWGeometry(
    float w, float h, float d, float e, float roundness, const QRectF &rect)
{
    QByteArray vertices = createGWVertexData(w, h, d, e, kObjectGrid, kObjectGrid, kObjectGrid, rect);
    const QByteArray indices = createGWIndexData(kObjectGrid, kObjectGrid, kObjectGrid);
    // makeNormals has to come after the rounding, which moves the vertices. With roundness 0 the
    // flat normals written by the plane functions stand.
    if (roundness != 0) {
        makeCubeCorner(w, h, d, roundness, vertices);
        makeNormals(vertices, indices);
    }
    _setMesh(vertices, indices);
}

void Filter3dEngine::GeometryEngine::initCubemapGeometry(
    float w, float h, float d, float e, float roundness, const QRectF &rect)
{
    QByteArray vertices = createGWTrapezoidVertexData(w, h, d, e, kObjectGrid, kObjectGrid, kObjectGrid, rect);
    // Roundness 0 needs no test, because makeCubeCorner then returns at once. The normals it
    // writes are kept; unlike in initGWGeometry, no makeNormals pass follows.
    makeCubeCorner(w, h, d, roundness, vertices);
    _setMesh(vertices, createGWIndexData(kObjectGrid, kObjectGrid, kObjectGrid));
}

void Filter3dEngine::GeometryEngine::initSphereGeometry(float radius, int stacks, int slices)
{
    _setMesh(createSphereMeshVertexData(radius, stacks, slices, 1.0f), createSphereMeshIndexData(stacks, slices));
}

void Filter3dEngine::GeometryEngine::initTorusGeometry(float ringRadius, float tubeRadius, int rings, int sides)
{
    _setMesh(createTorusVertexData(ringRadius, tubeRadius, rings, sides), createTorusIndexData(rings, sides));
}

void Filter3dEngine::GeometryEngine::initBadgeGeometry(
    float radius, int stacks, int slices, float scaleU, float scaleV, const QPointF &offset)
{
    QByteArray vertices = createBadgeMeshVertexData(radius, stacks, slices, scaleU, scaleV, offset);
    const QByteArray indices = createBadgeMeshIndexData(stacks, slices);
    makeNormals(vertices, indices);
    _setMesh(vertices, indices);
}

void Filter3dEngine::GeometryEngine::initConeGeometry(
    float topRadius, float bottomRadius, int stacks, int slices, float height, bool topCap, bool bottomCap)
{
    if (stacks < 2 || slices < 1) {
        _setMesh(QByteArray(), QByteArray());
        return;
    }
    const int ring = slices + 1;
    const int sides = stacks * ring;
    const int caps = int(topCap) + int(bottomCap);
    // A cap takes ring + 1 records, one of them for its centre. Room for two centres is reserved
    // whatever the caps, and the zero fill gives a spare one defined contents. Stacks 2, slices 8
    // and both caps make 18 + 2 * 9 + 2 = 38 vertices and 3 * 8 * (2 + 2) = 96 indices.
    QByteArray vertices((sides + caps * ring + 2) * 8 * int(sizeof(float)), '\0');
    QByteArray indices(3 * slices * (2 * (stacks - 1) + caps) * int(sizeof(quint16)), Qt::Uninitialized);
    float *v = reinterpret_cast<float *>(vertices.data());
    auto *i = reinterpret_cast<quint16 *>(indices.data());
    createSidesVertices(v, stacks, slices, topRadius, bottomRadius, height);
    createSidesIndices(i, stacks, slices);
    // The caps follow the sides, top before bottom, and the calls have to keep that order. In the
    // example above the centres passed on are 18 for the top and 28 for the bottom; without a top
    // cap the bottom gets 18.
    int centre = sides;
    if (topCap) {
        createDiscVertices(v, slices, topRadius, bottomRadius, height, height / 2);
        createDiscIndices(i, centre, slices, false);
        centre += ring + 1;
    }
    if (bottomCap) {
        createDiscVertices(v, slices, topRadius, bottomRadius, height, -height / 2);
        createDiscIndices(i, centre, slices, true);
    }
    _setMesh(vertices, indices);
}

void Filter3dEngine::GeometryEngine::initDiscGeometry(float radius, int stacks, int slices, float height)
{
    // With one stack the index count below would be 0, and with none the array size would be
    // negative.
    if (stacks < 2 || slices < 1) {
        _setMesh(QByteArray(), QByteArray());
        return;
    }
    QByteArray vertices((stacks + 1) * (slices + 1) * 8 * int(sizeof(float)), Qt::Uninitialized);
    QByteArray indices(6 * slices * (stacks - 1) * int(sizeof(quint16)), Qt::Uninitialized);
    float *v = reinterpret_cast<float *>(vertices.data());
    auto *i = reinterpret_cast<quint16 *>(indices.data());
    createDiscMeshVertexData(v, radius, stacks, slices, -height / 2);
    createDiscMeshIndexData(i, stacks, slices);
    _setMesh(vertices, indices);
}

void Filter3dEngine::GeometryEngine::initSuperellipsoid(int stacks, int slices, float e1, float e2)
{
    // phi and theta divide by the counts minus 2, so 3 is the least that either count may be. The
    // product is capped at what quint16 can index.
    if (stacks < 3 || slices < 3 || stacks * slices > 65536) {
        _setMesh(QByteArray(), QByteArray());
        return;
    }
    QByteArray vertices(stacks * slices * 8 * int(sizeof(float)), Qt::Uninitialized);
    float *v = reinterpret_cast<float *>(vertices.data());
    for (int i = 0; i < stacks; ++i) {
        const double phi = i * kObjectPi / (stacks - 2) - kObjectPi / 2;
        for (int j = 0; j < slices; ++j) {
            const double theta = j * 2 * kObjectPi / (slices - 2) - kObjectPi;
            const double ring = signedPower(std::cos(phi), e2);
            // With both exponents 1 the positions lie on the unit sphere: phi = 0 and theta = 0
            // give (1, 0, 0).
            const QVector3D pos(float(ring * signedPower(std::cos(theta), e1)),
                float(ring * signedPower(std::sin(theta), e1)), float(signedPower(std::sin(phi), e2)));
            const QVector3D n = pos.normalized();
            const float record[8] = {pos.x(), pos.y(), pos.z(), float(i) / float(stacks - 2),
                float(j) / float(slices - 2), n.x(), n.y(), n.z()};
            std::copy(record, record + 8, v);
            v += 8;
        }
    }
    // Four indices run round each cell, not the six of two triangles: with 10 slices the first
    // cell is 0, 1, 11, 10.
    QByteArray indices(4 * (stacks - 1) * (slices - 1) * int(sizeof(quint16)), Qt::Uninitialized);
    auto *out = reinterpret_cast<quint16 *>(indices.data());
    for (int i = 0; i < stacks - 1; ++i) {
        for (int j = 0; j < slices - 1; ++j) {
            *out++ = quint16(i * slices + j);
            *out++ = quint16(i * slices + j + 1);
            *out++ = quint16((i + 1) * slices + j + 1);
            *out++ = quint16((i + 1) * slices + j);
        }
    }
    _setMesh(vertices, indices);
}
