/*
 * Runs the channel mixer worker on a random premultiplied image and compares each pixel with the
 * one that the data row's Expect function computes from the source. Most rows lay a few changes
 * over identity(), so a row states just what it alters. limit() gives the expected functions the
 * clamp to a byte and to alpha.
 */
#include "LvTest.h"

#include "../kernels/KernelHarness.h"
#include "FilterChannelMixerWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerRegistry.h"

#include <functional>

using KernelHarness::at;
using KernelHarness::runWorker;

namespace {

QVariantMap identity()
{
    // The weights mr, mg and mb add up to 100 and have no effect until "mono" is set: the identity
    // row expects unchanged pixels in spite of them.
    return {{"rr", 100}, {"gg", 100}, {"bb", 100}, {"mr", 40}, {"mg", 40}, {"mb", 20}};
}

QVariantMap with(QVariantMap m, const QVariantMap &changes)
{
    // A key present in both maps takes the value from changes. The map m is a copy, so the
    // caller's stays as it is.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

using Expect = std::function<QRgb(QRgb)>;

int limit(double v, int a)
{
    // The fraction is cut before clamping, and alpha comes last: 300.7 with alpha 200 goes to 300,
    // 255 and then 200.
    return qMin(qBound(0, int(v), 255), a);
}

} // namespace

// Lets a test column carry the std::function. The macro specialises a Qt template, so it must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Expect)

class TstChannelMixerWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mixes_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<Expect>("expect");
        QTest::newRow("identity") << identity() << Expect([](QRgb p) { return p; });
        QTest::newRow("red takes half the green") << with(identity(), {{"rg", 50}}) << Expect([](QRgb p) {
            return qRgba(limit(qRed(p) + 0.5 * qGreen(p), qAlpha(p)), qGreen(p), qBlue(p), qAlpha(p));
        });
        QTest::newRow("monochrome") << with(identity(), {{"mono", true}}) << Expect([](QRgb p) {
            const int g = limit(qRed(p) * 40 / 100.0 + qGreen(p) * 40 / 100.0 + qBlue(p) * 20 / 100.0, qAlpha(p));
            return qRgba(g, g, g, qAlpha(p));
        });
        // A constant of 100 lifts blue to the top, where alpha cuts it, so blue equals alpha.
        QTest::newRow("constant 100 on blue") << with(identity(), {{"cb", 100}}) << Expect([](QRgb p) {
            return qRgba(qRed(p), qGreen(p), qAlpha(p), qAlpha(p));
        });
        QTest::newRow("constant -100 on green") << with(identity(), {{"cg", -100}}) << Expect([](QRgb p) {
            return qRgba(qRed(p), 0, qBlue(p), qAlpha(p));
        });
        // Keys a preset leaves out count as 0: only red from red remains.
        QTest::newRow("missing keys") << QVariantMap{{"rr", 100}} << Expect([](QRgb p) {
            return qRgba(qRed(p), 0, 0, qAlpha(p));
        });
        // Cells far beyond the sliders from a preset file act as the sliders' ends.
        QTest::newRow("huge cells") << QVariantMap{{"rr", INT_MAX}, {"gg", INT_MIN}, {"bb", 100}}
                                    << Expect([](QRgb p) {
                                           // INT_MAX acts as 200 %: red 90 with alpha 150 becomes
                                           // 180 and is cut to 150. INT_MIN drives green to 0.
                                           return qRgba(limit(2 * qRed(p), qAlpha(p)), 0, qBlue(p), qAlpha(p));
                                       });
    }
    void mixes()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(Expect, expect);
        const QImage src = KernelHarness::randomPremultiplied(41, 23, 9);
        // The preset panel makes the worker by its class name.
        std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterChannelMixerWorker")));
        QVERIFY(dynamic_cast<FilterChannelMixerWorker *>(worker.get()));
        const QImage out = runWorker(*worker, src, parameters);
        QCOMPARE(out.size(), src.size());
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y) {
            // Pixels are compared as hex text, so a failure shows the channels.
            for (int x = 0; x < src.width(); ++x)
                QCOMPARE(QString::number(at(out, x, y), 16), QString::number(expect(at(src, x, y)), 16));
        }
    }
};


LV_TEST_CLASS(TstChannelMixerWorker)
#include "tst_channelmixerworker.moc"
