// The tilt-shift tool: the contrast stage's tone table (stored values out of range
// clamped), the size at which the blur runs and its radius, the whole chain keeping
// the sharp picture in the focus region; the panel opened from the catalogue with
// its two-stage previews (mode buttons and shape drags run nothing, the amount only
// the blur), the focus region where the preview showed it after apply, a replay
// of the applied entry; and a shape mask limiting another tool's apply.
#include "EditorTabDoubles.h"
#include "../adjust/WorkerHarness.h"
#include "../kernels/KernelHarness.h"
#include "../tool/MaskFixtures.h"

#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorGradientRubberBand.h"
#include "EditorMaskContext.h"
#include "EditorMaskControl.h"
#include "EditorMiniatureItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyMiniature.h"
#include "EditorSideFrame.h"
#include "FilterMaskWorker.h"
#include "FilterMiniatureWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerControllerHolder.h"
#include "GraphicsView.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QMutex>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>

using namespace EditorTest;

namespace MiniatureTest {

struct StageRun
{
    QString mode;
    bool post = false;
    QSize size;
    QVariantMap parameters;
};

// The real worker, noting every run it is handed.
class RecordingMiniatureWorker : public FilterMiniatureWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        {
            QMutexLocker lock(&mMutex);
            mRuns.append({parameters.value("mode").toString(), parameters.value("isPostProcessing").toBool(),
                          image.size(), parameters});
        }
        return FilterMiniatureWorker::processImage(image, parameters, start, end);
    }
    QList<StageRun> runs() const
    {
        QMutexLocker lock(&mMutex);
        return mRuns;
    }

private:
    mutable QMutex mMutex;
    QList<StageRun> mRuns;
};

class RecordedMiniature : public EditorPropertyMiniature
{
public:
    explicit RecordedMiniature(EditorArea *area)
        : EditorPropertyMiniature(area)
        , recorder(new RecordingMiniatureWorker)
    {
        setWorker(recorder);
    }
    RecordingMiniatureWorker *recorder;
};

// The basic mode in an editor tab with a photo, the tilt-shift panel recorded.
struct MiniatureEditor
{
    explicit MiniatureEditor(const QImage &picture)
        : photo(picture)
    {
        const QString id = QStringLiteral("Miniature");
        titleKey = EditorPropertyFactory::titleKey(id);
        className = EditorPropertyFactory::className(id);
        helpId = EditorPropertyFactory::helpId(id);
        constructor = EditorPropertyFactory::constructor(id);
        EditorPropertyFactory::remove(id);
        EditorPropertyFactory::add(id, titleKey, QStringLiteral("RecordedMiniature"),
                                   [this](EditorArea *area) -> EditorPropertyWidget * {
                                       panel = new RecordedMiniature(area);
                                       return panel;
                                   },
                                   helpId);
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        window->open(photo);
    }
    ~MiniatureEditor()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
        EditorPropertyFactory::remove(QStringLiteral("Miniature"));
        EditorPropertyFactory::add(QStringLiteral("Miniature"), titleKey, className, constructor, helpId);
    }
    EditorArea *area() const { return window->area(); }
    // The panel the catalogue's button opens, once both stages of its first preview showed.
    RecordedMiniature *open()
    {
        CoIconButton *button = area()->sideFrame()->toolButton(QStringLiteral("Miniature"));
        if (!button || button->isHidden())
            return nullptr;
        const int before = runCount();
        button->click();
        if (!LvTest::waitFor([&] { return panel && panel->isActive() && settled(before + 2); }, 20000))
            return nullptr;
        return panel;
    }
    int runCount() const { return panel ? panel->recorder->runs().size() : 0; }
    // count runs made and the last one's result shown.
    bool settled(int count) const
    {
        return runCount() == count && !panel->currentImage().isNull() && !area()->isWaiting()
               && !panel->isTaskRunning();
    }
    QList<StageRun> runs() const { return panel->recorder->runs(); }
    // A drag on the canvas between scene points, as the pointer makes it.
    void drag(const QPointF &from, const QPointF &to)
    {
        GraphicsView *view = area()->graphicsView();
        QWidget *port = view->viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
        const QPoint at = view->mapFromScene(to);
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
    }

    QImage photo;
    QString titleKey, className, helpId;
    EditorPropertyFactory::Constructor constructor;
    RecordedMiniature *panel = nullptr;
    std::unique_ptr<Window> window;
};

// Upright stripes of period 24 in a dark and a light grey: sharp rows span the
// whole range, blurred ones hardly any.
QImage stripedPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < w; ++x) {
        const QRgb c = (x / 12) % 2 ? qRgb(200, 200, 200) : qRgb(40, 40, 40);
        for (int y = 0; y < h; ++y)
            KernelHarness::setAt(image, x, y, c);
    }
    return image;
}

// The first and last rows (as fractions of the height) whose red spans more than
// halfway from the narrowest to the widest span of any row: where the sharp
// picture weighs more than the blurred one.
QPair<double, double> sharpBand(const QImage &image)
{
    QVector<int> span(image.height());
    int widest = 0;
    int narrowest = 255;
    for (int y = 0; y < image.height(); ++y) {
        int low = 255, high = 0;
        for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x) {
            const int r = qRed(image.pixel(x, y));
            low = qMin(low, r);
            high = qMax(high, r);
        }
        span[y] = high - low;
        widest = qMax(widest, span[y]);
        narrowest = qMin(narrowest, span[y]);
    }
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (span[y] * 2 > widest + narrowest) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {double(first) / image.height(), double(last + 1) / image.height()};
}

// What the canvas shows of a preview: the blurred picture with the item's sharp
// picture over it, the item laid out on the photo and drawn at the preview's scale.
QImage previewOnCanvas(EditorPropertyMiniature *panel)
{
    const QImage blurred = panel->currentImage();
    EditorMiniatureItem *item = panel->item();
    const double s = blurred.width() / item->rect().width();
    QImage layer(blurred.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(0);
    {
        QPainter painter(&layer);
        painter.scale(s, s);
        painter.translate(-item->rect().topLeft());
        item->paint(&painter, item->rect());
    }
    QImage canvas = blurred.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, layer);
    return canvas;
}

QImage runMiniature(const QImage &image, const QVariantMap &parameters)
{
    FilterWorkerControllerHolder holder(3);
    FilterMiniatureWorker worker;
    return WorkerHarness::process(holder, &worker, image, parameters).image;
}

// A shape mask over a photo of size: a circle of the given radii about its centre.
QVariantMap circleMask(const QSize &size, double inner, double outer)
{
    const QVariantMap shape{{"mode", 0},
                            {"inverted", false},
                            {"rect", QRectF(QPointF(0, 0), QSizeF(size))},
                            {"innerPoint", QPointF(inner, inner)},
                            {"outerPoint", QPointF(outer, outer)},
                            {"center", QPointF(size.width() / 2.0, size.height() / 2.0)},
                            {"angle", 0.0}};
    EditorMaskContext context;
    context.setMode(QStringLiteral("shape"));
    context.setImageSize(size);
    context.setShapeParameters(shape);
    return context.parameters();
}

// A mask control that shows the mask it is given.
class ShapeMaskControl : public EditorMaskControl
{
public:
    using EditorMaskControl::EditorMaskControl;
    QVariantMap mask;
    void setDefaultModeToBrush(bool) override {}
    void enter(const QSize &) override {}
    void leave() override {}
    void compareImage(bool) override {}
    bool processShortcut(const QKeySequence &) override { return false; }
    void setSourceImage(const QImage &) override {}
    void setBitmapImage(const QImage &) override {}
    bool isMaskActivated() const override { return true; }
    bool isMaskModified() const override { return true; }
    QVariantMap maskParameters() const override { return mask; }
    void addMaskToHistory() override {}
};

} // namespace MiniatureTest

using namespace MiniatureTest;

class TstMiniature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    // The contrast stage by the contrast slider (contrast = 2 x slider - 100): 0
    // leaves the picture, 50 overlays by 20 % and raises contrast by 10, 100 by 50 %
    // and 40; a stored contrast beyond 100 counts as 100.
    void contrastStage_data()
    {
        QTest::addColumn<int>("contrast");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("slider 0") << -100 << QVector<int>{64, 128, 192};
        QTest::newRow("slider 50") << 0 << QVector<int>{51, 128, 205};
        QTest::newRow("slider 100") << 100 << QVector<int>{16, 128, 240};
        QTest::newRow("stored 500") << 500 << QVector<int>{16, 128, 240};
    }
    void contrastStage()
    {
        QFETCH(int, contrast);
        QFETCH(QVector<int>, expected);
        const QVector<int> greys{64, 128, 192};
        for (int i = 0; i < greys.size(); ++i) {
            const QImage out = runMiniature(WorkerHarness::grey(40, 30, greys[i]),
                                            {{"mode", "contrast"}, {"contrast", contrast}});
            QCOMPARE(out.size(), QSize(40, 30));
            QCOMPARE(qRed(out.pixel(7, 9)), expected[i]);
            QCOMPARE(qBlue(out.pixel(39, 29)), expected[i]);
            QCOMPARE(qAlpha(out.pixel(0, 0)), 255);
        }
    }

    // Pictures above about 1.2 million pixels are blurred on a copy reduced by an
    // integer factor; the radius is stated for a shorter side of 720 at factors 2.5
    // (amount 0), 6 (50) and 12 (100), at least 1.
    void blurSizeAndRadius_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("radius");
        QTest::newRow("1200 x 1000") << QSize(1200, 1000) << 50 << 0 << 8;
        QTest::newRow("3000 x 2000") << QSize(3000, 2000) << 50 << 2 << 8;
        QTest::newRow("6000 x 4000") << QSize(6000, 4000) << 50 << 4 << 8;
        QTest::newRow("amount 0") << QSize(1440, 720) << 0 << 0 << 2;
        QTest::newRow("amount 100") << QSize(1440, 720) << 100 << 0 << 12;
        QTest::newRow("small") << QSize(100, 80) << 0 << 0 << 1;
    }
    void blurSizeAndRadius()
    {
        QFETCH(QSize, size);
        QFETCH(int, amount);
        QFETCH(int, factor);
        QFETCH(int, radius);
        QCOMPARE(FilterMiniatureWorker::reductionFactor(size), factor);
        QCOMPARE(FilterMiniatureWorker::blurRadius(size, amount), radius);
    }

    // A white square on black spreads by the disc's radius (8 at amount 50) at full
    // size; reduced by 2 it reaches twice as far, and comes back at the photo's size.
    // A stored amount beyond 100 blurs as 100.
    void blurSpread()
    {
        auto dot = [](const QSize &size) {
            QImage image = WorkerHarness::grey(size.width(), size.height(), 0);
            QPainter painter(&image);
            painter.fillRect(QRect(size.width() / 2 - 2, size.height() / 2 - 2, 5, 5), Qt::white);
            return image;
        };
        const QSize full(1200, 1000);
        const QImage sharp = runMiniature(dot(full), {{"mode", "lensblur"}, {"amount", 50}});
        QCOMPARE(sharp.size(), full);
        QVERIFY(qRed(sharp.pixel(600 + 10, 500)) > 0);
        QCOMPARE(qRed(sharp.pixel(600 + 11, 500)), 0);

        const QSize reduced(3000, 2000);
        const QImage soft = runMiniature(dot(reduced), {{"mode", "lensblur"}, {"amount", 50}});
        QCOMPARE(soft.size(), reduced);
        QVERIFY(qRed(soft.pixel(1500 + 16, 1000)) > 0);
        QCOMPARE(qRed(soft.pixel(1500 + 30, 1000)), 0);

        const QImage strongest = runMiniature(dot(full), {{"mode", "lensblur"}, {"amount", 100}});
        QCOMPARE(KernelHarness::firstDifference(runMiniature(dot(full), {{"mode", "lensblur"}, {"amount", 1000}}),
                                                strongest),
                 QString());
    }

    // The whole chain keeps the contrast stage's pixels inside the inner boundary
    // and the blurred ones outside the outer boundary.
    void wholeChainKeepsTheFocusRegion()
    {
        const QImage photo = KernelHarness::randomPremultiplied(300, 200, 5);
        const QImage contrast = runMiniature(photo, {{"mode", "contrast"}, {"contrast", 40}});
        const QImage blurred = runMiniature(contrast, {{"mode", "lensblur"}, {"amount", 70}});
        QVERIFY(contrast != photo && blurred != contrast);
        const QVariantMap shape{{"mode", 2},           {"inverted", false}, {"rect", QRectF(-150, -100, 300, 200)},
                                {"innerPoint", 20.0},  {"outerPoint", 60.0}, {"center", QPointF(150, 90)},
                                {"angle", 0.0}};
        const QVariantMap focus{{"mode", "shape"}, {"inverted", false}, {"size", QSizeF(300, 200)},
                                {"shapeParameters", shape}};
        const QImage whole = runMiniature(photo, {{"mode", "all"},
                                                  {"contrast", 40},
                                                  {"amount", 70},
                                                  {"miniatureParameters", focus}});
        QCOMPARE(whole.size(), photo.size());
        for (int y : {80, 90, 100}) {
            for (int x = 0; x < 300; x += 7)
                QCOMPARE(whole.pixel(x, y), contrast.pixel(x, y));
        }
        for (int y : {0, 25, 155, 199}) {
            for (int x = 0; x < 300; x += 7)
                QCOMPARE(whole.pixel(x, y), blurred.pixel(x, y));
        }
        QVERIFY(whole.pixel(150, 90 + 40) != contrast.pixel(150, 90 + 40)
                || whole.pixel(150, 90 + 40) != blurred.pixel(150, 90 + 40));
    }

    // On odd sizes at 1, 3 and 8 threads the whole chain (whose blend goes over the
    // blurred image, the mask drawn a few rows at a time) is its two stages blended
    // through the focus shape as one painter over the whole picture draws it, for
    // circular, linear and reflected shapes; and the same as the blend into a new
    // image.
    void wholeChainIsItsStagesBlended_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("angle");
        const struct
        {
            const char *name;
            int mode;
            double angle;
        } shapes[] = {{"circular", EditorGradientRubberBand::Circular, 0.0},
                      {"linear", EditorGradientRubberBand::Linear, 0.0},
                      {"linear turned", EditorGradientRubberBand::Linear, 23.5},
                      {"reflected", EditorGradientRubberBand::Reflected, 0.0},
                      {"reflected turned", EditorGradientRubberBand::Reflected, -61.0}};
        for (const auto &shape : shapes) {
            QTest::newRow(qPrintable(QStringLiteral("%1, 301 x 1207").arg(shape.name)))
                << QSize(301, 1207) << shape.mode << shape.angle;
            QTest::newRow(qPrintable(QStringLiteral("%1, 77 x 515").arg(shape.name)))
                << QSize(77, 515) << shape.mode << shape.angle;
        }
    }
    void wholeChainIsItsStagesBlended()
    {
        QFETCH(QSize, size);
        QFETCH(int, shape);
        QFETCH(double, angle);
        const QImage photo = KernelHarness::randomPremultiplied(size.width(), size.height(), 9);
        const QVariantMap focus = MaskFixtures::focusShape(shape, size, angle, false);
        QImage expected;
        for (int threads : {1, 3, 8}) {
            FilterWorkerControllerHolder holder(threads);
            FilterMiniatureWorker worker;
            const QImage contrast =
                WorkerHarness::process(holder, &worker, photo, {{"mode", "contrast"}, {"contrast", 25}}).image;
            const QImage blurred =
                WorkerHarness::process(holder, &worker, contrast, {{"mode", "lensblur"}, {"amount", 60}}).image;
            if (expected.isNull()) {
                expected = MaskFixtures::wholePainterBlend(contrast, blurred, focus);
                QVERIFY(KernelHarness::firstDifference(expected, contrast) != QString());
                QVERIFY(KernelHarness::firstDifference(expected, blurred) != QString());
            }
            const QImage whole = WorkerHarness::process(holder, &worker, photo,
                                                        {{"mode", "all"}, {"contrast", 25}, {"amount", 60},
                                                         {"miniatureParameters", focus}}).image;
            QVERIFY2(KernelHarness::firstDifference(whole, expected).isEmpty(),
                     qPrintable(QStringLiteral("%1 threads: %2")
                                    .arg(threads)
                                    .arg(KernelHarness::firstDifference(whole, expected))));
            FilterWorkerController controller(threads);
            FilterMaskWorker mask;
            mask.setController(&controller);
            QCOMPARE(KernelHarness::firstDifference(mask.makeImage(contrast, blurred, focus, 0, 100), expected),
                     QString());
        }
    }

    // Opened from the catalogue: contrast then the blur on its result; mode buttons
    // and shape drags run nothing; the amount reruns only the blur, the contrast
    // the two stages in one rising progress.
    void previewStages()
    {
        MiniatureEditor e(stripedPhoto(400, 300));
        RecordedMiniature *panel = e.open();
        QVERIFY(panel);
        QCOMPARE(panel->helpId(), QStringLiteral("editor_miniature"));
        QList<StageRun> runs = e.runs();
        QCOMPARE(runs.at(0).mode, QStringLiteral("contrast"));
        QCOMPARE(runs.at(1).mode, QStringLiteral("lensblur"));
        QVERIFY(runs.at(1).post);
        QCOMPARE(runs.at(0).parameters.value("contrast"), QVariant(0));
        QCOMPARE(runs.at(0).parameters.value("amount"), QVariant(50));
        QCOMPARE(panel->item()->image(), panel->contrastImage());
        QCOMPARE(panel->lastActionProperty().value("mode").toString(), QStringLiteral("all"));

        panel->modeButton(EditorGradientRubberBand::Reflected)->click();
        QCOMPARE(panel->item()->mode(), int(EditorGradientRubberBand::Reflected));
        QVERIFY(panel->item()->rubberBand()->isShownFully());
        e.drag(QPointF(10, 5), QPointF(10, 45));
        const QPointF moved = panel->item()->rubberBand()->pos();
        QVERIFY2(std::abs(moved.x()) < 1.5 && std::abs(moved.y() - 40) < 1.5, qPrintable(QString::number(moved.y())));
        QTest::qWait(300);
        QCOMPARE(e.runCount(), 2);

        clickSlider(panel->amountBox()->sliderWidget(), 0.8);
        QVERIFY(LvTest::waitFor([&] { return e.settled(3); }));
        runs = e.runs();
        QCOMPARE(runs.at(2).mode, QStringLiteral("lensblur"));
        QVERIFY(!runs.at(2).post);
        QCOMPARE(runs.at(2).size, QSize(400, 300));
        QCOMPARE(runs.at(2).parameters.value("amount").toInt(), int(panel->amountBox()->value()));
        QVERIFY(panel->amountBox()->value() > 50);
        // The dragged shape travels with the runs.
        const QVariantMap shape =
            runs.at(2).parameters.value("miniatureParameters").toMap().value("shapeParameters").toMap();
        QCOMPARE(shape.value("mode").toInt(), int(EditorGradientRubberBand::Reflected));
        QCOMPARE(shape.value("center").toPointF(), moved + QPointF(200, 150));

        QList<int> progress;
        connect(panel->filterProcessor(), &FilterProcessor::progressChanged, this,
                [&](int value) { progress << value; });
        clickSlider(panel->contrastBox()->sliderWidget(), 0.9);
        QVERIFY(LvTest::waitFor([&] { return e.settled(5); }));
        runs = e.runs();
        QCOMPARE(runs.at(3).mode, QStringLiteral("contrast"));
        QCOMPARE(runs.at(3).parameters.value("contrast").toInt(), int(2 * panel->contrastBox()->value() - 100));
        QCOMPARE(runs.at(4).mode, QStringLiteral("lensblur"));
        QVERIFY(runs.at(4).post);
        QVERIFY(!progress.isEmpty());
        QVERIFY(progress.first() <= 30 && progress.last() > 30 && progress.last() <= 100);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QVERIFY(!panel->item()->scene());
    }

    // On a photo larger than the screen the preview works on a reduced copy; the
    // applied photo shows the sharp band at the same relative rows (within 1.5 % of
    // the height: the preview's mask is drawn at the reduced size, the applied one by
    // one painter over the whole photo, whose gradient steps down the rows in fixed
    // point), and a replay of its entry after two more edits draws it again.
    void appliedMatchesThePreview()
    {
        MiniatureEditor e(stripedPhoto(2448, 1632));
        RecordedMiniature *panel = e.open();
        QVERIFY(panel);
        QVERIFY(panel->sourceImageSize().width() < 2448);
        panel->modeButton(EditorGradientRubberBand::Reflected)->click();
        e.drag(QPointF(0, 0), QPointF(0, 300));
        const QPair<double, double> shown = sharpBand(previewOnCanvas(panel));
        QVERIFY2((shown.first + shown.second) / 2 > 0.6 && shown.first > 0.2,
                 qPrintable(QStringLiteral("%1..%2").arg(shown.first).arg(shown.second)));

        const int steps = e.area()->historyManager()->undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 30000));
        QCOMPARE(e.area()->historyManager()->undoCount(), steps + 1);
        const QImage applied = e.area()->qImage();
        QCOMPARE(applied.size(), QSize(2448, 1632));
        const StageRun full = e.runs().last();
        QCOMPARE(full.mode, QStringLiteral("all"));
        QCOMPARE(full.size, QSize(2448, 1632));
        const QPair<double, double> done = sharpBand(applied);
        QVERIFY2(std::abs(done.first - shown.first) < 0.015 && std::abs(done.second - shown.second) < 0.015,
                 qPrintable(QStringLiteral("preview %1..%2, applied %3..%4")
                                .arg(shown.first).arg(shown.second).arg(done.first).arg(done.second)));

        HistoryManager *history = e.area()->historyManager();
        const int index = history->currentIndex();
        // Two more edits on top.
        for (double at : {0.2, 0.7}) {
            QVERIFY(e.open());
            const int runs = e.runCount();
            clickSlider(panel->contrastBox()->sliderWidget(), at);
            QVERIFY(LvTest::waitFor([&] { return e.settled(runs + 2); }, 20000));
            panel->applyButton()->click();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 30000));
        }
        QCOMPARE(history->undoCount(), steps + 3);
        // Back by two steps: the entry's picture is made again from its recorded
        // action when the history no longer keeps it.
        const bool dropped = history->entry(index).image.isNull();
        QSignalSpy replays(history, &HistoryManager::replayStarted);
        history->undo();
        QVERIFY(LvTest::waitFor([&] { return !history->isReplaying() && !e.area()->isWaiting(); }, 30000));
        history->undo();
        QVERIFY(LvTest::waitFor([&] { return !history->isReplaying() && !e.area()->isWaiting(); }, 30000));
        QCOMPARE(history->currentIndex(), index);
        QVERIFY(!dropped || !replays.isEmpty());
        QCOMPARE(KernelHarness::firstDifference(e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                                applied.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
                 QString());
    }

    // Another tool applied through a circular shape mask changes only the pixels
    // outside the mask's inner circle.
    void shapeMaskLimitsAnotherTool()
    {
        EditorMaskControl::setMaker([](EditorArea *, QWidget *parent) {
            auto *control = new ShapeMaskControl(parent);
            control->mask = circleMask(QSize(240, 160), 30, 70);
            return control;
        });
        const QImage photo = KernelHarness::randomPremultiplied(240, 160, 9);
        {
            Window window(QSize(1000, 700));
            window.open(photo);
            EditorPropertyBox *box = window.area()->propertyBox();
            box->showPropertyWidget(QStringLiteral("Blur"));
            EditorPropertyWidget *panel = box->currentWidget();
            QVERIFY(panel && panel->maskControl());
            QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull() && !window.area()->isWaiting(); }));
            QVERIFY(panel->currentImage() != photo);
            panel->applyButton()->click();
            QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
            const QImage result = window.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            int changedInside = 0, changedOutside = 0;
            for (int y = 0; y < 160; ++y) {
                for (int x = 0; x < 240; ++x) {
                    const double r = std::hypot(x + 0.5 - 120, y + 0.5 - 80);
                    const bool changed = result.pixel(x, y) != photo.pixel(x, y);
                    if (r < 29)
                        changedInside += changed;
                    else if (r > 71)
                        changedOutside += changed;
                }
            }
            QCOMPARE(changedInside, 0);
            QVERIFY(changedOutside > 1000);
        }
        EditorMaskControl::setMaker(nullptr);
    }

private:
    static void clickSlider(CoSlider *slider, double x)
    {
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(slider->width() * x), slider->height() / 2));
    }
};

LV_TEST_CLASS(TstMiniature)
#include "tst_miniature.moc"
