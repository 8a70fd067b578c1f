// Vertex and index data of the round solids, checked by their counts, their
// closed and outward-facing surfaces, unit normals and seams.
#include "LvTest.h"

#include "Filter3dEngine.h"

#include <QHash>
#include <QSet>
#include <QVector2D>
#include <QVector3D>

#include <cmath>

namespace {

using E3 = Filter3dEngine;

// Eight floats per vertex: position at 0 to 2, texture coordinates at 3 and 4, normal at 5 to 7.
// Three entries of i make a triangle. The accessors take vertex or triangle numbers, not float
// offsets, and expect them to be in range.
struct SolidMesh
{
    QVector<float> v;
    QVector<quint16> i;

    int vertexCount() const { return v.size() / 8; }
    QVector3D pos(int k) const { return QVector3D(v[k * 8], v[k * 8 + 1], v[k * 8 + 2]); }
    QVector3D normal(int k) const { return QVector3D(v[k * 8 + 5], v[k * 8 + 6], v[k * 8 + 7]); }
    float u(int k) const { return v[k * 8 + 3]; }
    float t(int k) const { return v[k * 8 + 4]; }
    // Not normalised: its length is twice the triangle's area, and it points to the side from
    // which the corners run counter-clockwise. Collapsed triangles give a length of 0, which the
    // tests use to find them.
    QVector3D cross(int tri) const
    {
        const QVector3D p0 = pos(i[tri * 3]), p1 = pos(i[tri * 3 + 1]), p2 = pos(i[tri * 3 + 2]);
        return QVector3D::crossProduct(p1 - p0, p2 - p0);
    }
    QVector3D centroid(int tri) const
    {
        return (pos(i[tri * 3]) + pos(i[tri * 3 + 1]) + pos(i[tri * 3 + 2])) / 3.0f;
    }
};

// Reads the raw bytes as floats and 16-bit indices in the machine's own byte order. The byte
// counts must be multiples of 4 and 2, since the arrays are sized by division but the copy takes
// the full length. Either array may be empty when a test needs just the other.
SolidMesh solidMesh(const QByteArray &vertices, const QByteArray &indices)
{
    SolidMesh m;
    m.v.resize(vertices.size() / int(sizeof(float)));
    memcpy(m.v.data(), vertices.constData(), size_t(vertices.size()));
    m.i.resize(indices.size() / int(sizeof(quint16)));
    memcpy(m.i.data(), indices.constData(), size_t(indices.size()));
    return m;
}

QString solidKey(const QVector3D &p)
{
    return QStringLiteral("%1,%2,%3")
        .arg(qRound(p.x() * 1e4) + 0)
        .arg(qRound(p.y() * 1e4) + 0)
        .arg(qRound(p.z() * 1e4) + 0);
}

// A closed surface: every edge between distinct points runs once each way.
bool solidClosed(const SolidMesh &m)
{
    // Keyed by position, not by index, because a seam holds two vertices at one place with
    // different texture coordinates. By index each seam would look like an open border.
    QHash<QString, int> directed;
    for (int t = 0; t < m.i.size() / 3; ++t) {
        for (int e = 0; e < 3; ++e) {
            const QString a = solidKey(m.pos(m.i[t * 3 + e])), b = solidKey(m.pos(m.i[t * 3 + (e + 1) % 3]));
            // Where a row of vertices collapses to a point, as at a cone's tip, an edge may start
            // and end at the same place. It has no counterpart and is left out.
            if (a != b)
                ++directed[a + '|' + b];
        }
    }
    for (auto it = directed.cbegin(); it != directed.cend(); ++it) {
        // The keys themselves contain only digits, signs and commas, so the bar splits them
        // reliably into two ends.
        const QStringList ends = it.key().split('|');
        // value() returns 0 for a missing edge while a stored count is at least 1, so an open
        // border fails here, as does a triangle wound against its neighbour.
        if (directed.value(ends[1] + '|' + ends[0]) != it.value())
            return false;
    }
    // Without this an empty mesh would count as closed, as the loop above finds nothing to object
    // to.
    return !directed.isEmpty();
}

bool solidUnitNormals(const SolidMesh &m)
{
    for (int k = 0; k < m.vertexCount(); ++k)
        if (std::abs(m.normal(k).length() - 1.0f) > 1e-4f)
            return false;
    return true;
}

} // namespace

// Surfaces are checked by comparing each triangle's cross product with a direction known to point
// outwards: from the origin for the sphere, from the tube's centre line for the torus, from the
// axis for the cone. A positive product means counter-clockwise winding seen from outside.
class TestSolidMeshes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sphere()
    {
        const SolidMesh m = solidMesh(E3::createSphereMeshVertexData(1, 80, 80, 1), E3::createSphereMeshIndexData(80, 80));
        QCOMPARE(m.vertexCount(), 81 * 81);
        // Each of the 80 slices has one triangle at either pole and two in each of the 78 stacks
        // between, 158 triangles or 474 indices: 80 x 474 = 37920 = 6 x 80 x 79.
        QCOMPARE(m.i.size(), 6 * 80 * 79);
        // The whole first row lies on the north pole, 81 vertices that differ in u.
        for (int j = 0; j <= 80; ++j) {
            QVERIFY(m.pos(j).distanceToPoint(QVector3D(0, 1, 0)) < 1e-6f);
            QCOMPARE(m.u(j), float(j) / 80);
            QCOMPARE(m.t(j), 1.0f);
        }
        // 6480 = 80 x 81 is the first vertex of the last row.
        QVERIFY(m.pos(6480).distanceToPoint(QVector3D(0, -1, 0)) < 1e-6f);
        for (quint16 k : m.i) {
            QVERIFY(k < 6561);
            // Of the two pole rows only the first vertex of each, 0 and 6480, may be used by the
            // fans.
            QVERIFY2((k > 0 && k <= 80) == false && (k > 6480) == false, qPrintable(QString::number(k)));
        }
        QVERIFY(solidUnitNormals(m));
        QVERIFY(solidClosed(m));
        for (int t = 0; t < m.i.size() / 3; ++t) {
            // No collapsed triangles are allowed here, unlike in the torus and cone tests, since
            // the poles are fans and not quads squeezed to a point.
            QVERIFY(m.cross(t).length() > 0);
            QVERIFY(QVector3D::dotProduct(m.cross(t), m.centroid(t)) > 0);
        }
        // Two stacks: the two fans about the poles alone.
        const SolidMesh two = solidMesh(E3::createSphereMeshVertexData(1, 2, 6, 1), E3::createSphereMeshIndexData(2, 6));
        QCOMPARE(two.i.size(), 36);
        for (int t = 0; t < 12; ++t) {
            // Rows have 6 + 1 = 7 vertices, so the south pole's row starts at 2 x 7 = 14. The pole
            // is the second corner of its triangles, and the northern fan is written first.
            const bool north = two.i[t * 3 + 1] == 0, south = two.i[t * 3 + 1] == 14;
            QVERIFY(t < 6 ? north : south);
        }
        QVERIFY(solidClosed(two));
        // A single stack has no ring between the poles, so 6 x slices x (stacks - 1) comes to 0.
        QVERIFY(E3::createSphereMeshIndexData(1, 80).isEmpty());
    }

    void badge()
    {
        // A radius other than 1 shows what scales with it: the height does, up to 0.15 x 2 = 0.3,
        // while u is taken from x directly, so x = 2 gives 1 - (2 - 1) x 0.5 = 0.5.
        const float r = 2.0f;
        const SolidMesh m = solidMesh(E3::createBadgeMeshVertexData(r, 20, 30, 1, 1, QPointF()),
            E3::createBadgeMeshIndexData(20, 30));
        QCOMPARE(m.vertexCount(), 21 * 31);
        // The badge shares the sphere's triangle order, so its vertices must keep the same layout
        // of rows of slices + 1.
        QCOMPARE(m.i, solidMesh(QByteArray(), E3::createSphereMeshIndexData(20, 30)).i);
        for (int k = 0; k < m.vertexCount(); ++k) {
            const int column = k % 31;
            QVERIFY(m.pos(k).z() <= 0.15f * r + 1e-6f);
            QVERIFY(m.pos(k).z() >= -1e-6f);
            // The first and last column form the rim, which lies flat at z = 0.
            if (column == 0 || column == 30)
                QVERIFY(std::abs(m.pos(k).z()) < 1e-6f);
            // The photo's u and v run 1 ... 2 across the badge's width and height.
            QVERIFY(std::abs(m.u(k) - (1 - (m.pos(k).x() - 1) * 0.5f)) < 1e-5f);
        }
        QVERIFY(solidUnitNormals(m));
        // The badge's widest point on its centre row reaches the full radius.
        QVERIFY(std::abs(m.pos(10 * 31).x() - r) < 1e-5f);
        // Unequal scales and offsets would reveal exchanged axes. The scales multiply the factor
        // 0.5, giving 0.25 for u and 0.125 for v, and the offset is added afterwards, unscaled.
        const SolidMesh shifted = solidMesh(E3::createBadgeMeshVertexData(1, 4, 4, 0.5f, 0.25f, QPointF(0.1, 0.2)), {});
        QVERIFY(std::abs(shifted.u(0) - (1 - (shifted.pos(0).x() - 1) * 0.25f + 0.1f)) < 1e-5f);
        QVERIFY(std::abs(shifted.t(0) - (1 - (shifted.pos(0).y() - 1) * 0.125f + 0.2f)) < 1e-5f);
    }

    void torus()
    {
        const SolidMesh m = solidMesh(E3::createTorusVertexData(0.9f, 0.3f, 80, 80), E3::createTorusIndexData(80, 80));
        QCOMPARE(m.vertexCount(), 81 * 80);
        QCOMPARE(m.i.size(), 6 * 80 * 80);
        // The last of the 81 rings repeats the first, so that u can reach 1 there instead of
        // jumping back to 0. The next loop checks the same for t, where point 79 of a ring repeats
        // point 0.
        for (int j = 0; j < 80; ++j) {
            const int first = j, last = 80 * 80 + j;
            QVERIFY(m.pos(first).distanceToPoint(m.pos(last)) < 1e-5f);
            QCOMPARE(m.t(first), m.t(last));
            QCOMPARE(m.u(first), 0.0f);
            QCOMPARE(m.u(last), 1.0f);
        }
        for (int i = 0; i <= 80; ++i) {
            const int first = i * 80, last = i * 80 + 79;
            QVERIFY(m.pos(first).distanceToPoint(m.pos(last)) < 1e-5f);
            QCOMPARE(m.u(first), m.u(last));
            QCOMPARE(m.t(first), 0.0f);
            QCOMPARE(m.t(last), 1.0f);
        }
        QVERIFY(solidUnitNormals(m));
        QVERIFY(solidClosed(m));
        for (int t = 0; t < m.i.size() / 3; ++t) {
            // Points 0 and 79 of a ring coincide, so triangles between them have no area and no
            // direction to check.
            if (m.cross(t).length() < 1e-9f)
                continue;
            const QVector3D c = m.centroid(t);
            // The nearest point on the tube's centre line, a circle of radius 0.9 about the z
            // axis. The origin would not serve as reference, since the inner side of the ring
            // faces towards it.
            const QVector3D tube = QVector3D(c.x(), c.y(), 0).normalized() * 0.9f;
            QVERIFY(QVector3D::dotProduct(m.cross(t), c - tube) > 0);
        }
    }

    void coneSides_data()
    {
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("bottom");
        QTest::newRow("cylinder") << 0.5f << 0.5f;
        QTest::newRow("cone") << 0.0f << 0.6f;
        QTest::newRow("frustum") << 0.3f << 0.7f;
    }

    void coneSides()
    {
        QFETCH(float, top);
        QFETCH(float, bottom);
        const int stacks = 5, slices = 12;
        const float height = 1.2f;
        // One vertex and one index more than needed, filled with marker values: if they survive,
        // the functions did not write over the end.
        QVector<float> v(stacks * (slices + 1) * 8 + 8, -7.0f);
        QVector<quint16> idx(6 * slices * (stacks - 1) + 1, 999);
        float *vc = v.data();
        quint16 *ic = idx.data();
        E3::createSidesVertices(vc, stacks, slices, top, bottom, height);
        E3::createSidesIndices(ic, stacks, slices);
        // The functions advance the pointers they are given, so that several parts can be written
        // one after another into one buffer. The distance covered must match the amount written.
        QCOMPARE(int(vc - v.data()), stacks * (slices + 1) * 8);
        QCOMPARE(int(ic - idx.data()), 6 * slices * (stacks - 1));
        QCOMPARE(v.last(), -7.0f);
        QCOMPARE(idx.last(), quint16(999));
        // The markers are removed, or they would be read as a vertex and an index of the mesh.
        v.resize(v.size() - 8);
        idx.removeLast();
        SolidMesh m{v, idx};
        QVERIFY(solidUnitNormals(m));
        // The radius lost per unit of height: 0 for the cylinder, 0.6 / 1.2 = 0.5 for the cone.
        const float slope = (bottom - top) / height;
        for (int k = 0; k < m.vertexCount(); ++k) {
            // Rows run from bottom to top. With 5 stacks of vertices over 1.2 the step is 0.3,
            // from -0.6 to 0.6; the frustum's middle row has the radius 0.7 - 0.4 x 2 / 4 = 0.5.
            const int row = k / (slices + 1);
            QVERIFY(std::abs(m.pos(k).y() - (-height / 2 + row * height / (stacks - 1))) < 1e-5f);
            const float radius = QVector2D(m.pos(k).x(), m.pos(k).z()).length();
            QVERIFY(std::abs(radius - (bottom + (top - bottom) * row / (stacks - 1))) < 1e-5f);
            // The normal is tilted by the side's slope: horizontal on a cylinder.
            const QVector3D n = m.normal(k);
            QVERIFY(std::abs(n.y() / QVector2D(n.x(), n.z()).length() - slope) < 1e-4f);
        }
        for (int t = 0; t < m.i.size() / 3; ++t) {
            if (m.cross(t).length() < 1e-9f)
                continue;
            const QVector3D c = m.centroid(t);
            QVERIFY(QVector3D::dotProduct(m.cross(t), QVector3D(c.x(), 0, c.z())) > 0);
        }
        // At a tip the whole top row stays in the mesh as separate vertices at one point, where
        // their normals can still differ.
        if (top == 0.0f)
            for (int j = 0; j <= slices; ++j)
                QVERIFY(m.pos((stacks - 1) * (slices + 1) + j).distanceToPoint(QVector3D(0, height / 2, 0)) < 1e-6f);
    }

    void caps()
    {
        const int slices = 10;
        QVector<float> v((slices + 2) * 8 * 2);
        float *vc = v.data();
        // The sign of the height decides the rest: -0.5 takes the bottom radius 0.7 and a normal
        // pointing down, 0.5 the top radius 0.3 and a normal pointing up. The second call
        // continues where the first left the pointer.
        E3::createDiscVertices(vc, slices, 0.3f, 0.7f, 1.0f, -0.5f);
        QCOMPARE(int(vc - v.data()), (slices + 2) * 8);
        E3::createDiscVertices(vc, slices, 0.3f, 0.7f, 1.0f, 0.5f);
        SolidMesh m{v, {}};
        QCOMPARE(m.pos(0), QVector3D(0, -0.5f, 0));
        QCOMPARE(m.u(0), 1.0f);
        QCOMPARE(m.t(0), 0.0f);
        for (int k = 0; k < slices + 2; ++k) {
            QCOMPARE(m.normal(k), QVector3D(0, -1, 0));
            QCOMPARE(m.normal(k + slices + 2), QVector3D(0, 1, 0));
            if (k > 0) {
                QVERIFY(std::abs(QVector2D(m.pos(k).x(), m.pos(k).z()).length() - 0.7f) < 1e-5f);
                const int upper = k + slices + 2;
                QVERIFY(std::abs(QVector2D(m.pos(upper).x(), m.pos(upper).z()).length() - 0.3f) < 1e-5f);
            }
        }
        QVector<quint16> down(3 * slices), up(3 * slices);
        quint16 *dc = down.data(), *uc = up.data();
        E3::createDiscIndices(dc, 0, slices, true);
        E3::createDiscIndices(uc, 0, slices, false);
        QCOMPARE(int(dc - down.data()), 3 * slices);
        QCOMPARE(int(uc - up.data()), 3 * slices);
        // The upward triangles are stored with their last two corners exchanged, so equal sets
        // mean the same triangles wound the opposite way. The order of the triangles does not
        // matter, but the corner each one starts with does.
        QSet<QString> downSet, upReversed;
        for (int t = 0; t < slices; ++t) {
            downSet << QStringLiteral("%1 %2 %3").arg(down[t * 3]).arg(down[t * 3 + 1]).arg(down[t * 3 + 2]);
            upReversed << QStringLiteral("%1 %2 %3").arg(up[t * 3]).arg(up[t * 3 + 2]).arg(up[t * 3 + 1]);
            // Of the 12 vertices of a cap only 0 to 10 may be used. The upward fan needs no check
            // of its own, as the sets must be equal.
            for (int c = 0; c < 3; ++c)
                QVERIFY(down[t * 3 + c] < slices + 1);
        }
        QCOMPARE(downSet.size(), slices);
        QCOMPARE(downSet, upReversed);
        // The downward fan closes the bottom ring: winding seen from below.
        SolidMesh bottomCap{m.v.mid(0, (slices + 2) * 8), down};
        for (int t = 0; t < slices; ++t)
            QVERIFY(bottomCap.cross(t).y() < 0);
        // Zero slices must write nothing and leave the pointer where it was.
        quint16 *none = up.data();
        E3::createDiscIndices(none, 0, 0, true);
        QCOMPARE(none, up.data());
    }

    void flatDisc()
    {
        const int stacks = 16, slices = 20;
        QVector<float> v((stacks + 1) * (slices + 1) * 8);
        QVector<quint16> idx(6 * slices * (stacks - 1));
        float *vc = v.data();
        quint16 *ic = idx.data();
        E3::createDiscMeshVertexData(vc, 0.8f, stacks, slices, -0.4f);
        E3::createDiscMeshIndexData(ic, stacks, slices);
        QCOMPARE(int(vc - v.data()), v.size());
        QCOMPARE(int(ic - idx.data()), idx.size());
        SolidMesh m{v, idx};
        for (int k = 0; k < m.vertexCount(); ++k) {
            QCOMPARE(m.normal(k), QVector3D(0, -1, 0));
            QCOMPARE(m.pos(k).y(), -0.4f);
            QVERIFY(QVector2D(m.pos(k).x(), m.pos(k).z()).length() <= 0.8f + 1e-5f);
            // 1.5 plus or minus half the radius: 0.8 / 2 = 0.4 gives 1.1 to 1.9.
            QVERIFY(m.u(k) >= 1.1f - 1e-5f && m.u(k) <= 1.9f + 1e-5f);
            QVERIFY(m.t(k) >= 1.1f - 1e-5f && m.t(k) <= 1.9f + 1e-5f);
        }
        float area = 0;
        for (int t = 0; t < m.i.size() / 3; ++t) {
            QVERIFY(m.cross(t).y() <= 1e-7f);
            // The triangles face down, so y is negative and half its amount is the area. As none
            // may face up, overlaps cannot cancel out and would push the sum too high, while gaps
            // would lower it; it must lie between about 1.950 and 2.011.
            area += -m.cross(t).y() / 2;
        }
        // The chords cover the disc: the area approaches pi r^2 from below.
        QVERIFY(area < 3.14159265f * 0.64f);
        QVERIFY(area > 3.14159265f * 0.64f * 0.97f);
    }
};

LV_TEST_CLASS(TestSolidMeshes)
#include "tst_solidmeshes.moc"
