// OBJ meshes as the mesh renderers read them: positions moved, texture
// coordinates and normals taken or made up, polygons split, and the files and
// faces that are refused or dropped.
#include "LvTest.h"

#include "Filter3dEngine.h"

#include <QVector3D>

namespace {

using Mesh = Filter3dEngine::GeometryEngine;

// Vertex i of a mesh: position, texture coordinates, normal.
QVector<float> meshVertex(const Mesh &mesh, int i)
{
    return mesh.vertices().mid(i * 8, 8);
}

} // namespace

class TestObjMesh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFaces_data()
    {
        QTest::addColumn<QByteArray>("obj");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<int>("triangles");
        const QByteArray corners = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
        QTest::newRow("triangle") << corners + "f 1 2 3\n" << 3 << 1;
        QTest::newRow("quad split in two") << corners + "f 1 2 3 4\n" << 6 << 2;
        QTest::newRow("relative indices") << corners + "f -4 -3 -2\n" << 3 << 1;
        QTest::newRow("shared corners once") << corners + "vn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n" << 4 << 2;
        QTest::newRow("index beyond the positions") << corners + "f 1 2 9\nf 1 2 3\n" << 3 << 1;
        QTest::newRow("polygon with a stray corner") << corners + "f 1 2 3 4 7\n" << 0 << 0;
        QTest::newRow("two corners") << corners + "f 1 2\n" << 0 << 0;
        QTest::newRow("no faces") << corners << 0 << 0;
        QTest::newRow("not a mesh") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << 0 << 0;
    }

    void readsFaces()
    {
        QFETCH(QByteArray, obj);
        QFETCH(int, vertices);
        QFETCH(int, triangles);
        Mesh mesh(nullptr);
        mesh.initObjectGeometryFromData(obj, QVector3D());
        QCOMPARE(mesh.vertices().size(), vertices * 8);
        QCOMPARE(mesh.indices().size(), triangles * 3);
        for (quint16 index : mesh.indices())
            QVERIFY(index < vertices);
    }

    void vertexData()
    {
        Mesh mesh(nullptr);
        mesh.initObjectGeometryFromData("v 2 3 4\nv 5 3 4\nv 2 7 4\nvt 0.25 0.75\nvn 0 1 0\n"
                                        "f 1/1/1 2/1/1 3/1/1\n",
                                        QVector3D(1, -1, 0.5f));
        QCOMPARE(meshVertex(mesh, 0), QVector<float>({3, 2, 4.5f, 0.25f, 0.75f, 0, 1, 0}));
        QCOMPARE(meshVertex(mesh, 2), QVector<float>({3, 6, 4.5f, 0.25f, 0.75f, 0, 1, 0}));
    }

    void madeUpCoordinatesAndNormals()
    {
        // No texture coordinates: the untranslated x and y; no normals: the face's own,
        // counter-clockwise faces pointing towards +z.
        Mesh mesh(nullptr);
        mesh.initObjectGeometryFromData("v 2 3 4\nv 5 3 4\nv 2 7 4\nf 1 2 3\nf 1 3 2\n", QVector3D(10, 10, 10));
        QCOMPARE(mesh.indices().size(), 6);
        QCOMPARE(meshVertex(mesh, mesh.indices().at(0)), QVector<float>({12, 13, 14, 2, 3, 0, 0, 1}));
        QCOMPARE(meshVertex(mesh, mesh.indices().at(3)), QVector<float>({12, 13, 14, 2, 3, 0, 0, -1}));
    }

    void texturesHalveDownToOnePixel_data()
    {
        QTest::addColumn<int>("accepts");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tries");
        QTest::newRow("at once") << 4096 << QSize(300, 200) << 1;
        QTest::newRow("halved twice") << 80 << QSize(75, 50) << 3;
        QTest::newRow("never: the colour") << 0 << QSize(512, 512) << 10;
    }

    void texturesHalveDownToOnePixel()
    {
        QFETCH(int, accepts);
        QFETCH(QSize, size);
        QFETCH(int, tries);
        QImage file(300, 200, QImage::Format_RGBA8888);
        file.fill(Qt::red);
        QImage colour(512, 512, QImage::Format_RGBA8888);
        colour.fill(Qt::blue);
        int count = 0;
        const QImage used = Filter3dEngine::acceptedTextureImage(file, colour, [&](const QImage &image) {
            ++count;
            return image.width() <= accepts && image.height() <= accepts;
        });
        QCOMPARE(used.size(), size);
        // 300 x 200 halves to 1 x 1 in 9 steps, then the colour is handed over once.
        QCOMPARE(count, tries);
    }

    void refusedMeshes()
    {
        // Beyond 16-bit indices: 21,846 triangles of their own corners.
        QByteArray many;
        for (int i = 0; i < 21846; ++i)
            many += QByteArray("v ") + QByteArray::number(i) + " 0 0\nv " + QByteArray::number(i) + " 1 0\nv "
                + QByteArray::number(i) + " 0 1\nf -3 -2 -1\n";
        Mesh mesh(nullptr);
        mesh.initObjectGeometryFromData(many, QVector3D());
        QVERIFY(mesh.isEmpty());
        QVERIFY(mesh.vertices().isEmpty());

        // A file above the size bound is not read, however it begins.
        QTemporaryDir dir;
        const QString path = LvTest::newTempDir(dir) + QStringLiteral("/big.obj");
        QByteArray big("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        big += QByteArray(int(Mesh::kMaxObjBytes) + 1 - big.size(), '\n');
        QVERIFY(LvTest::writeFile(path, big));
        mesh.initObjectGeometry(path, QVector3D());
        QVERIFY(mesh.isEmpty());
        big.chop(2);
        QVERIFY(LvTest::writeFile(path, big));
        mesh.initObjectGeometry(path, QVector3D());
        QCOMPARE(mesh.indices().size(), 3);
        // A file that does not open, or a refused one, leaves the mesh it had.
        mesh.initObjectGeometry(path + QStringLiteral(".missing"), QVector3D());
        QCOMPARE(mesh.indices().size(), 3);
        mesh.initObjectGeometryFromData(many, QVector3D());
        QCOMPARE(mesh.indices().size(), 3);
    }
};

LV_TEST_CLASS(TestObjMesh)
#include "tst_objmesh.moc"
