// The blend of a tool's result through its adjustment mask: the "MaskBlend" kernel's
// arithmetic and the mask worker that draws the mask and runs it.
#include "LvTest.h"

#include "../adjust/ColorFixtures.h"
#include "../kernels/KernelHarness.h"
#include "EditorGradientRubberBand.h"
#include "EditorMaskContext.h"
#include "FilterMaskWorker.h"
#include "MaskFixtures.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

using namespace KernelHarness;

namespace {

// {"alpha": a} paints a plain brush of that opacity, {"gradient": 1} a diagonal
// ramp from transparent to opaque; anything else paints nothing.
struct ShapeHookMaskworker
{
    ShapeHookMaskworker()
    {
        EditorMaskContext::setShapeBrushMaker([](const QVariantMap &parameters, const QSizeF &size, QBrush &brush) {
            if (parameters.contains(QStringLiteral("gradient"))) {
                QLinearGradient g(0, 0, size.width() * 0.3, size.height());
                g.setColorAt(0, QColor(0, 0, 0, 0));
                g.setColorAt(1, QColor(0, 0, 0, 255));
                brush = QBrush(g);
                return true;
            }
            if (!parameters.contains(QStringLiteral("alpha")))
                return false;
            brush = QBrush(QColor(0, 0, 0, parameters.value(QStringLiteral("alpha")).toInt()));
            return true;
        });
    }
    ~ShapeHookMaskworker() { EditorMaskContext::setShapeBrushMaker(nullptr); }
};

QVariantMap shape(int alpha)
{
    return {{"mode", "shape"}, {"shapeParameters", QVariantMap{{"alpha", alpha}}}};
}

QVariant address(const QImage &image)
{
    return QVariant::fromValue(static_cast<void *>(const_cast<QImage *>(&image)));
}

} // namespace

class TstMaskWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The kernel alone: every weight against the exact mix, with "inverted"
    // swapping the roles, colours held to the new alpha; a pixel the filter left
    // alone stays as it was under every weight.
    void kernelEveryWeight()
    {
        const QImage source = randomPremultiplied(256, 3, 11);
        const QImage filtered = randomPremultiplied(256, 3, 12);
        for (bool inverted : {false, true}) {
            QImage mask(256, 3, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 256; ++x)
                    setAt(mask, x, y, qRgba(0, 0, 0, x));
            FilterWorkerController controller(3);
            QImage out = run(controller, "MaskBlend", FilterParamSpec::Bands::Rows, source,
                             {{"inverted", inverted}, {"filterImagePtr", address(filtered)}}, mask);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const int w = inverted ? 255 - x : x;
                    const QRgb s = at(source, x, y), f = at(filtered, x, y), o = at(out, x, y);
                    const int a = MaskFixtures::mixed(qAlpha(s), qAlpha(f), w);
                    QCOMPARE(qAlpha(o), a);
                    QCOMPARE(qRed(o), qMin(a, MaskFixtures::mixed(qRed(s), qRed(f), w)));
                    QCOMPARE(qGreen(o), qMin(a, MaskFixtures::mixed(qGreen(s), qGreen(f), w)));
                    QCOMPARE(qBlue(o), qMin(a, MaskFixtures::mixed(qBlue(s), qBlue(f), w)));
                }
            }
            const QImage same = run(controller, "MaskBlend", FilterParamSpec::Bands::Rows, source,
                                    {{"inverted", inverted}, {"filterImagePtr", address(source)}}, mask);
            QVERIFY(firstDifference(same, source).isEmpty());
            // The same weights as an 8-bit mask, written over the filtered image itself.
            const QImage weights = mask.convertToFormat(QImage::Format_Alpha8);
            KernelHarness::Worker worker;
            worker.kernel = "MaskBlend";
            worker.dst = filtered.copy();
            worker.common = {{"inverted", inverted},
                             {"filterImagePtr", address(worker.dst)},
                             {"maskImagePtr", address(weights)}};
            controller.processImage(nullptr, &worker, source, ActionProperty("MaskBlend", {}), 0, 0, 100);
            QCOMPARE(firstDifference(worker.dst, out), QString());
        }
    }

    // Single pixels worked out by hand: d = (255 - w) / 255 as a float, widened
    // (w 1: 0.99607843160629272; 128: 0.49803921580314636; 254: 0.0039215688593685627),
    // then source x d + filtered x (1 - d) truncated. A filtered 255 over a source 0
    // falls just short of the exact fraction (w 128: 127.99999997 gives 127).
    void kernelHandWorkedPixels_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("filtered");
        QTest::addColumn<int>("blended");
        QTest::newRow("w 0: the source") << 0 << 10 << 200 << 10;
        QTest::newRow("w 255: the filtered") << 255 << 10 << 200 << 200;
        QTest::newRow("w 1, 0 under 255") << 1 << 0 << 255 << 0;        // 0.99999994
        QTest::newRow("w 1, 255 under 0") << 1 << 255 << 0 << 254;      // 254.00000006
        QTest::newRow("w 1, 200 under 100") << 1 << 200 << 100 << 199;  // 199.6078
        QTest::newRow("w 128, 0 under 255") << 128 << 0 << 255 << 127;  // 127.99999997
        QTest::newRow("w 128, 255 under 0") << 128 << 255 << 0 << 127;  // 127.00000003
        QTest::newRow("w 128, 200 under 100") << 128 << 200 << 100 << 149; // 99.6078 + 50.1961
        QTest::newRow("w 254, 0 under 255") << 254 << 0 << 255 << 253;  // 253.99999994
        QTest::newRow("w 254, 255 under 0") << 254 << 255 << 0 << 1;    // 1.00000006
        QTest::newRow("w 254, 100 under 200") << 254 << 100 << 200 << 199; // 0.3922 + 199.2157
        QTest::newRow("w 1, equal 37") << 1 << 37 << 37 << 37;
        QTest::newRow("w 128, equal 77") << 128 << 77 << 77 << 77;
        QTest::newRow("w 128, equal 255") << 128 << 255 << 255 << 255;
        QTest::newRow("w 254, equal 1") << 254 << 1 << 1 << 1;
        QTest::newRow("w 254, equal 254") << 254 << 254 << 254 << 254;
    }
    void kernelHandWorkedPixels()
    {
        QFETCH(int, weight);
        QFETCH(int, source);
        QFETCH(int, filtered);
        QFETCH(int, blended);
        // Opaque pixels carry the value in red, green and blue alike; the weight is
        // the mask's alpha, inverted or not.
        const auto pixel = [](int v) { return qRgba(v, v, v, 255); };
        const QImage src = ColorFixtures::filled(4, 2, pixel(source));
        const QImage top = ColorFixtures::filled(4, 2, pixel(filtered));
        FilterWorkerController controller(2);
        for (bool inverted : {false, true}) {
            QImage mask(4, 2, QImage::Format_ARGB32_Premultiplied);
            mask.fill(qRgba(0, 0, 0, inverted ? 255 - weight : weight));
            const QImage out = run(controller, "MaskBlend", FilterParamSpec::Bands::Rows, src,
                                   {{"inverted", inverted}, {"filterImagePtr", address(top)}}, mask);
            QCOMPARE(at(out, 3, 1), qRgba(blended, blended, blended, 255));
        }
    }

    // The worker: what the mask description paints decides which image shows.
    void workerBlend_data()
    {
        QTest::addColumn<QVariantMap>("mask");
        QTest::addColumn<int>("weight");
        QTest::newRow("empty description: the source") << QVariantMap() << 0;
        QTest::newRow("shape without a brush: the source") << QVariantMap{{"mode", "shape"}, {"shapeParameters", QVariantMap()}} << 0;
        QTest::newRow("brush mode without a bitmap: the source") << QVariantMap{{"mode", "brush"}} << 0;
        QTest::newRow("weight 128") << shape(128) << 128;
        QTest::newRow("full mask: the filtered image") << shape(255) << 255;
    }
    void workerBlend()
    {
        QFETCH(QVariantMap, mask);
        QFETCH(int, weight);
        ShapeHookMaskworker hook;
        const QImage source = randomPremultiplied(37, 23, 3);
        const QImage filtered = randomPremultiplied(37, 23, 4);
        FilterMaskWorker worker;
        const QImage out = runWorker(worker, filtered, {{"parameters", mask}, {"sourceImagePtr", address(source)}});
        QCOMPARE(out.size(), source.size());
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        if (weight == 0)
            QVERIFY(firstDifference(out, source).isEmpty());
        else if (weight == 255)
            QVERIFY(firstDifference(out, filtered).isEmpty());
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const QRgb s = at(source, x, y), f = at(filtered, x, y), o = at(out, x, y);
                const auto mix = [&](int sv, int fv) { return MaskFixtures::mixed(sv, fv, weight); };
                const int a = mix(qAlpha(s), qAlpha(f));
                QCOMPARE(qAlpha(o), a);
                QCOMPARE(qRed(o), qMin(a, mix(qRed(s), qRed(f))));
                QCOMPARE(qBlue(o), qMin(a, mix(qBlue(s), qBlue(f))));
            }
        }
    }

    // The mask is drawn in row bands on several threads: the weights are those of
    // one painter over the whole image.
    void gradientMaskAcrossBands()
    {
        ShapeHookMaskworker hook;
        const QImage source = randomPremultiplied(61, 47, 7);
        const QImage filtered = randomPremultiplied(61, 47, 8);
        const QVariantMap mask{{"mode", "shape"}, {"shapeParameters", QVariantMap{{"gradient", 1}}}};
        QImage weights(source.size(), QImage::Format_ARGB32_Premultiplied);
        weights.fill(0);
        {
            QBrush brush;
            QVERIFY(EditorMaskContext::createShapeBrush(mask.value("shapeParameters").toMap(), weights.size(), brush));
            QPainter painter(&weights);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.fillRect(weights.rect(), brush);
        }
        FilterMaskWorker worker;
        const QImage out = runWorker(worker, filtered, {{"parameters", mask}, {"sourceImagePtr", address(source)}}, 5);
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const int w = qAlpha(at(weights, x, y));
                const QRgb s = at(source, x, y), f = at(filtered, x, y), o = at(out, x, y);
                const int a = MaskFixtures::mixed(qAlpha(s), qAlpha(f), w);
                QCOMPARE(qAlpha(o), a);
                QCOMPARE(qGreen(o), qMin(a, MaskFixtures::mixed(qGreen(s), qGreen(f), w)));
            }
        }
    }

    // The focus shapes of the tilt-shift and of every adjustment mask (circular,
    // linear and reflected, turned and not, inverted), drawn on several threads in
    // bands of odd heights, into a new image and over the filtered one with the
    // weights in an 8-bit mask, at 1, 3 and 8 threads, twice, on odd sizes (one wider
    // than the painter's spans): the pixels of the blend through one painter over
    // the whole picture.
    void focusShapesAsOnePainter_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QSize>("size");
        const struct
        {
            const char *name;
            int mode;
        } kinds[] = {{"circular", EditorGradientRubberBand::Circular},
                     {"linear", EditorGradientRubberBand::Linear},
                     {"reflected", EditorGradientRubberBand::Reflected}};
        for (const auto &kind : kinds) {
            for (double angle : {0.0, 17.0, -73.5, 90.0, 151.25}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 degrees, 301 x 419").arg(kind.name).arg(angle)))
                    << kind.mode << angle << false << QSize(301, 419);
            }
            QTest::newRow(qPrintable(QStringLiteral("%1 inverted, 31 degrees, 2113 x 67").arg(kind.name)))
                << kind.mode << 31.0 << true << QSize(2113, 67);
        }
    }
    void focusShapesAsOnePainter()
    {
        QFETCH(int, mode);
        QFETCH(double, angle);
        QFETCH(bool, inverted);
        QFETCH(QSize, size);
        // The shapes' own brush, as the library hooks it (the hooks of other cases
        // take it away).
        EditorMaskContext::setShapeBrushMaker(&EditorGradientRubberBand::createBrush);
        const QImage source = randomPremultiplied(size.width(), size.height(), 31);
        const QImage filtered = randomPremultiplied(size.width(), size.height(), 32);
        const QVariantMap mask = MaskFixtures::focusShape(mode, size, angle, inverted);
        const QImage expected = MaskFixtures::wholePainterBlend(source, filtered, mask);
        // The shape mixes the two through the whole range of weights.
        QVERIFY(!firstDifference(expected, source).isEmpty() && !firstDifference(expected, filtered).isEmpty());
        for (int threads : {1, 3, 8}) {
            for (int run = 0; run < 2; ++run) {
                FilterMaskWorker worker;
                const QImage fresh =
                    runWorker(worker, filtered, {{"parameters", mask}, {"sourceImagePtr", address(source)}}, threads);
                QVERIFY2(firstDifference(fresh, expected).isEmpty(),
                         qPrintable(QStringLiteral("%1 threads: %2").arg(threads).arg(firstDifference(fresh, expected))));
                QImage over = filtered.copy();
                const QImage blended = runWorker(worker, over,
                                                 {{"parameters", mask}, {"sourceImagePtr", address(source)},
                                                  {"resultImagePtr", address(over)}},
                                                 threads);
                QVERIFY2(firstDifference(blended, expected).isEmpty(),
                         qPrintable(QStringLiteral("over, %1 threads: %2").arg(threads).arg(firstDifference(blended, expected))));
            }
        }
    }

    // The blend written over an image the caller hands over ("resultImagePtr"),
    // the weights drawn a few rows at a time on each thread into an 8-bit mask: the
    // pixels of the blend into a new image, on odd sizes, a gradient shape and a
    // brush bitmap scaled up smoothly, at several thread counts; over the filtered
    // image itself, over another image, and over a filtered image the caller still
    // shares with another copy, which keeps its pixels.
    void blendOverAGivenImage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("maskKind");
        QTest::addColumn<QString>("over");
        QTest::addColumn<int>("threads");
        QTest::newRow("61 x 1131 gradient over the filtered, 3 threads") << QSize(61, 1131) << "gradient" << "filtered" << 3;
        QTest::newRow("61 x 1131 gradient over the filtered, 8 threads") << QSize(61, 1131) << "gradient" << "filtered" << 8;
        QTest::newRow("7 x 513 gradient over the filtered, 1 thread") << QSize(7, 513) << "gradient" << "filtered" << 1;
        QTest::newRow("33 x 512 gradient over another, 3 threads") << QSize(33, 512) << "gradient" << "another" << 3;
        QTest::newRow("45 x 1029 brush over the filtered, 8 threads") << QSize(45, 1029) << "brush" << "filtered" << 8;
        QTest::newRow("45 x 1029 brush over a shared filtered, 3 threads") << QSize(45, 1029) << "brush" << "shared" << 3;
        QTest::newRow("1 x 1500 weight 128 over the filtered, 8 threads") << QSize(1, 1500) << "plain" << "filtered" << 8;
        QTest::newRow("29 x 17 nothing painted over the filtered, 3 threads") << QSize(29, 17) << "nothing" << "filtered" << 3;
    }
    void blendOverAGivenImage()
    {
        QFETCH(QSize, size);
        QFETCH(QString, maskKind);
        QFETCH(QString, over);
        QFETCH(int, threads);
        ShapeHookMaskworker hook;
        const QImage source = randomPremultiplied(size.width(), size.height(), 21);
        const QImage filtered = randomPremultiplied(size.width(), size.height(), 22);
        QVariantMap mask;
        if (maskKind == "gradient") {
            mask = {{"mode", "shape"}, {"shapeParameters", QVariantMap{{"gradient", 1}}}};
        } else if (maskKind == "plain") {
            mask = shape(128);
        } else if (maskKind == "nothing") {
            mask = {{"mode", "shape"}, {"shapeParameters", QVariantMap()}};
        } else {
            const QImage bits = randomBytes((size.width() + 1) / 2, (size.height() + 1) / 2, 23);
            mask = {{"mode", "brush"}, {"bitmapImage", bits}};
        }
        FilterMaskWorker worker;
        FilterWorkerController controller(threads);
        worker.setController(&controller);
        const QImage expectedImage = worker.makeImage(source, filtered, mask, 0, 100);
        QVERIFY(!expectedImage.isNull());

        QImage given = over == "another" ? randomPremultiplied(size.width(), size.height(), 24) : filtered.copy();
        const QImage sharedCopy = over == "shared" ? given : QImage();
        const QImage before = given.copy();
        const QImage &filteredArgument = over == "another" ? filtered : given;
        const QImage out = worker.makeImage(source, filteredArgument, mask, 0, 100, &given);
        QCOMPARE(firstDifference(out, expectedImage), QString());
        QCOMPARE(firstDifference(given, expectedImage), QString());
        if (over == "shared")
            QCOMPARE(firstDifference(sharedCopy, before), QString());
        worker.setController(nullptr);
    }

    // Through processImage: the result comes back in the image given, and one of
    // another size or format is not blended.
    void givenImageThroughTheParameters()
    {
        ShapeHookMaskworker hook;
        const QImage source = randomPremultiplied(19, 600, 31);
        QImage filtered = randomPremultiplied(19, 600, 32);
        FilterMaskWorker worker;
        const QImage expectedImage = runWorker(worker, filtered, {{"parameters", shape(77)}, {"sourceImagePtr", address(source)}});
        const QImage out = runWorker(worker, filtered,
                                     {{"parameters", shape(77)}, {"sourceImagePtr", address(source)},
                                      {"resultImagePtr", address(filtered)}});
        QCOMPARE(firstDifference(out, expectedImage), QString());
        QCOMPARE(out.constBits(), filtered.constBits());
        QImage smaller = randomPremultiplied(19, 599, 33);
        QVERIFY(runWorker(worker, filtered, {{"parameters", shape(77)}, {"sourceImagePtr", address(source)},
                                              {"resultImagePtr", address(smaller)}})
                    .isNull());
        QImage unpremultiplied = filtered.convertToFormat(QImage::Format_ARGB32);
        QVERIFY(runWorker(worker, filtered, {{"parameters", shape(77)}, {"sourceImagePtr", address(source)},
                                              {"resultImagePtr", address(unpremultiplied)}})
                    .isNull());
    }

    // Without a source the filtered image comes back as it is.
    void withoutSourceTheFilteredImage()
    {
        ShapeHookMaskworker hook;
        const QImage filtered = randomPremultiplied(9, 7, 5);
        FilterMaskWorker worker;
        const QImage out = runWorker(worker, filtered, {{"parameters", shape(0)}});
        QCOMPARE(out.cacheKey(), filtered.cacheKey());
        const QImage viaNull = runWorker(worker, filtered, {{"parameters", shape(0)}, {"sourceImagePtr", QVariant::fromValue(static_cast<void *>(nullptr))}});
        QCOMPARE(viaNull.cacheKey(), filtered.cacheKey());
    }

    // A brush bitmap painted on a half-size preview (its left half) is scaled up to
    // the image: the left half takes the filtered image, the right half the source.
    void halfSizeBrushScalesUp()
    {
        const QImage source = ColorFixtures::filled(40, 20, qRgba(10, 20, 30, 255));
        const QImage filtered = ColorFixtures::filled(40, 20, qRgba(200, 150, 100, 255));
        QImage bitmap(20, 10, QImage::Format_Alpha8);
        bitmap.fill(0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                bitmap.scanLine(y)[x] = 255;
        FilterMaskWorker worker;
        FilterWorkerController controller(3);
        worker.setController(&controller);
        const QImage out = worker.makeImage(source, filtered, {{"mode", "brush"}, {"bitmapImage", bitmap}}, 0, 100);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (x < 19)
                    QCOMPARE(at(out, x, y), at(filtered, x, y));
                else if (x > 20)
                    QCOMPARE(at(out, x, y), at(source, x, y));
            }
        }
        // Images of different sizes are not blended.
        QVERIFY(worker.makeImage(source, filtered.copy(0, 0, 39, 20), {}, 0, 100).isNull());
    }
};

LV_TEST_CLASS(TstMaskWorker)
#include "tst_maskworker.moc"
