// The hue replacement tool: the reach of the tolerance, the turn to the new hue,
// greys and greyish keys, saturation, alpha, and the panel from the catalogue.
#include "../adjust/ColorPickDriver.h"
#include "../adjust/WorkerHarness.h"
#include "../kernels/KernelHarness.h"

#include "ColorUtil.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorPropertyHueReplacement.h"
#include "FilterHueReplacementWorker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>

using ColorPickDriver::PickEditor;
using KernelHarness::at;

namespace {

// The key goes in as a plain uint, the same type the panel test reads back from the parameters it
// sent. With saturation and lightness left at 0, a test varies the hue turn alone.
QVariantMap hueReplacing(QRgb key, int tolerance, int hue, int saturation = 0, int lightness = 0)
{
    return {{QStringLiteral("color"), uint(key)},          {QStringLiteral("tolerance"), tolerance},
            {QStringLiteral("hue"), hue},                  {QStringLiteral("saturation"), saturation},
            {QStringLiteral("lightness"), lightness}};
}

QImage hueReplaced(const QImage &image, const QVariantMap &parameters)
{
    // A new worker for each call, so no result can depend on an earlier run.
    FilterHueReplacementWorker fresh;
    return KernelHarness::runWorker(fresh, image, parameters);
}

// Every whole hue at full saturation and value, one per pixel.
QImage hueWheel()
{
    QImage image(360, 1, QImage::Format_ARGB32_Premultiplied);
    // Full value and alpha 255 mean the premultiplied channels equal the plain ones, so pixels can
    // be compared without rounding from alpha.
    for (int h = 0; h < 360; ++h)
        KernelHarness::setAt(image, h, 0, QColor::fromHsv(h, 255, 255).rgb());
    return image;
}

int hueDistanceFromRed(QRgb p)
{
    // Hue is a circle, so the shorter way round counts: hue 350 gives min(350, 10) = 10, and the
    // result never passes 180.
    const int h = ColorUtil::RgbToHsl_Hue(qRed(p), qGreen(p), qBlue(p));
    return qMin(h, 360 - h);
}

} // namespace

// The first three tests run the worker directly through hueReplaced on small made-up pictures;
// panel() goes through the editor, where runs finish later and have to be waited for.
class TstHueReplacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // Tolerance 0 reaches 30 degrees, 60 reaches 90: nothing at or beyond the
    // reach changes, everything within half of it does.
    void reach_data()
    {
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("reach");
        QTest::newRow("tolerance 0") << 0 << 30;
        QTest::newRow("tolerance 60") << 60 << 90;
    }
    void reach()
    {
        QFETCH(int, tolerance);
        QFETCH(int, reach);
        const QImage src = hueWheel();
        const QImage out = hueReplaced(src, hueReplacing(qRgb(255, 0, 0), tolerance, 180));
        // Counts the pixels lying exactly on the reach, such as hues 30 and 330 for a reach of 30.
        // Without one the "at the reach" half of the rule would go untested.
        int atEdge = 0;
        for (int x = 0; x < src.width(); ++x) {
            const int d = hueDistanceFromRed(at(src, x, 0));
            const bool changed = at(out, x, 0) != at(src, x, 0);
            // The two checks leave a gap on purpose: for reach 30, distances 16 to 29 are not
            // judged, only 0 to 15 and 30 upwards.
            if (d >= reach)
                QVERIFY2(!changed, qPrintable(QString::number(x)));
            if (d <= reach / 2)
                QVERIFY2(changed, qPrintable(QString::number(x)));
            atEdge += d == reach;
        }
        QVERIFY(atEdge > 0);
    }

    // Red turned to hue 180 becomes cyan; greys stay; alpha is kept; saturation
    // -100 at full weight leaves grey.
    void recolour()
    {
        QImage src(4, 1, QImage::Format_ARGB32_Premultiplied);
        KernelHarness::setAt(src, 0, 0, qRgb(255, 0, 0));
        KernelHarness::setAt(src, 1, 0, qRgb(128, 128, 128));
        // Premultiplied, so red 120 under alpha 120 is full red seen through partial transparency:
        // the key colour again.
        KernelHarness::setAt(src, 2, 0, qRgba(120, 0, 0, 120));
        KernelHarness::setAt(src, 3, 0, qRgb(250, 10, 0));
        const QImage out = hueReplaced(src, hueReplacing(qRgb(255, 0, 0), 20, 180));
        const QRgb cyan = at(out, 0, 0);
        QVERIFY2(qGreen(cyan) >= 250 && qBlue(cyan) >= 250 && qRed(cyan) <= 5, qPrintable(QString::number(cyan, 16)));
        QCOMPARE(at(out, 1, 0), at(src, 1, 0));
        QCOMPARE(qAlpha(at(out, 2, 0)), 120);
        // The alpha check alone would also pass for a pixel that was never touched.
        QVERIFY(at(out, 2, 0) != at(src, 2, 0));

        const QImage grey = hueReplaced(src, hueReplacing(qRgb(255, 0, 0), 20, 180, -100));
        const QRgb g = at(grey, 0, 0);
        QVERIFY2(qAbs(qRed(g) - qGreen(g)) <= 1 && qAbs(qGreen(g) - qBlue(g)) <= 1, qPrintable(QString::number(g, 16)));
    }

    // A greyish key colours greys of similar brightness and never touches pixels of
    // HSV saturation above 126.
    void greyishKey()
    {
        const QImage src = KernelHarness::randomPremultiplied(32, 24, 5);
        QImage opaque = src.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A top row of greys from 140 to 171 spans the key's brightness of 150, so there are
        // pixels the key can reach whatever the random ones hold.
        for (int x = 0; x < 32; ++x)
            KernelHarness::setAt(opaque, x, 0, qRgb(140 + x, 140 + x, 140 + x));
        const QRgb key = qRgb(150, 140, 140);
        // The key's channels differ by only 10 of 150, a saturation of about 17 out of 255, which
        // selects the kernel for greyish keys.
        QCOMPARE(FilterHueReplacementWorker::kernelOf(key), QStringLiteral("HueReplacementSat"));
        const QImage out = hueReplaced(opaque, hueReplacing(key, 40, 200));
        int changed = 0;
        for (int y = 0; y < opaque.height(); ++y)
            for (int x = 0; x < opaque.width(); ++x) {
                const QRgb p = at(opaque, x, y);
                int h, s, v;
                ColorUtil::RgbToHsv(qRed(p), qGreen(p), qBlue(p), h, s, v);
                // Saturation is read from the source pixel, since the output may already have been
                // recoloured.
                if (s > 126)
                    QCOMPARE(at(out, x, y), p);
                changed += at(out, x, y) != p;
            }
        // A kernel that changed nothing would pass the loop above.
        QVERIFY(changed > 0);
    }

    // The panel from the catalogue: a pick recolours, the mask locks the top
    // frame and marks the changed pixels, reset shows the source again and keeps
    // the sliders.
    void panel()
    {
        QImage photo = WorkerHarness::grey(30, 20, 90);
        KernelHarness::setAt(photo, 4, 3, qRgb(255, 0, 0));
        PickEditor e(photo);
        auto *panel = e.open<EditorPropertyHueReplacement>("HueReplacement");
        QVERIFY(panel);
        QVERIFY(!panel->toleranceBox()->isEnabled() && !panel->sliderFrame()->isEnabled());
        for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()})
            QVERIFY(!b->isEnabled());
        // A press outside the picture must not start a run. Runs finish asynchronously, so the
        // count of 0 means something only after a wait.
        e.press(e.viewPoint(QPoint(-3, -3)));
        QTest::qWait(200);
        QCOMPARE(e.finishedRuns(), 0);

        e.pick(QPoint(4, 3));
        // The expected count rises by one with each step that starts a run (pick, swatch, second
        // pick, mask text), so a step added in between shifts the later numbers.
        QVERIFY(e.runsFinished(1));
        const QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("color").toUInt(), uint(qRgb(255, 0, 0)));
        QCOMPARE(sent.value("hue").toInt(), 180);
        const QRgb cyan = at(panel->currentImage(), 4, 3);
        QVERIFY2(qGreen(cyan) >= 250 && qRed(cyan) <= 5, qPrintable(QString::number(cyan, 16)));
        QCOMPARE(at(panel->currentImage(), 0, 0), at(photo, 0, 0));
        QVERIFY(panel->toleranceBox()->isEnabled() && panel->sliderFrame()->isEnabled());

        // The blue swatch (hue 240) leaves the red pixel.
        panel->modeGroup()->button(9)->click();
        QVERIFY(e.runsFinished(2));
        QCOMPARE(at(panel->currentImage(), 4, 3), at(photo, 4, 3));
        // Picking red again makes the pixel change once more, which gives the mask something to
        // mark.
        e.pick(QPoint(4, 3));
        QVERIFY(e.runsFinished(3));

        EditorMaskControlFrame *mask = e.maskFrame(panel);
        mask->enableTextButton()->click();
        QVERIFY(e.runsFinished(4));
        QVERIFY(!panel->topFrame()->isEnabled() && !panel->resetButton()->isEnabled());
        const QImage bitmap = panel->maskSource()->bitmapImage();
        QCOMPARE(bitmap.constScanLine(3)[4], uchar(255));
        QCOMPARE(bitmap.constScanLine(0)[0], uchar(0));
        mask->enableButton()->click();
        QVERIFY(panel->topFrame()->isEnabled() && panel->resetButton()->isEnabled());

        panel->resetButton()->click();
        // An empty string from firstDifference means the pictures match.
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), photo), QString());
        QVERIFY(!panel->toleranceBox()->isEnabled() && !panel->applyButton()->isEnabled());
        QCOMPARE(panel->mode(), 0);
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }
};

LV_TEST_CLASS(TstHueReplacement)
#include "tst_huereplacement.moc"
