// The colour emphasis tool: the saturation table per degree of hue, the worker's
// pixels, mask images and copies, and the panel in an editor tab picked on the
// canvas, through swatches and with the mask.
#include "ColorPickDriver.h"
#include "WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "ColorFixtures.h"
#include "CoColorPicker.h"
#include "CoSliderBox.h"
#include "EditorMaskSource.h"
#include "EditorPropertyColorEmphasis.h"
#include "FilterColorEmphasisWorker.h"

#include <QAbstractButton>
#include <QFrame>

#include <cmath>

using ColorPickDriver::PickEditor;
using KernelHarness::at;

namespace {

const QRgb kEmphasisRed = qRgb(200, 100, 100);
const QRgb kEmphasisCyan = qRgb(0, 255, 255);

QVariantMap emphasis(const QVariantList &colors, double tolerance = 20, double in = 0.3, double out = -1.0)
{
    return {{QStringLiteral("colorList"), colors},
            {QStringLiteral("tolerance"), tolerance},
            {QStringLiteral("saturationIn"), in},
            {QStringLiteral("saturationOut"), out}};
}

QImage emphasisRow(const QList<QRgb> &pixels)
{
    QImage image(pixels.size(), 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < pixels.size(); ++x)
        KernelHarness::setAt(image, x, 0, pixels[x]);
    return image;
}

// Whole degrees of the table that differ from the background change.
QList<int> emphasisChosen(const double *table, double out)
{
    QList<int> hues;
    for (int h = 0; h < 360; ++h)
        if (table[h] != out)
            hues << h;
    return hues;
}

// The photo of the panel tests: greys, with a reddish pixel, a cyan one and the
// three primaries and yellow in the first row.
QImage emphasisPhoto()
{
    QImage image = WorkerHarness::grey(40, 30, 90);
    const QRgb row[] = {kEmphasisRed, kEmphasisCyan, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                        qRgb(255, 255, 0)};
    for (int x = 0; x < 6; ++x)
        KernelHarness::setAt(image, x, 0, row[x]);
    return image;
}

bool emphasisGrey(QRgb p)
{
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
}

} // namespace

class TstColorEmphasis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // The defaults around hue 0: +30 % within ten degrees, a ramp to -100 % twenty
    // degrees away on both sides; tolerance 0 and 1 choose one degree; later
    // colours' cores overwrite, greys are not counted.
    void saturationTable()
    {
        double table[360];
        QCOMPARE(FilterColorEmphasisWorker::saturationTable({kEmphasisRed}, 20, 0.3, -1, table), 1);
        struct Factor
        {
            int hue;
            double change;
        };
        for (const Factor &f : {Factor{0, 0.3}, Factor{10, 0.3}, Factor{350, 0.3}, Factor{11, 0.17},
                                Factor{349, 0.17}, Factor{20, -1}, Factor{340, -1}, Factor{180, -1}})
            QVERIFY2(std::abs(table[f.hue] - f.change) < 1e-9, qPrintable(QString::number(f.hue)));
        for (int tolerance : {0, 1}) {
            QCOMPARE(FilterColorEmphasisWorker::saturationTable({qRgb(0, 0, 255)}, tolerance, 0.3, -1, table), 1);
            QCOMPARE(emphasisChosen(table, -1), QList<int>{240});
        }
        QCOMPARE(FilterColorEmphasisWorker::saturationTable({qRgb(9, 9, 9), qRgb(200, 200, 200)}, 20, 0.3, -1, table),
                 0);
        QCOMPARE(emphasisChosen(table, -1), QList<int>());
        // Hue 0 and hue 15 with tolerance 30: the second ramp starts from what the
        // first left at its edge, and its core overwrites the first's.
        QCOMPARE(FilterColorEmphasisWorker::saturationTable({qRgb(255, 0, 0), qRgb(255, 64, 0)}, 30, 0.5, -0.5,
                                                            table),
                 2);
        QCOMPARE(table[15], 0.5);
        QVERIFY(table[40] > -0.5 && table[40] < 0.5);
    }

    // Opaque pixels with the defaults: the picked hue gets factor 1.3, cyan factor 0;
    // greys stay; alpha 0 stays 0 and channels never pass alpha.
    void pixels()
    {
        const QImage src = emphasisRow({kEmphasisRed, kEmphasisCyan, qRgb(77, 77, 77), 0u, qRgba(60, 20, 10, 64)});
        FilterColorEmphasisWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, emphasis({kEmphasisRed}));
        QCOMPARE(at(out, 0, 0), qRgb(223, 93, 93));
        QCOMPARE(at(out, 1, 0), qRgb(200, 200, 200));
        QCOMPARE(at(out, 2, 0), qRgb(77, 77, 77));
        QCOMPARE(at(out, 3, 0), 0u);
        const QRgb half = at(out, 4, 0);
        QCOMPARE(qAlpha(half), 64);
        QVERIFY(qRed(half) <= 64 && qGreen(half) <= 64 && qBlue(half) <= 64);
    }

    // A grey pick (or a list without any colour) is an exact copy: no kernel runs and
    // no mask image is made. Only the first 360 colours of a list count.
    void copiesWithoutColour_data()
    {
        QTest::addColumn<QVariantList>("colors");
        QTest::newRow("grey pick") << QVariantList{qRgb(120, 120, 120)};
        QTest::newRow("empty list") << QVariantList();
        QVariantList many;
        for (int i = 0; i < 360; ++i)
            many << qRgb(i % 256, i % 256, i % 256);
        many << kEmphasisRed;
        QTest::newRow("a colour past the first 360") << many;
    }
    void copiesWithoutColour()
    {
        QFETCH(QVariantList, colors);
        const QImage src = KernelHarness::randomPremultiplied(17, 9, 4);
        ColorFixtures::KernelRecorder recorder({QStringLiteral("ColorEmphasis")});
        EditorMaskSource mask;
        QVariantMap parameters = emphasis(colors);
        parameters.insert(QStringLiteral("_maskSourcePtr"), QVariant::fromValue<void *>(&mask));
        parameters.insert(QStringLiteral("makeMaskSourceImage"), true);
        parameters.insert(QStringLiteral("makeMaskBitmapImage"), true);
        FilterColorEmphasisWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, parameters);
        QCOMPARE(KernelHarness::firstDifference(out, src), QString());
        QVERIFY(recorder.runs().isEmpty());
        QVERIFY(mask.sourceImage().isNull() && mask.bitmapImage().isNull());
    }

    // The mask run: every coloured pixel takes the foreground change, the mask source
    // the background change, and the bitmap is 255 exactly on the chosen hues.
    void maskImages()
    {
        const QImage src = emphasisRow({kEmphasisRed, kEmphasisCyan, qRgb(77, 77, 77), qRgb(200, 118, 100)});
        EditorMaskSource mask;
        QVariantMap parameters = emphasis({kEmphasisRed});
        parameters.insert(QStringLiteral("_maskSourcePtr"), QVariant::fromValue<void *>(&mask));
        parameters.insert(QStringLiteral("saturationInAll"), true);
        parameters.insert(QStringLiteral("makeMaskSourceImage"), true);
        parameters.insert(QStringLiteral("makeMaskBitmapImage"), true);
        FilterColorEmphasisWorker worker;
        const QImage out = KernelHarness::runWorker(worker, src, parameters);
        const QImage background = KernelHarness::runWorker(worker, src, emphasis({kEmphasisRed}, 0, -1, -1));
        const QImage foreground = KernelHarness::runWorker(worker, src, emphasis({kEmphasisRed}, 180, 0.3, 0.3));
        QCOMPARE(KernelHarness::firstDifference(out, foreground), QString());
        QCOMPARE(KernelHarness::firstDifference(mask.sourceImage(), background), QString());
        QCOMPARE(mask.bitmapImage().format(), QImage::Format_Alpha8);
        const uchar expected[] = {255, 0, 0, 255};
        for (int x = 0; x < 4; ++x)
            QCOMPARE(mask.bitmapImage().constScanLine(0)[x], expected[x]);
    }

    // The panel: nothing chosen until a press on the photo picks; the pick runs with
    // the defaults; a press outside the photo does nothing; the magnifier follows the
    // pointer and hides when it leaves the view.
    void pickOnTheCanvas()
    {
        PickEditor e(emphasisPhoto());
        auto *panel = e.open<EditorPropertyColorEmphasis>("ColorEmphasis");
        QVERIFY(panel);
        QVERIFY(!(panel->flags() & EditorPropertyWidget::ViewCompareFlag));
        for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()})
            QVERIFY(!b->isEnabled());
        QVERIFY(!panel->toleranceBox()->isEnabled() && !panel->saturationFrame()->isEnabled());
        QVERIFY(!e.maskFrame(panel)->isEnabled());
        QVERIFY(panel->modeButton(0)->isChecked() && panel->modeButton(13)->isEnabled());

        const QPoint outside = e.viewPoint(QPoint(-3, -3));
        e.press(outside);
        QTest::qWait(200);
        QCOMPARE(e.finishedRuns(), 0);

        e.move(e.viewPoint(QPoint(0, 0)));
        QVERIFY(e.area()->colorMagnifier()->isVisible());
        e.leaveView();
        QVERIFY(!e.area()->colorMagnifier()->isVisible());

        e.pick(QPoint(0, 0));
        QVERIFY(e.runsFinished(1));
        QCOMPARE(panel->pickedColor(), kEmphasisRed);
        QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value("colorList").toList(), QVariantList{kEmphasisRed});
        QCOMPARE(sent.value("tolerance").toDouble(), 20.0);
        QCOMPARE(sent.value("saturationIn").toDouble(), 0.3);
        QCOMPARE(sent.value("saturationOut").toDouble(), -1.0);
        QCOMPARE(at(panel->currentImage(), 0, 0), qRgb(223, 93, 93));
        QCOMPARE(at(panel->currentImage(), 1, 0), qRgb(200, 200, 200));
        for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()})
            QVERIFY(b->isEnabled());
        QVERIFY(panel->toleranceBox()->isEnabled() && panel->saturationFrame()->isEnabled());
        QVERIFY(e.maskFrame(panel)->isEnabled());

        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive() && !e.area()->isWaiting(); }, 20000));
        QCOMPARE(e.undoCount(), steps + 1);
        const QImage applied = e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(at(applied, 0, 0), qRgb(223, 93, 93));
    }

    // The primaries swatch keeps red, green and blue and greys yellow; reset shows
    // the photo again, keeps the values and leaves only the mode buttons.
    void swatchesAndReset()
    {
        PickEditor e(emphasisPhoto());
        auto *panel = e.open<EditorPropertyColorEmphasis>("ColorEmphasis");
        QVERIFY(panel);
        panel->modeButton(0)->click();
        QTest::qWait(200);
        QCOMPARE(e.finishedRuns(), 0);
        panel->modeButton(13)->click();
        QVERIFY(e.runsFinished(1));
        QCOMPARE(panel->mode(), 13);
        const QImage out = panel->currentImage();
        for (int x : {2, 3, 4})
            QVERIFY2(!emphasisGrey(at(out, x, 0)), qPrintable(QString::number(x)));
        QVERIFY(emphasisGrey(at(out, 5, 0)));

        panel->modeButton(5)->click();
        QVERIFY(e.runsFinished(2));
        QCOMPARE(panel->lastActionProperty().value("colorList").toList(),
                 QVariantList{QColor::fromHsv(120, 255, 255).rgba()});
        panel->foregroundBox()->setValue(-40);
        QVERIFY(e.runsFinished(3));

        panel->resetButton()->click();
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), e.photo), QString());
        for (QAbstractButton *b : {panel->compareButton(), panel->resetButton(), panel->applyButton()})
            QVERIFY(!b->isEnabled());
        QVERIFY(!panel->toleranceBox()->isEnabled() && !panel->saturationFrame()->isEnabled());
        QVERIFY(!e.maskFrame(panel)->isEnabled());
        QVERIFY(panel->modeButton(0)->isChecked());
        QCOMPARE(panel->foregroundBox()->value(), -40.0);
        QCOMPARE(panel->toleranceBox()->value(), 20.0);
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }

    // Switching the mask on runs with the hue bitmap: the mask starts from the picked
    // hues, the top frame and reset are off; the kept action rebuilds the mask source
    // and never the bitmap. Switching off runs again and gives the top frame back.
    void maskFromTheHues()
    {
        PickEditor e(emphasisPhoto());
        auto *panel = e.open<EditorPropertyColorEmphasis>("ColorEmphasis");
        QVERIFY(panel);
        {
            GraphicsView *v = e.area()->graphicsView();
            const QPoint vp = e.viewPoint(QPoint(0, 0));
            qWarning() << "DEBUG" << vp << panel->mapSceneToImage(v->mapToScene(vp)) << e.area()->previewItem()->boundingRect()
                       << e.area()->previewItem()->scenePos() << e.area()->previewItem()->isVisible() << v->zoom() << v->viewport()->size();
        }
        e.pick(QPoint(0, 0));
        QVERIFY(e.runsFinished(1));
        QCOMPARE(panel->lastActionProperty().value("makeMaskSourceImage"), QVariant(true));
        EditorMaskControlFrame *mask = e.maskFrame(panel);
        mask->enableTextButton()->click();
        QVERIFY(panel->isMaskActivated());
        QVERIFY(e.runsFinished(2));
        QVERIFY(!panel->topFrame()->isEnabled());
        QVERIFY(!panel->resetButton()->isEnabled());
        const QVariantMap kept = panel->lastActionProperty().parameters();
        QCOMPARE(kept.value("makeMaskSourceImage"), QVariant(true));
        QCOMPARE(kept.value("saturationInAll"), QVariant(true));
        QVERIFY(!kept.contains("makeMaskBitmapImage"));
        const QImage bitmap = panel->maskSource()->bitmapImage();
        QCOMPARE(bitmap.size(), e.photo.size());
        QCOMPARE(bitmap.constScanLine(0)[0], uchar(255));
        QCOMPARE(bitmap.constScanLine(0)[1], uchar(0));
        QCOMPARE(bitmap.constScanLine(5)[5], uchar(0));
        // Every coloured pixel takes the foreground change under the mask.
        QCOMPARE(at(panel->currentImage(), 1, 0), qRgb(0, 255, 255));

        mask->enableButton()->click();
        QVERIFY(!panel->isMaskActivated());
        QVERIFY(e.runsFinished(3));
        QVERIFY(panel->topFrame()->isEnabled());
        QVERIFY(panel->resetButton()->isEnabled());
        QCOMPARE(at(panel->currentImage(), 1, 0), qRgb(200, 200, 200));
    }
};

LV_TEST_CLASS(TstColorEmphasis)
#include "tst_coloremphasis.moc"
