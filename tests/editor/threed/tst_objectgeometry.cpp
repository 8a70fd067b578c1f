// The mesh operations of the solid objects: rounded box edges, the unit
// superellipsoid, cone and disc meshes with their caps.
#include "LvTest.h"

#include "Filter3dEngine.h"

#include <QTemporaryDir>
#include <QVector3D>

#include <cmath>

namespace {

using ObjectEngine = Filter3dEngine::GeometryEngine;

// Reads the position from the same layout of eight floats a vertex that the engine's vertex list
// uses.
QVector3D objectPos(const QVector<float> &v, int k)
{
    return QVector3D(v[k * 8], v[k * 8 + 1], v[k * 8 + 2]);
}

// The normal is the last three of the eight floats, after position, s and t.
QVector3D objectNormal(const QVector<float> &v, int k)
{
    return QVector3D(v[k * 8 + 5], v[k * 8 + 6], v[k * 8 + 7]);
}

} // namespace

// Most tests here read the result back through the engine's vertices and indices, and several
// build one solid after another in the same engine, so each init call has to replace the mesh
// before it.
class TestObjectGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cubeCorners()
    {
        const QSize g(6, 6);
        const QByteArray box = Filter3dEngine::createCuboidVertexData(1, 1, 1, g, g, g);
        QByteArray same = box;
        // Works in place on the bytes of a cuboid, so the untouched box is kept aside for
        // comparison. Radius 0 must leave it byte for byte the same.
        ObjectEngine::makeCubeCorner(1, 1, 1, 0, same);
        QCOMPARE(same, box);
        // A radius of half the side turns the cube into the sphere of that radius.
        QByteArray round = box;
        ObjectEngine::makeCubeCorner(1, 1, 1, 0.5f, round);
        QVector<float> v(round.size() / 4);
        memcpy(v.data(), round.constData(), size_t(round.size()));
        for (int k = 0; k < v.size() / 8; ++k) {
            QVERIFY(std::abs(objectPos(v, k).length() - 0.5f) < 1e-5f);
            // Positions lie at distance 0.5 from the centre, so doubling one gives the unit normal
            // expected there.
            QVERIFY(objectNormal(v, k).distanceToPoint(objectPos(v, k) * 2) < 1e-5f);
        }
        ObjectEngine engine(nullptr);
        // The engine brings its own grid of 80 x 80 a face, hence the 38400 vertices. Half the
        // sides are 0.5, 0.3 and 0.2, and rounding may only take material away, never pass those
        // bounds.
        engine.initCubeGeometry(1, 0.6f, 0.4f, 0.1f);
        QCOMPARE(engine.vertices().size(), 38400 * 8);
        QCOMPARE(engine.indices().size(), 224676);
        for (int k = 0; k < 38400; ++k) {
            const QVector3D p = objectPos(engine.vertices(), k);
            QVERIFY(std::abs(p.x()) <= 0.5f + 1e-5f && std::abs(p.y()) <= 0.3f + 1e-5f && std::abs(p.z()) <= 0.2f + 1e-5f);
            QVERIFY(std::abs(objectNormal(engine.vertices(), k).length() - 1) < 1e-4f);
        }
        engine.initGWGeometry(1, 1, 0.1f, 0.1f, 0.02f, QRectF(0, 0, 1, 1));
        QCOMPARE(engine.indices().size(), 224676);
    }

    void superellipsoid()
    {
        ObjectEngine engine(nullptr);
        // With both exponents at 1 the solid is the unit sphere, so position and normal coincide
        // at each vertex.
        engine.initSuperellipsoid(50, 50, 1, 1);
        const QVector<float> &v = engine.vertices();
        QCOMPARE(v.size(), 50 * 50 * 8);
        // Four indices for each of the 49 * 49 cells, not the six that two separate triangles
        // would take.
        QCOMPARE(engine.indices().size(), 4 * 49 * 49);
        for (int k = 0; k < 2500; ++k) {
            QVERIFY(std::abs(objectPos(v, k).length() - 1) < 1e-5f);
            QVERIFY(objectNormal(v, k).distanceToPoint(objectPos(v, k)) < 1e-5f);
        }
        // Row 0 is the south pole on the z axis; row 48 the north pole; row 49 and
        // column 49 lie one step past, with texture coordinates beyond 1.
        QVERIFY(objectPos(v, 0).distanceToPoint(QVector3D(0, 0, -1)) < 1e-5f);
        // Any column would do, since a whole row falls together at the pole; 7 merely avoids the
        // first.
        QVERIFY(objectPos(v, 48 * 50 + 7).distanceToPoint(QVector3D(0, 0, 1)) < 1e-5f);
        // Offset 3 is s in the first column of row 49, and offset 4 on the next line is t in the
        // last column of row 0: s grows with the row, t with the column.
        QVERIFY(v[49 * 50 * 8 + 3] > 1);
        QVERIFY(v[49 * 8 + 4] > 1);
        QCOMPARE(*std::max_element(engine.indices().begin(), engine.indices().end()), quint16(2499));
    }

    void coneAndDisc_data()
    {
        QTest::addColumn<bool>("topCap");
        QTest::addColumn<bool>("bottomCap");
        QTest::newRow("two caps") << true << true;
        QTest::newRow("bottom cap") << false << true;
        QTest::newRow("no caps") << false << false;
    }

    void coneAndDisc()
    {
        QFETCH(bool, topCap);
        QFETCH(bool, bottomCap);
        const int stacks = 10, slices = 16, caps = int(topCap) + int(bottomCap);
        ObjectEngine engine(nullptr);
        engine.initConeGeometry(0.2f, 0.5f, stacks, slices, 1, topCap, bottomCap);
        const QVector<float> &v = engine.vertices();
        // Each ring has slices + 1 vertices, the first place being repeated at the seam. The two
        // extra vertices exist even without caps. Two caps: 10 * 17 + 2 * 17 + 2 = 206.
        QCOMPARE(v.size() / 8, stacks * (slices + 1) + caps * (slices + 1) + 2);
        // Nine bands of 16 cells with two triangles each, plus 16 triangles a cap: 3 * 16 * (18 +
        // 2) = 960 indices with both caps.
        QCOMPARE(engine.indices().size(), 3 * slices * (2 * (stacks - 1) + caps));
        int up = 0, down = 0;
        const QVector<quint16> &idx = engine.indices();
        for (int t = 0; t < idx.size() / 3; ++t) {
            for (int c = 0; c < 3; ++c)
                QVERIFY(idx[t * 3 + c] < v.size() / 8 - (2 - caps));
            const QVector3D p0 = objectPos(v, idx[t * 3]);
            const QVector3D n = QVector3D::crossProduct(objectPos(v, idx[t * 3 + 1]) - p0, objectPos(v, idx[t * 3 + 2]) - p0);
            // Only a triangle with all three corners at the height of the top belongs to the cap.
            // It counts only when it faces up, so a wrongly wound one leaves the total below
            // slices.
            if (std::abs(p0.y() - 0.5f) < 1e-6f && std::abs(objectPos(v, idx[t * 3 + 1]).y() - 0.5f) < 1e-6f
                && std::abs(objectPos(v, idx[t * 3 + 2]).y() - 0.5f) < 1e-6f)
                up += n.y() > 0;
            if (std::abs(p0.y() + 0.5f) < 1e-6f && std::abs(objectPos(v, idx[t * 3 + 1]).y() + 0.5f) < 1e-6f
                && std::abs(objectPos(v, idx[t * 3 + 2]).y() + 0.5f) < 1e-6f)
                down += n.y() < 0;
        }
        QCOMPARE(up, topCap ? slices : 0);
        QCOMPARE(down, bottomCap ? slices : 0);

        engine.initDiscGeometry(0.8f, 12, 12, 1);
        QCOMPARE(engine.vertices().size(), 13 * 13 * 8);
        // Twelve slices by 11 bands of cells, six indices a cell: 792.
        QCOMPARE(engine.indices().size(), 6 * 12 * 11);
        for (int k = 0; k < 13 * 13; ++k) {
            QCOMPARE(engine.vertices()[k * 8 + 1], -0.5f);
            QCOMPARE(objectNormal(engine.vertices(), k), QVector3D(0, -1, 0));
        }
    }

    void roundSolidsFillTheEngine()
    {
        ObjectEngine engine(nullptr);
        engine.initSphereGeometry(1, 80, 80);
        QCOMPARE(engine.vertices().size(), 6561 * 8);
        // 6 * 80 * 79: one band fewer than the 80 stacks would give, as when the cells at both
        // poles are single triangles. The torus closes both ways and has no such loss.
        QCOMPARE(engine.indices().size(), 37920);
        engine.initTorusGeometry(0.9f, 0.3f, 80, 80);
        QCOMPARE(engine.indices().size(), 6 * 80 * 80);
        engine.initBadgeGeometry(1, 80, 80, 1, 1, QPointF());
        // Flat normals: the badge's front faces +z.
        QVERIFY(engine.vertices()[(40 * 81 + 40) * 8 + 7] > 0.99f);
        QVERIFY(!engine.isEmpty());
    }

    void missingModelKeepsTheMesh()
    {
        ObjectEngine engine(nullptr);
        engine.initCubeGeometry(1, 1, 1, 0);
        // Held by value, so a later change inside the engine cannot show through in the lists it
        // is compared with.
        const QVector<float> vertices = engine.vertices();
        const QVector<quint16> indices = engine.indices();
        QVERIFY(!indices.isEmpty());
        QTemporaryDir dir;
        engine.initObjectGeometry(LvTest::newTempDir(dir) + QStringLiteral("/none.obj"), QVector3D());
        QCOMPARE(engine.vertices(), vertices);
        QCOMPARE(engine.indices(), indices);
        // Text without a shape leaves it too.
        engine.initObjectGeometryFromData(QByteArray("# nothing\n"), QVector3D());
        QCOMPARE(engine.indices(), indices);
        // A model that reads replaces it.
        engine.initObjectGeometryFromData(QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), QVector3D());
        // OBJ numbers vertices from 1, the index list from 0.
        QCOMPARE(engine.indices(), QVector<quint16>({0, 1, 2}));
    }
};

LV_TEST_CLASS(TestObjectGeometry)
#include "tst_objectgeometry.moc"
