// The lens-correction and chromatic-aberration tools: the worker's chain of
// colour, distortion and tilt passes, its cache of the geometric result (a fill
// change reuses it, another picture of the same size does not), the panel with its
// crop list, background and rotation, the guide grid that follows the preview and
// hides while comparing, and the fringe worker's passes and progress.
#include "../adjust/ColorPickDriver.h"
#include "../adjust/WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorLensCorrectionItem.h"
#include "EditorPropertyChromaticAberration.h"
#include "EditorPropertyLensCorrection.h"
#include "FilterChromaticAberrationWorker.h"
#include "FilterLensCorrectionWorker.h"
#include "FilterPerspectiveWorker.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QSignalSpy>

using KernelHarness::at;

namespace LensTest {

QImage lensPhoto(int w, int h, quint32 seed = 7)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * 3 + seed) % 256));
    return image;
}

QString lensFill(const QColor &color, int opacity = 255)
{
    return CoBrush(color, QString(), opacity).save();
}

QVariantMap lens(double distortion, double x = 0, double y = 0, double angle = 0, bool crop = true,
                 bool keep = true, const QString &fill = QString())
{
    return {{QStringLiteral("size"), 0.0},
            {QStringLiteral("distortion"), distortion},
            {QStringLiteral("perspectiveX"), x},
            {QStringLiteral("perspectiveY"), y},
            {QStringLiteral("angle"), angle},
            {QStringLiteral("crop"), crop},
            {QStringLiteral("keepOriginalSize"), keep},
            {QStringLiteral("backgroundBrush"), fill.isEmpty() ? lensFill(Qt::black, 0) : fill}};
}

// Progress within 0..100, never going back.
bool steadyProgress(const QList<int> &progress)
{
    for (int i = 0; i < progress.size(); ++i)
        if (progress[i] < 0 || progress[i] > 100 || (i && progress[i] < progress[i - 1]))
            return false;
    return true;
}

QImage kernelRun(const QString &kernel, const QImage &src, const QVariantMap &band, const QImage &start = QImage())
{
    FilterWorkerController controller(3);
    return KernelHarness::run(controller, kernel, FilterParamSpec::Bands::Rows, src, band, start);
}

} // namespace LensTest

using namespace LensTest;

class TstLensCorrection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // The chain: the fringe passes, then the distortion into a cleared picture,
    // then the perspective worker's lens model with crop and keep-size.
    void chain()
    {
        const QImage src = lensPhoto(120, 90);
        FilterLensCorrectionWorker worker;
        QVariantMap p = lens(0);
        p.insert(QStringLiteral("redcyan"), 30);
        p.insert(QStringLiteral("blueyellow"), -20);
        FilterChromaticAberrationWorker fringes;
        const QImage fringed = KernelHarness::runWorker(fringes, src, p);
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, src, p), fringed), QString());

        QImage cleared(src.size(), QImage::Format_ARGB32_Premultiplied);
        cleared.fill(Qt::transparent);
        const QImage distorted = kernelRun(QStringLiteral("Distortion"), src,
                                           {{QStringLiteral("amount"), -40}, {QStringLiteral("crop"), true}}, cleared);
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, src, lens(-40)), distorted), QString());

        QVariantMap tilt = lens(-40, 0.3, -0.2);
        QVariantMap lensModel = tilt;
        lensModel.insert(QStringLiteral("p_mode"), 1);
        lensModel.remove(QStringLiteral("backgroundBrush"));
        FilterPerspectiveWorker perspective;
        const QImage expected = KernelHarness::runWorker(perspective, distorted, lensModel);
        const QImage out = KernelHarness::runWorker(worker, src, tilt);
        QCOMPARE(out.size(), src.size());
        QCOMPARE(KernelHarness::firstDifference(out, expected), QString());

        // Everything at 0: the photo itself.
        QCOMPARE(KernelHarness::firstDifference(KernelHarness::runWorker(worker, src, lens(0)), src), QString());
    }

    // A fill change on the same picture reuses the geometric result (no kernel
    // reports progress) and repaints only the fill; a replay of the same correction
    // on another picture of the same size computes again.
    void cache()
    {
        const QImage src = lensPhoto(160, 120);
        FilterWorkerControllerHolder holder(3);
        FilterLensCorrectionWorker worker;
        WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, src, lens(-40, 0.3, 0, 0, false, false));
        QCOMPARE(f.result, 0);
        QVERIFY(!f.progress.isEmpty());
        const QImage clear = f.image;
        // The tilt leaves the corner at the top right empty.
        const QPoint empty(clear.width() - 2, 1);
        QCOMPARE(qAlpha(at(clear, empty.x(), empty.y())), 0);

        f = WorkerHarness::process(holder, &worker, src,
                                   lens(-40, 0.3, 0, 0, false, false, lensFill(QColor(0, 200, 0))));
        QVERIFY2(f.progress.isEmpty(), qPrintable(QString::number(f.progress.size())));
        QCOMPARE(at(f.image, empty.x(), empty.y()), qRgb(0, 200, 0));
        QCOMPARE(at(f.image, 80, 60), at(clear, 80, 60));

        const QImage other = lensPhoto(160, 120, 99);
        f = WorkerHarness::process(holder, &worker, other, lens(-40, 0.3, 0, 0, false, false));
        QVERIFY(!f.progress.isEmpty());
        FilterLensCorrectionWorker fresh;
        QCOMPARE(KernelHarness::firstDifference(f.image, KernelHarness::runWorker(fresh, other,
                                                                                  lens(-40, 0.3, 0, 0, false, false))),
                 QString());

        // reset empties the cache.
        worker.reset(QVariant());
        f = WorkerHarness::process(holder, &worker, other, lens(-40, 0.3, 0, 0, false, false));
        QVERIFY(!f.progress.isEmpty());
    }

    // The fringe worker: one blue-yellow pass over the whole range; both passes
    // over a half each, blue-yellow on the red-cyan result; both 0 run nothing;
    // stored fractions are truncated.
    void aberrationPasses()
    {
        const QImage src = lensPhoto(90, 200);
        FilterWorkerControllerHolder holder(3);
        FilterChromaticAberrationWorker worker;
        const QVariantMap blueOnly{{QStringLiteral("redcyan"), 0.0}, {QStringLiteral("blueyellow"), 40.0}};
        WorkerHarness::Finished f = WorkerHarness::process(holder, &worker, src, blueOnly);
        const QImage blue = kernelRun(QStringLiteral("ColorAberration"), src, {{QStringLiteral("blueyellow"), 40}});
        QCOMPARE(KernelHarness::firstDifference(f.image, blue), QString());
        QVERIFY(steadyProgress(f.progress));
        QVERIFY2(!f.progress.isEmpty() && f.progress.first() < 40 && f.progress.last() == 100,
                 qPrintable(QString::number(f.progress.value(0))));

        const QVariantMap both{{QStringLiteral("redcyan"), -30.0}, {QStringLiteral("blueyellow"), 40.0}};
        f = WorkerHarness::process(holder, &worker, src, both);
        const QImage red = kernelRun(QStringLiteral("ColorAberration"), src, {{QStringLiteral("redcyan"), -30}});
        const QImage chained = kernelRun(QStringLiteral("ColorAberration"), red, {{QStringLiteral("blueyellow"), 40}});
        QCOMPARE(KernelHarness::firstDifference(f.image, chained), QString());
        QVERIFY(KernelHarness::firstDifference(f.image, blue) != QString());
        QVERIFY(steadyProgress(f.progress));
        QVERIFY(f.progress.first() < 25 && f.progress.last() == 100);
        bool firstHalf = false, secondHalf = false;
        for (int v : f.progress) {
            firstHalf |= v > 0 && v <= 50;
            secondHalf |= v > 50 && v < 100;
        }
        QVERIFY(firstHalf && secondHalf);

        for (const QVariantMap &none : {QVariantMap{{QStringLiteral("redcyan"), 0}, {QStringLiteral("blueyellow"), 0}},
                                        QVariantMap{{QStringLiteral("redcyan"), -0.5}, {QStringLiteral("blueyellow"), 0.9}}}) {
            f = WorkerHarness::process(holder, &worker, src, none);
            QCOMPARE(KernelHarness::firstDifference(f.image, src), QString());
            QVERIFY(f.progress.isEmpty());
        }
    }

    // The panel: fresh start, the crop list with its background, the rotation
    // slider, apply at full size.
    void panel()
    {
        CoConfig::setValue(QStringLiteral("Editor/Filter.TransformBack"),
                           QVariantMap{{QStringLiteral("brush"), lensFill(Qt::blue)},
                                       {QStringLiteral("transparent"), false}});
        const QImage photo = lensPhoto(2000, 1600);
        ColorPickDriver::PickEditor e(photo);
        auto *panel = e.open<EditorPropertyLensCorrection>("LensCorrection");
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !panel->lastActionProperty().parameters().isEmpty() && !e.area()->isWaiting(); }));
        for (CoSliderBox *box : {panel->distortionBox(), panel->verticalBox(), panel->horizontalBox(),
                                 panel->rotationBox()})
            QCOMPARE(box->value(), 0.0);
        QCOMPARE(panel->cropBox()->currentIndex(), 2);
        QVERIFY(panel->gridBox()->isChecked());
        QVERIFY(panel->gridItem()->isVisible());
        QVERIFY(panel->gridItem()->scene());
        QVERIFY(panel->backgroundButton()->isHidden());
        QVERIFY(!panel->applyButton()->isEnabled());
        QVERIFY(panel->isPreviewScaled());
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), panel->sourceImage()), QString());
        // The grid covers the photo in photo pixels, centred on the origin.
        QCOMPARE(panel->gridItem()->rect(), QRectF(-1000, -800, 2000, 1600));

        // "none": the fill shows and the whole tilted picture is kept.
        panel->cropBox()->setCurrentIndex(0);
        QVERIFY(panel->backgroundButton()->isVisible());
        panel->horizontalBox()->setValue(50);
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("perspectiveX").toDouble() == 0.5 && !e.area()->isWaiting();
        }));
        QVariantMap sent = panel->lastActionProperty().parameters();
        QVERIFY(!sent.value("crop").toBool() && !sent.value("keepOriginalSize").toBool());
        CoBrush fill;
        fill.restore(sent.value("backgroundBrush").toString());
        QCOMPARE(fill.opacity(), 255);
        const QImage whole = panel->currentImage();
        QVERIFY(whole.width() > panel->sourceImage().width() && whole.height() > panel->sourceImage().height());
        QCOMPARE(at(whole, whole.width() - 2, 1), qRgb(0, 0, 255));
        QVERIFY(panel->applyButton()->isEnabled());
        // The grid follows the preview, in photo pixels.
        QVERIFY(qAbs(panel->gridItem()->rect().width() - whole.width() / panel->imageScaleX()) <= 1);
        QVERIFY(qAbs(panel->gridItem()->rect().height() - whole.height() / panel->imageScaleY()) <= 1);
        QVERIFY(panel->gridItem()->rect().width() > 2000);

        // The transparent toggle changes the fill alone: the panel's run takes the
        // geometric result from the cache, no kernel reports progress.
        QSignalSpy progress(panel->filterProcessor(), &FilterProcessor::progressChanged);
        panel->backgroundButton()->transparentButton()->click();
        QVERIFY(LvTest::waitFor([&] {
            CoBrush sentFill;
            sentFill.restore(panel->lastActionProperty().value("backgroundBrush").toString());
            return sentFill.opacity() == 0 && !e.area()->isWaiting();
        }));
        QCOMPARE(progress.count(), 0);
        QCOMPARE(qAlpha(at(panel->currentImage(), whole.width() - 2, 1)), 0);
        QCOMPARE(at(panel->currentImage(), whole.width() / 2, whole.height() / 2),
                 at(whole, whole.width() / 2, whole.height() / 2));

        // "crop": the fill is hidden and sent transparent.
        panel->cropBox()->setCurrentIndex(1);
        QVERIFY(panel->backgroundButton()->isHidden());
        QVERIFY(LvTest::waitFor([&] { return panel->lastActionProperty().value("crop").toBool() && !e.area()->isWaiting(); }));
        fill.restore(panel->lastActionProperty().value("backgroundBrush").toString());
        QCOMPARE(fill.opacity(), 0);

        // Keep-size with the rotation slider at 100: 10 degrees, the photo's size.
        panel->cropBox()->setCurrentIndex(2);
        panel->horizontalBox()->setValue(0);
        panel->rotationBox()->setValue(100);
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("angle").toDouble() == 10.0
                   && panel->lastActionProperty().value("perspectiveX").toDouble() == 0 && !e.area()->isWaiting();
        }));
        QCOMPARE(panel->currentImage().size(), panel->sourceImage().size());
        QVERIFY(panel->applyButton()->isEnabled());
        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive() && !e.area()->isWaiting(); }, 30000));
        QCOMPARE(e.undoCount(), steps + 1);
        QCOMPARE(e.area()->qImage().size(), photo.size());
        QVERIFY(!panel->gridItem()->scene());
        // The fill as left, written back after the apply.
        QCOMPARE(CoConfig::mapValue(QStringLiteral("Editor/Filter.TransformBack")).value("transparent").toBool(),
                 true);
    }

    // A correction that the preview can show but whose full-size result would pass
    // the image layer's limit: the apply fails, the photo and the history stay as
    // they were and the panel stays open.
    void oversizedApplyFails()
    {
        QImage photo(4100, 4100, QImage::Format_ARGB32_Premultiplied);
        photo.fill(QColor(90, 120, 150));
        ColorPickDriver::PickEditor e(photo);
        photo = QImage();
        auto *panel = e.open<EditorPropertyLensCorrection>("LensCorrection");
        QVERIFY(panel);
        QVERIFY(panel->isPreviewScaled());
        panel->cropBox()->setCurrentIndex(0);
        panel->horizontalBox()->setValue(100);
        panel->verticalBox()->setValue(100);
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("perspectiveY").toDouble() == 1.0 && !e.area()->isWaiting();
        }));
        QVERIFY(panel->currentImage().width() > 3 * panel->sourceImage().width());
        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isFinalRun() && !e.area()->isWaiting(); }, 30000));
        QVERIFY(EditorTest::toastShows(QObject::tr("editor/applyfailed")));
        QVERIFY(panel->isActive());
        QCOMPARE(e.undoCount(), steps);
        QCOMPARE(e.area()->qImage().size(), QSize(4100, 4100));
    }

    // The grid hides while compare is held and when its box is off.
    void gridAndCompare()
    {
        ColorPickDriver::PickEditor e(lensPhoto(300, 200));
        auto *panel = e.open<EditorPropertyLensCorrection>("LensCorrection");
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !e.area()->isWaiting(); }));
        QCOMPARE(panel->gridItem()->rect(), QRectF(-150, -100, 300, 200));
        panel->distortionBox()->setValue(-40);
        QVERIFY(LvTest::waitFor([&] { return panel->lastActionProperty().value("distortion").toInt() == -40 && !e.area()->isWaiting(); }));
        QAbstractButton *compare = panel->compareButton();
        QVERIFY(compare && compare->isEnabled());
        QTest::mousePress(compare, Qt::LeftButton);
        QVERIFY(!panel->gridItem()->isVisible());
        QTest::mouseRelease(compare, Qt::LeftButton);
        QVERIFY(panel->gridItem()->isVisible());
        panel->gridBox()->click();
        QVERIFY(!panel->gridBox()->isChecked());
        QVERIFY(!panel->gridItem()->isVisible());
        QTest::mousePress(compare, Qt::LeftButton);
        QTest::mouseRelease(compare, Qt::LeftButton);
        QVERIFY(!panel->gridItem()->isVisible());
        panel->gridBox()->click();
        QVERIFY(panel->gridItem()->isVisible());
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QVERIFY(!panel->gridItem()->scene());
    }

    // The grid's lines: seven light ones and seven grey ones beside them on each
    // axis, one screen pixel wide at the view's zoom, inside the grid's rectangle.
    void gridLines()
    {
        ColorPickDriver::PickEditor e(lensPhoto(400, 240));
        auto *panel = e.open<EditorPropertyLensCorrection>("LensCorrection");
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !e.area()->isWaiting(); }));
        EditorLensCorrectionItem *grid = panel->gridItem();
        QCOMPARE(grid->rect(), QRectF(-200, -120, 400, 240));
        panel->graphicsView()->setZoom(2);
        QCOMPARE(panel->graphicsView()->zoom(), 2.0);
        QImage canvas(800, 480, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            painter.scale(2, 2);
            painter.translate(200, 120);
            grid->paint(&painter, grid->boundingRect());
        }
        // Columns lit anywhere in a band of rows between two horizontal lines (the
        // dashes leave gaps, so a band of rows).
        auto litColumns = [&](int fromY, int toY) {
            QList<int> columns;
            for (int x = 0; x < canvas.width(); ++x)
                for (int y = fromY; y < toY; ++y)
                    if (qRed(at(canvas, x, y)) > 0) {
                        columns << x;
                        break;
                    }
            return columns;
        };
        // sy = (240 - 2) / 8: the first horizontal lines near photo row 30.
        const QList<int> columns = litColumns(20, 50);
        QCOMPARE(columns.size(), 14);
        // Light then grey, one photo pixel (two screen pixels) apart.
        for (int i = 0; i < 14; i += 2) {
            QCOMPARE(columns[i + 1] - columns[i], 2);
            int light = 0, grey = 0;
            for (int y = 20; y < 50; ++y) {
                light = qMax(light, qRed(at(canvas, columns[i], y)));
                grey = qMax(grey, qRed(at(canvas, columns[i + 1], y)));
            }
            QVERIFY2(light > 140 && grey > 40 && grey < 100, qPrintable(QStringLiteral("%1 %2").arg(light).arg(grey)));
        }
        // The first light line runs from photo column 51 at the top to 50 at the
        // bottom (its ends truncated from 1 + (400 - 2) / 8 and one less).
        QVERIFY2(columns.first() >= 100 && columns.first() <= 102, qPrintable(QString::number(columns.first())));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }

    // The chromatic-aberration panel: off at 0 with the source as preview; a
    // fringe change runs at once and applies as one step.
    void aberrationPanel()
    {
        const QImage photo = lensPhoto(200, 150);
        ColorPickDriver::PickEditor e(photo);
        auto *panel = e.open<EditorPropertyChromaticAberration>("ChromaticAberration");
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return !e.area()->isWaiting(); }));
        QVERIFY(!panel->applyButton()->isEnabled());
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), photo), QString());
        QVERIFY(panel->isMaskEnabled());
        panel->redCyanBox()->setValue(50);
        QVERIFY(LvTest::waitFor([&] { return panel->lastActionProperty().value("redcyan").toDouble() == 50.0 && !e.area()->isWaiting(); }));
        QVERIFY(panel->applyButton()->isEnabled());
        const QImage expected = kernelRun(QStringLiteral("ColorAberration"), photo, {{QStringLiteral("redcyan"), 50}});
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), expected), QString());
        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive() && !e.area()->isWaiting(); }, 20000));
        QCOMPARE(e.undoCount(), steps + 1);
        QCOMPARE(KernelHarness::firstDifference(e.area()->qImage(), expected), QString());
    }
};

LV_TEST_CLASS(TstLensCorrection)
#include "tst_lenscorrection.moc"
