// The tiny-planet tool: the seam that joins the panorama's ends (its width, the
// cross-fade and when there is none), the kernel run on the narrowed copy into a
// result of the source's size, and the panel with mirror, the more toggle and
// apply on the full photo.
#include "../adjust/ColorPickDriver.h"

#include "../kernels/KernelHarness.h"
#include "CoSliderBox.h"
#include "EditorPropertyTinyPlanet.h"
#include "FilterTinyPlanetWorker.h"

#include <QAbstractButton>
#include <QCheckBox>

using KernelHarness::at;

namespace PlanetTest {

// Opaque; every column a colour of its own.
QImage panorama(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, qRgb(x % 256, (x / 4 + y) % 256, (x * 7) % 256));
    return image;
}

QVariantMap planet(double blend, bool mirror = false)
{
    QVariantMap p{{QStringLiteral("zoom"), 0.2}, {QStringLiteral("angle"), 30.0}, {QStringLiteral("twist"), 0.0},
                  {QStringLiteral("mirror"), mirror}, {QStringLiteral("flip"), false}};
    if (blend >= 0)
        p.insert(QStringLiteral("blend"), blend);
    return p;
}

bool sameColumn(const QImage &a, int ca, const QImage &b, int cb)
{
    for (int y = 0; y < a.height(); ++y)
        if (at(a, ca, y) != at(b, cb, y))
            return false;
    return true;
}

} // namespace PlanetTest

using namespace PlanetTest;

class TstTinyPlanet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // Blend 20 on 1000 columns: d = 50; the copy is 950 wide, column 0 is the
    // cut-off column 950, column 25 the half-way mix of 25 and 975, and from 50 on
    // the source's own columns.
    void seam()
    {
        const QImage src = panorama(1000, 40);
        const QImage joined = FilterTinyPlanetWorker::joinSeam(src, planet(0.2));
        QCOMPARE(joined.size(), QSize(950, 40));
        QVERIFY(sameColumn(joined, 0, src, 950));
        for (int y = 0; y < 40; y += 13) {
            const QRgb m = at(joined, 25, y), a = at(src, 25, y), b = at(src, 975, y);
            QVERIFY(qAbs(qRed(m) - (qRed(a) + qRed(b)) / 2) <= 1);
            QVERIFY(qAbs(qGreen(m) - (qGreen(a) + qGreen(b)) / 2) <= 1);
            QVERIFY(qAbs(qBlue(m) - (qBlue(a) + qBlue(b)) / 2) <= 1);
            QCOMPARE(qAlpha(m), 255);
        }
        // The weight of the cut-off strip falls from column to column.
        QVERIFY(qAbs(qRed(at(joined, 10, 0)) - qRed(at(src, 960, 0))) < qAbs(qRed(at(joined, 40, 0)) - qRed(at(src, 990, 0))));
        for (int x : {50, 400, 949})
            QVERIFY(sameColumn(joined, x, src, x));
    }

    // No seam: blend 0, mirror on, or a source too narrow for a quarter.
    void noSeam_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("blend");
        QTest::addColumn<bool>("mirror");
        QTest::newRow("blend 0") << 400 << 0.0 << false;
        QTest::newRow("mirror") << 400 << 0.5 << true;
        QTest::newRow("mirror, no blend") << 400 << -1.0 << true;
        QTest::newRow("3 pixels wide") << 3 << 1.0 << false;
    }
    void noSeam()
    {
        QFETCH(int, width);
        QFETCH(double, blend);
        QFETCH(bool, mirror);
        const QImage src = panorama(width, 30);
        const QImage joined = FilterTinyPlanetWorker::joinSeam(src, planet(blend, mirror));
        QCOMPARE(joined.size(), src.size());
        QCOMPARE(KernelHarness::firstDifference(joined, src), QString());
    }

    // The kernel reads the narrowed copy and writes a result of the source's size.
    void kernelOnTheNarrowedCopy()
    {
        const QImage src = panorama(400, 200);
        const QVariantMap p = planet(0.2);
        FilterTinyPlanetWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, p);
        QCOMPARE(out.size(), src.size());
        QImage start(src.size(), QImage::Format_ARGB32_Premultiplied);
        start.fill(Qt::transparent);
        FilterWorkerController controller(3);
        const QImage expected = KernelHarness::run(controller, QStringLiteral("TinyPlanet"), FilterParamSpec::Bands::Rows,
                                                   FilterTinyPlanetWorker::joinSeam(src, p), p, start);
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());
        // Not the same as the planet of the unjoined panorama.
        QVERIFY(KernelHarness::firstDifference(out, KernelHarness::runWorker(worker, src, planet(0))) != QString());
    }

    // The panel: its start values; mirror disables the blend and leaves it out;
    // the more toggle hides the extra rows but keeps their values; apply runs again
    // on the full photo, which keeps its size.
    void panel()
    {
        const QImage photo = panorama(1800, 500);
        ColorPickDriver::PickEditor e(photo);
        auto *panel = e.open<EditorPropertyTinyPlanet>("TinyPlanet");
        QVERIFY(panel);
        QCOMPARE(panel->helpId(), QStringLiteral("editor_tinyplanet"));
        QVERIFY(LvTest::waitFor([&] { return !panel->lastActionProperty().parameters().isEmpty() && !e.area()->isWaiting(); }));
        QVERIFY(panel->isPreviewScaled());
        QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("zoom").toDouble(), 0.2);
        QCOMPARE(sent.value("blend").toDouble(), 0.2);
        QCOMPARE(sent.value("angle").toDouble(), 0.0);
        QCOMPARE(sent.value("twist").toDouble(), 0.0);
        QVERIFY(!sent.value("mirror").toBool() && !sent.value("flip").toBool());
        QCOMPARE(panel->currentImage().size(), panel->sourceImage().size());
        QVERIFY(panel->applyButton()->isEnabled());
        QVERIFY(panel->extraControls()->isHidden());

        panel->setMoreButtonChecked(true, 0);
        QVERIFY(!panel->extraControls()->isHidden());
        panel->swirlBox()->setValue(90);
        panel->mirrorBox()->click();
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("mirror").toBool() && !e.area()->isWaiting();
        }));
        QVERIFY(!panel->blendBox()->isEnabled());
        QVERIFY(!panel->lastActionProperty().contains("blend"));
        panel->setMoreButtonChecked(false, 0);
        QVERIFY(panel->extraControls()->isHidden());
        panel->invertBox()->click();
        QVERIFY(LvTest::waitFor([&] { return panel->lastActionProperty().value("flip").toBool() && !e.area()->isWaiting(); }));
        sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("twist").toDouble(), 90.0);
        QVERIFY(sent.value("mirror").toBool());

        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive() && !e.area()->isWaiting(); }, 30000));
        QCOMPARE(e.undoCount(), steps + 1);
        QCOMPARE(e.area()->qImage().size(), photo.size());
        FilterTinyPlanetWorker worker;
        QVariantMap full = planet(-1, true);
        full.insert(QStringLiteral("angle"), 0.0);
        full.insert(QStringLiteral("twist"), 90.0);
        full.insert(QStringLiteral("flip"), true);
        QCOMPARE(KernelHarness::firstDifference(e.area()->qImage(), KernelHarness::runWorker(worker, photo, full)),
                 QString());
    }
};

LV_TEST_CLASS(TstTinyPlanet)
#include "tst_tinyplanet.moc"
