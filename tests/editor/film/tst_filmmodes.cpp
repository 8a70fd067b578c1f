// The film worker's picture modes: light leaks (scale, fill, turns, blend mode,
// opacity), overlays (crop to the photo's shape, shift and difference), dirt with
// its shadow pass, the texture worker reached by name, the light modes on one
// kept light-effect worker, and pictures read only below the resource root.
#include "FilmFixture.h"
#include "WorkerHarness.h"

#include "CoResource.h"
#include "FilterFilmWorker.h"
#include "FilterKernelRegistry.h"
#include "FilterWorkerControllerHolder.h"
#include "FilterWorkerRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QTransform>

#include <functional>

namespace FilmModesTest {

bool writePicture(const QString &path, const QImage &image)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

// Columns [0, w/4) red, [3w/4, w) blue, green between.
QImage quarters(int w, int h)
{
    QImage image = FilmFixture::filled(w, h, qRgb(0, 255, 0));
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 4, h, Qt::red);
    painter.fillRect(w - w / 4, 0, w / 4, h, Qt::blue);
    return image;
}

// Top and bottom `band` rows red, the rest grey.
QImage bands(int w, int h, int band)
{
    QImage image = FilmFixture::filled(w, h, qRgb(90, 90, 90));
    QPainter painter(&image);
    painter.fillRect(0, 0, w, band, Qt::red);
    painter.fillRect(0, h - band, w, band, Qt::red);
    return image;
}

// A gradient photo, so that moved or scaled pictures show.
QImage modesPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 + x * 100 / w, 60, 30 + y * 120 / h));
    return image;
}

// Within a step or two of smooth scaling.
bool nearRgb(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 3 && qAbs(qGreen(a) - qGreen(b)) <= 3 && qAbs(qBlue(a) - qBlue(b)) <= 3;
}

bool anyPixel(const QImage &image, const std::function<bool(QRgb)> &test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

// What the recording "BlendImage" kernel saw, band by band.
struct BlendCall
{
    QString blend;
    int alpha;
};
QMutex gBlendMutex;
QList<BlendCall> gBlendCalls;

// A stand-in texture worker that records its run.
struct TextureRun
{
    int runs = 0;
    QVariantMap parameters;
    FilterWorkerController *controller = nullptr;
    FilterWorkerController *filmController = nullptr;
};
TextureRun gTextureRun;
FilterWorker *gFilmWorker = nullptr;

class FilmModesTextureWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        ++gTextureRun.runs;
        gTextureRun.parameters = parameters;
        gTextureRun.controller = controller();
        gTextureRun.filmController = gFilmWorker ? gFilmWorker->controller() : nullptr;
        QImage out = image.copy();
        out.fill(qRgb(1, 2, 3));
        return out;
    }
};

} // namespace FilmModesTest

using namespace FilmModesTest;

class TstFilmModes : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    QTemporaryDir mOutside;
    std::unique_ptr<FilterWorkerControllerHolder> mHolder;

    QImage run(const QImage &source, const QVariantMap &parameters)
    {
        FilterFilmWorker worker;
        return WorkerHarness::process(*mHolder, &worker, source, parameters).image;
    }

    QImage run(FilterFilmWorker &worker, const QImage &source, const QVariantMap &parameters)
    {
        return WorkerHarness::process(*mHolder, &worker, source, parameters).image;
    }

    static QVariantMap leak(const QVariantMap &more)
    {
        QVariantMap p{{"mode", "LightLeak"}, {"path", ":/res/lightleaks/test/quarters.png"}, {"opacity", 100},
                      {"compositionMode", int(QPainter::CompositionMode_SourceOver)}};
        for (auto it = more.begin(); it != more.end(); ++it)
            p.insert(it.key(), it.value());
        return p;
    }

    static QVariantMap overlay(const QVariantMap &more)
    {
        QVariantMap p{{"mode", "Overlay"}, {"path", ":/res/overlay/test/step.png"}, {"opacity", 100},
                      {"blend", "normal"}, {"stretch", true}};
        for (auto it = more.begin(); it != more.end(); ++it)
            p.insert(it.key(), it.value());
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid() && mOutside.isValid());
        const QString res = mRoot.path() + "/res/";
        QVERIFY(writePicture(res + "lightleaks/test/quarters.png", quarters(240, 80)));
        QVERIFY(writePicture(mOutside.path() + "/quarters.png", quarters(240, 80)));
        QVERIFY(writePicture(res + "overlay/test/bands.png", bands(300, 300, 50)));
        // Left half white, right half black.
        QImage step = FilmFixture::filled(40, 30, qRgb(0, 0, 0));
        QPainter(&step).fillRect(0, 0, 20, 30, Qt::white);
        QVERIFY(writePicture(res + "overlay/test/step.png", step));
        QVERIFY(writePicture(mOutside.path() + "/step.png", step));
        // A light-effect description with one picture element.
        QImage dot = FilmFixture::filled(9, 9, qRgb(250, 240, 200));
        QVERIFY(writePicture(res + "filter/test/dot.png", dot));
        QVERIFY(LvTest::writeFile(res + "filter/test/spot.len",
                                  R"({"objects": [{"file": "dot.png", "scale": "8", "blend": "normal"}]})"));
        CoResource::setResourcePath(mRoot.path());
        mHolder = std::make_unique<FilterWorkerControllerHolder>(3);
    }

    void cleanupTestCase()
    {
        mHolder.reset();
        CoResource::setResourcePath(QString());
    }

    // The leak's zoom: none is 100, and it is held to 100 … 200.
    void leakScaleBounds()
    {
        const QImage source = modesPhoto(60, 40);
        const auto with = [&](const QVariant &scale) {
            QVariantMap p = leak({{"opacity", 60}});
            if (scale.isValid())
                p.insert("scale", scale);
            return run(source, p);
        };
        const QImage at100 = with(100);
        const QImage at200 = with(200);
        QCOMPARE(with(QVariant()), at100);
        QCOMPARE(with(50), at100);
        QCOMPARE(with(300), at200);
        QVERIFY(with(150) != at100);
        QVERIFY(at200 != at100);
    }

    // "fill" covers the photo keeping the leak's shape, cut equally at both sides;
    // "stretch" shows the whole leak; the turns apply to the leak first.
    void leakFitAndTurns_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<QRgb>("left");
        QTest::addColumn<QRgb>("middle");
        QTest::addColumn<QRgb>("right");
        QTest::addColumn<bool>("onlyGreen");
        const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
        QTest::newRow("fill") << "fill" << QTransform() << green << green << green << true;
        QTest::newRow("stretch") << "stretch" << QTransform() << red << green << blue << false;
        QTest::newRow("stretch, flipped") << "stretch" << QTransform().scale(-1, 1) << blue << green << red << false;
    }

    void leakFitAndTurns()
    {
        QFETCH(QString, type);
        QFETCH(QTransform, transform);
        QFETCH(QRgb, left);
        QFETCH(QRgb, middle);
        QFETCH(QRgb, right);
        QFETCH(bool, onlyGreen);
        // A leak three to one over a photo of three to two.
        const QImage out = run(modesPhoto(60, 40), leak({{"type", type}, {"transform", transform}}));
        QCOMPARE(out.size(), QSize(60, 40));
        QVERIFY(nearRgb(out.pixel(2, 20), left));
        QVERIFY(nearRgb(out.pixel(30, 20), middle));
        QVERIFY(nearRgb(out.pixel(57, 20), right));
        if (onlyGreen)
            QVERIFY(!anyPixel(out, [](QRgb p) { return qRed(p) > 8 || qBlue(p) > 8; }));
    }

    // Blend modes the painter lacks draw as SourceOver; the opacity is held to 0 … 100.
    void leakModeAndOpacityBounds()
    {
        const QImage source = modesPhoto(60, 40);
        const QImage over = run(source, leak({}));
        for (int mode : {-1, 40, 999})
            QCOMPARE(run(source, leak({{"compositionMode", mode}})), over);
        QCOMPARE(run(source, leak({{"compositionMode", "screen"}})), over);
        QVERIFY(run(source, leak({{"compositionMode", int(QPainter::CompositionMode_Screen)}})) != over);
        QCOMPARE(run(source, leak({{"opacity", 250}})), over);
        QCOMPARE(run(source, leak({{"opacity", -30}})), source);
    }

    // A picture outside the resource root, or none at all, leaves the photo; a
    // picture handed in as an image needs no path.
    void leakPicturesOnlyBelowTheRoot()
    {
        const QImage source = modesPhoto(60, 40);
        QCOMPARE(run(source, leak({{"path", mOutside.path() + "/quarters.png"}})), source);
        QCOMPARE(run(source, leak({{"path", ":/res/lightleaks/../../outside.png"}})), source);
        QCOMPARE(run(source, leak({{"path", QString()}})), source);
        QCOMPARE(run(source, leak({{"path", QString()}, {"image", quarters(240, 80)}})), run(source, leak({})));
        QVERIFY(run(source, leak({})) != source);
    }

    // A missing or outside picture gives the photo pixel for pixel.
    void overlayWithoutPictureIsACopy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << ":/res/overlay/test/none.png";
        QTest::newRow("outside the root") << mOutside.path() + "/step.png";
        QTest::newRow("empty") << QString();
    }

    void overlayWithoutPictureIsACopy()
    {
        QFETCH(QString, path);
        const QImage source = modesPhoto(40, 30);
        QCOMPARE(run(source, overlay({{"path", path}})), source);
        QCOMPARE(run(source, {{"mode", "Dirt"}, {"path", path}, {"shadow", true}, {"opacity", 80}}), source);
    }

    // Not stretched, a square overlay on a 3:2 photo loses 50 rows at top and bottom.
    void overlayCropsToThePhotosShape()
    {
        const QImage source = modesPhoto(600, 400);
        const auto red = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 60; };
        const QImage cropped = run(source, overlay({{"path", ":/res/overlay/test/bands.png"}, {"stretch", false}}));
        QCOMPARE(cropped.size(), QSize(600, 400));
        QVERIFY(!anyPixel(cropped, red));
        QCOMPARE(cropped.pixel(300, 200), qRgb(90, 90, 90));
        const QImage stretched = run(source, overlay({{"path", ":/res/overlay/test/bands.png"}, {"stretch", true}}));
        QVERIFY(red(stretched.pixel(300, 10)));
    }

    // Shift 0 ignores subtract and leftshadow; a shift of 1 with subtract leaves
    // max(0, A - B) per channel: the overlay moved a row down and a pixel right
    // (A) less the overlay (B) is white only where the step moved onto black.
    void overlayShiftAndDifference_data()
    {
        QTest::addColumn<QVariantMap>("keys");
        QTest::addColumn<QString>("white");
        QTest::newRow("no shift") << QVariantMap{{"shift", 0}, {"subtract", true}, {"leftshadow", true}} << "left";
        QTest::newRow("no shift, plain") << QVariantMap{{"shift", 0}} << "left";
        QTest::newRow("shift 1, difference") << QVariantMap{{"shift", 1}, {"subtract", true}} << "edge";
        QTest::newRow("shift 1, moved") << QVariantMap{{"shift", 1}} << "moved";
    }

    void overlayShiftAndDifference()
    {
        QFETCH(QVariantMap, keys);
        QFETCH(QString, white);
        QVariantMap p = overlay(keys);
        const QImage out = run(FilmFixture::filled(40, 30, qRgb(70, 70, 70)), p);
        QCOMPARE(out.size(), QSize(40, 30));
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                bool lit = false;
                if (white == "left")
                    lit = x < 20;
                else if (white == "edge")
                    lit = y >= 1 && x == 20;
                else // moved: one row down, one pixel right, the first row black
                    lit = y >= 1 && x >= 1 && x <= 20;
                const QRgb expected = lit ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                if (out.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(out.pixel(x, y), 8, 16)));
            }
        }
    }

    // Without shadow dirt is an overlay; with it the shadow pass blends at half the
    // opacity with the dark mode, then the dirt at the full one with the light mode
    // (the other way round when inverted); an opacity from a file beyond 0 … 100 is
    // held to it before it is halved.
    void dirtPasses_data()
    {
        QTest::addColumn<bool>("invert");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstAlpha");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondAlpha");
        QTest::newRow("plain") << false << 75 << "multiply" << 37 << "screen" << 75;
        QTest::newRow("inverted") << true << 75 << "screen" << 37 << "multiply" << 75;
        QTest::newRow("above 100") << false << 250 << "multiply" << 50 << "screen" << 100;
    }

    void dirtPasses()
    {
        QFETCH(bool, invert);
        QFETCH(int, opacity);
        QFETCH(QString, first);
        QFETCH(int, firstAlpha);
        QFETCH(QString, second);
        QFETCH(int, secondAlpha);
        const QImage source = modesPhoto(40, 30);
        QVariantMap keys{{"path", ":/res/overlay/test/step.png"}, {"opacity", opacity},  {"blend", "overlay"},
                         {"blendlight", "screen"},                {"blenddark", "multiply"}, {"invert", invert},
                         {"stretch", true}};
        QVariantMap dirt = keys;
        dirt.insert("mode", "Dirt");
        QVariantMap over = keys;
        over.insert("mode", "Overlay");
        QCOMPARE(run(source, dirt), run(source, over));

        dirt.insert("shadow", true);
        const FilterThreadWorker::WorkerFunction real = FilterKernelRegistry::table().value("BlendImage");
        {
            QMutexLocker lock(&gBlendMutex);
            gBlendCalls.clear();
        }
        FilterKernelRegistry::add(
            "BlendImage",
            [](FilterThreadWorkerReq *, const QVariantMap &band, FilterThreadWorker *) {
                QMutexLocker lock(&gBlendMutex);
                const BlendCall call{band.value("blend").toString(), band.value("alpha").toInt()};
                if (gBlendCalls.isEmpty() || gBlendCalls.last().blend != call.blend
                    || gBlendCalls.last().alpha != call.alpha)
                    gBlendCalls.append(call);
            },
            false, real.spec);
        {
            FilterWorkerControllerHolder holder(2);
            FilterFilmWorker worker;
            WorkerHarness::process(holder, &worker, source, dirt);
        }
        FilterKernelRegistry::add("BlendImage", real.function, real.openCl, real.spec);
        QMutexLocker lock(&gBlendMutex);
        QCOMPARE(gBlendCalls.size(), 2);
        QCOMPARE(gBlendCalls.at(0).blend, first);
        QCOMPARE(gBlendCalls.at(0).alpha, firstAlpha);
        QCOMPARE(gBlendCalls.at(1).blend, second);
        QCOMPARE(gBlendCalls.at(1).alpha, secondAlpha);
    }

    // "Texture" runs the texture worker entered by name, once, with the same
    // parameters and this worker's controller; without one it gives the photo.
    void textureThroughTheRegistry()
    {
        const QImage source = modesPhoto(20, 10);
        const QVariantMap p{{"mode", "Texture"}, {"path", ":/res/overlay/test/step.png"}, {"amount", 40}};
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor("FilterTextureWorker");
        FilterWorkerRegistry::remove("FilterTextureWorker");
        QCOMPARE(run(source, p), source);

        FilterWorkerRegistry::add("FilterTextureWorker", [](const QVariant &) { return new FilmModesTextureWorker; });
        gTextureRun = TextureRun();
        FilterFilmWorker worker;
        gFilmWorker = &worker;
        const QImage out = run(worker, source, p);
        QCOMPARE(out.pixel(3, 3), qRgb(1, 2, 3));
        QCOMPARE(gTextureRun.runs, 1);
        QCOMPARE(gTextureRun.parameters, p);
        QVERIFY(gTextureRun.controller);
        QCOMPARE(gTextureRun.controller, gTextureRun.filmController);
        // A texture outside the resource root acts as a missing one.
        QVariantMap outside = p;
        outside.insert("path", mOutside.path() + "/step.png");
        QCOMPARE(run(worker, source, outside), source);
        QCOMPARE(gTextureRun.runs, 1);
        gFilmWorker = nullptr;

        FilterWorkerRegistry::remove("FilterTextureWorker");
        if (real)
            FilterWorkerRegistry::add("FilterTextureWorker", real);
    }

    // The worker keeps the last picture it decoded while the file stays as it was
    // (same time, same size): a picture rewritten in place under its old time and
    // size still draws the kept one, a file written anew is read again.
    void keptPicture()
    {
        const QString file = mRoot.path() + "/res/overlay/test/kept.png";
        const QImage source = FilmFixture::filled(40, 30, qRgb(70, 70, 70));
        QVERIFY(writePicture(file, FilmFixture::filled(40, 30, qRgb(200, 10, 10))));
        const QVariantMap p = overlay({{"path", ":/res/overlay/test/kept.png"}});
        FilterFilmWorker worker;
        QCOMPARE(run(worker, source, p).pixel(5, 5), qRgb(200, 10, 10));

        const QDateTime time = QFileInfo(file).lastModified();
        const qint64 size = QFileInfo(file).size();
        QVERIFY(writePicture(file, FilmFixture::filled(40, 30, qRgb(10, 10, 200))));
        QCOMPARE(QFileInfo(file).size(), size);
        {
            QFile same(file);
            QVERIFY(same.open(QIODevice::ReadWrite) && same.setFileTime(time, QFileDevice::FileModificationTime));
        }
        QCOMPARE(run(worker, source, p).pixel(5, 5), qRgb(200, 10, 10));
        QCOMPARE(run(source, p).pixel(5, 5), qRgb(10, 10, 200));

        QVERIFY(writePicture(file, FilmFixture::filled(20, 30, qRgb(10, 200, 10))));
        QCOMPARE(run(worker, source, p).pixel(5, 5), qRgb(10, 200, 10));
        // Dirt's two passes and the leak read through the same kept picture.
        QCOMPARE(run(worker, source, leak({{"path", ":/res/overlay/test/kept.png"}, {"type", "stretch"}})).pixel(5, 5),
                 qRgb(10, 200, 10));
    }

    // A picture smaller than the photo is enlarged smoothly: between a black and a
    // white column the result runs through the greys; a larger one is averaged.
    void enlargedSmoothly()
    {
        QImage halves = FilmFixture::filled(2, 1, qRgb(0, 0, 0));
        halves.setPixel(1, 0, qRgb(255, 255, 255));
        QVERIFY(writePicture(mRoot.path() + "/res/overlay/test/halves.png", halves));
        const QImage out =
            run(FilmFixture::filled(40, 30, qRgb(70, 70, 70)), overlay({{"path", ":/res/overlay/test/halves.png"}}));
        QCOMPARE(out.size(), QSize(40, 30));
        int greys = 0;
        for (int x = 0; x < 40; ++x)
            greys += qRed(out.pixel(x, 15)) > 20 && qRed(out.pixel(x, 15)) < 235 ? 1 : 0;
        QVERIFY2(greys >= 10, qPrintable(QString::number(greys)));
        for (int x = 1; x < 40; ++x)
            QVERIFY(qRed(out.pixel(x - 1, 15)) <= qRed(out.pixel(x, 15)));

        // 300 x 300 bands of 50 rows reduced to 30 x 30: the band rows average.
        const QImage reduced = run(FilmFixture::filled(30, 30, qRgb(70, 70, 70)),
                                   overlay({{"path", ":/res/overlay/test/bands.png"}}));
        QVERIFY(nearRgb(reduced.pixel(15, 2), qRgb(255, 0, 0)));
        QVERIFY(nearRgb(reduced.pixel(15, 15), qRgb(90, 90, 90)));
    }

    // The four light modes share one light-effect worker that keeps its element
    // pictures: with the picture gone, moving the light still draws it, until a
    // reset of the film worker reaches the light-effect worker.
    void lightModesShareOneKeptWorker()
    {
        const QString dotFile = mRoot.path() + "/res/filter/test/dot.png";
        const QImage source = modesPhoto(160, 120);
        const auto light = [](const QString &mode, double x) {
            return QVariantMap{{"mode", mode},
                               {"path", ":/res/filter/test/spot.len"},
                               {"seed", 5u},
                               {"brightness", 0},
                               {"edgeglare", 100},
                               {"scale", 100},
                               {"aspectratio", 100},
                               {"angle", 0},
                               {"pointparameters", QVariantMap{{"headerpos", QPointF(x, 0.3)},
                                                               {"centerpos", QPointF(0.5, 0.5)}}}};
        };
        FilterFilmWorker worker;
        const QImage first = run(worker, source, light("Lensflare", 0.3));
        QVERIFY(first != source);
        QVERIFY(QFile::rename(dotFile, dotFile + ".away"));
        QImage moved;
        for (const char *mode : {"Lights", "Bokeh", "LightsEtc"}) {
            moved = run(worker, source, light(mode, 0.7));
            QVERIFY2(moved != source, mode);
            QVERIFY(moved != first);
        }
        worker.reset(QVariant());
        QCOMPARE(run(worker, source, light("Lights", 0.7)), source);
        QVERIFY(QFile::rename(dotFile + ".away", dotFile));
        worker.reset(QVariant());
        QCOMPARE(run(worker, source, light("Lights", 0.7)), moved);
    }
};

LV_TEST_CLASS(TstFilmModes)
#include "tst_filmmodes.moc"
