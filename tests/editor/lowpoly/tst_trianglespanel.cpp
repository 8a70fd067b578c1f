// The triangles tool in an editor tab with the basic mode, opened from the tool
// catalogue and driven by clicks: its first run, the outline toggle repainting the
// cached triangles, detail and uniform recomputing, changes while a run is held,
// apply with its history step and replay, cancel, and cancelled previews.
#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyTriangles.h"
#include "EditorSideFrame.h"
#include "FilterTrianglesWorker.h"
#include "FilterWorkerControllerHolder.h"
#include "FilterWorkerRegistry.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QSemaphore>

#include <atomic>
#include <memory>

using namespace EditorTest;

namespace {

// The edge worker the triangles worker takes from the registry, its runs held while
// the gate is closed.
struct TrianglesGate
{
    // Holds the permits: a run stopped at the closed gate takes one to go on. Permits released
    // beyond the number of waiting runs stay and let later runs through at once.
    QSemaphore open;
    // Atomic like the other flags, because the test's thread sets them while a worker's thread
    // reads them.
    std::atomic<bool> closed{false};
    // Counts the runs that met a closed gate and never goes down, so later checks compare it with
    // a value read beforehand.
    std::atomic<int> held{0};
    // The edge image fails, as when memory runs out.
    std::atomic<bool> fail{false};
};
// Set while a GatedEdges exists and null otherwise; a gated worker that finds null goes straight
// to the real one.
TrianglesGate *trianglesGate = nullptr;

class GatedEdgeWorker : public FilterWorker
{
public:
    explicit GatedEdgeWorker(FilterWorker *real) : inner(real) {}
    QImage processImage(const QImage &image, const QVariantMap &parameters, int from, int to) override
    {
        if (trianglesGate && trianglesGate->closed) {
            ++trianglesGate->held;
            // The wait ends after 20 seconds even without a permit, so a test that fails before it
            // releases the gate does not block the worker's thread for good.
            trianglesGate->open.tryAcquire(1, 20000);
        }
        // Checked after the wait, so a run can still be made to fail while it is held.
        if (trianglesGate && trianglesGate->fail)
            return QImage();
        // The processor knows the wrapper, not the inner worker. Without this line the real edge
        // worker would have no controller, through which a cancel reaches a worker.
        inner->setController(controller());
        return inner->processImage(image, parameters, from, to);
    }
    std::unique_ptr<FilterWorker> inner;
};

// Swaps the registry's edge worker for the gated one during its lifetime. It must be created
// before the run that is to be held and must outlive it, since both the registered function and
// the workers use its members.
struct GatedEdges
{
    GatedEdges()
    {
        trianglesGate = &gate;
        FilterWorkerRegistry::remove(QStringLiteral("FilterCannyEdgeWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterCannyEdgeWorker"), [this](const QVariant &a) -> FilterWorker * {
            return new GatedEdgeWorker(real(a));
        });
    }
    ~GatedEdges()
    {
        // Opening comes before the release: runs that arrive from now on do not wait, and the
        // permits wake those already waiting. The registered function captures this object, so it
        // is replaced before the members go.
        gate.closed = false;
        gate.open.release(100);
        FilterWorkerRegistry::remove(QStringLiteral("FilterCannyEdgeWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterCannyEdgeWorker"), real);
        trianglesGate = nullptr;
    }
    // Initialised before the constructor's body runs, and so read before remove() takes the entry
    // away. Looking it up inside the body after that call would lose the real constructor.
    const FilterWorkerRegistry::Constructor real =
        FilterWorkerRegistry::constructor(QStringLiteral("FilterCannyEdgeWorker"));
    TrianglesGate gate;
};

QImage trianglesPanelPhoto()
{
    // A soft gradient, red from 60 to 179 and green from 90 to 169, with two plain shapes on it
    // whose outlines give the edge worker something to find. The premultiplied format is the one
    // the comparisons below convert to.
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(60 + x / 2, 90 + y / 2, 140));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 210, 30));
    p.drawEllipse(QPoint(80, 70), 40, 30);
    p.setBrush(QColor(30, 40, 120));
    p.drawRect(140, 40, 60, 80);
    // The painter has to let go of the image before it is returned.
    p.end();
    return image;
}

// The triangles of one run of the worker itself, for comparison.
QVector<double> trianglesOf(const QImage &photo, int detail, bool uniform)
{
    static FilterWorkerControllerHolder holder(2);
    FilterProcessor processor(&holder);
    FilterTrianglesWorker worker;
    QVector<double> cache;
    ActionProperty property;
    property.set(QStringLiteral("detail"), detail);
    property.set(QStringLiteral("uniform"), uniform);
    // The worker gets the cache by address, so the vector must stay alive until the run has
    // finished; the wait below sees to that.
    property.set(QStringLiteral("trixels"), QVariant::fromValue(static_cast<void *>(&cache)));
    bool done = false;
    QObject::connect(&processor, &FilterProcessor::processFinished, [&](QImage, ActionProperty, int) { done = true; });
    processor.processImage(&worker, photo, property, 0, 0, 100);
    LvTest::waitFor([&] { return done; }, 30000);
    return cache;
}

struct TrianglesEditor
{
    TrianglesEditor() : photo(trianglesPanelPhoto())
    {
        // The factory is installed before the window is built and cleared after the window is
        // gone, so the editor never lives without it and later tests do not inherit it.
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        window->open(photo);
    }
    ~TrianglesEditor()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    int undoCount() const { return area()->historyManager()->undoCount(); }

    // Opens the tool from its catalogue row, as the user does.
    EditorPropertyTriangles *open()
    {
        CoIconButton *button = area()->sideFrame()->toolButton(QStringLiteral("Triangles"));
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        auto *panel = qobject_cast<EditorPropertyTriangles *>(box()->currentWidget());
        // Null unless the click itself has made the triangles panel the current and active one, so
        // callers check the pointer before they use it.
        return panel && panel->isActive() ? panel : nullptr;
    }

    std::unique_ptr<Window> window;
    QImage photo;
};

// Waits until no run is under way and the last one sent matches.
bool trianglesShown(EditorPropertyTriangles *panel, int detail, bool border, bool uniform)
{
    return LvTest::waitFor(
        [&] {
            // These parameters belong to the run sent last, which may still be computing; that is
            // why the count of runs must be 0 as well. Missing keys read as 0 and false, which
            // would match the tool's starting state, so the image must also exist.
            const QVariantMap p = panel->lastActionProperty().parameters();
            return panel->runsInFlight() == 0 && !panel->currentImage().isNull() &&
                   p.value(QStringLiteral("detail")).toInt() == detail &&
                   p.value(QStringLiteral("border")).toBool() == border &&
                   p.value(QStringLiteral("uniform")).toBool() == uniform;
        },
        30000);
}

QImage repainted(const QImage &photo, const QVector<double> &triangles, bool border)
{
    // A deep copy keeps the pixels being painted apart from the photo that is passed as the
    // source.
    QImage out = photo.copy();
    FilterTrianglesWorker::paintTriangles(out, photo, triangles, border);
    return out;
}

class TstTrianglesPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The texts have to be loaded first: previews() compares the labels "Low" and "Borders".
    void initTestCase() { QVERIFY(loadTexts()); }

    // Entry runs low detail without options; the outlines repaint the same
    // triangles; detail and uniform compute new ones.
    void previews()
    {
        TrianglesEditor e;
        EditorPropertyTriangles *panel = e.open();
        QVERIFY(panel);
        QVERIFY(trianglesShown(panel, 0, false, false));
        QVERIFY(panel->detailButton(0)->isChecked());
        QVERIFY(!panel->bordersCheck()->isChecked() && !panel->uniformCheck()->isChecked());
        QCOMPARE(panel->detailButton(0)->text(), QStringLiteral("Low"));
        QCOMPARE(panel->bordersCheck()->text(), QStringLiteral("Borders"));
        const QVector<double> low = panel->trixels();
        // An independent run must give exactly the same numbers, so this also demands that the
        // worker is repeatable for the same photo and options.
        QCOMPARE(low, trianglesOf(e.photo, 0, false));
        QCOMPARE(panel->currentImage(), repainted(e.photo, low, false));

        QTest::mouseClick(panel->bordersCheck(), Qt::LeftButton);
        QVERIFY(trianglesShown(panel, 0, true, false));
        QCOMPARE(panel->trixels(), low);
        QCOMPARE(panel->currentImage(), repainted(e.photo, low, true));
        QTest::mouseClick(panel->bordersCheck(), Qt::LeftButton);
        QVERIFY(trianglesShown(panel, 0, false, false));
        QCOMPARE(panel->currentImage(), repainted(e.photo, low, false));

        QTest::mouseClick(panel->detailButton(2), Qt::LeftButton);
        QVERIFY(trianglesShown(panel, 2, false, false));
        const QVector<double> high = panel->trixels();
        QCOMPARE(high, trianglesOf(e.photo, 2, false));
        QVERIFY(high.size() > low.size());

        QTest::mouseClick(panel->uniformCheck(), Qt::LeftButton);
        QVERIFY(trianglesShown(panel, 2, false, true));
        QCOMPARE(panel->trixels(), trianglesOf(e.photo, 2, true));
    }

    // Changes while a run is held: each run keeps its own cache, and the last
    // finished one's triangles become the panel's.
    void changesWhileARunIsHeld()
    {
        // Declared before the editor, so that the gated worker is registered when the tool opens
        // and the gate is destroyed after the window.
        GatedEdges gated;
        TrianglesEditor e;
        EditorPropertyTriangles *panel = e.open();
        QVERIFY(panel);
        QVERIFY(trianglesShown(panel, 0, false, false));
        const QVector<double> low = panel->trixels();

        gated.gate.closed = true;
        QTest::mouseClick(panel->detailButton(1), Qt::LeftButton);
        // Waits until the run is really at the gate. Otherwise the clicks that follow might find
        // it already finished or not yet started.
        QVERIFY(LvTest::waitFor([&] { return gated.gate.held == 1; }));
        // The outlines asked for while the new triangles are not there yet.
        QTest::mouseClick(panel->bordersCheck(), Qt::LeftButton);
        QTest::mouseClick(panel->detailButton(2), Qt::LeftButton);
        // Detail 1, the outlines and detail 2 are all under way. The triangles are empty
        // meanwhile: the low ones were given up with the first change of detail.
        QCOMPARE(panel->runsInFlight(), 3);
        QCOMPARE(panel->trixels(), QVector<double>());
        gated.gate.closed = false;
        // More permits than the three runs can use, so at least seven stay behind.
        gated.gate.open.release(10);
        // The last run carries detail 2 together with the outlines asked for one click earlier.
        QVERIFY(trianglesShown(panel, 2, true, false));
        const QVector<double> high = trianglesOf(e.photo, 2, false);
        QCOMPARE(panel->trixels(), high);
        QCOMPARE(panel->currentImage(), repainted(e.photo, high, true));
        QVERIFY(panel->trixels() != low);

        // The outline toggle repaints without edges or relaxation: the closed gate
        // holds nothing.
        gated.gate.closed = true;
        // One to three runs may have met the gate by now, depending on timing, so the count is
        // remembered. The spare permits would let a new run pass the closed gate, but it would
        // still be counted.
        const int held = gated.gate.held;
        QTest::mouseClick(panel->bordersCheck(), Qt::LeftButton);
        QVERIFY(trianglesShown(panel, 2, false, false));
        QCOMPARE(int(gated.gate.held), held);
        QCOMPARE(panel->currentImage(), repainted(e.photo, high, false));
    }

    // Apply records one step with exactly the three options, which replays.
    void applyAndReplay()
    {
        TrianglesEditor e;
        EditorPropertyTriangles *panel = e.open();
        QVERIFY(panel);
        QVERIFY(trianglesShown(panel, 0, false, false));
        QTest::mouseClick(panel->detailButton(1), Qt::LeftButton);
        QVERIFY(trianglesShown(panel, 1, false, false));
        QTest::mouseClick(panel->bordersCheck(), Qt::LeftButton);
        QVERIFY(trianglesShown(panel, 1, true, false));
        const QImage preview = panel->currentImage();
        const int before = e.undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return e.undoCount() == before + 1; }));
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        // QImage's comparison also looks at the format, so the applied image is converted to that
        // of the preview first.
        QCOMPARE(e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview);

        HistoryManager *history = e.area()->historyManager();
        const int at = history->currentIndex();
        // A copy, so the action and options stay as recorded while the replay writes its result to
        // the same index.
        const HistoryManager::HistoryEntry entry = history->entry(at);
        QStringList keys = entry.property.parameters().keys();
        keys.sort();
        // The cache's address, passed to the worker as "trixels", must not be among the keys: kept
        // in the history, it could outlive the vector it points to.
        QCOMPARE(keys, QStringList({"border", "detail", "uniform"}));
        QCOMPARE(entry.property.value("detail").toInt(), 1);
        QCOMPARE(entry.property.value("border").toBool(), true);
        QCOMPARE(entry.property.value("uniform").toBool(), false);

        // Replays this single step from the original photo; the new image at the same index must
        // equal the preview pixel for pixel.
        history->startReplay(entry.action, entry.property, e.photo, at, at, at);
        QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }, 30000));
        QCOMPARE(history->entry(at).image.convertToFormat(QImage::Format_ARGB32_Premultiplied), preview);
    }

    void cancelCloses()
    {
        TrianglesEditor e;
        EditorPropertyTriangles *panel = e.open();
        QVERIFY(panel);
        QVERIFY(trianglesShown(panel, 0, false, false));
        const int before = e.undoCount();
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), before);
        QCOMPARE(e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), e.photo);
    }

    // A cancelled first run closes the tool; a later one puts the controls back and
    // keeps the preview.
    void cancelledPreviews()
    {
        GatedEdges gated;
        TrianglesEditor e;
        // Closed before the tool opens, so that its very first run is the one held.
        gated.gate.closed = true;
        EditorPropertyTriangles *panel = e.open();
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return gated.gate.held == 1; }));
        // The cancel arrives while the run waits at the gate, and the run can end only once it
        // gets a permit. A single one is released, so none is left over and the gate holds again
        // further down.
        panel->cancelProcessing();
        gated.gate.open.release();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        // The tool is opened again below, so the cancelled run must be over by then.
        QVERIFY(LvTest::waitFor([&] { return panel->runsInFlight() == 0; }));

        gated.gate.closed = false;
        panel = e.open();
        QVERIFY(panel);
        QVERIFY(trianglesShown(panel, 0, false, false));
        const QImage shown = panel->currentImage();
        const QVector<double> low = panel->trixels();
        gated.gate.closed = true;
        // The first run has already been counted, so the wait is for one more than this value.
        const int held = gated.gate.held;
        QTest::mouseClick(panel->detailButton(2), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return gated.gate.held == held + 1; }));
        panel->cancelProcessing();
        gated.gate.open.release();
        QVERIFY(LvTest::waitFor([&] { return panel->runsInFlight() == 0; }));
        // The choice returns to detail 0, the one the visible preview was made with, although
        // detail 2 was clicked.
        QVERIFY(LvTest::waitFor([&] { return panel->detailButton(0)->isChecked(); }));
        QVERIFY(panel->isActive());
        QCOMPARE(panel->currentImage(), shown);
        // The cancelled run's cache went with it; the outlines then compute afresh.
        gated.gate.closed = false;
        QTest::mouseClick(panel->bordersCheck(), Qt::LeftButton);
        QVERIFY(trianglesShown(panel, 0, true, false));
        // The same options give the same triangles again, although they were computed anew and not
        // taken from the cache.
        QCOMPARE(panel->trixels(), low);

        // A failed run puts the controls back and keeps the preview.
        const QImage outlined = panel->currentImage();
        // The gate is open at this point, so the run is not held: it gets a null edge image
        // straight away.
        gated.gate.fail = true;
        QTest::mouseClick(panel->uniformCheck(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return panel->runsInFlight() == 0; }, 30000));
        QVERIFY(LvTest::waitFor([&] { return !panel->uniformCheck()->isChecked(); }));
        QVERIFY(panel->isActive());
        QCOMPARE(panel->currentImage(), outlined);
        QVERIFY(!panel->currentImage().isNull());
    }
};

} // namespace

LV_TEST_CLASS(TstTrianglesPanel)
#include "tst_trianglespanel.moc"
