// The offset tool: its worker's wrap-around shift (large stored shifts included)
// and the panel opened from the property box, driven through its switch and
// slider boxes.
#include "FrameToolEditor.h"
#include "../kernels/KernelHarness.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorPropertyOffset.h"
#include "FilterOffsetWorker.h"
#include "HistoryManager.h"

#include <QAbstractButton>

using namespace FrameToolTest;

namespace {

// The first pixel where out is not in shifted by (dx, dy) with wrap-around, or an empty text.
QString offsetMismatch(const QImage &in, const QImage &out, qint64 dx, qint64 dy)
{
    // The size is checked first because the loops below read both images at the same coordinates,
    // which must lie inside each.
    if (out.size() != in.size())
        return QStringLiteral("size");
    const int w = in.width();
    const int h = in.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The remainder in C++ takes the sign of its left side, so w is added before the
            // second one. With w = 201 and dx = 101, x = 0 gives -101, then 100: the output's
            // first pixel comes from input column 100.
            const int sx = int(((x - dx) % w + w) % w);
            const int sy = int(((y - dy) % h + h) % h);
            if (out.pixel(x, y) != in.pixel(sx, sy))
                return QStringLiteral("(%1, %2)").arg(x).arg(y);
        }
    return QString();
}

} // namespace

// Each test builds its own worker or editor, so none depends on settings left by another.
class TstOffset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the tests and runs none of them if it fails.
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    void workerWraps_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVariant>("x");
        QTest::addColumn<QVariant>("y");
        QTest::addColumn<qint64>("dx");
        QTest::addColumn<qint64>("dy");
        // Half of 201 is 100.5, rounded up to 101.
        QTest::newRow("half of 201 to the right") << QSize(201, 9) << QVariant(101) << QVariant(0) << 101ll << 0ll;
        QTest::newRow("left and down") << QSize(40, 30) << QVariant(-7) << QVariant(12) << -7ll << 12ll;
        QTest::newRow("pixel mode doubles") << QSize(40, 30) << QVariant(5.0) << QVariant(-29.0) << 5ll << -29ll;
        // 2^30 + 7 is 1073741831, which leaves 31 after whole turns of 100. The expected shift is
        // written reduced, so the worker's handling of the large number is compared with a small
        // one.
        QTest::newRow("past the width") << QSize(100, 6) << QVariant((1 << 30) + 7) << QVariant(0) << 31ll << 0ll;
        QTest::newRow("far negative") << QSize(100, 6) << QVariant(-((1 << 30) + 7)) << QVariant(-13) << -31ll << -13ll;
    }
    void workerWraps()
    {
        QFETCH(QSize, size);
        QFETCH(QVariant, x);
        QFETCH(QVariant, y);
        QFETCH(qint64, dx);
        QFETCH(qint64, dy);
        const QImage in = KernelHarness::randomPremultiplied(size.width(), size.height(), 7);
        FilterOffsetWorker worker;
        const QVariantMap parameters{{"X", x}, {"Y", y}};
        // The parameters pass through the worker's own bounds first, so a bound that changed a
        // large shift would show up as a mismatch too.
        const QImage out = KernelHarness::runWorker(worker, in, worker.parameterSpec().bounded(parameters));
        QCOMPARE(offsetMismatch(in, out, dx, dy), QString());
    }

    // No shift, or whole turns, give the input itself.
    void workerWholeTurnsGiveTheInput()
    {
        // 60 is two widths and -20 is one height backwards. Equal cache keys mean that the result
        // still shares the input's data; a rebuilt image with equal pixels would fail.
        const QImage in = KernelHarness::randomPremultiplied(30, 20, 3);
        FilterOffsetWorker worker;
        for (const QVariantMap &parameters :
             {QVariantMap(), QVariantMap{{"X", 0}, {"Y", 0}}, QVariantMap{{"X", 60}, {"Y", -20}}})
            QCOMPARE(KernelHarness::runWorker(worker, in, parameters).cacheKey(), in.cacheKey());
    }

    // Percent boxes at 0 and Apply disabled on opening; 50 % of 201 is 101 pixels
    // and Apply turns on; the switch shows the pixel boxes, whose range is half
    // the size rounded up; a new opening starts at 0 again and keeps the switch.
    void panelPercentAndPixels()
    {
        // The odd width shows the rounding, the even height a half that needs none.
        const QImage photo = KernelHarness::randomPremultiplied(201, 100, 11);
        FrameToolEditor e(QStringLiteral("Offset"), photo);
        auto *panel = e.open<EditorPropertyOffset>();
        QVERIFY(panel);
        QVERIFY(panel->percentSwitch()->isChecked());
        QVERIFY(panel->xPercentBox()->isVisible() && panel->yPercentBox()->isVisible());
        // isHidden() is true only for a widget hidden itself, not for one whose parent is merely
        // not shown yet.
        QVERIFY(panel->xPixelBox()->isHidden() && panel->yPixelBox()->isHidden());
        QCOMPARE(panel->xPercentBox()->value(), 0.0);
        QVERIFY(!panel->applyButton()->isEnabled());
        QCOMPARE(panel->currentImage(), photo);

        panel->xPercentBox()->setValue(50);
        // The parameters and the picture read below belong to the run that the new value starts,
        // so it has to be finished first.
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("X").toInt(), 101);
        QCOMPARE(e.lastParameters.value("Y").toInt(), 0);
        QVERIFY(panel->applyButton()->isEnabled());
        QCOMPARE(offsetMismatch(photo, panel->currentImage(), 101, 0), QString());
        panel->yPercentBox()->setValue(-25);
        QVERIFY(e.finished(panel));
        // A quarter of the height of 100, with the sign kept.
        QCOMPARE(e.lastParameters.value("Y").toInt(), -25);

        QTest::mouseClick(panel->percentSwitch(), Qt::LeftButton);
        QVERIFY(e.finished(panel));
        QVERIFY(!panel->percentSwitch()->isChecked());
        QVERIFY(panel->xPixelBox()->isVisible() && panel->xPercentBox()->isHidden());
        // Switching units does not convert the 50 % into 101 pixels: the shift falls back to 0,
        // and Apply goes off with it.
        QCOMPARE(e.lastParameters.value("X").toInt(), 0);
        QVERIFY(!panel->applyButton()->isEnabled());
        QCOMPARE(panel->xPixelBox()->minimum(), -101.0);
        QCOMPARE(panel->xPixelBox()->maximum(), 101.0);
        QCOMPARE(panel->yPixelBox()->maximum(), 50.0);
        panel->yPixelBox()->setValue(-3);
        QVERIFY(e.finished(panel));
        // The expected shift is measured from the photo, so the earlier percent shifts must not
        // add up with this one.
        QCOMPARE(offsetMismatch(photo, panel->currentImage(), 0, -3), QString());

        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        // The checks that follow still use the first pointer, so they rely on the reopened panel
        // being the same object.
        QVERIFY(e.open<EditorPropertyOffset>());
        QVERIFY(!panel->percentSwitch()->isChecked());
        // Back from the -3 set before Cancel.
        QCOMPARE(panel->yPixelBox()->value(), 0.0);
        QVERIFY(!panel->applyButton()->isEnabled());
    }

    // Odd and even sizes: the pixel range is half the size rounded up each way.
    void pixelRanges()
    {
        FrameToolEditor e(QStringLiteral("Offset"), EditorTest::picture(30, QSize(100, 101)));
        auto *panel = e.open<EditorPropertyOffset>();
        QVERIFY(panel);
        // The switch is not touched here, so the ranges must be in place right after opening. For
        // the height, 101 / 2 = 50.5 becomes 51 upwards and -51 downwards.
        QCOMPARE(panel->xPixelBox()->minimum(), -50.0);
        QCOMPARE(panel->xPixelBox()->maximum(), 50.0);
        QCOMPARE(panel->yPixelBox()->minimum(), -51.0);
        QCOMPARE(panel->yPixelBox()->maximum(), 51.0);
    }

    // Apply records one step with the shifted photo.
    void applyShifts()
    {
        const QImage photo = KernelHarness::randomPremultiplied(60, 40, 5);
        FrameToolEditor e(QStringLiteral("Offset"), photo);
        auto *panel = e.open<EditorPropertyOffset>();
        QVERIFY(panel);
        // Counted before the change, so the check does not depend on how many steps opening the
        // photo records.
        const int steps = e.undoCount();
        panel->xPercentBox()->setValue(10);
        QVERIFY(e.finished(panel));
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), steps + 1);
        // 10 % of 60 is 6. This reads the editor's own picture, not the panel's preview.
        QCOMPARE(offsetMismatch(photo, e.window.area()->qImage(), 6, 0), QString());
    }
};

LV_TEST_CLASS(TstOffset)
#include "tst_offset.moc"
