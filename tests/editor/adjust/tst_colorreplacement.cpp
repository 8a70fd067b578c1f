// The colour replacement tool: the weight by L*a*b* distance, the reach of the
// tolerance, the kept L*a*b* table and its progress, greys, and the panel in an
// editor tab with a pick and the mask.
#include "ColorPickDriver.h"
#include "WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "ColorFixtures.h"
#include "ColorUtil.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorPropertyColorReplacement.h"
#include "FilterColorReplacementWorker.h"

#include <QAbstractButton>
#include <QFrame>

#include <cmath>

using ColorPickDriver::PickEditor;
using KernelHarness::at;

namespace {

const QRgb kReplacedRed = qRgb(200, 100, 100);

QVariantMap replacing(QRgb color, double tolerance, int hue, double saturation = 0, double lightness = 0)
{
    return {{QStringLiteral("color"), color},
            {QStringLiteral("tolerance"), tolerance},
            {QStringLiteral("hue"), hue},
            {QStringLiteral("saturation"), saturation},
            {QStringLiteral("lightness"), lightness}};
}

// An opaque pixel with its hue turned by hue less the picked hue, its saturation and
// lightness kept: the whole change of a pixel at distance 0.
QRgb replacedFully(QRgb p, QRgb picked, int hue)
{
    int h, s, l;
    ColorUtil::RgbToHsl(qRed(p), qGreen(p), qBlue(p), h, s, l);
    const int hp = ColorUtil::RgbToHsl_Hue(qRed(picked), qGreen(picked), qBlue(picked));
    int r, g, b;
    ColorUtil::HslToRgb((qMax(h, 0) + hue + 360 - hp) % 360, s, l, r, g, b);
    return qRgb(r, g, b);
}

double replacedDistance(QRgb a, QRgb b)
{
    return ColorUtil::colorDistanceCie1976(a, b);
}

// Opaque colours around the picked red, near and far, and a last row of colours
// far from it.
QImage replacementField()
{
    QImage image(16, 12, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x)
            KernelHarness::setAt(image, x, y, qRgb(100 + 10 * x, 25 * y, 100));
    for (int x = 0; x < 16; ++x)
        KernelHarness::setAt(image, x, 11, x < 8 ? qRgb(5 * x, 255, 0) : qRgb(0, 255, 5 * (x - 8)));
    return image;
}

QImage replacedBy(const QImage &image, const QVariantMap &parameters)
{
    FilterColorReplacementWorker fresh;
    return KernelHarness::runWorker(fresh, image, parameters);
}

} // namespace

class TstColorReplacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // Distance 0 takes the whole change; a pixel at half the reach about a quarter
    // (the weight falls with the square of the remaining distance).
    void weightByDistance()
    {
        QRgb half = 0;
        double d = 0;
        for (int b = 101; b < 256 && (d < 20 || d > 60); ++b) {
            half = qRgb(200, 100, b);
            d = replacedDistance(kReplacedRed, half);
        }
        QVERIFY2(d >= 20 && d <= 60, qPrintable(QString::number(d)));
        const double tolerance = std::round(2 * d) - 30;
        const QImage src = WorkerHarness::grey(2, 1, 0);
        QImage photo = src;
        KernelHarness::setAt(photo, 0, 0, kReplacedRed);
        KernelHarness::setAt(photo, 1, 0, half);
        const QImage out = replacedBy(photo, replacing(kReplacedRed, tolerance, 120));
        QCOMPARE(at(out, 0, 0), replacedFully(kReplacedRed, kReplacedRed, 120));
        const QRgb full = replacedFully(half, kReplacedRed, 120);
        const double share = double(qGreen(at(out, 1, 0)) - qGreen(half)) / (qGreen(full) - qGreen(half));
        QVERIFY2(share > 0.2 && share < 0.3, qPrintable(QString::number(share)));
    }

    // The reach is the tolerance plus 30: nothing at or beyond it changes, and what
    // lies well inside it does.
    void reach_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::newRow("tolerance 1 reaches 31") << 1.0;
        QTest::newRow("tolerance 100 reaches 130") << 100.0;
    }
    void reach()
    {
        QFETCH(double, tolerance);
        const double T = tolerance + 30;
        const QImage src = replacementField();
        const QImage out = replacedBy(src, replacing(kReplacedRed, tolerance, 300));
        int inside = 0, outside = 0;
        for (int y = 0; y < src.height(); ++y) {
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = at(src, x, y);
                const double d = replacedDistance(kReplacedRed, p);
                const bool changed = at(out, x, y) != p;
                if (d >= T) {
                    QVERIFY2(!changed, qPrintable(QStringLiteral("%1 at %2").arg(p, 0, 16).arg(d)));
                    ++outside;
                }
                const QRgb full = replacedFully(p, kReplacedRed, 300);
                const int change = qMax(qAbs(qRed(full) - qRed(p)), qMax(qAbs(qGreen(full) - qGreen(p)),
                                                                         qAbs(qBlue(full) - qBlue(p))));
                if (d < 0.8 * T && change >= 60) {
                    QVERIFY2(changed, qPrintable(QStringLiteral("%1 at %2").arg(p, 0, 16).arg(d)));
                    ++inside;
                }
            }
        }
        QVERIFY(inside > 0 && outside > 0);
    }

    // The first run makes the L*a*b* table (the replacement gets the last part of
    // the progress); later runs on the same picture reuse it and the replacement
    // spans the whole range; another picture of the same size gets its own table.
    // Every result is a fresh worker's.
    void keptTable()
    {
        const QImage a = replacementField();
        const QImage b = a.mirrored(true, false);
        const QVariantMap first = replacing(kReplacedRed, 40, 200);
        const QVariantMap second = replacing(kReplacedRed, 60, 90, 50, -30);
        const QImage aFirst = replacedBy(a, first), aSecond = replacedBy(a, second), bSecond = replacedBy(b, second);
        ColorFixtures::KernelRecorder recorder({QStringLiteral("Rgb2LAB"), QStringLiteral("ColorReplacement")});
        FilterColorReplacementWorker worker;
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, a, first), aFirst), QString());
        QList<ColorFixtures::KernelRun> runs = recorder.runs();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].kernel, QStringLiteral("Rgb2LAB"));
        QCOMPARE(runs[1].kernel, QStringLiteral("ColorReplacement"));
        QVERIFY2(runs[1].from >= 90 && runs[1].from == runs[0].to, qPrintable(QString::number(runs[1].from)));
        QCOMPARE(runs[1].to, 100);

        recorder.clear();
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, a, second), aSecond), QString());
        runs = recorder.runs();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].kernel, QStringLiteral("ColorReplacement"));
        QCOMPARE(runs[0].from, 0);

        recorder.clear();
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, b, second), bSecond), QString());
        QCOMPARE(recorder.kernels(), QStringList({"Rgb2LAB", "ColorReplacement"}));

        worker.reset(QVariant());
        recorder.clear();
        KernelHarness::runWorker(worker, b, second);
        QCOMPARE(recorder.kernels(), QStringList({"Rgb2LAB", "ColorReplacement"}));
    }

    // Greys near the picked colour keep saturation 0, whatever the changes.
    void greysStayGrey()
    {
        QImage src(64, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 64; ++x)
            KernelHarness::setAt(src, x, 0, qRgb(96 + x, 96 + x, 96 + x));
        for (double lightness : {-80.0, 80.0}) {
            const QImage out = replacedBy(src, replacing(qRgb(150, 120, 120), 100, 200, 100, lightness));
            for (int x = 0; x < 64; ++x) {
                const QRgb p = at(out, x, 0);
                QVERIFY2(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p), qPrintable(QString::number(p, 16)));
                QCOMPARE(qAlpha(p), 255);
            }
        }
    }

    // The panel: a pick runs with the starting values, a slider change runs again;
    // the mask starts from the changed pixels and switching it off runs nothing;
    // reset keeps the values and leaves only picking.
    void panel()
    {
        QImage photo = WorkerHarness::grey(30, 20, 60);
        KernelHarness::setAt(photo, 3, 2, kReplacedRed);
        PickEditor e(photo);
        auto *panel = e.open<EditorPropertyColorReplacement>("ColorReplacement");
        QVERIFY(panel);
        QVERIFY(!(panel->flags() & EditorPropertyWidget::ViewCompareFlag));
        for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()})
            QVERIFY(!b->isEnabled());
        QVERIFY(!panel->toleranceBox()->isEnabled() && !panel->colorFrame()->isEnabled());
        QVERIFY(!e.maskFrame(panel)->isEnabled());

        e.pick(QPoint(3, 2));
        QVERIFY(e.runsFinished(1));
        QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("color").toUInt(), uint(kReplacedRed));
        QCOMPARE(sent.value("tolerance").toDouble(), 50.0);
        QCOMPARE(sent.value("hue").toInt(), 180);
        QCOMPARE(sent.value("saturation").toDouble(), 0.0);
        QCOMPARE(sent.value("lightness").toDouble(), 0.0);
        QCOMPARE(at(panel->currentImage(), 3, 2), replacedFully(kReplacedRed, kReplacedRed, 180));
        QCOMPARE(at(panel->currentImage(), 0, 0), at(photo, 0, 0));
        QVERIFY(panel->resetButton()->isEnabled() && panel->colorFrame()->isEnabled());

        QTest::mouseClick(panel->hueSlider(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(panel->hueSlider()->width() / 5, panel->hueSlider()->height() / 2));
        QVERIFY(e.runsFinished(2));
        const int hue = panel->hueSlider()->value();
        QVERIFY(hue < 150);
        QCOMPARE(at(panel->currentImage(), 3, 2), replacedFully(kReplacedRed, kReplacedRed, hue));

        EditorMaskControlFrame *mask = e.maskFrame(panel);
        mask->enableTextButton()->click();
        QVERIFY(e.runsFinished(3));
        QVERIFY(!panel->topFrame()->isEnabled() && !panel->resetButton()->isEnabled());
        QVERIFY(!panel->lastActionProperty().parameters().contains("makeMaskBitmapImage"));
        const QImage bitmap = panel->maskSource()->bitmapImage();
        QCOMPARE(bitmap.size(), photo.size());
        QCOMPARE(bitmap.constScanLine(2)[3], uchar(255));
        QCOMPARE(bitmap.constScanLine(0)[0], uchar(0));

        mask->enableButton()->click();
        QVERIFY(!panel->isMaskActivated());
        QTest::qWait(300);
        QCOMPARE(e.finishedRuns(), 3);
        QVERIFY(panel->topFrame()->isEnabled() && panel->resetButton()->isEnabled());

        panel->resetButton()->click();
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), photo), QString());
        for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()})
            QVERIFY(!b->isEnabled());
        QVERIFY(!panel->toleranceBox()->isEnabled() && !panel->colorFrame()->isEnabled());
        QCOMPARE(panel->hueSlider()->value(), hue);
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }
};

LV_TEST_CLASS(TstColorReplacement)
#include "tst_colorreplacement.moc"
