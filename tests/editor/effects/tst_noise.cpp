// Added noise: how far each kind moves the channels, how many impulses, grey
// noise, alpha; the despeckle's candidates and what it copies; both panels, the
// despeckle's cancellable previews and its testing-mode controls.
#include "ToneEffectFixture.h"

#include "CoSettings.h"
#include "FilterDespeckleWorker.h"
#include "FilterNoiseWorker.h"
#include "../adjust/WorkerHarness.h"

#include <QButtonGroup>
#include <QCheckBox>

using ToneEffectFixture::ToneEditor;

namespace {

// The largest channel move and the shares of channels set to 0 and to 255.
struct NoiseStats
{
    int largest = 0;
    double black = 0;
    double white = 0;
};

NoiseStats noiseStats(const QImage &before, const QImage &after)
{
    NoiseStats s;
    qint64 channels = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            for (int shift : {16, 8, 0}) {
                const int u = int(a >> shift) & 255;
                const int v = int(b >> shift) & 255;
                s.largest = qMax(s.largest, qAbs(v - u));
                s.black += v == 0;
                s.white += v == 255;
                ++channels;
            }
        }
    s.black /= channels;
    s.white /= channels;
    return s;
}

} // namespace

class TstNoise : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    void noiseAmounts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("largest");
        QTest::addColumn<double>("share");
        QTest::newRow("uniform 10") << 0 << 10 << 4 << -1.0;
        QTest::newRow("uniform 400") << 0 << 400 << 199 << -1.0;
        QTest::newRow("impulse 400") << 2 << 400 << 255 << 0.25;
        QTest::newRow("sparse impulse 400") << 3 << 400 << 255 << 0.195;
    }
    // On a dark grey, with room to move up: the moves stay within the bound and
    // reach near it; impulses blacken and whiten about the expected share of
    // channels each.
    void noiseAmounts()
    {
        QFETCH(int, type);
        QFETCH(int, amount);
        QFETCH(int, largest);
        QFETCH(double, share);
        FilterNoiseWorker worker;
        const QImage grey = WorkerHarness::grey(256, 256, 40);
        const QImage out = KernelHarness::runWorker(worker, grey, {{"type", type}, {"amount", amount}, {"mono", false}});
        const NoiseStats s = noiseStats(grey, out);
        if (share < 0) {
            QVERIFY2(s.largest <= largest && s.largest >= largest * 3 / 4 - 1, qPrintable(QString::number(s.largest)));
        } else {
            QVERIFY2(qAbs(s.black - share) < 0.02, qPrintable(QString::number(s.black)));
            QVERIFY2(qAbs(s.white - share) < 0.02, qPrintable(QString::number(s.white)));
        }
    }

    // No channel above alpha, transparent stays transparent; "mono" moves the three
    // channels alike.
    void noiseAlphaAndMono()
    {
        FilterNoiseWorker worker;
        QImage photo = KernelHarness::randomPremultiplied(64, 64, 8);
        photo.setPixel(0, 0, 0);
        for (int type = 0; type < 4; ++type) {
            const QImage out = KernelHarness::runWorker(worker, photo, {{"type", type}, {"amount", 400}});
            QCOMPARE(out.pixel(0, 0), 0u);
            for (QRgb p : KernelHarness::pixelsOf(out))
                QVERIFY(qMax(qRed(p), qMax(qGreen(p), qBlue(p))) <= qAlpha(p));
        }
        const QImage grey = WorkerHarness::grey(64, 64, 128);
        for (int type = 0; type < 4; ++type) {
            const QImage out = KernelHarness::runWorker(worker, grey, {{"type", type}, {"amount", 200}, {"mono", true}});
            for (QRgb p : KernelHarness::pixelsOf(out))
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            QVERIFY(out != grey);
        }
    }

    // A white speck in mid grey becomes grey; pure black and white never become
    // candidates; a window without candidates copies the pixel.
    void despeckle()
    {
        FilterDespeckleWorker worker;
        QImage speck = WorkerHarness::grey(9, 9, 120);
        speck.setPixel(4, 4, qRgba(250, 250, 250, 255));
        const QVariantMap p{{"radius", 2.0}, {"black", 0.0}, {"white", 255.0}, {"adaptive", false}};
        QCOMPARE(KernelHarness::runWorker(worker, speck, p).pixel(4, 4), qRgba(120, 120, 120, 255));

        // Black and white dots among greys: only greys come out.
        QImage dots = WorkerHarness::grey(12, 12, 90);
        for (int i = 0; i < 12; i += 2) {
            dots.setPixel(i, i, qRgba(0, 0, 0, 255));
            dots.setPixel(11 - i, i, qRgba(255, 255, 255, 255));
        }
        for (QRgb q : KernelHarness::pixelsOf(KernelHarness::runWorker(worker, dots, p)))
            QCOMPARE(q, qRgba(90, 90, 90, 255));

        // Everything at or below the black level: each pixel is its own.
        const QImage dark = ToneEffectFixture::opaquePicture(10, 10, 4);
        QVariantMap none = p;
        none.insert("black", 255.0);
        QCOMPARE(KernelHarness::runWorker(worker, dark, none), dark);
    }

    // Opening sends uniform, 100 and mono; a kind clicked sends its id.
    void noisePanel()
    {
        ToneEditor<EditorPropertyNoise> e("Noise", ToneEffectFixture::opaquePicture(40, 30, 5), false);
        EditorPropertyNoise *panel = e.openShown();
        QVERIFY(panel);
        bool seeded = false;
        QCOMPARE(ToneEffectFixture::unseeded(ToneEffectFixture::lastSent(panel), &seeded),
                 (QVariantMap{{"type", 0}, {"amount", 100.0}, {"mono", true}}));
        QVERIFY(seeded);
        QAbstractButton *impulse = panel->typeGroup()->button(2);
        QTest::mouseClick(impulse, Qt::LeftButton, Qt::NoModifier, QPoint(6, impulse->height() / 2));
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("type") == 2; }));
        QTest::mouseClick(panel->monoBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, panel->monoBox()->height() / 2));
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("mono") == false; }));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QVERIFY(e.open());
        QVERIFY(LvTest::waitFor([&] {
            return ToneEffectFixture::unseeded(ToneEffectFixture::lastSent(panel))
                   == QVariantMap{{"type", 0}, {"amount", 100.0}, {"mono", true}};
        }));
    }

    // The first cancelled preview closes the panel; a later one takes the controls
    // back. Black, white and adaptive show in developer testing mode only.
    void despecklePanel()
    {
        ToneEditor<EditorPropertyDespeckle> e("Despeckle", ToneEffectFixture::opaquePicture(40, 30, 6), true);
        EditorPropertyDespeckle *panel = e.panel();
        QVERIFY(panel);
        ToneEffectFixture::HeldWorker *stand = e.stand;
        stand->held = true;
        QVERIFY(e.open() == panel);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == 1; }));
        bool seeded = false;
        QCOMPARE(ToneEffectFixture::unseeded(stand->runs().first(), &seeded),
                 (QVariantMap{{"radius", 3.0}, {"black", 0.0}, {"white", 255.0}, {"adaptive", true}}));
        QVERIFY(seeded);
        QVERIFY(panel->blackBox()->isHidden());
        QVERIFY(panel->adaptiveBox()->isHidden());
        QVERIFY(e.clickOverlayCancel());
        stand->gate.release();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        const bool testing = CoSettings::isTesting();
        CoSettings::setTesting(true);
        stand->held = false;
        QVERIFY(e.openShown() == panel);
        QVERIFY(!panel->blackBox()->isHidden() && !panel->whiteBox()->isHidden());
        QVERIFY(!panel->adaptiveBox()->isHidden());
        stand->held = true;
        const int runs = stand->runCount();
        ToneEffectFixture::clickGroove(panel->radiusBox(), 0.9);
        QVERIFY(LvTest::waitFor([&] { return stand->runCount() == runs + 1; }));
        QVERIFY(panel->radiusBox()->value() > 20);
        QVERIFY(e.clickOverlayCancel());
        stand->gate.release();
        QVERIFY(LvTest::waitFor([&] { return panel->radiusBox()->value() == 3.0; }));
        QVERIFY(panel->isActive());
        CoSettings::setTesting(testing);
    }
};

LV_TEST_CLASS(TstNoise)
#include "tst_noise.moc"
