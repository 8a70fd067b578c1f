// The reflection tool: the grown canvas and its mirrored strip, the fade, the turn
// with its bounds, the background fill, and the panel in an editor tab with the
// shared background setting.
#include "ColorPickDriver.h"
#include "WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorPropertyReflection.h"
#include "FilterReflectionWorker.h"

#include <QAbstractButton>

#include <cmath>

using KernelHarness::at;

namespace {

// 200 x 100, opaque; row y has red 2y + 1 and green and blue from the column.
QImage reflectionPhoto(int w = 200, int h = 100)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, qRgb((2 * y + 1) % 256, x % 256, 255 - x % 256));
    return image;
}

QVariantMap reflecting(double size, double level = 1.2, double turn = 0, const QString &brush = QString())
{
    return {{QStringLiteral("refSize"), size},
            {QStringLiteral("refSlope"), level},
            {QStringLiteral("refPerspective"), turn},
            {QStringLiteral("backgroundBrush"), brush}};
}

QImage reflected(const QImage &image, const QVariantMap &parameters)
{
    FilterReflectionWorker worker;
    return KernelHarness::runWorker(worker, image, parameters);
}

QString reflectionFill(const QColor &color)
{
    return CoBrush(color, QString(), 255).save();
}

} // namespace

class TstReflection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // The canvas grows by the size; the photo stays on top, and canvas row H + k
    // shows source row H - 1 - k under the fade.
    void mirroredStrip_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("height");
        QTest::newRow("half") << 0.5 << 150;
        QTest::newRow("whole") << 1.0 << 200;
    }
    void mirroredStrip()
    {
        QFETCH(double, size);
        QFETCH(int, height);
        const QImage src = reflectionPhoto();
        const QImage out = reflected(src, reflecting(size, 1.0));
        QCOMPARE(out.size(), QSize(200, height));
        QCOMPARE(KernelHarness::firstDifference(out.copy(0, 0, 200, 100), src), QString());
        for (int k = 0; k < height - 100; k += 7) {
            for (int x : {0, 77, 199}) {
                const QRgb p = at(out, x, 100 + k);
                if (qAlpha(p) < 128)
                    continue;
                const QRgb s = at(src, x, 99 - k);
                const QRgb u = qUnpremultiply(p);
                QVERIFY2(qAbs(qRed(u) - qRed(s)) <= 3 && qAbs(qGreen(u) - qGreen(s)) <= 3,
                         qPrintable(QStringLiteral("row %1: %2 for %3").arg(k).arg(u, 0, 16).arg(s, 0, 16)));
            }
        }
    }

    // A strip that rounds to less than one row leaves the photo as it is.
    void tooSmallIsTheSource()
    {
        const QImage src = reflectionPhoto(30, 10);
        const QImage out = reflected(src, reflecting(0.04));
        QCOMPARE(out.size(), src.size());
        QCOMPARE(KernelHarness::firstDifference(out, src), QString());
    }

    // Level 100 starts at full opacity at the junction, level 200 at half; the fade
    // reaches the bottom nearly transparent.
    void fade_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("level 100") << 1.0 << 250 << 255;
        QTest::newRow("level 200") << 2.0 << 124 << 130;
    }
    void fade()
    {
        QFETCH(double, level);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        const QImage out = reflected(reflectionPhoto(), reflecting(0.5, level));
        for (int x : {0, 100, 199}) {
            const int junction = qAlpha(at(out, x, 100));
            QVERIFY2(junction >= lowest && junction <= highest, qPrintable(QString::number(junction)));
            QVERIFY(qAlpha(at(out, x, 149)) <= 8);
            QVERIFY(qAlpha(at(out, x, 120)) < junction && qAlpha(at(out, x, 120)) > qAlpha(at(out, x, 149)));
        }
    }

    // A turn of 45 degrees narrows the canvas to trunc(0.7071 x 200); -50 is the
    // mirror of +50; outside the turned canvas the transparent fill stays
    // transparent and a colour fill shows.
    void turn()
    {
        const QImage src = reflectionPhoto();
        const QImage right = reflected(src, reflecting(0.5, 1.2, 0.5));
        QCOMPARE(right.size(), QSize(141, 150));
        const QImage left = reflected(src.mirrored(true, false), reflecting(0.5, 1.2, -0.5));
        QCOMPARE(left.size(), right.size());
        // Row by row the covered span mirrors within 2 pixels, and the colours inside
        // it within 3 away from the slanted edges (the turned width is not a whole number
        // of pixels).
        const QImage mirrored = left.mirrored(true, false);
        int worstEdge = 0, worstColour = 0;
        for (int y = 0; y < right.height(); ++y) {
            int spans[2][2] = {{-1, -1}, {-1, -1}};
            const QImage *images[2] = {&right, &mirrored};
            for (int i = 0; i < 2; ++i)
                for (int x = 0; x < right.width(); ++x)
                    if (qAlpha(at(*images[i], x, y)) > 127) {
                        if (spans[i][0] < 0)
                            spans[i][0] = x;
                        spans[i][1] = x;
                    }
            worstEdge = qMax(worstEdge, qMax(qAbs(spans[0][0] - spans[1][0]), qAbs(spans[0][1] - spans[1][1])));
            for (int x = qMax(spans[0][0], spans[1][0]) + 2; x <= qMin(spans[0][1], spans[1][1]) - 2; ++x) {
                const QRgb a = at(right, x, y), b = at(mirrored, x, y);
                // Rows along the slanted edges are partly covered.
                if (qAlpha(a) != qAlpha(at(right, x, qMax(0, y - 2)))
                    && qAbs(qAlpha(a) - qAlpha(at(right, x, qMax(0, y - 2)))) > 32)
                    continue;
                worstColour = qMax(worstColour, qMax(qAbs(qAlpha(a) - qAlpha(b)),
                                                     qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)))));
            }
        }
        QVERIFY2(worstEdge <= 2, qPrintable(QString::number(worstEdge)));
        QVERIFY2(worstColour <= 3, qPrintable(QString::number(worstColour)));
        // The far edge is shortened and centred: its corners lie outside the picture.
        QCOMPARE(qAlpha(at(right, 140, 0)), 0);
        QCOMPARE(qAlpha(at(right, 140, 149)), 0);
        QCOMPARE(qAlpha(at(right, 0, 0)), 255);

        const QImage filled = reflected(src, reflecting(0.5, 1.2, 0.5, reflectionFill(Qt::blue)));
        QCOMPARE(at(filled, 140, 0), qRgb(0, 0, 255));
        QCOMPARE(at(filled, 140, 149), qRgb(0, 0, 255));
        QCOMPARE(at(filled, 0, 0), at(right, 0, 0));
    }

    // A quarter turn (from a replayed action or a recipe) is held at the panel's
    // 45 degrees instead of a degenerate quad sampled at NaN positions.
    void quarterTurnIsBounded()
    {
        const QImage src = reflectionPhoto(40, 20);
        const QImage bounded = reflected(src, reflecting(0.5, 1.2, 0.5));
        FilterWorkerControllerHolder holder(3);
        FilterReflectionWorker worker;
        for (double turn : {1.0, 7.5}) {
            const WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, src, reflecting(0.5, 1.2, turn));
            QCOMPARE(f.result, 0);
            QCOMPARE(KernelHarness::firstDifference(f.image, bounded), QString());
            QCOMPARE(KernelHarness::firstDifference(reflected(src, reflecting(0.5, 1.2, turn)), bounded), QString());
        }
    }

    // The panel from the catalogue: it runs with its starting values, a turned,
    // filled result applies as one step, and the fill is written back on leave even
    // after a cancel.
    void panel()
    {
        CoConfig::setValue(QStringLiteral("Editor/Filter.TransformBack"),
                           QVariantMap{{QStringLiteral("brush"), reflectionFill(Qt::red)},
                                       {QStringLiteral("transparent"), false}});
        ColorPickDriver::PickEditor e(reflectionPhoto(60, 40));
        auto *panel = e.open<EditorPropertyReflection>("Reflection");
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return panel->currentImage().size() == QSize(60, 60) && !panel->isTaskRunning(); }));
        QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("refSize").toDouble(), 0.5);
        QCOMPARE(sent.value("refSlope").toDouble(), 1.2);
        QCOMPARE(sent.value("refPerspective").toDouble(), 0.0);
        const QRgb bottom = at(panel->currentImage(), 0, 59);
        QVERIFY2(qAlpha(bottom) == 255 && qRed(bottom) > 230, qPrintable(QString::number(bottom, 16)));

        panel->perspectiveBox()->setValue(30);
        panel->sizeBox()->setValue(100);
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("refPerspective").toDouble() == 0.3
                   && panel->lastActionProperty().value("refSize").toDouble() == 1.0 && !panel->isTaskRunning();
        }));
        const QSize turned = panel->currentImage().size();
        QVERIFY(turned.width() < 60 && turned.height() == 80);
        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive() && !e.area()->isWaiting(); }, 20000));
        QCOMPARE(e.undoCount(), steps + 1);
        QCOMPARE(e.area()->qImage().size(), turned);

        panel = e.open<EditorPropertyReflection>("Reflection");
        QVERIFY(panel);
        QCOMPARE(panel->perspectiveBox()->value(), 0.0);
        panel->backgroundButton()->transparentButton()->click();
        QVERIFY(panel->backgroundButton()->transparent());
        QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning(); }));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), steps + 1);
        QCOMPARE(CoConfig::mapValue(QStringLiteral("Editor/Filter.TransformBack")).value("transparent").toBool(),
                 true);
    }
};

LV_TEST_CLASS(TstReflection)
#include "tst_reflection.moc"
