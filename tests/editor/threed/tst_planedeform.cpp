// The two-sided sheet and its curls, wave, bend, dome and folds, checked against
// the geometry each shape must have: counts and windings of the flat sheet, the
// cone a curled sheet lies on, rolled corners and sides, closed bends, fold
// ridges and upright flaps.
#include "LvTest.h"

#include "Filter3dEngine.h"

#include <QVector3D>

#include <cmath>

namespace {

using SheetEngine = Filter3dEngine::GeometryEngine;
// Counts vertices, not cells: 100 x 100 vertices make 99 x 99 cells per face. The literal counts,
// indices and columns in the tests below follow from this size and change with it.
const QSize kDeformGrid(100, 100);
constexpr double kDeformPi = 3.14159265358979323846;

// Eight floats make a vertex: the position at 0 to 2, u and v at 3 and 4, the normal at 5 to 7.
// The 640000 bytes of a two-sided sheet become 160000 floats, or 20000 vertices.
QVector<float> deformFloats(const QByteArray &data)
{
    QVector<float> v(data.size() / int(sizeof(float)));
    memcpy(v.data(), data.constData(), size_t(data.size()));
    return v;
}

QVector<quint16> deformIndices(const QByteArray &data)
{
    QVector<quint16> v(data.size() / int(sizeof(quint16)));
    memcpy(v.data(), data.constData(), size_t(data.size()));
    return v;
}

QVector3D deformPos(const QVector<float> &v, int k)
{
    return QVector3D(v[k * 8], v[k * 8 + 1], v[k * 8 + 2]);
}

// The last argument 0 asks for both faces: the front in vertices 0 to 9999, the back in 10000 to
// 19999. Each call builds a new sheet, so a test can deform one and compare it with another.
QByteArray flatSheet(float w = 1.0f, float h = 1.0f)
{
    return Filter3dEngine::createCurlingVertexData(w, h, kDeformGrid, 0);
}

} // namespace

// The class lives in a .cpp file, so its moc output has to be included after it; without that the
// Q_OBJECT members stay undefined at link time.
class TestPlaneDeform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void flatSheetAndTriangles()
    {
        const QByteArray both = flatSheet(1.5f, 1.0f);
        // 2 faces x 10000 vertices x 8 floats x 4 bytes.
        QCOMPARE(both.size(), 640000);
        const QVector<quint16> idx = deformIndices(Filter3dEngine::createCurlingIndexData(kDeformGrid, 0));
        // 99 x 99 cells x 2 triangles x 3 indices make 58806 per face, and twice that for both.
        QCOMPARE(idx.size(), 117612);
        QCOMPARE(*std::max_element(idx.begin(), idx.end()), quint16(19999));
        // Cell 0 has the corners 0, 1, 100 and 101, as the next row starts 100 further on. Its
        // twin on the back begins at index 58806, adds 10000 to every vertex and reverses the
        // winding.
        QCOMPARE(idx.mid(0, 6), (QVector<quint16>{0, 1, 100, 100, 1, 101}));
        QCOMPARE(idx.mid(58806, 6), (QVector<quint16>{10000, 10100, 10001, 10100, 10101, 10001}));
        const QVector<float> v = deformFloats(both);
        // Columns run along x and rows along y, centred on the origin: vertex 0 is the bottom-left
        // corner, 9999 the top-right. The back face starts over at the same positions.
        QCOMPARE(deformPos(v, 0), QVector3D(-0.75f, -0.5f, 0));
        QCOMPARE(deformPos(v, 9999), QVector3D(0.75f, 0.5f, 0));
        QCOMPARE(deformPos(v, 10000), deformPos(v, 0));
        // Front triangles face +z, back ones -z; both faces carry the same u, v.
        for (int t = 0; t < idx.size() / 3; ++t) {
            const QVector3D p0 = deformPos(v, idx[t * 3]);
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise, so the sign of its z tells which way a triangle faces. The first
            // 19602 triangles (99 x 99 x 2) are the front.
            const float z = QVector3D::crossProduct(deformPos(v, idx[t * 3 + 1]) - p0, deformPos(v, idx[t * 3 + 2]) - p0).z();
            QVERIFY(t < 19602 ? z > 0 : z < 0);
        }
        QCOMPARE(v[(10000 + 555) * 8 + 3], v[555 * 8 + 3]);
        QCOMPARE(v[(10000 + 555) * 8 + 7], -1.0f);
        // Side 2 is the back alone. Its indices count from 0, not 10000, so they fit a vertex
        // buffer that holds one face.
        const QVector<quint16> back = deformIndices(Filter3dEngine::createCurlingIndexData(kDeformGrid, 2));
        QCOMPARE(back.size(), 58806);
        QCOMPARE(back.mid(0, 3), (QVector<quint16>{0, 100, 1}));
        QCOMPARE(Filter3dEngine::createCurlingVertexData(1, 1, kDeformGrid, 1).size(), 320000);
        QVERIFY(Filter3dEngine::createCurlingVertexData(1, 1, QSize(1, 100), 0).isEmpty());
        // Two faces of 200 x 200 need 80000 vertices, beyond the 65536 that a 16-bit index can
        // reach, so no indices are returned.
        QVERIFY(Filter3dEngine::createCurlingIndexData(QSize(200, 200), 0).isEmpty());
    }

    void coneCurl_data()
    {
        QTest::addColumn<float>("t");
        QTest::addColumn<double>("angleDegrees");
        // The y of the cone's tip on the line x = 0. Both rows put it below the sheet, whose
        // lowest row is at y = -0.5.
        QTest::addColumn<float>("apex");
        QTest::newRow("0.15") << 0.15f << 8.0 << -1.5f;
        QTest::newRow("0.4") << 0.4f << 6.0 << -3.5f;
    }

    // Both checks are needed: the distance alone would accept any rotation about the apex, the
    // angle alone any stretch along the lines of the cone.
    void coneCurl()
    {
        QFETCH(float, t);
        QFETCH(double, angleDegrees);
        QFETCH(float, apex);
        const QVector<float> flat = deformFloats(flatSheet(0.8f, 1.0f));
        QByteArray curled = flatSheet(0.8f, 1.0f);
        SheetEngine::makeCurling(t, curled);
        const QVector<float> v = deformFloats(curled);
        // Every point keeps its distance from the apex and lies on the cone of the
        // angle about the axis tilted by that angle and turned by pi t about y.
        const double theta = angleDegrees * kDeformPi / 180, rho = kDeformPi * t;
        const QVector3D axis(float(-std::sin(theta) * std::sin(rho)), float(std::cos(theta)),
            float(std::sin(theta) * std::cos(rho)));
        const QVector3D top(0, apex, 0);
        // 37 shares no factor with the 100 columns, so the samples wander over all columns instead
        // of repeating a few. Only the front face is sampled.
        for (int k = 0; k < 10000; k += 37) {
            const QVector3D p = deformPos(v, k) - top;
            // For vertex 0 at (-0.4, -0.5) and the apex at -1.5 this is sqrt(0.16 + 1), about
            // 1.077.
            const float flatDistance = QVector2D(flat[k * 8], flat[k * 8 + 1] - apex).length();
            QVERIFY(std::abs(p.length() - flatDistance) < 1e-4f);
            const double angle = std::acos(QVector3D::dotProduct(p.normalized(), axis));
            QVERIFY2(std::abs(angle - theta) < 1e-3, qPrintable(QString::number(angle * 180 / kDeformPi)));
        }
    }

    // Time 0 must leave the positions flat within rounding, and times past 1 must give exactly the
    // bytes of time 1. The last check rules out a curl that passes by doing nothing.
    void coneCurlEnds()
    {
        QByteArray still = flatSheet();
        SheetEngine::makeCurling(0, still);
        const QVector<float> flat = deformFloats(flatSheet()), v = deformFloats(still);
        for (int k = 0; k < 20000; ++k)
            QVERIFY(deformPos(v, k).distanceToPoint(deformPos(flat, k)) < 1e-5f);
        QByteArray one = flatSheet(), beyond = flatSheet();
        SheetEngine::makeCurling(1, one);
        SheetEngine::makeCurling(3, beyond);
        QCOMPARE(beyond, one);
        QVERIFY(one != flatSheet());
    }

    void cornerCurl()
    {
        // Four amounts of 0 must leave the sheet identical byte for byte, normals included.
        QByteArray flat = flatSheet();
        SheetEngine::makeCurling1(QVariantMap{{"curlpostl", 0}, {"curlpostr", 0}, {"curlposbr", 0}, {"curlposbl", 0}}, flat, 1);
        QCOMPARE(flat, flatSheet());
        QByteArray rolled = flatSheet();
        // Only one corner is named; the three keys left out must not lift their corners. With no
        // height given the radius is 0.02, so a point turned over the roll ends at twice that,
        // 0.04.
        SheetEngine::makeCurling1(QVariantMap{{"curlpostl", 100}}, rolled, 1);
        const QVector<float> v = deformFloats(rolled);
        // The top-left corner (row 99, column 0) lies face down on the roll of
        // radius 0.02; the other corners stay where they were.
        QVERIFY(std::abs(v[9900 * 8 + 2] - 0.04f) < 1e-6f);
        for (int corner : {0, 99, 9999})
            QCOMPARE(v[corner * 8 + 2], 0.0f);
        float radius = 0;
        QVector<QVector2D> directions, points;
        SheetEngine::_getCurl1Param(QVariantMap{{"curlheight", 100}}, 0.5f, radius, directions, points);
        QVERIFY(std::abs(radius - 0.05f) < 1e-6f);
        QCOMPARE(directions.size(), 4);
    }

    void sideCurl_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<float>("radius");
        QTest::newRow("lowest") << 0 << 0.02f;
        QTest::newRow("highest") << 100 << 0.055f;
    }

    void sideCurl()
    {
        QFETCH(int, height);
        QFETCH(float, radius);
        float r = 0;
        QVector<QVector2D> directions, points;
        // Entry 0 belongs to the right side, entry 1 to the left. Level 40 tilts the left
        // direction to (-1, 0.2), which is not of unit length, while the right side has no level
        // and stays straight.
        Filter3dEngine::_getCurl2Param(QVariantMap{{"curlheight", height}, {"curlleftlevel", 40}}, 1.5f, r, directions, points);
        QVERIFY(std::abs(r - radius) < 1e-6f);
        // value() returns a zero vector for a missing entry, so a list that is too short fails the
        // comparison instead of stopping the run.
        QCOMPARE(directions.value(0), QVector2D(1, 0));
        QVERIFY(directions.value(1).distanceToPoint(QVector2D(-1, 0.2f)) < 1e-6f);
        // The roll lines sit inside the sheet on either side.
        QVERIFY(points.value(0).x() > 0 && points.value(0).x() < 0.7f);
        QVERIFY(points.value(1).x() < 0 && points.value(1).x() > -0.7f);
        QByteArray rolled = flatSheet();
        SheetEngine::makeCurling2(
            QVariantMap{{"curlheight", 100}, {"curlrightamount", 100}, {"curlleftamount", 100}}, rolled, 1.5f);
        const QVector<float> v = deformFloats(rolled);
        QVERIFY(v[99 * 8 + 2] > 0); // right edge lifted
        QVERIFY(v[0 * 8 + 2] > 0); // left edge lifted
        QCOMPARE(v[50 * 8 + 2], 0.0f); // the middle stays
    }

    void bendDomeWaveFolds()
    {
        const float w = 1.2f, h = 0.8f;
        const QByteArray flat = flatSheet(w, h);
        // An amount of 0 must return the bend and the dome byte for byte; the wave is only held to
        // a height of 0.
        QByteArray bend0 = flat, dome0 = flat, wave0 = flat;
        SheetEngine::makeBend(w, 0, kDeformGrid, bend0);
        SheetEngine::makeDome(w, h, 0, kDeformGrid, dome0);
        SheetEngine::makeWave(w, 0.1f, 0, wave0);
        QCOMPARE(bend0, flat);
        QCOMPARE(dome0, flat);
        for (int k = 0; k < 20000; ++k)
            QCOMPARE(deformFloats(wave0)[k * 8 + 2], 0.0f);

        QByteArray tube = flat;
        SheetEngine::makeBend(w, 1, kDeformGrid, tube);
        const QVector<float> t = deformFloats(tube);
        const float tubeRadius = float(w / (2 * kDeformPi));
        // Fully bent, the first and last columns meet at the top of the tube, x = 0 and z = 2R,
        // about 0.382 for a width of 1.2. The vertices sample both edges in rows of the front and
        // the back.
        for (int k : {0, 99, 5000, 5099, 10000, 19999}) {
            QVERIFY(std::abs(t[k * 8]) < 1e-5f);
            QVERIFY(std::abs(t[k * 8 + 2] - 2 * tubeRadius) < 1e-5f);
        }
        // Every column of the tube lies on the circle of its radius about z = R.
        for (int k = 0; k < 100; ++k)
            QVERIFY(std::abs(QVector2D(t[k * 8], t[k * 8 + 2] - tubeRadius).length() - tubeRadius) < 1e-5f);

        QByteArray fold = flat;
        // The height 0.3 spans ridge to valley around z = 0, so the left edge rises 0.15 and the
        // right edge sinks 0.15.
        SheetEngine::makeFold(w, 0.3f, 1, fold);
        const QVector<float> f = deformFloats(fold);
        QVERIFY(std::abs(f[0 * 8 + 2] - 0.15f) < 1e-5f);
        QVERIFY(std::abs(f[99 * 8 + 2] + 0.15f) < 1e-5f);

        QByteArray flaps = flat;
        // The fold lines are at x = -0.3 and 0.3, a quarter of the width from the centre. At a
        // right angle the outer edge x = 0.6 moves to x = 0.3, z = 0.3; the middle half is skipped
        // below.
        SheetEngine::makeFold1(w, float(kDeformPi / 2), flaps);
        const QVector<float> u = deformFloats(flaps), o = deformFloats(flat);
        for (int k = 0; k < 100; ++k) {
            const float x = o[k * 8];
            if (std::abs(x) <= w / 4)
                continue;
            QVERIFY(std::abs(std::abs(u[k * 8]) - w / 4) < 1e-5f);
            QVERIFY(std::abs(u[k * 8 + 2] - (std::abs(x) - w / 4)) < 1e-5f);
        }
    }

    void initOperationsShapeAndLight()
    {
        SheetEngine engine(nullptr);
        engine.initDomeGeometry(1, 1, 0.5f);
        QCOMPARE(engine.vertices().size(), 20000 * 8);
        QCOMPARE(engine.indices().size(), 117612);
        // The dome's centre is its highest point, and its normals are the faces'.
        const QVector<float> &v = engine.vertices();
        float highest = -1;
        for (int k = 0; k < 10000; ++k) {
            highest = std::max(highest, v[k * 8 + 2]);
            QVERIFY(std::abs(QVector3D(v[k * 8 + 5], v[k * 8 + 6], v[k * 8 + 7]).length() - 1) < 1e-4f);
        }
        QVERIFY(std::abs(highest) < 1e-3f);
        // An even grid has no vertex at the exact centre. Vertex 5050 (row 50, column 50) is the
        // nearest, about 0.005 off, hence limits rather than exact values.
        QVERIFY(v[5050 * 8 + 7] > 0.99f);
        QVERIFY(v[(10000 + 5050) * 8 + 7] < -0.99f);
        // The same engine is used again: the one-sided sheet must replace the dome's vertices and
        // indices, not add to them.
        engine.initCurling1Geometry(1, 1, 0, QVariantMap{{"curlposbr", 100}}, 2);
        QCOMPARE(engine.vertices().size(), 10000 * 8);
        QCOMPARE(int(*std::max_element(engine.indices().begin(), engine.indices().end())), 9999);
    }

    void makeNormalsFirstTriangleWins()
    {
        // Two triangles over the same corners in opposite orders; vertex 3 is unused.
        QVector<float> v{0, 0, 0, 0, 0, 9, 9, 9, 1, 0, 0, 0, 0, 9, 9, 9, 0, 1, 0, 0, 0, 9, 9, 9, 5, 5, 5, 0, 0, 7, 7, 7};
        QByteArray vertices(reinterpret_cast<const char *>(v.constData()), v.size() * int(sizeof(float)));
        // The first triangle gives (0, 0, 1), the second (0, 0, -1). Averaging would cancel to
        // zero and the last one winning would give -1, so only the first triangle's normal passes.
        const quint16 idx[] = {0, 1, 2, 0, 2, 1};
        SheetEngine::makeNormals(vertices, QByteArray(reinterpret_cast<const char *>(idx), sizeof(idx)));
        const QVector<float> n = deformFloats(vertices);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(QVector3D(n[k * 8 + 5], n[k * 8 + 6], n[k * 8 + 7]), QVector3D(0, 0, 1));
        // Vertex 3 has its normal at floats 29 to 31 (3 x 8 + 5). No triangle uses it, so the 7s
        // must survive.
        QCOMPARE(QVector3D(n[29], n[30], n[31]), QVector3D(7, 7, 7));
    }
};

LV_TEST_CLASS(TestPlaneDeform)
#include "tst_planedeform.moc"
