// What the 3D render decides by mode without a GL context: camera distances and
// render scales, lights, the meshes of each scene with their options, the ellipse
// image of the fourth cube style, the camera matrix and the bounds of stored values.
#include "LvTest.h"

#include "CoResource.h"
#include "Filter3DWorker.h"

#include <QDir>
#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QVector3D>

#include <cmath>

namespace {

using SceneEngine = Filter3dEngine::GeometryEngine;

// Each pixel of a w x h photo distinct: red from x, green from y.
QImage scenePhoto(int w, int h)
{
    // qRgb keeps the low eight bits of each channel, so the colours stay distinct up to 26 columns
    // and 13 rows. The 20 x 10 photo used below reaches 190 and 180. The alpha is opaque, so the
    // premultiplied format stores the colours unchanged.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 20, 77));
    return image;
}

// Maps a direction rather than a point: subtracting the image of the origin cancels the
// translation and leaves the rotation. This holds for the affine model matrices here, not for a
// perspective matrix, whose map() also divides by w.
QVector3D turned(const QMatrix4x4 &m, const QVector3D &v)
{
    return m.map(v) - m.map(QVector3D());
}

// Compares by absolute distance, because rotations by 90 degrees leave tiny float remainders where
// the expected component is 0. QCOMPARE's relative comparison would reject those.
bool near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-4f;
}

} // namespace

// Calls the worker's static functions with plain parameter maps, so no scene has to be drawn. A
// slot ending in _data fills the table for the slot of the same name, which Qt Test runs once per
// row. Tests that set the resource path set it again to an empty string when done, as it is shared
// by the whole process.
class TestScenes3d : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows hold mode, width over height, expected distance and expected scale. The distance is
    // negative because the model is moved along -z, away from the camera.
    void distancesAndScales_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<float>("distance");
        QTest::addColumn<float>("scale");
        // Aspect 1 takes the undivided distances; below 1 they are divided by it.
        QTest::newRow("sphere square") << 1 << 1.0 << -2.7f << 0.5f;
        // 2.7 / 0.5 = 5.4: a portrait photo pushes the solid further away.
        QTest::newRow("sphere portrait") << 1 << 0.5 << -5.4f << 0.5f;
        // An aspect above 1 does not bring the solid nearer; the distance stays at 2.7.
        QTest::newRow("sphere landscape") << 1 << 2.0 << -2.7f << 0.5f;
        QTest::newRow("badge portrait") << 7 << 0.9 << -3.0f << 0.5f;
        QTest::newRow("cube") << 2 << 1.0 << -2.3f << 0.5f;
        QTest::newRow("torus") << 3 << 1.5 << -3.2f << 0.5f;
        QTest::newRow("cone portrait") << 4 << 0.75 << -4.0f << 0.5f;
        QTest::newRow("teapot") << 6 << 1.0 << -2.8f << 0.7f;
        QTest::newRow("square portrait") << 8 << 0.75 << -2.4f << 1.2f;
        // The wrap and the sheets: -0.7 / aspect - 1 whatever the aspect.
        QTest::newRow("wrap square") << 0 << 1.0 << -1.7f << 1.2f;
        // 0.7 / 2 + 1 = 1.35, so unlike the solids the wrap does come nearer on a landscape photo.
        QTest::newRow("wrap landscape") << 0 << 2.0 << -1.35f << 1.2f;
        QTest::newRow("wrap portrait") << 0 << 0.5 << -2.4f << 1.2f;
        QTest::newRow("superellipsoid") << 5 << 1.0 << -1.7f << 1.2f;
        QTest::newRow("fold") << 15 << 1.4 << -1.5f << 1.2f;
        // Mode 17 yields an empty mesh in scenes(), yet still gets the wrap's distance and scale,
        // so a render size can be computed for it.
        QTest::newRow("nothing") << 17 << 1.0 << -1.7f << 1.2f;
    }
    void distancesAndScales()
    {
        QFETCH(int, mode);
        QFETCH(double, aspect);
        QFETCH(float, distance);
        QFETCH(float, scale);
        // Distances such as 0.7 / 1.4 + 1 are not exact in floating point, hence the tolerance.
        // The message prints the computed value, which a bare QVERIFY would not show.
        QVERIFY2(std::fabs(Filter3DWorker::getDistance(mode, aspect) - distance) < 1e-5f,
            qPrintable(QString::number(Filter3DWorker::getDistance(mode, aspect))));
        QCOMPARE(Filter3DWorker::getViewPortScale(mode), scale);
    }

    // The photo is multiplied by view port scale times distance, and fractions are dropped, not
    // rounded: 891 x 1.15 = 1024.65 gives 1024, 892 x 1.15 = 1025.8 gives 1025, and 47 x 1.59089 =
    // 74.77 gives 74.
    void renderSizes_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("maxTexture");
        QTest::addColumn<QSize>("size");
        // Cube: 0.5 x 2.3 = 1.15 of the photo.
        QTest::newRow("one tile") << QSize(891, 891) << 2 << 16384 << QSize(1024, 1024);
        QTest::newRow("one column more") << QSize(892, 891) << 2 << 16384 << QSize(1025, 1024);
        // Wrap of aspect 2: 1.2 x 1.35 = 1.62, then held to 4096 on the long side.
        QTest::newRow("held") << QSize(4000, 2000) << 0 << 4096 << QSize(4096, 2048);
        // Aspect 0.5 puts the wrap at 2.4, so the factor is 1.2 x 2.4 = 2.88 and the size 5760 x
        // 11520. The long side is cut to 4096 and the short one follows in proportion, to 2048.
        QTest::newRow("held portrait") << QSize(2000, 4000) << 0 << 4096 << QSize(2048, 4096);
        // 101 x 47: 1.2 x (0.7 x 47 / 101 + 1) = 1.59089.
        QTest::newRow("nothing drawn") << QSize(101, 47) << 17 << 16384 << QSize(160, 74);
    }
    void renderSizes()
    {
        QFETCH(QSize, photo);
        QFETCH(int, mode);
        QFETCH(int, maxTexture);
        QFETCH(QSize, size);
        QCOMPARE(Filter3DWorker::renderSize(photo, mode, maxTexture), size);
    }

    // In these rows x and y form a unit vector while z is a fixed depth per mode, so the whole
    // vector is not normalised. The wrap, torus and fold rows fit one clockwise turn from the
    // upper left: 0 gives (-h, h), 45 gives (0, 1), 135 gives (1, 0). The cone, the curl and the
    // square start from other angles.
    void lights_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QVector3D>("vector");
        QTest::addColumn<float>("ambient");
        // Sine and cosine of 45 degrees.
        const float h = float(std::sqrt(0.5));
        QTest::newRow("wrap") << 0 << 0 << 50 << QVector3D(-h, h, -1.5f) << 0.5f;
        QTest::newRow("cube") << 2 << 0 << 50 << QVector3D(-h, h, -1.0f) << 0.5f;
        // 55 degrees.
        QTest::newRow("cone") << 4 << 0 << 20 << QVector3D(0.573576f, -0.819152f, -0.5f) << 0.2f;
        // Badge and square at 1.4 times the brightness, truncated; the square's
        // light 50 degrees short of the badge's.
        QTest::newRow("badge") << 7 << 0 << 50 << QVector3D(-h, h, -0.5f) << 0.7f;
        // 33 x 1.4 = 46.2 is truncated to 46 before the division by 100, which gives 0.46 rather
        // than 0.462.
        QTest::newRow("square") << 8 << 50 << 33 << QVector3D(-h, h, -0.5f) << 0.46f;
        QTest::newRow("curl") << 10 << -45 << 10 << QVector3D(0, -1, -2) << 0.1f;
        QTest::newRow("torus") << 3 << 45 << 10 << QVector3D(0, 1, -2) << 0.1f;
        QTest::newRow("fold") << 15 << 135 << 100 << QVector3D(1, 0, -2) << 1.0f;
    }
    void lights()
    {
        QFETCH(int, mode);
        QFETCH(int, direction);
        QFETCH(int, brightness);
        QFETCH(QVector3D, vector);
        QFETCH(float, ambient);
        const Filter3DWorker::Light light
            = Filter3DWorker::light(mode, {{"direction", direction}, {"brightness", brightness}});
        QVERIFY2(near(light.direction, vector),
            qPrintable(QStringLiteral("%1 %2 %3").arg(light.direction.x()).arg(light.direction.y()).arg(light.direction.z())));
        QVERIFY(std::fabs(light.ambient - ambient) < 1e-6f);
    }

    // The count is the return value of prepareEngine and tells how many of the two engines hold a
    // mesh. A vertex count of -1 means that no exact number is expected; scenes() then asks for a
    // minimum of indices instead.
    void scenes_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QVariantMap>("firstOptions");
        QTest::addColumn<QVariantMap>("secondOptions");
        const QVariantMap none;
        QTest::newRow("sphere") << QVariantMap{{"mode", 1}} << 1 << 6561 << QVariantMap{{"texCoordScale", QVector2D(2, 2)}} << none;
        QTest::newRow("torus") << QVariantMap{{"mode", 3}} << 1 << 81 * 80 << QVariantMap{{"texCoordScale", QVector2D(2, 2)}} << none;
        QTest::newRow("cone and disc") << QVariantMap{{"mode", 4}, {"height", 50}} << 2 << 81 * 80 + 2
                                       << QVariantMap{{"texCoordScale", QVector2D(2, 1)}}
                                       << QVariantMap{{"texCoordScale", QVector2D(1, 1)}};
        QTest::newRow("superellipsoid") << QVariantMap{{"mode", 5}, {"factor1", 100}, {"factor2", 100}} << 1 << 2500
                                        << QVariantMap{{"texCoordScale", QVector2D(2, 2)}} << none;
        // 6 x 6400 = 38400 vertices in one mesh still fit the 16-bit indices, which end at 65535.
        // The texture offset is set for this cube type, while the plain cube below has the same
        // vertices and no options.
        QTest::newRow("ellipse cube") << QVariantMap{{"mode", 2}, {"cubetype", 3}} << 1 << 6 * 6400
                                      << QVariantMap{{"texOffset", QVector2D(0, 0)}} << none;
        QTest::newRow("plain cube") << QVariantMap{{"mode", 2}} << 1 << 6 * 6400 << none << none;
        // Front and back of the sheet are two meshes that differ in their backColor option. The
        // vertex count here applies to the first of them.
        QTest::newRow("corner curl") << QVariantMap{{"mode", 10}, {"curlpostl", 50}} << 2 << 10000
                                     << QVariantMap{{"backColor", 1.0}} << QVariantMap{{"backColor", 0.3}};
        QTest::newRow("side curl") << QVariantMap{{"mode", 11}, {"curlheight", 50}} << 2 << 10000
                                   << QVariantMap{{"backColor", 1.0}} << QVariantMap{{"backColor", 0.3}};
        QTest::newRow("wave") << QVariantMap{{"mode", 12}, {"amount", 30}, {"amplitude", 50}} << 1 << 20000 << none << none;
        QTest::newRow("fold") << QVariantMap{{"mode", 15}, {"amount", 50}, {"number", 3}} << 1 << 20000 << none << none;
        QTest::newRow("teapot") << QVariantMap{{"mode", 6}} << 1 << -1 << none << none;
        // A mode without a scene still returns 1, with an empty first engine, so a caller must not
        // take the count as proof that there is something to draw.
        QTest::newRow("nothing") << QVariantMap{{"mode", 17}} << 1 << 0 << none << none;
        QTest::newRow("below") << QVariantMap{{"mode", -1}} << 1 << 0 << none << none;
    }
    void scenes()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(int, count);
        QFETCH(int, vertices);
        QFETCH(QVariantMap, firstOptions);
        QFETCH(QVariantMap, secondOptions);
        CoResource::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources"));
        SceneEngine first(nullptr);
        SceneEngine second(nullptr);
        SceneEngine *engines[2] = {&first, &second};
        // The engines are filled in order, so a scene with one mesh leaves the second untouched.
        // The checks below rely on both engines starting out empty.
        QCOMPARE(Filter3DWorker::prepareEngine(engines, parameters, 1.5), count);
        CoResource::setResourcePath(QString());
        // A vertex takes eight floats, hence the division.
        if (vertices >= 0)
            QCOMPARE(first.vertices().size() / 8, vertices);
        else
            QVERIFY(first.indices().size() > 3000);
        QCOMPARE(first.options, firstOptions);
        QCOMPARE(second.options, secondOptions);
        // Works both ways: a scene of one mesh must leave the second engine empty, and a scene of
        // two must fill it.
        QCOMPARE(second.isEmpty(), count == 1);
        // An index past the last vertex would make the draw call read outside the vertex buffer.
        // Empty meshes pass, as there is nothing to loop over.
        for (const SceneEngine *mesh : {&first, &second})
            for (quint16 index : mesh->indices())
                QVERIFY(int(index) < mesh->vertices().size() / 8);
    }

    void teapotStandsOnTheFloorLowered()
    {
        CoResource::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources"));
        SceneEngine teapot(nullptr);
        // Both slots point to the same engine, which works because the teapot is a single mesh, as
        // the count in scenes() confirms.
        SceneEngine *engines[2] = {&teapot, &teapot};
        Filter3DWorker::prepareEngine(engines, {{"mode", 6}}, 1.0);
        CoResource::setResourcePath(QString());
        // The start values lie far outside the model, so the first vertex replaces both. If no
        // vertices were loaded they would remain, and the check below would fail instead of
        // passing on an empty mesh.
        float low = 1e9f;
        float high = -1e9f;
        // The height y is the second of a vertex's eight floats.
        for (int k = 0; k < teapot.vertices().size() / 8; ++k) {
            low = std::min(low, teapot.vertices()[k * 8 + 1]);
            high = std::max(high, teapot.vertices()[k * 8 + 1]);
        }
        // Lowered by half a unit it sits about the origin, as the camera expects.
        QVERIFY2(low < -0.3f && high > 0.3f && low > -0.8f && high < 0.8f,
            qPrintable(QStringLiteral("%1 .. %2").arg(low).arg(high)));
    }

    // Offsets are percentages of the photo's side and are added to the position that is read. As
    // the photo's pixels are distinct, one comparison shows exactly which source pixel arrived.
    void ellipseImage()
    {
        const QImage photo = scenePhoto(20, 10);
        const QColor red(255, 0, 0);
        const QImage plain = Filter3DWorker::getEllipseImage(photo, 0, 0, red);
        QCOMPARE(plain.size(), photo.size());
        // Inside the ellipse the photo, at the corners the colour.
        QCOMPARE(plain.pixel(10, 5), photo.pixel(10, 5));
        QCOMPARE(plain.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(plain.pixel(19, 9), qRgb(255, 0, 0));
        // Offsets of a whole side mirror the photo at its edges: no gaps.
        QCOMPARE(Filter3DWorker::getEllipseImage(photo, 100, 0, red).pixel(12, 5), photo.pixel(7, 5));
        // 12 - 20 = -8 reads column 8, mirrored about column 0. Past the right edge, in the line
        // above, 12 + 20 = 32 reads column 39 - 32 = 7, so there the last column is repeated.
        QCOMPARE(Filter3DWorker::getEllipseImage(photo, -100, 0, red).pixel(12, 5), photo.pixel(8, 5));
        QCOMPARE(Filter3DWorker::getEllipseImage(photo, 0, 100, red).pixel(10, 4), photo.pixel(10, 5));
        // Half a side: the photo moves towards the top left.
        QCOMPARE(Filter3DWorker::getEllipseImage(photo, 0, 50, red).pixel(10, 4), photo.pixel(10, 9));
        // 25 percent of 20 columns is 5, so column 8 shows column 13.
        QCOMPARE(Filter3DWorker::getEllipseImage(photo, 25, 0, red).pixel(8, 5), photo.pixel(13, 5));
    }

    void cameraAndOffsets()
    {
        // rotateZ turns against rotateX and rotateY.
        const QMatrix4x4 z = Filter3DWorker::modelMatrix({{"mode", 0}, {"rotateZ", 90}}, 1);
        // A positive turn about z would take x to +y; here it goes to -y, which is clockwise as
        // seen by the camera. The turns about x and y below follow the usual right-handed sense.
        QVERIFY(near(turned(z, QVector3D(1, 0, 0)), QVector3D(0, -1, 0)));
        const QMatrix4x4 x = Filter3DWorker::modelMatrix({{"mode", 0}, {"rotateX", 90}}, 1);
        QVERIFY(near(turned(x, QVector3D(0, 1, 0)), QVector3D(0, 0, 1)));
        const QMatrix4x4 y = Filter3DWorker::modelMatrix({{"mode", 0}, {"rotateY", 90}}, 1);
        QVERIFY(near(turned(y, QVector3D(1, 0, 0)), QVector3D(0, 0, -1)));
        // Y first, then X: (0, 0, 1) goes to +x by Y, and stays there under X.
        const QMatrix4x4 xy = Filter3DWorker::modelMatrix({{"mode", 0}, {"rotateX", 90}, {"rotateY", 90}}, 1);
        // The vector is chosen to tell the orders apart: with X first, (0, 0, 1) would go to (0,
        // -1, 0) and the turn about Y would leave it there.
        QVERIFY(near(turned(xy, QVector3D(0, 0, 1)), QVector3D(1, 0, 0)));
        // The sphere faces the other way round.
        const QMatrix4x4 sphere = Filter3DWorker::modelMatrix({{"mode", 1}}, 1);
        QVERIFY(near(turned(sphere, QVector3D(1, 0, 0)), QVector3D(-1, 0, 0)));
        // Placed at its distance, moved away by the user's distance / 10.
        QVERIFY(near(Filter3DWorker::modelMatrix({{"mode", 0}, {"distance", 20}}, 1).map(QVector3D()),
            QVector3D(0, 0, -3.7f)));
        // Without a distance parameter nothing is added to the mode's own 2.7. The wrap above
        // stands at 1.7 + 20 / 10 = 3.7.
        QVERIFY(near(sphere.map(QVector3D()), QVector3D(0, 0, -2.7f)));

        QCOMPARE(Filter3DWorker::textureOffset({{"mode", 0}, {"offsetX", 10}, {"offsetY", 20}}), QVector2D(0.1f, 0.2f));
        // The sphere's offset is shifted by half a texture vertically, 0.2 - 0.5 = -0.3, and the
        // teapot's below by half horizontally, 0.1 + 0.5 = 0.6.
        QCOMPARE(Filter3DWorker::textureOffset({{"mode", 1}, {"offsetX", 10}, {"offsetY", 20}}), QVector2D(0.1f, -0.3f));
        QCOMPARE(Filter3DWorker::textureOffset({{"mode", 6}, {"offsetX", 10}, {"offsetY", 20}}), QVector2D(0.6f, 0.2f));
    }

    void textureMapsOnlyFromTheResources()
    {
        QTemporaryDir root;
        const QString folder = LvTest::newTempDir(root);
        QDir().mkpath(folder + QStringLiteral("/res/textures"));
        QImage map(4, 2, QImage::Format_ARGB32);
        map.fill(qRgb(10, 20, 30));
        // One pixel that differs in the top left corner is enough to show a vertical flip, and
        // that the columns keep their order.
        map.setPixel(0, 0, qRgb(200, 0, 0));
        QVERIFY(map.save(folder + QStringLiteral("/res/textures/bumps.png")));
        // The same readable image is saved outside the res folder, so a null result below comes
        // from the refused name and not from a missing or broken file.
        QVERIFY(map.save(folder + QStringLiteral("/outside.png")));
        CoResource::setResourcePath(folder);
        const QImage inside = Filter3DWorker::textureMap(QStringLiteral(":/res/textures/bumps.png"));
        // A name that climbs out of the root, or a plain file path, reads nothing.
        const QImage climbing = Filter3DWorker::textureMap(QStringLiteral(":/res/../outside.png"));
        const QImage plain = Filter3DWorker::textureMap(folder + QStringLiteral("/outside.png"));
        // Reset before the first check, because a failing QCOMPARE or QVERIFY returns from the
        // slot at once and would leave the path set for the tests that follow.
        CoResource::setResourcePath(QString());
        QCOMPARE(inside.size(), QSize(4, 2));
        // The PNG was saved from ARGB32 data, so this shows that the map is converted. RGBA8888
        // has the same byte order on each platform.
        QCOMPARE(inside.format(), QImage::Format_RGBA8888);
        // Flipped: the top row is the last.
        QCOMPARE(inside.pixelColor(0, 1), QColor(200, 0, 0));
        QVERIFY(climbing.isNull());
        QVERIFY(plain.isNull());
        QVERIFY(Filter3DWorker::textureMap(QString()).isNull());
    }

    // Out-of-range numbers are moved to the nearest limit rather than dropped or replaced by a
    // default. The surface entry is the exception: an integer in its place is removed.
    void storedValuesAreBounded()
    {
        Filter3DWorker worker;
        const QVariantMap stored{{"surface", qlonglong(0x12345678)}, {"mode", 40}, {"number", 0},
            {"rotateX", 999}, {"distance", -5}, {"roundness", 90}, {"curlpostl", 300}, {"curlleftlevel", -400},
            {"factor1", 5000}, {"amount", -300}};
        const QVariantMap bounded = worker.parameterSpec().bounded(stored);
        // An address from a file is never one.
        QVERIFY(!bounded.contains("surface"));
        // The highest mode is the one that draws nothing, so a mode number that is too large ends
        // there.
        QCOMPARE(bounded.value("mode").toInt(), 17);
        QCOMPARE(bounded.value("number").toInt(), 1);
        QCOMPARE(bounded.value("rotateX").toInt(), 360);
        QCOMPARE(bounded.value("distance").toInt(), 0);
        QCOMPARE(bounded.value("roundness").toInt(), 30);
        QCOMPARE(bounded.value("curlpostl").toInt(), 100);
        // The level and the amount reach below zero, so their lower limit is -100, not 0 as for
        // the distance.
        QCOMPARE(bounded.value("curlleftlevel").toInt(), -100);
        QCOMPARE(bounded.value("factor1").toInt(), 1000);
        QCOMPARE(bounded.value("amount").toInt(), -100);
        int pointer = 0;
        // A real pointer variant, as set within the running process, passes unchanged. The test
        // compares the address and never reads through it.
        const QVariantMap own{{"surface", QVariant::fromValue(static_cast<void *>(&pointer))}};
        QCOMPARE(worker.parameterSpec().bounded(own).value("surface").value<void *>(), static_cast<void *>(&pointer));
    }
};

LV_TEST_CLASS(TestScenes3d)
#include "tst_scenes3d.moc"
