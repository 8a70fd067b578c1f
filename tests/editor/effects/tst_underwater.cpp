// Under water: the rate from the longer side, the reach of the sine waves, the
// turbulence field from the seed 345, and mirrored edges.
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "FilterPerlinNoiseEngine.h"
#include "FilterSwimWorker.h"
#include "FilterWorkerController.h"
#include "KernelShortcuts.h"
#include "KernelRandom.h"

namespace {

// Stripes one pixel wide, white and black, across (vertical) or down.
QImage underwaterStripes(int w, int h, bool vertical)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((vertical ? x : y) & 1) ? 0xff000000u : 0xffffffffu);
    return image;
}

// The farthest any stripe's grey moved toward its neighbours', 0 .. 1.
double underwaterMix(const QImage &out, bool vertical)
{
    int worst = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const int g = qGreen(out.pixel(x, y));
            worst = qMax(worst, ((vertical ? x : y) & 1) ? g : 255 - g);
        }
    return worst / 255.0;
}

bool underwaterOpaque(const QImage &image)
{
    for (QRgb p : KernelHarness::pixelsOf(image))
        if (qAlpha(p) != 255)
            return false;
    return true;
}

} // namespace

class TstUnderwater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The worker hands the kernel the rate of the longer side: its result is the
    // kernel's with that rate.
    void rateFromTheLongerSide_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<float>("rate");
        QTest::newRow("960 wide") << QSize(960, 20) << 1.0f;
        QTest::newRow("960 high") << QSize(30, 960) << 1.0f;
        QTest::newRow("3840 x 2160 (its longer side)") << QSize(3840, 12) << 4.0f;
    }
    void rateFromTheLongerSide()
    {
        QFETCH(QSize, size);
        QFETCH(float, rate);
        QCOMPARE(FilterSwimWorker::rate(size), rate);
        QCOMPARE(FilterSwimWorker::rate(QSize(3840, 2160)), 4.0f);
        const QImage src = KernelHarness::randomPremultiplied(size.width(), size.height(), 5);
        FilterSwimWorker worker;
        const QVariantMap action{{"type", 1}, {"amount", 30.0}, {"turbulence", 40.0}};
        const QImage out = KernelHarness::runWorker(worker, src, action);
        FilterWorkerController controller(3);
        const QImage expected = KernelHarness::run(controller, "Underwater", KernelHarness::Bands::Rows, src,
                                                   {{"amount", 30}, {"turbulence", 40.0}, {"rate", rate}});
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
    }

    // The worker shares the rows out among the filter threads as they come free
    // (a thread may take rows of another's band): the pixels stay those of one
    // band over the whole image.
    void rowsSharedOutKeepThePixels()
    {
        const QImage src = KernelHarness::randomPremultiplied(517, 300, 6);
        const QVariantMap action{{"type", 1}, {"amount", 70.0}, {"turbulence", 20.0}};
        FilterWorkerController single(1);
        const QImage expected =
            KernelHarness::run(single, "Underwater", KernelHarness::Bands::Rows, src,
                               {{"amount", 70}, {"turbulence", 20.0}, {"rate", FilterSwimWorker::rate(src.size())}});
        FilterSwimWorker worker;
        for (int threads : {2, 5, 8}) {
            for (int round = 0; round < 4; ++round) {
                const QString difference =
                    KernelHarness::firstDifference(KernelHarness::runWorker(worker, src, action, threads), expected);
                QVERIFY2(difference.isEmpty(), qPrintable(QString("%1 threads: %2").arg(threads).arg(difference)));
            }
        }
    }

    // Amount 1 moves a pixel at most a quarter of the rate across and a fifth down:
    // a stripe one pixel wide takes at most that much of its neighbours' grey.
    void reachOfTheWaves()
    {
        FilterSwimWorker worker;
        const QVariantMap gentle{{"type", 1}, {"amount", 1.0}, {"turbulence", 50.0}};
        for (double phase : {1.0, 37.0, 50.0, 100.0}) {
            QVariantMap action = gentle;
            action["turbulence"] = phase;
            const double across = underwaterMix(KernelHarness::runWorker(worker, underwaterStripes(960, 64, true), action), true);
            const double down = underwaterMix(KernelHarness::runWorker(worker, underwaterStripes(960, 64, false), action), false);
            QVERIFY2(across <= 0.25 + 2 / 255.0, qPrintable(QString::number(across)));
            QVERIFY2(down <= 0.20 + 2 / 255.0, qPrintable(QString::number(down)));
            QVERIFY(across > 0.15);
            QVERIFY(down > 0.1);
        }
        // Four times the rate, four times as far: stripes blur well past half.
        const double far = underwaterMix(KernelHarness::runWorker(worker, underwaterStripes(3840, 8, true), gentle), true);
        QVERIFY2(far > 0.6, qPrintable(QString::number(far)));
    }

    // "type" 0: the turbulence field of the engine built after the seed 345 with a
    // second init(), the same on every run.
    void turbulenceField()
    {
        const QImage src = KernelHarness::randomPremultiplied(200, 150, 9);
        FilterSwimWorker worker;
        const QVariantMap action{{"type", 0}, {"amount", 40.0}, {"turbulence", 20.0}};
        const QImage first = KernelHarness::runWorker(worker, src, action);
        KernelRandom::seed(1);
        const QImage second = KernelHarness::runWorker(worker, src, action);
        QCOMPARE(KernelHarness::firstDifference(first, second), QString());

        KernelRandom::seed(345);
        FilterPerlinNoiseEngine engine;
        engine.init();
        engine.init();
        FilterWorkerController controller(3);
        const float rate = FilterSwimWorker::rate(src.size());
        const QImage expected = KernelHarness::run(
            controller, "Swim", KernelHarness::Bands::Rows, src,
            {{"amount", 40}, {"turbulence", 20}, {"rate", rate}, {"engine", bandAddress(&engine)}});
        QCOMPARE(KernelHarness::firstDifference(first, expected), QString());

        QVariantMap waves = action;
        waves["type"] = 3;
        QVERIFY(!KernelHarness::firstDifference(first, KernelHarness::runWorker(worker, src, waves)).isEmpty());
    }

    // Positions outside the image read the mirrored pixel, never a background:
    // an opaque photo stays opaque at every border.
    void mirroredEdges()
    {
        QImage src = KernelHarness::randomPremultiplied(120, 90, 3);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                src.setPixel(x, y, src.pixel(x, y) | 0xff000000u);
        FilterSwimWorker worker;
        for (int type : {0, 1}) {
            const QImage out = KernelHarness::runWorker(worker, src, {{"type", type}, {"amount", 100.0}, {"turbulence", 70.0}});
            QVERIFY(underwaterOpaque(out));
            QVERIFY(!KernelHarness::firstDifference(out, src).isEmpty());
        }
    }

    // The four-pixel loop gives the portable loop's pixels, at the borders too, and
    // over several blocks of rows and strips of columns.
    void shortcutMatchesPortable()
    {
        FilterSwimWorker worker;
        for (const QSize &size : {QSize(203, 61), QSize(960, 37), QSize(7, 300), QSize(517, 150)}) {
            const QImage src = KernelHarness::randomPremultiplied(size.width(), size.height(), 8);
            for (double amount : {1.0, 55.0, 100.0}) {
                const QVariantMap action{{"type", 1}, {"amount", amount}, {"turbulence", 63.0}};
                KernelShortcuts::setAvx2(false);
                const QImage portable = KernelHarness::runWorker(worker, src, action);
                KernelShortcuts::setAvx2(true);
                const QImage shortcut = KernelHarness::runWorker(worker, src, action);
                QCOMPARE(KernelHarness::firstDifference(shortcut, portable), QString());
            }
        }
    }

    void storedValuesAreBounded()
    {
        FilterSwimWorker worker;
        const QVariantMap bounded =
            worker.parameterSpec().bounded({{"type", -7}, {"amount", 0.0}, {"turbulence", 1e9}});
        QCOMPARE(bounded.value("type").toInt(), -7);
        QCOMPARE(bounded.value("amount").toDouble(), 1.0);
        QCOMPARE(bounded.value("turbulence").toDouble(), 100.0);
    }
};

LV_TEST_CLASS(TstUnderwater)
#include "tst_underwater.moc"
