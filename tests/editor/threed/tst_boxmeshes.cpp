// Planes and boxes: the vertices of small planes by hand, index patterns, face
// starts, counts of the 80 x 80 boxes, their closed outward surfaces and the
// texture ranges of the gallery wraps.
#include "LvTest.h"

#include "Filter3dEngine.h"

#include <QVector3D>

#include <cmath>

namespace {

using E3b = Filter3dEngine;
using BoxRow = QVector<float>;

// Copies the raw bytes of a vertex buffer into floats the tests can index. The byte count has to
// be a multiple of four: the vector's size comes from a whole division, while the copy takes the
// full byte count.
QVector<float> boxFloats(const QByteArray &data)
{
    QVector<float> v(data.size() / int(sizeof(float)));
    memcpy(v.data(), data.constData(), size_t(data.size()));
    return v;
}

// The 16-bit counterpart of boxFloats, for index buffers; two bytes make one entry.
QVector<quint16> boxIndices(const QByteArray &data)
{
    QVector<quint16> v(data.size() / int(sizeof(quint16)));
    memcpy(v.data(), data.constData(), size_t(data.size()));
    return v;
}

// A vertex is eight floats: position at 0 to 2, s and t at 3 and 4, normal at 5 to 7. Vertex k
// therefore starts at float k * 8, and the tests below reach s, t and the normal with the same
// offsets.
QVector3D boxPos(const QVector<float> &v, int k)
{
    return QVector3D(v[k * 8], v[k * 8 + 1], v[k * 8 + 2]);
}

bool boxNear(float a, float b)
{
    return std::abs(a - b) < 1e-5f;
}

// Gives 80 * 80 = 6400 vertices a face and 38400 for six faces, which 16-bit indices can still
// address. The face starts and row strides written out below depend on it.
const QSize kBoxGrid(80, 80);

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for its
// namesake, which then runs once for each row.
class TestBoxMeshes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void planeVertices_data()
    {
        QTest::addColumn<int>("normal");
        QTest::addColumn<QVector<float>>("expected");
        QTest::newRow("PlusZ") << int(E3b::PlusZ)
                               << QVector<float>{-1, -2, 1, 0, 0, 0, 0, 1, 1, -2, 1, 1, 0, 0, 0, 1,
                                      -1, 2, 1, 0, 1, 0, 0, 1, 1, 2, 1, 1, 1, 0, 0, 1};
        // With two columns, the first vertex has x = 1 and s = 1 and the second x = -1 and s = 0.
        // Position and s are reversed together, so s still grows with x.
        QTest::newRow("PlusY columns last to first")
            << int(E3b::PlusY)
            << QVector<float>{1, 1, -2, 1, 0, 0, 1, 0, -1, 1, -2, 0, 0, 0, 1, 0,
                   1, 1, 2, 1, 1, 0, 1, 0, -1, 1, 2, 0, 1, 0, 1, 0};
        // The columns step along y and carry t, the rows step along z and carry s. From the first
        // vertex to the second only y and t change, from the first to the third only z and s.
        QTest::newRow("PlusX s along z")
            << int(E3b::PlusX)
            << QVector<float>{1, -1, -2, 0, 0, 1, 0, 0, 1, 1, -2, 0, 1, 1, 0, 0,
                   1, -1, 2, 1, 0, 1, 0, 0, 1, 1, 2, 1, 1, 1, 0, 0};
    }

    void planeVertices()
    {
        QFETCH(int, normal);
        QFETCH(QVector<float>, expected);
        // Four vertices fill 32 floats; the eight spare ones hold -9, a value no expected vertex
        // contains, so a write past the end shows in the last comparison.
        QVector<float> out(40, -9.0f);
        E3b::createPlaneVertexData(2, 4, QSize(2, 2), E3b::PlaneNormal(normal), 1, out.data(), 0, 1, 0, 1);
        QCOMPARE(out.mid(0, 32), expected);
        QCOMPARE(out.mid(32), QVector<float>(8, -9.0f));
    }

    void planeIndices_data()
    {
        QTest::addColumn<int>("normal");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<QVector<quint16>>("expected");
        QTest::addColumn<int>("base");
        // Here base is the running index after the call: 10 plus the 4 vertices of a 2 x 2 grid.
        // MinusZ cuts the cell along the same diagonal but swaps two corners of each triangle,
        // which reverses the winding.
        QTest::newRow("PlusZ") << int(E3b::PlusZ) << QSize(2, 2) << QVector<quint16>{10, 11, 12, 12, 11, 13} << 14;
        QTest::newRow("MinusZ") << int(E3b::MinusZ) << QSize(2, 2) << QVector<quint16>{10, 12, 11, 12, 13, 11} << 14;
        // A single row or column has no cells and so no indices, yet its five vertices still move
        // the running index from 10 to 15. Otherwise the next plane would point at the wrong
        // vertices.
        QTest::newRow("5 x 1") << int(E3b::PlusX) << QSize(5, 1) << QVector<quint16>{} << 15;
        QTest::newRow("1 x 5") << int(E3b::MinusY) << QSize(1, 5) << QVector<quint16>{} << 15;
    }

    void planeIndices()
    {
        QFETCH(int, normal);
        QFETCH(QSize, grid);
        QFETCH(QVector<quint16>, expected);
        QFETCH(int, base);
        QVector<quint16> out(8, 7777);
        // Passed as an lvalue and changed by the call: it goes in as the plane's first vertex and
        // comes back as the first vertex of the next plane.
        quint16 running = 10;
        E3b::createPlaneIndexData(E3b::PlaneNormal(normal), grid, out.data(), running);
        QCOMPARE(int(running), base);
        QCOMPARE(out.mid(0, expected.size()), expected);
        QCOMPARE(out.mid(expected.size()), QVector<quint16>(8 - expected.size(), 7777));
    }

    void cuboid()
    {
        const QVector<float> v = boxFloats(E3b::createCuboidVertexData(1, 1, 1, kBoxGrid, kBoxGrid, kBoxGrid));
        QCOMPARE(v.size(), 38400 * 8);
        // First vertex of each face, at multiples of 6400. The faces follow in the order +X, -X,
        // +Y, -Y, +Z, -Z, which the later tests use as face numbers 0 to 5.
        const QVector<QPair<int, BoxRow>> starts{
            {0, {0.5f, -0.5f, -0.5f, 0, 0, 1, 0, 0}},
            {6400, {-0.5f, -0.5f, -0.5f, 1, 0, -1, 0, 0}},
            {12800, {0.5f, 0.5f, -0.5f, 1, 0, 0, 1, 0}},
            {19200, {0.5f, -0.5f, -0.5f, 1, 1, 0, -1, 0}},
            {25600, {-0.5f, -0.5f, 0.5f, 0, 0, 0, 0, 1}},
            {32000, {-0.5f, -0.5f, -0.5f, 1, 0, 0, 0, -1}},
        };
        for (const auto &start : starts)
            QCOMPARE(v.mid(start.first * 8, 8), start.second);
        const QVector<quint16> idx = boxIndices(E3b::createCuboidIndexData(kBoxGrid, kBoxGrid, kBoxGrid));
        // Six faces of 79 * 79 cells with six indices each: 6 * 6241 * 6 = 224676.
        QCOMPARE(idx.size(), 224676);
        QCOMPARE(*std::max_element(idx.begin(), idx.end()), quint16(38399));
        QCOMPARE(idx.mid(0, 6), (QVector<quint16>{0, 1, 80, 80, 1, 81}));
        // One face takes 79 * 79 * 6 = 37446 indices, so this is the first cell of -X. Its winding
        // is the reverse of the +X cell above.
        QCOMPARE(idx.mid(37446, 6), (QVector<quint16>{6400, 6480, 6401, 6480, 6481, 6401}));
        QCOMPARE(E3b::createGWIndexData(kBoxGrid, kBoxGrid, kBoxGrid), E3b::createCuboidIndexData(kBoxGrid, kBoxGrid, kBoxGrid));
        // Every vertex on the box, every normal unit and outward, every triangle
        // counter-clockwise from outside; the faces together have area 6.
        double area = 0;
        for (int k = 0; k < 38400; ++k) {
            const QVector3D p = boxPos(v, k);
            const QVector3D n(v[k * 8 + 5], v[k * 8 + 6], v[k * 8 + 7]);
            QVERIFY(boxNear(n.length(), 1));
            // A distance of 0.5 along the normal puts the vertex in the plane of its own face; the
            // bound on the next line keeps it within that face's edges.
            QVERIFY(boxNear(QVector3D::dotProduct(p, n), 0.5f));
            QVERIFY(std::max({std::abs(p.x()), std::abs(p.y()), std::abs(p.z())}) <= 0.5f + 1e-6f);
        }
        for (int t = 0; t < idx.size() / 3; ++t) {
            const QVector3D p0 = boxPos(v, idx[t * 3]), p1 = boxPos(v, idx[t * 3 + 1]), p2 = boxPos(v, idx[t * 3 + 2]);
            const QVector3D c = QVector3D::crossProduct(p1 - p0, p2 - p0);
            // The origin lies inside the box, so a triangle's centre also points outwards. A
            // positive product means the winding agrees with it, and a triangle without area fails
            // as well.
            QVERIFY(QVector3D::dotProduct(c, (p0 + p1 + p2) / 3) > 0);
            area += c.length() / 2;
        }
        QVERIFY(std::abs(area - 6.0) < 1e-3);
    }

    void cubequadTextureQuarters()
    {
        // Three different grids give faces of 12, 10 and 6 vertices, so a grid used for the wrong
        // pair of faces would shift the vertices read below.
        const QVector<float> v = boxFloats(E3b::createCubequadVertexData(2, 1, 1, QSize(3, 4), QSize(5, 2), QSize(2, 3)));
        QCOMPARE(v.size(), (2 * 12 + 2 * 10 + 2 * 6) * 8);
        // The s and t ranges each face spans, face by face.
        const QVector<QVector<float>> ranges{{0.5f, 1, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0.5f, 1, 0.5f, 1},
            {0, 0.5f, 0.5f, 1}, {0.5f, 1, 0, 0.5f}, {0, 1, 0, 1}};
        const int sizes[] = {12, 12, 10, 10, 6, 6};
        int first = 0;
        for (int face = 0; face < 6; ++face) {
            float smin = 9, smax = -9, tmin = 9, tmax = -9;
            for (int k = first; k < first + sizes[face]; ++k) {
                smin = std::min(smin, v[k * 8 + 3]);
                smax = std::max(smax, v[k * 8 + 3]);
                tmin = std::min(tmin, v[k * 8 + 4]);
                tmax = std::max(tmax, v[k * 8 + 4]);
            }
            QCOMPARE((QVector<float>{smin, smax, tmin, tmax}), ranges[face]);
            first += sizes[face];
        }
    }

    void galleryWraps_data()
    {
        QTest::addColumn<bool>("mitred");
        QTest::addColumn<float>("m");
        QTest::newRow("wrap") << false << 0.2f;
        QTest::newRow("wrap m = 0") << false << 0.0f;
        QTest::newRow("mitred") << true << 0.25f;
    }

    void galleryWraps()
    {
        QFETCH(bool, mitred);
        QFETCH(float, m);
        const QRectF rect(0, 0, 1, 1);
        const QVector<float> v = boxFloats(mitred
                ? E3b::createGWTrapezoidVertexData(1.5f, 1, 0.2f, m, kBoxGrid, kBoxGrid, kBoxGrid, rect)
                : E3b::createGWVertexData(1.5f, 1, 0.2f, m, kBoxGrid, kBoxGrid, kBoxGrid, rect));
        QCOMPARE(v.size(), 38400 * 8);
        // Texture point of one vertex by face, row and column. On a side face row 0 is the back
        // edge and row 79 the front edge.
        const auto st = [&v](int face, int row, int column) {
            const int k = face * 6400 + row * 80 + column;
            return QPointF(v[k * 8 + 3], v[k * 8 + 4]);
        };
        const auto near = [](const QPointF &a, const QPointF &b) { return QLineF(a, b).length() < 1e-5; };
        // PlusX: back row at s = 1, front row at s = 1 - m.
        if (mitred) {
            // The mitred side widens towards the back: with m = 0.25, t runs from 0.25 to 0.75 at
            // the front and from 0 to 1 at the back.
            QVERIFY(near(st(0, 0, 0), QPointF(1, 0)));
            QVERIFY(near(st(0, 0, 79), QPointF(1, 1)));
            QVERIFY(near(st(0, 79, 0), QPointF(1 - m, m)));
            QVERIFY(near(st(0, 79, 79), QPointF(1 - m, 1 - m)));
        } else {
            // The plain wrap keeps the same t range on both rows: with m = 0.2 the side is a
            // straight strip from t = 0.2 to 0.8, with s from 0.8 to 1.
            QVERIFY(near(st(0, 0, 0), QPointF(1, m)));
            QVERIFY(near(st(0, 0, 79), QPointF(1, 1 - m)));
            QVERIFY(near(st(0, 79, 0), QPointF(1 - m, m)));
        }
        // Front: the inner rectangle; back: the whole texture.
        QVERIFY(near(st(4, 0, 0), QPointF(m, m)));
        QVERIFY(near(st(4, 79, 79), QPointF(1 - m, 1 - m)));
        QVERIFY(near(st(5, 0, 0), QPointF(0, 0)));
        QVERIFY(near(st(5, 79, 79), QPointF(1, 1)));
        // Each side meets the front along the inner rectangle's edge: the front
        // row of a side holds the same texture points as the front's border.
        for (int j = 0; j < 80; ++j) {
            QVERIFY(boxNear(float(st(0, 79, j).x()), 1 - m)); // +X front row
            QVERIFY(boxNear(float(st(3, 79, j).y()), m)); // -Y front row
            QVERIFY(boxNear(float(st(2, 79, j).y()), 1 - m)); // +Y front row
        }
        // Without a margin the strip has no width, so the 6400 vertices of +X all take the
        // texture's last column, s = 1.
        if (m == 0.0f)
            for (int k = 0; k < 6400; ++k)
                QCOMPARE(v[k * 8 + 3], 1.0f);
    }

    void refusedGrids()
    {
        // One row or column leaves a face without cells, and one such face is enough to make the
        // whole result empty.
        QVERIFY(E3b::createCuboidVertexData(1, 1, 1, QSize(1, 80), kBoxGrid, kBoxGrid).isEmpty());
        QVERIFY(E3b::createCuboidIndexData(kBoxGrid, QSize(80, 1), kBoxGrid).isEmpty());
        // 6 x 105 x 105 vertices are beyond 16-bit indices.
        QVERIFY(E3b::createGWVertexData(1, 1, 1, 0.1f, QSize(105, 105), QSize(105, 105), QSize(105, 105), QRectF(0, 0, 1, 1))
                    .isEmpty());
        // 6 * 105 * 105 = 66150 vertices exceed the 65536 that 16 bits can number; 6 * 104 * 104 =
        // 64896 still fit. The size compared next is in bytes, hence the last factor of two.
        QVERIFY(E3b::createCuboidIndexData(QSize(105, 105), QSize(105, 105), QSize(105, 105)).isEmpty());
        QCOMPARE(E3b::createCuboidIndexData(QSize(104, 104), QSize(104, 104), QSize(104, 104)).size(),
            6 * 103 * 103 * 6 * 2);
    }
};

LV_TEST_CLASS(TestBoxMeshes)
#include "tst_boxmeshes.moc"
