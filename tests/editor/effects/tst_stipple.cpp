// The stipple effect: the size it stipples at and the dots it asks for, the dot
// scale, the kept dots that only repaint, colour, opacity, the kernel's parallel
// step, the clearing of the kept dots during a run, and the panel driven from the
// tool catalogue.
#include "EditorTabDoubles.h"
#include "../adjust/WorkerHarness.h"
#include "../kernels/sheet/SheetPhoto.h"

#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyStipple.h"
#include "EditorSideFrame.h"
#include "FilterStippleWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "HistoryManager.h"
#include "Stippler.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPainter>
#include <QSemaphore>

#include <atomic>
#include <cmath>
#include <memory>

using namespace EditorTest;

namespace StippleTest {

// Dark shapes on white, with a red and a blue half: dots of many sizes and two colours.
QImage stipplePhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 0, 0));
    painter.drawEllipse(QRectF(w * 0.05, h * 0.1, w * 0.35, h * 0.8));
    painter.setBrush(QColor(0, 0, 180));
    painter.drawRect(QRectF(w * 0.6, h * 0.2, w * 0.3, h * 0.6));
    return image;
}

QImage stippled(FilterStippleWorker &worker, const QImage &photo, const QVariantMap &parameters)
{
    FilterWorkerControllerHolder holder(3);
    return WorkerHarness::process(holder, &worker, photo, parameters).image;
}

bool samePositions(const std::vector<StipplePoint> &a, const std::vector<StipplePoint> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].radius != b[i].radius)
            return false;
    return true;
}

// One step of the stippler at handle through the "Stipple" kernel over the rows of grid.
class KernelStepWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &, const QVariantMap &, int, int) override
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Stipple");
        req.setImages(grid, grid);
        runThreadWorkerY(&req, {{QStringLiteral("handle"), QVariant::fromValue(handle)}}, true, 0, 100);
        return grid;
    }
    QImage grid;
    void *handle = nullptr;
};

// Holds a run at the start of its drawing until the test lets it go.
class HeldStippleWorker : public FilterStippleWorker
{
public:
    void drawStipple(void *handle, QImage &result, const QVariantMap &parameters, int scaledWidth, int scaledHeight,
                     int progressStart, int progressEnd) override
    {
        if (hold) {
            entered.release();
            go.acquire();
        }
        FilterStippleWorker::drawStipple(handle, result, parameters, scaledWidth, scaledHeight, progressStart,
                                         progressEnd);
    }
    std::atomic<bool> hold{false};
    QSemaphore entered;
    QSemaphore go;
};

// The stipple panel that notes every result it shows.
class ShownStipple : public EditorPropertyStipple
{
public:
    using EditorPropertyStipple::EditorPropertyStipple;
    QList<QImage> shown;

protected:
    void onFilterFinished(const QImage &image, ActionProperty &property, int result) override
    {
        shown.append(image);
        EditorPropertyStipple::onFilterFinished(image, property, result);
    }
};

// The basic mode in an editor tab with a photo, its Stipple tool noting results.
struct StippleEditor
{
    explicit StippleEditor(const QImage &photo)
    {
        constructor = EditorPropertyFactory::constructor(kId);
        titleKey = EditorPropertyFactory::titleKey(kId);
        EditorPropertyFactory::remove(kId);
        EditorPropertyFactory::add(kId, titleKey, QStringLiteral("ShownStipple"),
                                   [this](EditorArea *area) -> EditorPropertyWidget * {
                                       panel = new ShownStipple(area);
                                       return panel;
                                   });
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        window->open(photo);
    }
    ~StippleEditor()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
        EditorPropertyFactory::remove(kId);
        EditorPropertyFactory::add(kId, titleKey, QStringLiteral("EditorPropertyStipple"), constructor);
    }
    bool open()
    {
        CoIconButton *button = window->area()->sideFrame()->toolButton(kId);
        if (!button || button->isHidden())
            return false;
        button->click();
        return LvTest::waitFor([&] { return panel && panel->isActive() && !panel->shown.isEmpty(); }, 20000);
    }
    // Runs after a user action until one more result is shown.
    bool nextShown(int before) { return LvTest::waitFor([&] { return panel->shown.size() > before; }, 20000); }

    const QString kId = QStringLiteral("Stipple");
    QString titleKey;
    EditorPropertyFactory::Constructor constructor;
    ShownStipple *panel = nullptr;
    std::unique_ptr<Window> window;
};

void clickBox(QAbstractButton *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

} // namespace StippleTest

using namespace StippleTest;

class TstStipple : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void sizesAndCounts_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(1024, 768) << QList<int>{10000, 20000, 40000};
        QTest::newRow("4096 x 3072") << QSize(4096, 3072) << QSize(1024, 768) << QList<int>{10000, 20000, 40000};
        QTest::newRow("3000 x 2000") << QSize(3000, 2000) << QSize(1024, 683) << QList<int>{8000, 17000, 35000};
        QTest::newRow("2000 x 3000") << QSize(2000, 3000) << QSize(683, 1024) << QList<int>{8000, 17000, 35000};
        QTest::newRow("2048 x 2048") << QSize(2048, 2048) << QSize(1024, 1024) << QList<int>{13000, 26000, 53000};
        QTest::newRow("300 x 200") << QSize(300, 200) << QSize(300, 200) << QList<int>{1000, 1000, 3000};
        QTest::newRow("1 x 1") << QSize(1, 1) << QSize(1, 1) << QList<int>{1000, 1000, 1000};
    }
    void sizesAndCounts()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, picture);
        QFETCH(QList<int>, counts);
        QCOMPARE(FilterStippleWorker::stippleSize(photo), picture);
        for (int detail = 0; detail < 3; ++detail)
            QCOMPARE(int(FilterStippleWorker::stippleCountFor(detail, picture)), counts[detail]);
        QCOMPARE(FilterStippleWorker::stippleCountFor(3, picture), 0u);
    }

    void dotScale_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1 << 0.51;
        QTest::newRow("50") << 50 << 1.0;
        QTest::newRow("51") << 51 << 1.04;
        QTest::newRow("75") << 75 << 2.0;
        QTest::newRow("100") << 100 << 3.0;
    }
    void dotScale()
    {
        QFETCH(int, radius);
        QFETCH(double, scale);
        QVERIFY(std::fabs(FilterStippleWorker::dotScale(radius) - scale) < 1e-6);
    }

    // Two workers give the same dots; a second run with another radius or colour
    // keeps them (and paints other pixels); colour off paints only greys.
    void keptDotsOnlyRepaint()
    {
        const QImage photo = stipplePhoto(300, 200);
        FilterStippleWorker worker;
        const QImage first = stippled(worker, photo, {{"detail", 1}, {"radius", 50}, {"usecolor", true}});
        QCOMPARE(first.size(), photo.size());
        QCOMPARE(worker.stippleCount(), 1000u);
        const auto dots = worker.keptStipples();
        QCOMPARE(int(dots.size()), 1000);

        FilterStippleWorker other;
        QCOMPARE(stippled(other, photo, {{"detail", 1}, {"radius", 50}, {"usecolor", true}}), first);
        QVERIFY(samePositions(other.keptStipples(), dots));

        const QImage bigger = stippled(worker, photo, {{"detail", 1}, {"radius", 100}, {"usecolor", true}});
        QVERIFY(samePositions(worker.keptStipples(), dots));
        QVERIFY(bigger != first);
        const QImage black = stippled(worker, photo, {{"detail", 1}, {"radius", 50}, {"usecolor", false}});
        QVERIFY(samePositions(worker.keptStipples(), dots));
        bool anyDark = false;
        for (int y = 0; y < black.height(); ++y)
            for (int x = 0; x < black.width(); ++x) {
                const QRgb p = black.pixel(x, y);
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
                anyDark = anyDark || qRed(p) < 64;
            }
        QVERIFY(anyDark);

        // A new level places the dots anew once the kept ones are cleared.
        worker.clearHandle();
        QVERIFY(!worker.hasKeptDots());
        stippled(worker, photo, {{"detail", 2}, {"radius", 50}});
        QCOMPARE(worker.stippleCount(), 3000u);
    }

    // With colour each dot takes the picture's colour at its centre (at radius 50,
    // where dots kept apart do not overlap); the result is opaque white around the
    // dots whatever the source's alpha.
    void coloursAndOpacity()
    {
        QImage photo = stipplePhoto(300, 200);
        // The white around the shapes made transparent.
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                if (photo.pixel(x, y) == qRgb(255, 255, 255))
                    photo.setPixel(x, y, 0);
        QImage opaque = stipplePhoto(300, 200);
        FilterStippleWorker worker;
        const QImage out = stippled(worker, opaque, {{"detail", 1}, {"radius", 50}, {"usecolor", true}});
        int checked = 0;
        for (const StipplePoint &s : worker.keptStipples()) {
            if (s.radius < 2.f)
                continue;
            const QRgb want = opaque.pixel(int(s.x), int(s.y));
            if (want == qRgb(255, 255, 255))
                continue;
            // The pixel under the dot's centre (the dots spread a little beyond a plain stretch).
            const QRgb got = out.pixel(qBound(0, int(s.x * (300 + 600 / 960.0) / 300), 299),
                                       qBound(0, int(s.y * (200 + 400 / 540.0) / 200), 199));
            QVERIFY2(got == qRgb(s.red, s.green, s.blue) && (want == qRgb(200, 0, 0) || want == qRgb(0, 0, 180)),
                     qPrintable(QString("%1 at %2,%3").arg(got, 0, 16).arg(s.x).arg(s.y)));
            ++checked;
        }
        QVERIFY(checked > 100);

        FilterStippleWorker clear;
        const QImage fromTransparent = stippled(clear, photo, {{"detail", 0}, {"radius", 50}});
        QVERIFY(!fromTransparent.isNull());
        for (int y = 0; y < fromTransparent.height(); ++y)
            for (int x = 0; x < fromTransparent.width(); ++x)
                QCOMPARE(qAlpha(fromTransparent.pixel(x, y)), 255);
    }

    // The dots placed and painted in row bands, large ones crossing the bands' edges,
    // are the same at 1, 3 and 8 threads and on every run: the relaxation's steps end
    // at the same displacement, whatever the bands.
    void sameAtEveryThreadCount_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::addColumn<int>("radius");
        QTest::newRow("shapes, radius 50") << stipplePhoto(300, 200) << 50;
        QTest::newRow("shapes, radius 100") << stipplePhoto(300, 200) << 100;
        QTest::newRow("photo") << SheetPhoto::photo(240, 160, 12) << 50;
        QTest::newRow("odd size") << stipplePhoto(37, 23) << 50;
        QTest::newRow("one row") << stipplePhoto(61, 1) << 50;
    }
    void sameAtEveryThreadCount()
    {
        QFETCH(QImage, photo);
        QFETCH(int, radius);
        const QVariantMap parameters{{"detail", 2}, {"radius", radius}};
        QImage first;
        for (int threads : {1, 3, 8}) {
            FilterWorkerControllerHolder holder(threads);
            for (int round = 1; round <= 2; ++round) {
                FilterStippleWorker worker;
                const QImage out = WorkerHarness::process(holder, &worker, photo, parameters).image;
                QVERIFY(!out.isNull());
                if (first.isNull())
                    first = out;
                QVERIFY2(out == first, qPrintable(QStringLiteral("%1 threads, run %2").arg(threads).arg(round)));
            }
        }
    }

    // A page without darkness comes out white; one with four dark pixels finishes.
    void pagesWithLittleDarknessFinish()
    {
        FilterStippleWorker white;
        const QImage page = WorkerHarness::grey(120, 90, 255);
        QCOMPARE(stippled(white, page, {{"detail", 2}}), page);
        QCOMPARE(white.stippleCount(), 0u);

        QImage sparse = WorkerHarness::grey(120, 90, 255);
        for (const QPoint &p : {QPoint(3, 3), QPoint(60, 40), QPoint(100, 80), QPoint(10, 70)})
            sparse.setPixel(p, qRgb(0, 0, 0));
        FilterStippleWorker few;
        const QImage out = stippled(few, sparse, {{"detail", 1}});
        QCOMPARE(out.size(), sparse.size());
        QCOMPARE(few.stippleCount(), 1000u);
    }

    // The "Stipple" kernel's step over 1, 3 and 8 filter threads, twice each, moves
    // the dots as one distribute() on this thread does, and ends at the same average
    // displacement, to the bit.
    void kernelStepMatchesDistribute()
    {
        StipplingParameters p;
        p.image = stipplePhoto(120, 80);
        p.stippleCount = 1000;
        void *serial = create_stippler(&p);
        QImage grid(200, 5, QImage::Format_ARGB32_Premultiplied);
        std::vector<void *> parallel;
        for (int run = 0; run < 6; ++run)
            parallel.push_back(create_stippler(&p));
        for (int step = 0; step < 4; ++step) {
            stippler_distribute(serial);
            for (int run = 0; run < 6; ++run) {
                const int threads = QList<int>{1, 3, 8}.at(run / 2);
                FilterWorkerController controller(threads);
                QVERIFY(stippler_distributeInit(parallel[size_t(run)]));
                KernelStepWorker worker;
                worker.grid = grid;
                worker.handle = parallel[size_t(run)];
                controller.processImage(nullptr, &worker, grid, ActionProperty(QStringLiteral("step"), {}), 0, 0, 100);
                const float banded = stippler_getAverageDisplacement(parallel[size_t(run)]);
                const float whole = stippler_getAverageDisplacement(serial);
                QVERIFY2(banded == whole, qPrintable(QStringLiteral("%1 threads: %2, not %3")
                                                         .arg(threads)
                                                         .arg(double(banded), 0, 'g', 9)
                                                         .arg(double(whole), 0, 'g', 9)));
            }
        }
        std::vector<StipplePoint> a(1000), b(1000);
        stippler_getStipples(serial, a.data());
        for (void *handle : parallel) {
            stippler_getStipples(handle, b.data());
            for (size_t i = 0; i < a.size(); ++i)
                QVERIFY(a[i].x == b[i].x && a[i].y == b[i].y && a[i].radius == b[i].radius);
            destroy_stippler(handle);
        }
        destroy_stippler(serial);
    }

    // Clearing the kept dots while a run draws them frees nothing the run uses: the
    // run paints what an undisturbed run paints, and nothing stays kept after it,
    // whether the run placed the dots or reused kept ones.
    void clearingDuringARun()
    {
        const QImage photo = stipplePhoto(200, 150);
        FilterStippleWorker reference;
        const QVariantMap small{{"detail", 1}, {"radius", 30}};
        const QVariantMap large{{"detail", 1}, {"radius", 90}};
        const QImage wantSmall = stippled(reference, photo, small);
        const QImage wantLarge = stippled(reference, photo, large);

        HeldStippleWorker worker;
        FilterWorkerControllerHolder holder(3);
        for (bool reuse : {false, true}) {
            if (reuse)
                QCOMPARE(WorkerHarness::process(holder, &worker, photo, small).image, wantSmall);
            worker.hold = true;
            const WorkerHarness::Finished f = WorkerHarness::process(
                holder, &worker, photo, large, 0, 0, 100, [&](FilterProcessor &) {
                    QVERIFY(LvTest::waitFor([&] { return worker.entered.tryAcquire(); }, 20000));
                    worker.clearHandle();
                    QVERIFY(!worker.hasKeptDots());
                    worker.go.release();
                });
            worker.hold = false;
            QCOMPARE(f.image, wantLarge);
            QVERIFY2(!worker.hasKeptDots(), reuse ? "reused" : "placed");
        }
    }

    // The panel from the catalogue: mid detail in colour at first; the radius and
    // the colour box repaint the same dots, a new level places new ones; the
    // testing boxes show only when testing; Apply keeps one undo step.
    void panelFromTheCatalogue()
    {
        StippleEditor e(stipplePhoto(400, 300));
        QVERIFY(e.window->exposed);
        QVERIFY(e.open());
        ShownStipple *panel = e.panel;
        QCOMPARE(panel->detailGroup()->checkedId(), 1);
        QVERIFY(panel->colorBox()->isChecked());
        QVERIFY(panel->fixedRadiusBox()->isHidden());
        QVERIFY(panel->overlapBox()->isHidden());
        FilterStippleWorker *worker = panel->stippleWorker();
        QCOMPARE(worker->stippleCount(), 3000u);
        const auto dots = worker->keptStipples();

        int before = panel->shown.size();
        CoSlider *slider = panel->radiusBox()->sliderWidget();
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 9 / 10, slider->height() / 2));
        QVERIFY(e.nextShown(before));
        QVERIFY(panel->radiusBox()->value() > 60);
        QVERIFY(samePositions(worker->keptStipples(), dots));
        QVERIFY(panel->shown.last() != panel->shown.first());

        before = panel->shown.size();
        clickBox(panel->colorBox());
        QVERIFY(e.nextShown(before));
        QVERIFY(!panel->colorBox()->isChecked());
        QVERIFY(samePositions(worker->keptStipples(), dots));

        before = panel->shown.size();
        clickBox(panel->detailGroup()->button(2));
        QVERIFY(e.nextShown(before));
        QCOMPARE(worker->stippleCount(), 6000u);
        QVERIFY(!samePositions(worker->keptStipples(), dots));

        const int undo = e.window->area()->historyManager()->undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        QCOMPARE(e.window->area()->historyManager()->undoCount(), undo + 1);
        QVERIFY(!worker->hasKeptDots());
    }

    void testingBoxesWhenTesting()
    {
        CoSettings::setTesting(true);
        StippleEditor e(stipplePhoto(200, 150));
        const bool opened = e.open();
        CoSettings::setTesting(false);
        QVERIFY(opened);
        QVERIFY(!e.panel->fixedRadiusBox()->isHidden());
        QVERIFY(!e.panel->overlapBox()->isHidden());
        FilterStippleWorker *worker = e.panel->stippleWorker();
        const auto dots = worker->keptStipples();
        const int before = e.panel->shown.size();
        clickBox(e.panel->overlapBox());
        QVERIFY(e.nextShown(before));
        QVERIFY(!samePositions(worker->keptStipples(), dots));
    }
};

LV_TEST_CLASS(TstStipple)
#include "tst_stipple.moc"
