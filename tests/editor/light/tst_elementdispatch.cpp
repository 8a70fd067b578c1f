// The element dispatch: resource scale, element and canvas sizes with their
// bounds, the hidden and unknown elements, the element's own scale and rotation,
// the trim, the anamorphic squeeze, the photometric element, and the lens-flare
// worker drawing its "$" elements through it.
#include "LvTest.h"

#include "CoResource.h"
#include "FilterLensFlareWorker.h"
#include "GradientItem.h"
#include "GrdWriter.h"
#include "LensflareEngine.h"
#include "LensflareRenderers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <memory>

using namespace LensflareEngine;

namespace {

// Builds an element's parameter map from literal pairs, the form getResourceSize() and
// drawResourceImage() take. Keys are read as Latin-1, and a key given twice keeps its last value
// because insert() replaces.
QVariantMap dispatchMap(std::initializer_list<std::pair<const char *, QVariant>> keys)
{
    QVariantMap out;
    for (const auto &k : keys)
        out.insert(QString::fromLatin1(k.first), k.second);
    return out;
}

// Compares whole pixels including alpha, so a transparent black pixel fails as much as a lit one.
// An image without pixels passes, which is why the slots also check the size next to this call.
bool dispatchAllOpaqueBlack(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0xFF000000u)
                return false;
    return true;
}

// A canvas as the dispatcher makes it, with white over the rectangle.
QImage dispatchCanvas(QSize size, QRect lit)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFF000000u);
    // right() and bottom() are inclusive, so QRect(3, 5, 1, 1) lights one pixel. A default QRect()
    // has its right edge at -1: the loops do not run and the canvas stays black, which the
    // trimming cases use as their empty input.
    for (int y = lit.top(); y <= lit.bottom(); ++y)
        for (int x = lit.left(); x <= lit.right(); ++x)
            image.setPixel(x, y, 0xFFFFFFFFu);
    return image;
}

// A minimal photometric file: five vertical angles from 0 to 180 degrees and a single horizontal
// angle, so the light is the same all the way round. The intensity falls from 1000 straight down
// to 0 straight up; the counts 5 and 1 must match the angle and value lines that follow.
const char kDispatchIes[] = "IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 5 1 1 2 0 0 0\n1 1 100\n0 45 90 135 180\n0\n"
                            "1000 800 400 100 0\nEND\n";

} // namespace

// The slots share nothing but the temporary folder, which stands in for the resource root and is
// filled before the first of them runs. Apart from that, each builds its own maps and canvases, so
// slots can be added or run singly. Expected sizes are worked out by hand from a base side of 960,
// or 320 for singlepoly.
class TstElementDispatch : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

private slots:
    // Lays out a resource root under the temporary folder and points CoResource at it, so that
    // ":/res/filter/test/..." leads to the files written here. The same lamp also goes to
    // outside.ies, beside the root and not in it, for photometricElement(). The .len file names
    // its resource "glow" and refers to it as "$glow", the form workerDrawsElements() needs.
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        const QString folder = mDir.path() + QStringLiteral("/root/res/filter/test");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(LvTest::writeFile(folder + QStringLiteral("/lamp.ies"), QByteArray(kDispatchIes)));
        QVERIFY(LvTest::writeFile(mDir.path() + QStringLiteral("/outside.ies"), QByteArray(kDispatchIes)));
        QVERIFY(LvTest::writeFile(folder + QStringLiteral("/glow.len"),
                                  R"({"resources": {"glow": {"type": "glow", "scaletype": "scale"}},
                                      "objects": [{"file": "$glow"}]})"));
        CoResource::setResourcePath(mDir.path() + QStringLiteral("/root"));
    }

    // The path is set through a static call and so outlives this object, while the folder it names
    // is removed together with mDir.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    // Checks the element's side before any canvas is added. With "scale" the side follows the
    // shorter side of the picture over 960: 1080 / 960 = 1.125, so a glow gets 960 * 1.125 = 1080
    // and a singlepoly 320 * 1.125 = 360. Without it the picture's size does not matter.
    void sizes()
    {
        const QSize hd(1920, 1080);
        const QVariantMap scaled = dispatchMap({{"type", "glow"}, {"scaletype", "scale"}});
        QCOMPARE(getResourceScale(scaled, hd), 1.125);
        QCOMPARE(getResourceScale(dispatchMap({{"type", "glow"}, {"scaletype", "fix"}}), hd), 1.0);
        QCOMPARE(getResourceSize(scaled, hd), QSize(1080, 1080));
        QCOMPARE(getResourceSize(dispatchMap({{"type", "singlepoly"}, {"scaletype", "scale"}}), hd), QSize(360, 360));
        QCOMPARE(getResourceSize(dispatchMap({{"type", "glow"}}), hd), QSize(960, 960));
        // A gradient fits the picture into 2048 whatever its scale type.
        const QSize photo(3000, 2000);
        // The longer side becomes 2048 and the other follows, 2000 * 2048 / 3000 = 1365.3, cut to
        // 1365. The size factor then works on that result, so 2 gives 4096 x 2730 and the 2048 is
        // no limit on the final canvas.
        QCOMPARE(getResourceSize(dispatchMap({{"type", "gradient"}, {"scaletype", "scale"}}), photo), QSize(2048, 1365));
        QCOMPARE(getResourceSize(dispatchMap({{"type", "gradient"}, {"size", 2}}), photo), QSize(4096, 2730));
        // The size factor is held between 0.1 and 3: 0 gives 96 and 5 gives 2880. Text that is a
        // number counts as that number, while "big" converts to 0 and lands on the lower bound.
        const struct {
            QVariant size;
            int side;
        } factors[] = {{0, 96}, {QStringLiteral("big"), 96}, {5, 2880}, {0.5, 480}, {QStringLiteral("1.5"), 1440}};
        for (const auto &f : factors) {
            QVariantMap map = dispatchMap({{"type", "glow"}});
            map.insert(QStringLiteral("size"), f.size);
            QCOMPARE(getResourceSize(map, hd), QSize(f.side, f.side));
        }
    }

    // Some types draw past their box and get a larger canvas. From 960, a sparkle of length 2 gets
    // 1.4 times the side (1344), a ring adds half its "outside" (1200), and a disc takes the sum
    // of its ramps, 0.5 + 0.25 + 0.75 = 1.5 (1440). A glowball follows the larger of its two
    // scales but does not fall below the box, and a glow ignores "outside".
    void canvasEnlargement()
    {
        const QSize box(960, 960);
        const struct {
            QVariantMap map;
            int side;
        } cases[] = {
            {dispatchMap({{"type", "sparkle"}}), 1152},
            {dispatchMap({{"type", "sparkle"}, {"length", 2}}), 1344},
            {dispatchMap({{"type", "ring"}}), 960},
            {dispatchMap({{"type", "ring"}, {"outside", 0.5}}), 1200},
            {dispatchMap({{"type", "glowball"}, {"rampscale", 0.5}, {"glowscale", 0.8}}), 960},
            {dispatchMap({{"type", "glowball"}, {"rampscale", 2}}), 1920},
            {dispatchMap({{"type", "glowball"}, {"glowscale", 1.5}}), 1440},
            {dispatchMap({{"type", "disc"}, {"centeroffset", 51}}), 960},
            {dispatchMap({{"type", "disc"}, {"insideramp", 0.5}, {"middleramp", 0.25}, {"outside", 0.75}}), 1440},
            {dispatchMap({{"type", "chromafan"}}), 960},
            {dispatchMap({{"type", "chromafan"}, {"offset", 0.5}}), 1440},
            {dispatchMap({{"type", "glow"}, {"outside", 3}}), 960},
        };
        for (const auto &c : cases)
            QVERIFY2(getResourceImageSize(c.map, box) == QSize(c.side, c.side),
                     qPrintable(c.map.value(QStringLiteral("type")).toString()));
        // A side is held to 16384 and a canvas to 64 M pixels, cut evenly.
        QCOMPARE(getResourceImageSize(dispatchMap({{"type", "sparkle"}}), QSize(20000, 100)), QSize(16384, 120));
        // Both bounds in turn: 15000 * 1.2 = 18000 is held to 16384, and 16384 x 16384 is four
        // times the pixel limit, so each side is halved.
        QCOMPARE(getResourceImageSize(dispatchMap({{"type", "sparkle"}}), QSize(15000, 15000)), QSize(8192, 8192));
        // 16384 * 4096 is exactly 64 * 2^20 pixels, so the limit itself is allowed and nothing is
        // cut.
        QCOMPARE(boundedCanvasSize(QSize(16384, 4096)), QSize(16384, 4096));
        // Never below the minimum: the part above it gives way.
        const QSize grown = boundedCanvasSize(QSize(16384, 16384), QSize(8000, 100));
        QVERIFY(grown.width() >= 8000 && grown.height() >= 100);
        QVERIFY(qint64(grown.width()) * grown.height() <= qint64(64) << 20);
        // The cut must not go further than needed: one more pixel on each side would already pass
        // the limit. The 64-bit product keeps the comparison clear of int overflow for larger
        // sides.
        QVERIFY(qint64(grown.width() + 1) * (grown.height() + 1) > qint64(64) << 20);
    }

    // What comes back when nothing is drawn. A hidden or unknown element still returns a black
    // canvas of its full size, whereas an empty picture with a scaled element returns a null
    // image, so a caller has to expect both.
    void hiddenAndUnknown()
    {
        const QSize hd(1920, 1080);
        for (const char *type : {"glow", "singlepoly", "sparkle"}) {
            const QImage hidden =
                drawResourceImage(dispatchMap({{"type", type}, {"scaletype", "scale"}, {"view", false}}), hd);
            // The expected size is the untrimmed canvas, enlargement included: 1080 * 1.2 = 1296
            // for the sparkle. A black canvas has no content to trim to, so it keeps that size.
            const QSize expected =
                getResourceImageSize(dispatchMap({{"type", type}}), getResourceSize(dispatchMap({{"type", type}, {"scaletype", "scale"}}), hd));
            QCOMPARE(hidden.size(), expected);
            QVERIFY(dispatchAllOpaqueBlack(hidden));
        }
        // Type names are case-sensitive: "Glow" is not "glow" and falls back to the black 960
        // canvas.
        const QImage unknown = drawResourceImage(dispatchMap({{"type", "Glow"}}), hd);
        QCOMPARE(unknown.size(), QSize(960, 960));
        QVERIFY(dispatchAllOpaqueBlack(unknown));
        QVERIFY(drawResourceImage(dispatchMap({{"type", "glow"}, {"scaletype", "scale"}}), QSize(0, 0)).isNull());
        // Singlepoly is neither transformed nor trimmed.
        const QImage poly = drawResourceImage(dispatchMap({{"type", "singlepoly"}, {"rotate", 45}, {"scalex", 3}}), hd);
        QCOMPARE(poly.size(), QSize(320, 320));
        QVERIFY(!dispatchAllOpaqueBlack(poly));
    }

    // trimRect() finds the bounding box of the lit pixels; trimResourceCanvas() then cuts about
    // the centre, so its result is usually larger than that box. The single-pixel and corner cases
    // guard against being off by one at the edges.
    void trimming()
    {
        // With no lit pixel the whole canvas is returned, not an empty rectangle.
        QCOMPARE(trimRect(dispatchCanvas(QSize(50, 40), QRect())), QRect(0, 0, 50, 40));
        QCOMPARE(trimRect(dispatchCanvas(QSize(50, 40), QRect(3, 5, 1, 1))), QRect(3, 5, 1, 1));
        QCOMPARE(trimRect(dispatchCanvas(QSize(50, 40), QRect(0, 0, 50, 40))), QRect(0, 0, 50, 40));
        QCOMPARE(trimRect(dispatchCanvas(QSize(50, 40), QRect(49, 39, 1, 1))), QRect(49, 39, 1, 1));
        QCOMPARE(trimRect(dispatchCanvas(QSize(50, 40), QRect(0, 12, 1, 3))), QRect(0, 12, 1, 3));
        // Which pixels count: neither transparent nor opaque black.
        QImage image = dispatchCanvas(QSize(20, 20), QRect());
        image.setPixel(4, 4, 0x00000000u);
        image.setPixel(6, 7, 0xFF000001u);
        image.setPixel(15, 9, 0x01000000u);
        // The pixel at (4, 4) is fully transparent and does not count. The other two do: one has a
        // blue of 1, the other is black at alpha 1. QRect from two points includes both corners,
        // so this box is 10 x 3.
        QCOMPARE(trimRect(image), QRect(QPoint(6, 7), QPoint(15, 9)));
        // Equal margins on opposite sides, so the centre stays.
        const QImage middle = trimResourceCanvas(dispatchCanvas(QSize(100, 80), QRect(30, 10, 20, 50)), false);
        // Columns 30 to 49 leave margins of 30 and 50, rows 10 to 59 leave 10 and 20. The smaller
        // of each pair is cut from both sides, giving 40 x 60.
        QCOMPARE(middle.size(), QSize(100 - 2 * 30, 80 - 2 * 10));
        // Touching the left edge: not trimmed across; the photometric form keeps its height.
        const QImage left = dispatchCanvas(QSize(100, 100), QRect(0, 10, 11, 11));
        QCOMPARE(trimResourceCanvas(left, false).size(), QSize(100, 80));
        const QImage sides = dispatchCanvas(QSize(100, 100), QRect(20, 40, 50, 10));
        // The margins are 20 and 30 across, 40 and 50 down. With the flag set just the 20s across
        // are cut; without it the 40s go as well, leaving 60 x 20.
        QCOMPARE(trimResourceCanvas(sides, true).size(), QSize(60, 100));
        QCOMPARE(trimResourceCanvas(sides, false).size(), QSize(60, 20));
    }

    void ownScaleAndRotation()
    {
        // Half width: the canvas stays 100 wide, the content shrinks about the centre.
        const QImage narrow = transformResourceCanvas(dispatchCanvas(QSize(100, 40), QRect(0, 0, 100, 40)), 0.5, 1, 0);
        QCOMPARE(narrow.size(), QSize(100, 40));
        // The canvas does not shrink with its content: 50 columns stay lit, centred from 25 to 74.
        QCOMPARE(trimRect(narrow), QRect(25, 0, 50, 40));
        // Turned a quarter: 40 x 100 of content clipped to the 100 x 40 canvas.
        const QImage turned = transformResourceCanvas(dispatchCanvas(QSize(100, 40), QRect(0, 0, 100, 40)), 1, 1, 90);
        QCOMPARE(turned.size(), QSize(100, 40));
        // The turned content is 40 wide and so starts at 30; of its 100 rows the canvas shows 40.
        QCOMPARE(trimRect(turned), QRect(30, 0, 40, 40));
        // Doubling grows the canvas.
        QCOMPARE(transformResourceCanvas(dispatchCanvas(QSize(100, 40), QRect(0, 0, 100, 40)), 2, 1.5, 0).size(),
                 QSize(200, 60));
        // Through the dispatch: a gradient is never trimmed, so its canvas shows it.
        const QImage gradient = drawResourceImage(dispatchMap({{"type", "gradient"}, {"size", 0.1}, {"rotate", 90}}),
                                                  QSize(3000, 2000));
        // 2048 * 0.1 = 204.8 and 1365 * 0.1 = 136.5, both cut down. The quarter turn leaves the
        // canvas lying flat.
        QCOMPARE(gradient.size(), QSize(204, 136));
        const QImage wide = drawResourceImage(dispatchMap({{"type", "glow"}, {"scalex", 2}}), QSize(10, 10));
        // The canvas doubles to 1920 across before trimming takes the dark margins off, so the
        // test gives bounds and not an exact width.
        QVERIFY(wide.width() > 1800 && wide.height() < 1000);
    }

    // The squeeze makes an element about half as high as it is wide. The glow keeps its 960 width
    // and drops to about 480; the spikeball also gets narrower, within 724 x 364. The bounds leave
    // a few pixels for the trim.
    void anamorphic()
    {
        const QImage glow = drawResourceImage(dispatchMap({{"type", "glow"}, {"anamorphic", true}}), QSize(10, 10));
        QVERIFY2(glow.width() > 900 && glow.height() > 430 && glow.height() <= 482,
                 qPrintable(QStringLiteral("%1 x %2").arg(glow.width()).arg(glow.height())));
        // The spikeball draws from the random generator. Seeding makes the run repeatable, and the
        // same seed before the round one below gives both the same numbers to start from.
        seedRandom(3);
        const QImage spikes =
            drawResourceImage(dispatchMap({{"type", "spikeball"}, {"anamorphic", true}, {"count", 40}}), QSize(10, 10));
        QVERIFY2(spikes.width() > 640 && spikes.width() <= 724 && spikes.height() <= 364 && spikes.height() > 280,
                 qPrintable(QStringLiteral("%1 x %2").arg(spikes.width()).arg(spikes.height())));
        seedRandom(3);
        const QImage round = drawResourceImage(dispatchMap({{"type", "spikeball"}, {"count", 40}}), QSize(10, 10));
        QVERIFY(round.width() > 900 && round.height() > 900);
    }

    void photometricElement()
    {
        const QVariantMap lamp = dispatchMap({{"type", "ies"}, {"file", "lamp.ies"},
                                              {"rootPath", ":/res/filter/test"}, {"color", QColor(255, 0, 0)}});
        const QImage image = drawResourceImage(lamp, QSize(10, 10));
        // A photometric canvas is trimmed across but keeps its height, so this is exact while the
        // width has just an upper bound.
        QCOMPARE(image.height(), 960);
        QVERIFY(image.width() <= 960);
        int lit = 0;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7) {
                // A pure red colour must leave green and blue at exactly 0. Sampling one pixel in
                // 7 each way keeps the loop short and still reads about 137 rows.
                const QRgb p = image.pixel(x, y);
                QCOMPARE(qGreen(p), 0);
                QCOMPARE(qBlue(p), 0);
                lit += qRed(p) > 0;
            }
        QVERIFY(lit > 100);
        // By its resource path, the same; outside the root, or missing, nothing.
        QVariantMap direct = lamp;
        direct.insert(QStringLiteral("file"), QStringLiteral(":/res/filter/test/lamp.ies"));
        QCOMPARE(drawResourceImage(direct, QSize(10, 10)), image);
        // The first two names lead to a file that exists: four steps up from root/res/filter/test
        // is the temporary folder itself. The black canvas therefore comes from the file lying
        // outside the root, not from its absence.
        for (const QString &file : {mDir.path() + QStringLiteral("/outside.ies"), QStringLiteral("../../../../outside.ies"),
                                    QStringLiteral("missing.ies")}) {
            QVariantMap other = lamp;
            other.insert(QStringLiteral("file"), file);
            const QImage none = drawResourceImage(other, QSize(10, 10));
            QCOMPARE(none.size(), QSize(960, 960));
            QVERIFY(dispatchAllOpaqueBlack(none));
        }
    }

    // Draws one shimmer on four threads at once and expects the same image from each. Every thread
    // seeds the generator differently, so the result must depend on the element's own "random"
    // value and not on seedRandom().
    void reentrant()
    {
        const QVariantMap shimmer = dispatchMap({{"type", "shimmer"}, {"random", 12}, {"size", 0.4}});
        const QImage once = drawResourceImage(shimmer, QSize(10, 10));
        QImage results[4];
        std::unique_ptr<QThread> threads[4];
        for (int i = 0; i < 4; ++i) {
            // The index is captured by value because the loop goes on changing it. Each thread
            // writes its own slot of results, so no lock is needed. QThread::create() hands
            // ownership to the caller, hence the unique_ptr.
            threads[i].reset(QThread::create([&, i] {
                seedRandom(unsigned(i));
                results[i] = drawResourceImage(shimmer, QSize(10, 10));
            }));
            threads[i]->start();
        }
        // Waiting comes first: the results may be read only after their threads have finished.
        for (auto &t : threads)
            QVERIFY(t->wait(20000));
        for (const QImage &r : results)
            QCOMPARE(r, once);
    }

    void bandsJoin()
    {
        // The renderers that spread their rows over threads draw the serial bytes
        // with any number of bands: odd element sides, bands and strips of uneven
        // heights, with and without the painter's squeeze.
        const QVariantMap elements[] = {
            dispatchMap({{"type", "ies"}, {"file", "lamp.ies"}, {"rootPath", ":/res/filter/test"},
                         {"color", QColor(250, 160, 60)}, {"brightness", 40}, {"zoom", -30}}),
            dispatchMap({{"type", "ies"}, {"file", "lamp.ies"}, {"rootPath", ":/res/filter/test"},
                         {"anamorphic", true}, {"distance", -40}}),
            dispatchMap({{"type", "shimmer"}, {"random", 5}, {"complexity", 0.8}, {"arc", 0.2}}),
            dispatchMap({{"type", "shimmer"}, {"random", 9}, {"anamorphic", true}, {"color", QColor(90, 200, 255)}}),
        };
        for (const QVariantMap &element : elements) {
            // Chosen to give odd sides: 960 * 0.47 = 451.2 and 960 * 0.77 = 739.2, cut to 451 and
            // 739. Trimming takes equal margins from opposite sides, an even number, so the height
            // stays odd and cannot split evenly into 2 or 8 bands.
            for (double size : {0.47, 0.77}) {
                QVariantMap sized = element;
                sized.insert(QStringLiteral("size"), size);
                const QImage serial = drawResourceImage(sized, QSize(10, 10));
                QVERIFY(serial.height() % 2 == 1);
                for (int threads : {2, 3, 8}) {
                    // The thread count holds for the lifetime of this object, so it must be a
                    // named local that lives until the drawing is done. It ends with each pass,
                    // which leaves the next serial image on a single band.
                    const ElementThreads scope(threads);
                    const QImage banded = drawResourceImage(sized, QSize(10, 10));
                    QVERIFY2(banded == serial, qPrintable(QStringLiteral("%1 at %2 in %3 bands")
                                                              .arg(element.value(QStringLiteral("type")).toString())
                                                              .arg(serial.height())
                                                              .arg(threads)));
                }
            }
        }
        // Outside a scope, and after one, a single band.
        QCOMPARE(ElementThreads::current(), 1);
        {
            // Scopes nest: the inner count replaces the outer one and the outer returns when the
            // inner ends. bandsFor() weighs the amount of work too, so 1000 stays on one band even
            // where four are allowed.
            const ElementThreads outer(4);
            {
                const ElementThreads inner(2);
                QCOMPARE(ElementThreads::bandsFor(qint64(1) << 30), 2);
            }
            QCOMPARE(ElementThreads::bandsFor(qint64(1) << 30), 4);
            QCOMPARE(ElementThreads::bandsFor(1000), 1);
        }
        QCOMPARE(ElementThreads::current(), 1);
    }

    // Runs the whole path: the worker reads the .len file, resolves "$glow" to its resource and
    // draws it centred on the photo. The photo itself has red 10 and green 20, so values above 100
    // in the middle can come only from the glow.
    void workerDrawsElements()
    {
        QImage photo(160, 120, QImage::Format_ARGB32_Premultiplied);
        photo.fill(QColor(10, 20, 30));
        FilterLensFlareWorker worker;
        const QVariantMap params{{QStringLiteral("path"), QStringLiteral(":/res/filter/test/glow.len")},
                                 {QStringLiteral("seed"), 5u},
                                 {QStringLiteral("brightness"), 0},
                                 {QStringLiteral("edgeglare"), 100},
                                 {QStringLiteral("scale"), 100},
                                 {QStringLiteral("aspectratio"), 100},
                                 {QStringLiteral("angle"), 0},
                                 {QStringLiteral("pointparameters"),
                                  QVariantMap{{QStringLiteral("headerpos"), QPointF(0.5, 0.5)},
                                              {QStringLiteral("centerpos"), QPointF(0.5, 0.5)}}}};
        const QImage out = worker.processImage(photo, params, 0, 100);
        QCOMPARE(out.size(), photo.size());
        // The glow lights the middle of the photo.
        const QRgb middle = out.pixel(80, 60);
        QVERIFY2(qRed(middle) > 100 && qGreen(middle) > 100, qPrintable(QString::number(middle, 16)));
        QVERIFY(qRed(out.pixel(80, 60)) > qRed(out.pixel(2, 2)));
    }
};

LV_TEST_CLASS(TstElementDispatch)
#include "tst_elementdispatch.moc"
