// The bilateral tool opened by its id: its opening run, the parameters it
// records, the preset menu, cancelled previews and replays of recorded indexes.
#include "ToneEffectFixture.h"

#include "EditorPropertyBilateral.h"
#include "FilterBlurWorker.h"
#include "FilterDenoiseWorker.h"
#include "FilterWorkerRegistry.h"

#include <QAbstractSpinBox>

#include <memory>

using ToneEffectFixture::ToneEditor;

namespace {

// What the noise-reduction stand-ins saw, shared by every instance the panel
// makes through the registry.
struct BilateralPanelRuns
{
    QMutex mutex;
    // The constructed type of the worker and the parameters of each run.
    QList<QPair<int, QVariantMap>> runs;
    std::atomic<bool> held{false};
    QSemaphore gate;

    QList<QPair<int, QVariantMap>> all()
    {
        QMutexLocker lock(&mutex);
        return runs;
    }
    int count() { return all().size(); }
};

BilateralPanelRuns *bilateralPanelRuns = nullptr;

// The real noise reduction, recording each run and, while held, waiting for a
// release; a run cancelled meanwhile answers nothing.
class BilateralDenoiseStandIn : public FilterDenoiseWorker
{
public:
    explicit BilateralDenoiseStandIn(DENOISE_TYPE type)
        : FilterDenoiseWorker(type)
    {
    }
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        BilateralPanelRuns *runs = bilateralPanelRuns;
        QVariantMap kept = parameters;
        for (const QString &key : parameters.keys())
            if (key.startsWith(QLatin1Char('_')))
                kept.remove(key);
        {
            QMutexLocker lock(&runs->mutex);
            runs->runs.append({int(type()), kept});
        }
        if (runs->held) {
            progressChanged(10);
            runs->gate.acquire();
        }
        if (isAborted())
            return QImage();
        return FilterDenoiseWorker::processImage(image, parameters, start, end);
    }
};

// The stand-in in the registry for the life of the object, the real worker after.
struct BilateralStandInWorkers
{
    BilateralStandInWorkers()
    {
        bilateralPanelRuns = &runs;
        FilterWorkerRegistry::remove(QStringLiteral("FilterDenoiseWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterDenoiseWorker"), [](const QVariant &type) -> FilterWorker * {
            return new BilateralDenoiseStandIn(FilterDenoiseWorker::DENOISE_TYPE(type.toInt()));
        });
    }
    ~BilateralStandInWorkers()
    {
        release();
        FilterWorkerRegistry::remove(QStringLiteral("FilterDenoiseWorker"));
        FilterWorkerRegistry::add(QStringLiteral("FilterDenoiseWorker"), real);
    }
    void release()
    {
        runs.held = false;
        runs.gate.release(100);
    }
    const FilterWorkerRegistry::Constructor real =
        FilterWorkerRegistry::constructor(QStringLiteral("FilterDenoiseWorker"));
    BilateralPanelRuns runs;
};

// The tool in an editor tab, opened by its id as a replay or a preset does.
struct BilateralEditor
{
    BilateralEditor()
        : editor(QStringLiteral("Bilateral"), ToneEffectFixture::opaquePicture(80, 60, 7), false)
    {
    }
    EditorPropertyBilateral *open()
    {
        editor.box()->showPropertyWidget(editor.id);
        EditorPropertyBilateral *panel = editor.panel();
        return panel && LvTest::waitFor([&] { return panel->isActive(); }) ? panel : nullptr;
    }
    EditorPropertyBilateral *openShown()
    {
        EditorPropertyBilateral *panel = open();
        return panel && LvTest::waitFor([&] { return !panel->currentImage().isNull(); }, 30000) ? panel : nullptr;
    }
    BilateralStandInWorkers workers;
    ToneEditor<EditorPropertyBilateral> editor;
};

// Types a value into the box as a user does; the box takes it after a pause.
void bilateralTypeInto(CoSliderBox *box, int value)
{
    QAbstractSpinBox *spin = box->spinBoxWidget();
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, QString::number(value));
}

class TstBilateralPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // The registry makes the panel for its id with the translated title, only while
    // the noise reduction is registered; the catalogue offers no button for it.
    void opensById()
    {
        BilateralEditor e;
        std::unique_ptr<EditorPropertyWidget> made(
            EditorPropertyFactory::createPropertyWidget(QStringLiteral("Bilateral"), e.editor.area()));
        auto *panel = qobject_cast<EditorPropertyBilateral *>(made.get());
        QVERIFY(panel);
        QCOMPARE(panel->title(), QObject::tr("filter/bilateral"));
        QVERIFY(panel->title() != QLatin1String("filter/bilateral"));
        QVERIFY(panel->presetButton() && panel->cancelButton() && panel->applyButton() && panel->compareButton());
        QVERIFY(!e.editor.area()->sideFrame()->toolButton(QStringLiteral("Bilateral")));
        // The table: plain blur, lens blur, square median, bilateral grid.
        QVERIFY(dynamic_cast<FilterBlurWorker *>(panel->tableWorker(0)));
        QVERIFY(dynamic_cast<FilterLensblurWorker *>(panel->tableWorker(1)));
        QCOMPARE(int(static_cast<FilterDenoiseWorker *>(panel->tableWorker(2))->type()), 6);
        QCOMPARE(int(static_cast<FilterDenoiseWorker *>(panel->tableWorker(3))->type()), 1);
        made.reset();

        FilterWorkerRegistry::remove(QStringLiteral("FilterDenoiseWorker"));
        QVERIFY(!EditorPropertyFactory::contains(QStringLiteral("Bilateral")));
        QVERIFY(!EditorPropertyFactory::createPropertyWidget(QStringLiteral("Bilateral"), e.editor.area()));
        FilterWorkerRegistry::add(QStringLiteral("FilterDenoiseWorker"), [](const QVariant &type) -> FilterWorker * {
            return new BilateralDenoiseStandIn(FilterDenoiseWorker::DENOISE_TYPE(type.toInt()));
        });
        QVERIFY(EditorPropertyFactory::contains(QStringLiteral("Bilateral")));
    }

    // Opening sets the radius to 40 and runs the bilateral grid once with amount
    // 40, whatever the slider showed when the panel was left; the recorded action
    // carries the keys and types the history and presets read.
    void openingRunsTheGridOnce()
    {
        BilateralEditor e;
        EditorPropertyBilateral *panel = e.openShown();
        QVERIFY(panel);
        QCOMPARE(panel->radiusBox()->value(), 40.0);
        QTest::qWait(100);
        QList<QPair<int, QVariantMap>> runs = e.workers.runs.all();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.at(0).first, 1);
        const QVariantMap sent = runs.at(0).second;
        QCOMPARE(sent.value("amount").userType(), int(QMetaType::Double));
        QCOMPARE(sent.value("amount").toDouble(), 40.0);
        QCOMPARE(sent.value("radius").userType(), int(QMetaType::Float));
        QCOMPARE(sent.value("radius").toFloat(), 40.0f);
        QCOMPARE(sent.value("index").userType(), int(QMetaType::Int));
        QCOMPARE(sent.value("index").toInt(), 3);
        QCOMPARE(sent.value("type").toInt(), 1);
        QCOMPARE(sent.value("useopencl").userType(), int(QMetaType::Bool));
        QVERIFY(sent.value("useopencl").toBool());
        QCOMPARE(panel->lastActionProperty().actionName(), QObject::tr("filter/bilateral"));
        QVERIFY(panel->lastActionProperty().actionName() != QLatin1String("filter/bilateral"));
        // The grid's own result is shown.
        FilterDenoiseWorker grid(FilterDenoiseWorker::FastLBF);
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(),
                                                KernelHarness::runWorker(grid, panel->sourceImage(), sent)),
                 QString());

        // A typed radius runs once more; leaving and opening again starts at 40.
        bilateralTypeInto(panel->radiusBox(), 120);
        QVERIFY(LvTest::waitFor([&] { return e.workers.runs.count() == 2; }));
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("amount") == 120.0; }));
        panel->cancelButton()->click();
        QVERIFY(!panel->isActive());
        QVERIFY(e.open() == panel);
        QCOMPARE(panel->radiusBox()->value(), 40.0);
        QVERIFY(LvTest::waitFor([&] { return e.workers.runs.count() == 3; }));
        QCOMPARE(e.workers.runs.all().at(2).second.value("amount").toDouble(), 40.0);
    }

    // The menu lists "1" to "7" with "3" ticked at 40; "7" moves the slider to 100
    // quietly and runs once; at 41 no level is ticked.
    void presets()
    {
        BilateralEditor e;
        EditorPropertyBilateral *panel = e.openShown();
        QVERIFY(panel);
        QMenu *menu = ToneEffectFixture::openPresets(panel);
        QVERIFY(menu);
        QStringList names;
        QList<int> values;
        QStringList ticked;
        QAction *seventh = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            names << action->text();
            values << FilterWorker::presetActionPropertyFromQAction(action).value("radius").toInt();
            if (action->isChecked())
                ticked << action->text();
            if (action->text() == QLatin1String("7"))
                seventh = action;
        }
        QCOMPARE(names, (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
        QCOMPARE(values, (QList<int>{10, 25, 40, 55, 70, 85, 100}));
        QCOMPARE(ticked, QStringList{QStringLiteral("3")});
        QVERIFY(seventh);
        seventh->trigger();
        menu->close();
        QCOMPARE(panel->radiusBox()->value(), 100.0);
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("amount") == 100.0; }));
        QTest::qWait(100);
        QCOMPARE(e.workers.runs.count(), 2);

        bilateralTypeInto(panel->radiusBox(), 41);
        QVERIFY(LvTest::waitFor([&] { return ToneEffectFixture::lastSent(panel).value("amount") == 41.0; }));
        menu = ToneEffectFixture::openPresets(panel);
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            QVERIFY2(!action->isChecked(), qPrintable(action->text()));
        menu->close();
    }

    // Cancelling the first run closes the panel; a later cancel puts the slider back
    // to the last finished radius without a run and keeps that preview.
    void cancelledRuns()
    {
        BilateralEditor e;
        e.workers.runs.held = true;
        EditorPropertyBilateral *panel = e.open();
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] { return e.workers.runs.count() == 1; }));
        QVERIFY(e.editor.clickOverlayCancel());
        e.workers.runs.gate.release();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QVERIFY(panel->currentImage().isNull());

        e.workers.runs.held = false;
        QVERIFY(e.openShown() == panel);
        const QImage shown = panel->currentImage();
        e.workers.runs.held = true;
        const int runs = e.workers.runs.count();
        ToneEffectFixture::clickGroove(panel->radiusBox(), 0.9);
        QVERIFY(LvTest::waitFor([&] { return e.workers.runs.count() == runs + 1; }));
        QVERIFY(panel->radiusBox()->value() > 100);
        QVERIFY(e.editor.clickOverlayCancel());
        e.workers.runs.gate.release();
        QVERIFY(LvTest::waitFor([&] { return panel->radiusBox()->value() == 40.0; }));
        QTest::qWait(150);
        QCOMPARE(e.workers.runs.count(), runs + 1);
        QVERIFY(panel->isActive());
        QCOMPARE(panel->currentImage(), shown);
    }

    // A replay runs the worker its action's index names; an index outside the
    // table runs the bilateral grid.
    void replaysRunTheRecordedEntry_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("type");
        QTest::newRow("5") << 5 << 1;
        QTest::newRow("-1") << -1 << 1;
        QTest::newRow("2") << 2 << 6;
        QTest::newRow("3") << 3 << 1;
    }
    void replaysRunTheRecordedEntry()
    {
        QFETCH(int, index);
        QFETCH(int, type);
        BilateralEditor e;
        EditorPropertyBilateral *panel = e.openShown();
        QVERIFY(panel);
        const int undo = e.editor.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return e.editor.undoCount() == undo + 1; }));
        HistoryManager *history = e.editor.area()->historyManager();
        const int at = history->currentIndex();
        const HistoryManager::HistoryEntry entry = history->entry(at);
        QCOMPARE(entry.property.value("index").toInt(), 3);
        ActionProperty replayed = entry.property;
        replayed.set(QStringLiteral("index"), index);
        const int runs = e.workers.runs.count();
        history->startReplay(entry.action, replayed, ToneEffectFixture::opaquePicture(80, 60, 7), at, at, at);
        QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }, 20000));
        const QList<QPair<int, QVariantMap>> all = e.workers.runs.all();
        QCOMPARE(all.size(), runs + 1);
        QCOMPARE(all.last().first, type);
        QCOMPARE(all.last().second.value("index").toInt(), index);
        QVERIFY(!history->entry(at).image.isNull());
    }
};

} // namespace

LV_TEST_CLASS(TstBilateralPanel)
#include "tst_bilateralpanel.moc"
