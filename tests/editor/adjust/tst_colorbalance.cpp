/*
 * Checks colour balance at three depths: the engine's curves and strength tables, the worker's
 * tables and images, and the kernels "ColorBalance" and "ColorBalanceLut" run through a
 * controller. Expected pixels are computed from the tables or from the engine's getValue() and
 * then cut to alpha, since the images are premultiplied. The kernels receive the Lut or engine as
 * a void pointer in the parameter map, so that object must outlive the run. Tests that switch
 * AVX-512 through KernelShortcuts put it back with a scope guard.
 */
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "ColorUtil.h"
#include "FilterColorBalanceEngine.h"
#include "FilterColorBalanceWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"
#include "KernelShortcuts.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

using KernelHarness::at;
using KernelHarness::runWorker;

namespace {

// The worker's tables after one run with these parameters.
Lut tablesFor(const QVariantMap &parameters)
{
    // A tiny image is enough, because its pixels are not looked at; the run makes the worker fill
    // its tables. The Lut is returned by value, as the worker ends with this function.
    FilterColorBalanceWorker worker;
    runWorker(worker, QImage(2, 2, QImage::Format_ARGB32_Premultiplied), parameters, 1);
    return worker.lut();
}

double luminance(QRgb p)
{
    // The weights add up to 1, so a grey gives its own value. The result stays a double and is
    // compared with a tolerance.
    return 0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p);
}

} // namespace

class TstColorBalance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Shadows weights move the darkest values most and none from 117 on.
    void tableEntries_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QList<int>>("inputs");
        QTest::addColumn<QList<int>>("reds");
        // The shift is 178 at 0 and at 53, 89 at 85, 2 at 116 and gone at 117. The table therefore
        // need not rise: input 53 gives 231, but input 85 gives 174.
        QTest::newRow("red0 100") << QVariantMap{{"red0", 100}} << QList<int>{0, 53, 85, 116, 117, 200, 255}
                                  << QList<int>{178, 231, 174, 118, 117, 200, 255};
        // Inputs 0 and 40 are held at 0. The shift then fades from -48 at 100 to -3 at 116.
        QTest::newRow("red0 -100") << QVariantMap{{"red0", -100}} << QList<int>{0, 40, 100, 116, 117}
                                   << QList<int>{0, 0, 52, 113, 117};
        // A shift far beyond the sliders still gives defined, clamped entries.
        QTest::newRow("red0 huge") << QVariantMap{{"red0", INT_MAX}} << QList<int>{0, 116, 200}
                                   << QList<int>{255, 255, 200};
        QTest::newRow("red0 huge negative") << QVariantMap{{"red0", INT_MIN}} << QList<int>{0, 116, 200}
                                            << QList<int>{0, 0, 200};
        // The highlights work on the other end: 138 is still unchanged, while 202 is already
        // lifted to the top.
        QTest::newRow("red2 100") << QVariantMap{{"red2", 100}} << QList<int>{0, 138, 202, 255}
                                  << QList<int>{0, 138, 255, 255};
    }
    void tableEntries()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QList<int>, inputs);
        QFETCH(QList<int>, reds);
        const Lut lut = tablesFor(parameters);
        for (int i = 0; i < inputs.size(); ++i)
            QCOMPARE(int(lut.table(0)[inputs[i]]), reds[i]);
        // Only red shifts are given, so the green and blue tables must match the default data byte
        // for byte.
        QCOMPARE(std::memcmp(lut.table(1), Lut::mDefaultData, 256), 0);
        QCOMPARE(std::memcmp(lut.table(2), Lut::mDefaultData, 256), 0);
    }

    // Strength tables by straight segments, halves rounded up.
    void strengthTables()
    {
        const FilterColorBalanceEngine engine;
        struct Case
        {
            // d picks one of the six tables, s is the strength from 0 to 100, and value is the
            // expected entry.
            int d, s, value;
        };
        // The end of a table meets its curve at mid-grey: T5[100] is 223, the same as curve 5 at
        // input 128 in the test below.
        for (const Case &c : {Case{0, 0, 128}, Case{0, 15, 115}, Case{1, 5, 130}, Case{4, 5, 127}, Case{3, 95, 179},
                              Case{5, 100, 223}, Case{0, 100, 23}})
            QVERIFY2(engine.strength(c.d)[c.s] == c.value,
                     qPrintable(QStringLiteral("T%1[%2] = %3").arg(c.d).arg(c.s).arg(engine.strength(c.d)[c.s])));
    }

    // The full-strength curves rise from 0 to 255 through their sampled rows.
    void referenceCurves()
    {
        const int inputs[] = {0, 16, 32, 64, 96, 128, 160, 192, 224, 255};
        // The rows hold curves 1 to 5, so curve d is found at rows[d - 1]. Curve 0 has no row and
        // is checked by one sample at the end.
        const int rows[5][10] = {
            {0, 36, 59, 96, 128, 156, 183, 209, 233, 255}, {0, 1, 4, 16, 36, 64, 100, 145, 197, 255},
            {0, 55, 90, 128, 156, 181, 202, 221, 239, 255}, {0, 5, 14, 36, 64, 97, 132, 171, 212, 255},
            {0, 51, 84, 136, 182, 223, 255, 255, 255, 255},
        };
        for (int d = 0; d < 6; ++d) {
            const unsigned char *p = FilterColorBalanceEngine::curve(d);
            QCOMPARE(int(p[0]), 0);
            QCOMPARE(int(p[255]), 255);
            // Equal neighbours are allowed, since curve 5 stays at 255 over its last part.
            for (int v = 1; v < 256; ++v)
                QVERIFY2(p[v] >= p[v - 1], qPrintable(QStringLiteral("P%1 at %2").arg(d).arg(v)));
            if (d > 0) {
                for (int i = 0; i < 10; ++i)
                    QCOMPARE(int(p[inputs[i]]), rows[d - 1][i]);
            }
        }
        // Together with the rising check this fixes the start of the flat part: 255 is reached at
        // input 155 and not before.
        QCOMPARE(int(FilterColorBalanceEngine::curve(5)[155]), 255);
        QVERIFY(FilterColorBalanceEngine::curve(5)[154] < 255);
        // The shadows' curve passes input 192 at 122.
        QCOMPARE(int(FilterColorBalanceEngine::curve(0)[192]), 122);
    }

    void engineValues()
    {
        const FilterColorBalanceEngine engine;
        // One shift for each range: this overload of getValue() takes the three together, the
        // other takes a single shift and the number of its range.
        const int none[3] = {0, 0, 0};
        for (int v = 0; v < 256; ++v) {
            for (int r = 0; r < 3; ++r)
                QCOMPARE(engine.getValue(0, v, r), v);
            // In range 1, a full positive shift reads curve 3, while the negative shifts further
            // down use strength table 2. A pair of tables thus serves one range, the even one for
            // negative and the odd one for positive shifts.
            QCOMPARE(engine.getValue(100, v, 1), int(FilterColorBalanceEngine::curve(3)[v]));
            QCOMPARE(engine.getValue(none, v), v);
        }
        // Range 2 with a negative shift uses curve 4, which has 97 at input 128.
        QCOMPARE(engine.getValue(-100, 128, 2), 97);
        // Mid-grey follows the strength table where the curve meets its end.
        for (int n : {10, 35, 50, 90})
            QCOMPARE(engine.getValue(-n, 128, 1), int(engine.strength(2)[n]));
        // Shifts from files beyond the sliders act as the ends of the range.
        QCOMPARE(engine.getValue(INT_MIN, 128, 2), 97);
        // A strength table has 101 entries, so a shift must be bounded before it is used as an
        // index. INT_MAX has to give the same value as 100.
        QCOMPARE(engine.getValue(INT_MAX, 77, 1), engine.getValue(100, 77, 1));
    }

    // The worker's kernel maps each channel by its table and keeps alpha; with the
    // option each pixel keeps its luminosity; all-zero shifts copy the image.
    void workerImages_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::newRow("no shift") << QVariantMap{};
        QTest::newRow("no shift, luminosity") << QVariantMap{{"preserve_luminosity", true}};
        QTest::newRow("mixed shifts") << QVariantMap{{"red0", 40}, {"green1", -30}, {"blue2", 70}};
        QTest::newRow("highlights red, luminosity") << QVariantMap{{"red2", 80}, {"preserve_luminosity", true}};
    }
    void workerImages()
    {
        QFETCH(QVariantMap, parameters);
        const QImage src = KernelHarness::randomPremultiplied(57, 31, 11);
        // The preset panel makes the worker by its class name.
        std::unique_ptr<FilterWorker> made(FilterWorkerRegistry::create(QStringLiteral("FilterColorBalanceWorker")));
        auto *worker = dynamic_cast<FilterColorBalanceWorker *>(made.get());
        QVERIFY(worker);
        const QImage out = runWorker(*worker, src, parameters, 4);
        // A reference into the worker, which stays alive in made until the test ends.
        const Lut &lut = worker->lut();
        const bool preserve = parameters.value("preserve_luminosity").toBool();
        // Unshifted tables must copy the image exactly, with the luminosity option or without it,
        // so the whole image is compared at once.
        if (lut.isIdentity()) {
            QCOMPARE(KernelHarness::firstDifference(out, src), QString());
            return;
        }
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb s = at(src, x, y), d = at(out, x, y);
                const int a = qAlpha(s);
                QCOMPARE(qAlpha(d), a);
                // A transparent premultiplied pixel has no colour, so all four channels must be 0
                // whatever the tables give for input 0.
                if (a == 0) {
                    QCOMPARE(d, 0u);
                    continue;
                }
                if (preserve) {
                    // Here the colours are only checked against alpha; the exact values are
                    // compared with ColorUtil in the tests below.
                    QVERIFY(qRed(d) <= a && qGreen(d) <= a && qBlue(d) <= a);
                    // Cutting a colour to a lower alpha also lowers its luminance, so the
                    // luminance can be compared only on opaque pixels. The tolerance of 1 allows
                    // for rounding to whole channels.
                    if (a == 255)
                        QVERIFY(std::abs(luminance(d) - luminance(s)) <= 1.0);
                } else {
                    // Without the option the table entry is cut to alpha: an entry of 130 in a
                    // pixel with alpha 110 gives 110.
                    const QRgb want = qRgba(qMin(int(lut.table(0)[qRed(s)]), a), qMin(int(lut.table(1)[qGreen(s)]), a),
                                            qMin(int(lut.table(2)[qBlue(s)]), a), a);
                    QCOMPARE(d, want);
                }
            }
        }
    }

    // With the luminosity kept, "ColorBalanceLut" gives per pixel the tables, then
    // ColorUtil::setL to the source's ColorUtil::getL, then the alpha clamp: for
    // tables after which keeping the luminosity pushes colours below 0 (red and
    // green lifted), above 1 (green and blue lowered), and random ones; without
    // it the tables and the alpha clamp alone. Both with the sixteen-lane rows of
    // AVX-512 and without them, on 1, 3 and 8 filter threads, on rows that end
    // part way through a group of 32 pixels.
    void luminosityRowsMatchColorUtil_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("threads");
        QTest::addColumn<bool>("keep");
        // Three thread counts, two row widths and two settings of keep with three kinds of table
        // make 36 rows.
        for (int threads : {1, 3, 8}) {
            for (bool wide : {true, false}) {
                for (bool keep : {true, false}) {
                    const QString lanes = QStringLiteral("%1%2, %3 threads")
                                              .arg(wide ? "" : ", eight lanes", keep ? "" : ", tables alone")
                                              .arg(threads);
                    QTest::newRow(qPrintable(QStringLiteral("red and green lifted%1").arg(lanes)))
                        << 0 << wide << threads << keep;
                    QTest::newRow(qPrintable(QStringLiteral("green and blue lowered%1").arg(lanes)))
                        << 1 << wide << threads << keep;
                    QTest::newRow(qPrintable(QStringLiteral("random%1").arg(lanes))) << 2 << wide << threads << keep;
                }
            }
        }
    }
    void luminosityRowsMatchColorUtil()
    {
        QFETCH(int, kind);
        QFETCH(bool, wide);
        QFETCH(int, threads);
        QFETCH(bool, keep);
        KernelShortcuts::setAvx512(wide);
        // A failing check returns early, so the switch is restored by a guard. Otherwise later
        // tests would run with the setting of this row.
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx512(true); });
        Lut lut;
        // The seed depends on kind alone, so rows that differ in lanes, threads or keep use the
        // same tables and can be compared with each other.
        QRandomGenerator rng{quint32(kind) + 3};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) {
                // Kind 0 adds 120 to red and green, so 100 becomes 220 and 200 stops at 255. Kind
                // 1 takes 120 from green and blue, so 100 stops at 0 and 200 becomes 80.
                const int v = kind == 0 ? (c < 2 ? qMin(255, i + 120) : i)
                              : kind == 1 ? (c > 0 ? qMax(0, i - 120) : i)
                                          : int(rng.bounded(256));
                lut.table(c)[i] = uchar(v);
            }
        }
        // 203 is six groups of 32 and 11 pixels more, so each row needs the path for a partial
        // group. 23 rows do not divide evenly among 3 or 8 threads either.
        const QImage src = KernelHarness::randomPremultiplied(203, 23, 17 + quint32(kind));
        FilterWorkerController controller(threads);
        const QImage out = KernelHarness::run(controller, "ColorBalanceLut", FilterParamSpec::Bands::Rows, src,
                                              {{"lutRgb", QVariant::fromValue<void *>(&lut)}, {"preserve_luminosity", keep}});
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb s = at(src, x, y);
                const int a = qAlpha(s);
                // The luminosity is taken from the source pixel, before the tables change the
                // channels.
                const int l = ColorUtil::getL(qRed(s), qGreen(s), qBlue(s));
                int r = lut.table(0)[qRed(s)], g = lut.table(1)[qGreen(s)], b = lut.table(2)[qBlue(s)];
                // setL changes r, g and b in place. The cut to alpha must follow it, because setL
                // is not given the alpha.
                if (keep)
                    ColorUtil::setL(r, g, b, l);
                QCOMPARE(at(out, x, y), qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a));
            }
        }
    }

    // Every colour once (a 4096 x 4096 image, the alpha running over all values
    // across each row) through random tables, with the luminosity kept and
    // without, with and without the sixteen-lane rows: each pixel is the tables'
    // entries, then ColorUtil's setL to the source's getL when kept, then the
    // alpha clamp.
    void everyColourKeepsColorUtilsLuminosity_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("keep");
        QTest::newRow("sixteen lanes") << true << true;
        QTest::newRow("eight lanes") << false << true;
        QTest::newRow("sixteen lanes, tables alone") << true << false;
        QTest::newRow("tables alone") << false << false;
    }
    void everyColourKeepsColorUtilsLuminosity()
    {
        QFETCH(bool, wide);
        QFETCH(bool, keep);
        KernelShortcuts::setAvx512(wide);
        auto restore = qScopeGuard([] { KernelShortcuts::setAvx512(true); });
        Lut lut;
        QRandomGenerator rng{11};
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i)
                lut.table(c)[i] = uchar(rng.bounded(256));
        }
        // 4096 * 4096 is 2^24, the number of RGB colours. The alpha runs independently of them, so
        // many colours lie above their alpha and the final cut is exercised as well.
        const QImage src = KernelHarness::everyColour();
        FilterWorkerController controller(4);
        const QImage out = KernelHarness::run(controller, "ColorBalanceLut", FilterParamSpec::Bands::Rows, src,
                                              {{"lutRgb", QVariant::fromValue<void *>(&lut)}, {"preserve_luminosity", keep}});
        // The function is given the source pixel and returns the expected one. An empty text means
        // that all pixels matched; otherwise it serves as the failure message.
        const QString wrong = KernelHarness::firstPixelNot(src, out, [&](QRgb p) {
            const int a = qAlpha(p);
            const int l = ColorUtil::getL(qRed(p), qGreen(p), qBlue(p));
            int r = lut.table(0)[qRed(p)], g = lut.table(1)[qGreen(p)], b = lut.table(2)[qBlue(p)];
            if (keep)
                ColorUtil::setL(r, g, b, l);
            return qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a);
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // "ColorBalance" builds the same tables from the engine in every band, while
    // engines are being made on other threads.
    void engineKernelWhileEnginesAreMade()
    {
        const FilterColorBalanceEngine reference;
        // curve() is static, so the engines share its data. Comparing with a private copy shows a
        // change that comparing the shared table with itself would miss.
        unsigned char curves[6][256];
        for (int d = 0; d < 6; ++d)
            std::memcpy(curves[d], FilterColorBalanceEngine::curve(d), 256);
        std::atomic<bool> stop{false};
        std::atomic<int> mismatches{0};
        QList<QThread *> threads;
        for (int t = 0; t < 8; ++t) {
            // The thread works on locals of this test by reference, so it has to be finished
            // before the function returns.
            threads << QThread::create([&] {
                while (!stop) {
                    const FilterColorBalanceEngine e;
                    for (int d = 0; d < 6; ++d) {
                        // 101 bytes cover the strengths 0 to 100. Mismatches are counted rather
                        // than checked here, because the check macros belong on the test's own
                        // thread.
                        if (std::memcmp(e.strength(d), reference.strength(d), 101) != 0
                            || std::memcmp(FilterColorBalanceEngine::curve(d), curves[d], 256) != 0)
                            ++mismatches;
                    }
                }
            });
            threads.last()->start();
        }
        const QImage src = KernelHarness::randomPremultiplied(64, 48, 5);
        const int shifts[3][3] = {{-60, 20, 0}, {0, -40, 90}, {30, 0, -70}};
        // The const_cast is there to fit the engine into a void pointer; the reference is compared
        // by other threads at the same time, so nothing may write to it.
        QVariantMap band{{"engine", QVariant::fromValue<void *>(const_cast<FilterColorBalanceEngine *>(&reference))}};
        const char *names[3] = {"red%1", "green%1", "blue%1"};
        // Fills in red0 to blue2, with c as the channel and r as the range. shifts[1][2] = 90
        // becomes "green2".
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                band.insert(QString::fromLatin1(names[c]).arg(r), shifts[c][r]);
        FilterWorkerController controller(4);
        QImage first;
        // Several rounds give the runs more chance to overlap with engines being made. The first
        // round sets the image that the later ones must repeat.
        for (int round = 0; round < 5; ++round) {
            const QImage out = KernelHarness::run(controller, "ColorBalance", FilterParamSpec::Bands::Rows, src, band);
            if (first.isNull())
                first = out;
            QCOMPARE(KernelHarness::firstDifference(out, first), QString());
        }
        // The flag must be set before waiting, as the threads loop until they see it.
        stop = true;
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        // Read after the threads have ended, so no late mismatch is missed.
        QCOMPARE(mismatches.load(), 0);
        // One image is enough here, since the other rounds were found equal to it. The expected
        // value combines the three shifts of a channel through getValue() and is then cut to
        // alpha.
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb s = at(src, x, y);
                const int a = qAlpha(s);
                const QRgb want = qRgba(qMin(reference.getValue(shifts[0], qRed(s)), a),
                                        qMin(reference.getValue(shifts[1], qGreen(s)), a),
                                        qMin(reference.getValue(shifts[2], qBlue(s)), a), a);
                QCOMPARE(at(first, x, y), want);
            }
        }
    }
};

LV_TEST_CLASS(TstColorBalance)
#include "tst_colorbalance.moc"
