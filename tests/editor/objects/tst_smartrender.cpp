// The smart-object pictures: the rounded polygon, the rainbow ring and arch, the
// bounds of the picture size and of stored numbers, where a reduced mesh frame
// goes, and the mesh renderer. The class runs twice: offscreen, where no GL
// context can be made and a mesh picture stays transparent, and on an X server
// (CTest editor/objects/smartrender_gl), where the teapot is drawn.
#include "LvTest.h"

#include "FilterObjectSmartWorker.h"
#include "SmartContentFixture.h"
#include "SmartObjectContent.h"

#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

// The picture's size comes from the "rect" entry of the request; the 1 x 1 input image plays no
// part in it, as the size checks below show. The caller passes the worker in, so a test can render
// several times with one worker or with a fresh one.
QImage smartRender(FilterObjectSmartWorker &worker, const QSizeF &size, const QVariantMap &parameters)
{
    const QVariantMap request { { "rect", QRectF(QPointF(0, 0), size) }, { "parameters", parameters } };
    return worker.processImage(QImage(1, 1, QImage::Format_ARGB32_Premultiplied), request, 0, 100);
}

// Stops at the first pixel with any alpha at all. An image without pixels passes too, which is why
// nothingDrawn compares the size before it asks this.
bool fullyTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// The colour is fixed and opaque, so the pixel checks can compare against it exactly.
// polygonColourInBothForms replaces it with the same colour as a number, 0xFF14A05A: alpha 255,
// red 20, green 160, blue 90.
QVariantMap polygon(int sides, double softness)
{
    return { { "name", "singlepoly" }, { "sides", sides }, { "softness", softness },
        { "color", QColor(20, 160, 90) } };
}

// An arc of -1 keeps the whole ring, 0 the upper half and 1 nothing, as the rows of rainbowArc
// show. The pixel distances in the rainbow tests hold for this thickness and these edges, so a
// change here moves them.
QVariantMap ring(double arc, bool reverse = false)
{
    return { { "name", "rainbowring" }, { "thickness", 0.2 }, { "inside", 0.1 }, { "outside", 0.1 },
        { "arc", arc }, { "padding", 0.0 }, { "reverse", reverse } };
}

// Resident memory of this process in MiB.
double residentMiB()
{
    // The second field of statm is the resident size in pages, taken here as 4096 bytes each:
    // 25600 pages give 25600 * 4096 / 1048576 = 100 MiB. The conversion to double comes first, so
    // the product cannot overflow an integer.
    QFile statm(QStringLiteral("/proc/self/statm"));
    // Where the file cannot be read both measurements are 0, so the growth that mesh() computes is
    // 0 as well.
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096 / (1024 * 1024) : 0;
}

// Goes by the platform's name and makes no trial context. On every other platform mesh() therefore
// demands a drawn teapot, and a context that cannot be made there fails the test instead of
// skipping it.
bool hasGl()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows from the slot of the same name
// ending in _data. Each test that renders makes its own worker, so no kept state passes from one
// test to the next.
class TestSmartRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void polygonIsTheRoundedShape_data()
    {
        // Four sides give a square standing on its corner. Measured as |x - 50| + |y - 50|, the
        // inside points come to 49 at most and the outside ones to 54 at least: the left corner is
        // 47 + 2 = 49, the point beside the top corner 6 + 48 = 54. The gap keeps the samples away
        // from the blended edge pixels.
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("centre") << QPoint(49, 49) << true;
        QTest::newRow("top corner") << QPoint(50, 3) << true;
        QTest::newRow("right corner") << QPoint(95, 50) << true;
        QTest::newRow("bottom corner") << QPoint(48, 95) << true;
        QTest::newRow("left corner") << QPoint(3, 48) << true;
        QTest::newRow("top left") << QPoint(5, 5) << false;
        QTest::newRow("beside the top corner") << QPoint(44, 2) << false;
        QTest::newRow("bottom right") << QPoint(90, 90) << false;
    }

    void polygonIsTheRoundedShape()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        FilterObjectSmartWorker worker;
        const QImage image = smartRender(worker, QSizeF(100, 100), polygon(4, 0));
        QCOMPARE(image.size(), QSize(100, 100));
        const QRgb pixel = image.pixel(point);
        // A QColor made from a QRgb drops the alpha, so alpha is compared on its own. Full alpha
        // also means that reading a premultiplied image loses nothing to rounding, and the colour
        // can be compared exactly.
        if (inside) {
            QCOMPARE(qAlpha(pixel), 255);
            QCOMPARE(QColor(pixel), QColor(20, 160, 90));
        } else {
            QCOMPARE(qAlpha(pixel), 0);
        }
    }

    void polygonSoftnessRoundsTheCorners()
    {
        FilterObjectSmartWorker worker;
        const QImage sharp = smartRender(worker, QSizeF(100, 100), polygon(4, 0));
        const QImage round = smartRender(worker, QSizeF(100, 100), polygon(4, 50));
        // The sharp corner's tip is cut by the curve; the middle stays.
        QCOMPARE(qAlpha(sharp.pixel(50, 3)), 255);
        // This pixel lies a few rows under the top edge, inside the sharp tip. At softness 50 it
        // has to be empty altogether, not just fainter.
        QCOMPARE(qAlpha(round.pixel(50, 3)), 0);
        QCOMPARE(qAlpha(round.pixel(49, 49)), 255);
    }

    void polygonColourInBothForms()
    {
        FilterObjectSmartWorker worker;
        QVariantMap asNumber = polygon(5, 20);
        // As an unsigned number the colour is above the largest signed 32-bit integer because its
        // alpha byte is 255. A reader that goes through int would have to cope with that.
        asNumber.insert("color", quint32(0xFF14A05A));
        QVariantMap asReal = polygon(5, 20);
        // A double holds every 32-bit integer exactly, so this is the same colour bit for bit and
        // the pictures must be equal, not merely close.
        asReal.insert("color", double(0xFF14A05A));
        const QImage expected = smartRender(worker, QSizeF(80, 60), polygon(5, 20));
        QCOMPARE(smartRender(worker, QSizeF(80, 60), asNumber), expected);
        QCOMPARE(smartRender(worker, QSizeF(80, 60), asReal), expected);
    }

    void nothingDrawn_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QSizeF>("rect");
        QTest::addColumn<QSize>("size");
        // Nothing to draw still gives a picture of the requested size, so each row carries the
        // size along with the parameters.
        QTest::newRow("no sides") << polygon(0, 0) << QSizeF(50, 40) << QSize(50, 40);
        QTest::newRow("negative sides") << polygon(-3, 0) << QSizeF(50, 40) << QSize(50, 40);
        QTest::newRow("unknown name")
            << QVariantMap { { "name", "spiral" }, { "sides", 5 } } << QSizeF(30, 20) << QSize(30, 20);
        QTest::newRow("no name") << QVariantMap { { "sides", 5 } } << QSizeF(30, 20) << QSize(30, 20);
        // The size is the absolute value, rounded: -31.4 gives 31 and 20.6 gives 21. The unknown
        // name keeps the picture empty, so the row tests the size alone.
        QTest::newRow("negative width")
            << QVariantMap { { "name", "spiral" } } << QSizeF(-31.4, 20.6) << QSize(31, 21);
        QTest::newRow("cut away") << ring(1) << QSizeF(400, 300) << QSize(400, 300);
    }

    void nothingDrawn()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QSizeF, rect);
        QFETCH(QSize, size);
        FilterObjectSmartWorker worker;
        const QImage image = smartRender(worker, rect, parameters);
        QCOMPARE(image.size(), size);
        QVERIFY(fullyTransparent(image));
    }

    void storedNumbersAreBounded()
    {
        FilterObjectSmartWorker worker;
        // A billion corners draws as the most corners there are: nearly a circle.
        const QImage many = smartRender(worker, QSizeF(100, 100), polygon(1000000000, 0));
        QCOMPARE(qAlpha(many.pixel(49, 49)), 255);
        // (20, 20) tells a near circle from a polygon with few corners. It is about 42 units from
        // the centre, within a radius of 50, yet outside the four-sided shape, where |x - 50| + |y
        // - 50| is 60. (2, 2) is about 68 units out and so beyond the circle too.
        QCOMPARE(qAlpha(many.pixel(20, 20)), 255);
        QCOMPARE(qAlpha(many.pixel(2, 2)), 0);
        // Softness beyond 100 is 100; not a number is 0.
        QCOMPARE(smartRender(worker, QSizeF(100, 100), polygon(6, 250)),
            smartRender(worker, QSizeF(100, 100), polygon(6, 100)));
        // NaN fails every comparison, so a plain check against a lower and an upper bound can let
        // it through. That is why it has a row of its own beside the value that is too large.
        QCOMPARE(smartRender(worker, QSizeF(100, 100), polygon(6, std::numeric_limits<double>::quiet_NaN())),
            smartRender(worker, QSizeF(100, 100), polygon(6, 0)));
    }

    void rainbowArc_data()
    {
        QTest::addColumn<double>("arc");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("low");
        // "top" stands for two samples, straight above the centre and level with it on the left;
        // "low" is the sample just below that left end. The upper half has the first two and not
        // the third.
        QTest::newRow("whole ring") << -1.0 << true << true;
        QTest::newRow("upper half") << 0.0 << true << false;
        QTest::newRow("all cut") << 1.0 << false << false;
    }

    void rainbowArc()
    {
        QFETCH(double, arc);
        QFETCH(bool, top);
        QFETCH(bool, low);
        FilterObjectSmartWorker worker;
        const QImage image = smartRender(worker, QSizeF(400, 300), ring(arc));
        // The centre lands at (200, 270); the band's middle is 144 units out.
        QCOMPARE(qAlpha(image.pixel(200, 270 - 144)), top ? 255 : 0);
        // Level with the centre on the left, at (56, 270): the very end of the upper half, which
        // still has to be fully opaque when the arc is 0.
        QCOMPARE(qAlpha(image.pixel(200 - 144, 270)), top ? 255 : 0);
        // 8 degrees below the left end, in the lower half's sliver that the picture shows.
        QCOMPARE(qAlpha(image.pixel(57, 290)) > 0, low);
        // 70 units above the centre, well inside the hole, so this pixel stays empty in every row.
        QCOMPARE(qAlpha(image.pixel(200, 200)), 0);
    }

    void rainbowReverseSwapsTheEdges()
    {
        FilterObjectSmartWorker worker;
        // Both directions are checked against the same two radii, 13 units to either side of the
        // band's middle at 144. The samples are at y = 139 and y = 113, and only the colours may
        // change places.
        for (bool reverse : { false, true }) {
            const QImage image = smartRender(worker, QSizeF(400, 300), ring(-1, reverse));
            // Near the inner edge the table's first colours (blue over red), near
            // the outer edge its last (red over blue); reversed the other way round.
            const QColor inner(image.pixel(200, 270 - 131));
            const QColor outer(image.pixel(200, 270 - 157));
            // Both samples must be opaque before their colours mean anything, since an empty pixel
            // has red and blue both 0.
            QCOMPARE(qAlpha(image.pixel(200, 270 - 131)), 255);
            QCOMPARE(qAlpha(image.pixel(200, 270 - 157)), 255);
            QCOMPARE(inner.blue() > inner.red(), !reverse);
            QCOMPARE(outer.red() > outer.blue(), !reverse);
        }
    }

    void rainbowEdgesBelowTheLeast()
    {
        FilterObjectSmartWorker worker;
        // 0.01 is the least edge width: 0, a negative value and NaN must all give exactly the
        // picture that 0.01 gives.
        QVariantMap least = ring(-1);
        least.insert("inside", 0.01);
        least.insert("outside", 0.01);
        const QImage expected = smartRender(worker, QSizeF(200, 150), least);
        for (const QVariant &value : { QVariant(0.0), QVariant(-4.0), QVariant(std::nan("")) }) {
            QVariantMap p = least;
            p.insert("inside", value);
            p.insert("outside", value);
            QCOMPARE(smartRender(worker, QSizeF(200, 150), p), expected);
        }
    }

    void pictureSizeIsBounded_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QSize>("size");
        // The position of the rect has no influence; only the absolute, rounded width and height
        // count.
        QTest::newRow("rounded, absolute") << QRectF(3, 4, -120.4, 80.6) << QSize(120, 81);
        // A side is held to 16384 and the other shrinks with it: 16384 / 20000 = 0.8192, and 100 *
        // 0.8192 = 81.92 becomes 81. The scaled side is cut down, not rounded as in the row above.
        QTest::newRow("too wide") << QRectF(0, 0, 20000, 100) << QSize(16384, 81);
        // Neither side is over 16384 here, but 100 million pixels are too many. The result has
        // 8192 * 8192 = 67108864 pixels and keeps the proportions.
        QTest::newRow("too many pixels") << QRectF(0, 0, 10000, 10000) << QSize(8192, 8192);
        // A side that is not finite counts as 0 and leaves the other side as it is.
        QTest::newRow("not a number") << QRectF(0, 0, std::nan(""), 10) << QSize(0, 10);
        QTest::newRow("infinite") << QRectF(0, 0, 10, std::numeric_limits<double>::infinity())
                                  << QSize(10, 0);
    }

    void pictureSizeIsBounded()
    {
        QFETCH(QRectF, rect);
        QFETCH(QSize, size);
        QCOMPARE(FilterObjectSmartWorker::imageSize(rect), size);
    }

    void meshFrameFitsTheTextureSize_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QRect>("frame");
        // The longer side becomes the maximum and the other follows: 1000 * 1024 / 3000 = 341.3,
        // cut to 341. The frame is centred in the target: (3000 - 1024) / 2 = 988 and (1000 - 341)
        // / 2 = 329.5, cut to 329.
        QTest::newRow("wide") << QSize(3000, 1000) << 1024 << QRect(988, 329, 1024, 341);
        QTest::newRow("tall") << QSize(1000, 3000) << 1024 << QRect(329, 988, 341, 1024);
        QTest::newRow("square") << QSize(2048, 2048) << 1024 << QRect(512, 512, 1024, 1024);
        // A target within the maximum is used whole and is not enlarged towards it.
        QTest::newRow("fits") << QSize(800, 600) << 4096 << QRect(0, 0, 800, 600);
    }

    void meshFrameFitsTheTextureSize()
    {
        QFETCH(QSize, target);
        QFETCH(int, maximum);
        QFETCH(QRect, frame);
        QCOMPARE(FilterObjectSmartWorker::meshFrame(target, maximum), frame);
    }

    // Meshes and textures are plain names in the description's folder, and stay
    // in the content folder when one is a link.
    void meshFilesStayInTheContentFolder()
    {
        SmartContentFixture content;
        QTemporaryDir elsewhere;
        const QString folder = content.folder() + "/pro";
        const QString mesh = content.write("pro/teapot.obj", "v 0 0 0\n");
        // This file lies in a sibling folder within the content folder. Reaching it through a link
        // in "pro" is allowed, while naming it with "../" is refused below, although both lead to
        // the same file.
        const QString free = content.write("free/shared.obj", "v 0 0 0\n");
        QVERIFY(LvTest::writeFile(elsewhere.path() + "/secret.obj", "v 1 1 1\n"));
        QVERIFY(QFile::link(free, folder + "/shared.obj"));
        QVERIFY(QFile::link(elsewhere.path() + "/secret.obj", folder + "/secret.obj"));
        // The link's target does not exist, but it would lie outside, so the link is refused all
        // the same. Otherwise it could pass for a name that simply has no file yet, like new.png.
        QVERIFY(QFile::link(elsewhere.path() + "/missing.png", folder + "/dangling.png"));
        QCOMPARE(SmartObjectContent::fileInFolder(folder, "teapot.obj"), mesh);
        // The answer is the path of the link in the folder, not of the file it leads to.
        QCOMPARE(SmartObjectContent::fileInFolder(folder, "shared.obj"), folder + "/shared.obj");
        // The name need not exist: a plain name gets its path back, and finding out whether there
        // is a file is left to the caller.
        QCOMPARE(SmartObjectContent::fileInFolder(folder, "new.png"), folder + "/new.png");
        for (const char *refused : { "secret.obj", "dangling.png", "../free/shared.obj", "..", "" })
            QVERIFY2(SmartObjectContent::fileInFolder(folder, refused).isEmpty(), refused);
    }

    void mesh()
    {
        SmartContentFixture content;
        QVERIFY(content.copyShaders());
        content.write("pro/Teapot.len", "{}");
        QVERIFY(QFile::copy(LvTest::sourceDir() + "/resources/res/object/smart/pro/teapot.obj",
            content.folder() + "/pro/teapot.obj"));
        content.writeImage("pro/red.png", QColor(230, 20, 20), QSize(64, 64));
        content.writeImage("pro/green.png", QColor(20, 230, 20), QSize(64, 64));
        // (128, 128, 255) is the usual normal map colour for a normal pointing straight out of the
        // surface, so this map adds no relief.
        content.writeImage("pro/flat.png", QColor(128, 128, 255), QSize(8, 8));
        // "path" names the description file, and the mesh and textures are looked up by plain name
        // in that file's folder. The description itself holds just an empty object; what to draw
        // comes from this map.
        const QVariantMap teapot { { "name", "teapot" }, { "path", content.folder() + "/pro/Teapot.len" },
            { "obj", "teapot.obj" },
            { "materials",
                QVariantList { QVariantMap { { "texture", "red.png" }, { "normal", "flat.png" } } } },
            { "distance", 10 }, { "rotateX", 20 }, { "brightness", 60 }, { "intensity", 80 },
            { "direction", 180 }, { "shininess", 20 }, { "color", QColor(200, 200, 200) } };
        // Set up before the worker is made, so that the check at the end covers its making, its
        // renders and its deletion.
        LvTest::WarningCatcher warnings;
        // Held by pointer because the worker has to be deleted in the middle of the test, while
        // another context is current.
        auto worker = std::make_unique<FilterObjectSmartWorker>();
        // The first render runs on a thread of its own, as on the filter
        // controller's; the later ones take the context it kept over to this one.
        QImage one;
        std::unique_ptr<QThread> renderThread(
            QThread::create([&] { one = smartRender(*worker, QSizeF(512, 512), teapot); }));
        renderThread->start();
        // The thread writes to "one" by reference, so the image may be read only once the wait has
        // succeeded.
        QVERIFY(renderThread->wait(60000));
        QCOMPARE(one.size(), QSize(512, 512));
        // The number of GL objects alive after one render is the mark that the later renders are
        // measured against.
        const int kept = FilterObjectSmartWorker::liveGlObjects();
        if (!hasGl()) {
            QCOMPARE(kept, 0);
            QVERIFY(fullyTransparent(one));
            return;
        }
        QCOMPARE(qAlpha(one.pixel(256, 256)), 255);
        const QColor centre(one.pixel(256, 256));
        // Lighting changes the brightness of the texture, so the check is a ratio and not an exact
        // colour. The texture's red is 230 against a green of 20, which leaves ample room above a
        // factor of two.
        QVERIFY2(centre.red() > 2 * centre.green(), qPrintable(centre.name()));
        for (const QPoint &corner : { QPoint(2, 2), QPoint(509, 2), QPoint(2, 509), QPoint(509, 509) })
            QCOMPARE(qAlpha(one.pixel(corner)), 0);

        // The second material's pass is drawn over the first.
        QVariantMap two = teapot;
        two.insert("materials",
            QVariantList {
                QVariantMap { { "texture", "red.png" } }, QVariantMap { { "texture", "green.png" } } });
        const QColor second(smartRender(*worker, QSizeF(512, 512), two).pixel(256, 256));
        QVERIFY2(second.green() > 2 * second.red(), qPrintable(second.name()));

        // A file name that leaves the folder counts as missing: the colour texture.
        QVariantMap climbing = teapot;
        // The name leads back to a green texture that does exist. Blue in the middle therefore
        // proves that the name was refused, not that the file was not found.
        climbing.insert("materials", QVariantList { QVariantMap { { "texture", "../pro/green.png" } } });
        climbing.insert("color", QColor(20, 20, 230));
        const QColor fallback(smartRender(*worker, QSizeF(512, 512), climbing).pixel(256, 256));
        QVERIFY2(fallback.blue() > 2 * fallback.green(), qPrintable(fallback.name()));

        QVariantMap missing = teapot;
        missing.insert("obj", "none.obj");
        QVERIFY(fullyTransparent(smartRender(*worker, QSizeF(128, 128), missing)));
        // The same idea for the mesh: the file is there, but the name climbs out of the folder, so
        // nothing is drawn.
        missing.insert("obj", "../pro/teapot.obj");
        QVERIFY(fullyTransparent(smartRender(*worker, QSizeF(128, 128), missing)));

        // "trans" of any length but 3 moves nothing.
        QVariantMap moved = teapot;
        moved.insert("trans", QVariantList { 0.6, 0.6 });
        const QImage small = smartRender(*worker, QSizeF(128, 128), teapot);
        QCOMPARE(smartRender(*worker, QSizeF(128, 128), moved), small);
        moved.insert("trans", QVariantList { 0.6, 0.6, 0.0 });
        // The counterpart of the comparison above: with three values the same shift has to change
        // the picture, so the equality there is no accident.
        QVERIFY(smartRender(*worker, QSizeF(128, 128), moved) != small);

        // Renders in a row leave nothing behind.
        for (int i = 0; i < 5; ++i)
            smartRender(*worker, QSizeF(512, 512), two);
        // Measured after the five renders above, so that memory taken once and then reused is not
        // counted as growth. The limit of 80 MiB over 20 renders comes to 4 MiB a render.
        const double before = residentMiB();
        for (int i = 0; i < 20; ++i)
            smartRender(*worker, QSizeF(512, 512), two);
        QCOMPARE(FilterObjectSmartWorker::liveGlObjects(), kept);
        QVERIFY2(residentMiB() - before < 80, qPrintable(QString::number(residentMiB() - before)));

        // Deleting the worker on this thread, after a render on another, deletes
        // every GL object it kept; this thread's own context stays current.
        QOpenGLContext own;
        // The surface has to be created before a context can be made current on it.
        QOffscreenSurface ownSurface;
        ownSurface.create();
        QVERIFY(own.create() && own.makeCurrent(&ownSurface));
        // Another render on a new thread takes the worker's context away from this one, so the
        // deletion below starts from the harder case.
        renderThread.reset(QThread::create([&] { smartRender(*worker, QSizeF(64, 64), teapot); }));
        renderThread->start();
        QVERIFY(renderThread->wait(60000));
        worker.reset();
        QCOMPARE(FilterObjectSmartWorker::liveGlObjects(), 0);
        QCOMPARE(QOpenGLContext::currentContext(), &own);
        // Released here because ownSurface is destroyed before the context that is current on it.
        own.doneCurrent();
        QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join('\n')));
    }
};

LV_TEST_CLASS(TestSmartRender)
#include "tst_smartrender.moc"
