// The processing of a tool property widget: the preview size, the source and
// result histograms, the task timer, apply (scaled, unscaled, failed, through a
// mask), replays and sub-property widgets.
#include "PropertyDoubles.h"

#include "EditorBottomFrame.h"
#include "EditorPropertyBox.h"
#include "FilterKernelRegistry.h"
#include "FilterWorkerController.h"
#include "FilterWorkerControllerHolder.h"
#include "GraphicsView.h"
#include "HistogramFrame.h"
#include "HistoryManager.h"

#include <QScopeGuard>
#include <QScreen>

using namespace EditorTest;
using namespace PropertyTest;

namespace {

using FixturePropertywidget = Editor;

// Its OpenCL path always fails; its CPU path leaves the destination alone.
void kernelTestFailOnGpu(FilterThreadWorkerReq *req, const QVariantMap &, FilterThreadWorker *runner)
{
    // The error is reported and nothing is written, so a run that overlooked it would end with a
    // destination the kernel had not worked on.
    if (req->useOpenCL)
        runner->setOpenClError(1);
}
LV_FILTER_KERNEL("TestFailOnGpu", kernelTestFailOnGpu, true, FilterParamSpec());

// Waits until the widget has seen at least `count` results since it was created. The count is
// cumulative: the run started by showing the widget is number 1, so a test that then changes a
// control waits for 2. Full-size apply runs and replays add nothing to it.
bool finishedCount(InvertWidget *widget, int count)
{
    return LvTest::waitFor([&] { return widget->results.size() >= count; });
}

// Reads the entry the history currently stands on, which need not be the newest one. It returns a
// copy, so the property stays usable when the history changes afterwards.
ActionProperty recordedEntry(HistoryManager *history)
{
    return history->entry(history->currentIndex()).property;
}

} // namespace

// Apart from the size table, each test builds its own editor, opens a picture whose red value is
// 10 and works on the "Invert" tool. Opening leaves one history entry, and showing the tool starts
// one preview run, so later checks count from 1: an apply makes the history 2, and the next run is
// run 2. Most tests wait for that first run before they act, otherwise its late arrival would be
// mistaken for the answer to their own step.
class TstPropertyWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The toast checks compare whole English sentences, so the texts have to be there before the
    // first test. A failure here makes Qt Test skip the remaining tests.
    void initTestCase() { QVERIFY(loadTexts()); }

    // The limit is the screen size times the factor, rounded to whole pixels. A picture within it
    // keeps its size; a larger one is fitted into it with its proportions kept. For the first row
    // the limit is 2880x1800, the ratios are 2880/6000 = 0.48 and 1800/4000 = 0.45, and the
    // smaller one gives 2700x1800.
    void previewSize_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("factor");
        // An invalid size of -1 x -1 stands for no request.
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        // The expected horizontal scale. The vertical one has no column because the test derives
        // it from the expected height.
        QTest::addColumn<double>("scale");
        // Sizes worked out by hand from the screen in device pixels.
        QTest::newRow("6000x4000 on 1440x900 at 2") << QSize(6000, 4000) << QSize(1440, 900) << 2.0 << QSize(-1, -1)
                                                    << QSize(2700, 1800) << 0.45;
        // The limit is inclusive: a picture that is exactly as wide is not scaled.
        QTest::newRow("exactly the limit's width") << QSize(2880, 1000) << QSize(1440, 900) << 2.0 << QSize(-1, -1)
                                                   << QSize(2880, 1000) << 1.0;
        QTest::newRow("exactly the limit's height") << QSize(1000, 1800) << QSize(1440, 900) << 2.0
                                                    << QSize(-1, -1) << QSize(1000, 1800) << 1.0;
        // The width ratio 2880/2881 gives a height of 999.65, which is cut to 999 and not rounded
        // up to 1000.
        QTest::newRow("one pixel over") << QSize(2881, 1000) << QSize(1440, 900) << 2.0 << QSize(-1, -1)
                                        << QSize(2880, 999) << 2880.0 / 2881;
        // 1366 * 1.25 is 1707.5, so the limit's width has to round up to 1708. Cutting it to 1707
        // would scale a picture that fits.
        QTest::newRow("fractional factor rounds") << QSize(1708, 960) << QSize(1366, 768) << 1.25 << QSize(-1, -1)
                                                  << QSize(1708, 960) << 1.0;
        // The request can raise a side of the limit but not lower it: 1440x900 becomes 4096x900,
        // with the 1 ignored. The height then decides, 900/4000 = 0.225.
        QTest::newRow("4096x1 widens a landscape screen")
            << QSize(6000, 4000) << QSize(1440, 900) << 1.0 << QSize(4096, 1) << QSize(1350, 900) << 0.225;
        // On a portrait screen the request is turned to 1x4096, making the limit 900x4096 and the
        // scale 900/4000 = 0.225. Unturned, it would give 4096x1440, and the result would be
        // 960x1440.
        QTest::newRow("4096x1 turns on a portrait screen")
            << QSize(4000, 6000) << QSize(900, 1440) << 1.0 << QSize(4096, 1) << QSize(900, 1350) << 0.225;
        QTest::newRow("a smaller request changes nothing")
            << QSize(6000, 4000) << QSize(1440, 900) << 2.0 << QSize(100, 100) << QSize(2700, 1800) << 0.45;
    }
    void previewSize()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, screen);
        QFETCH(double, factor);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        QFETCH(double, scale);
        const auto preview = EditorPropertyWidget::previewSize(image, screen, factor, requested);
        QCOMPARE(preview.size, expected);
        // The flag has to agree with the size: it is set exactly when the preview differs from the
        // picture, because apply depends on it to choose between a new run and the finished
        // preview.
        QCOMPARE(preview.scaled, expected != image);
        // The table gives rounded factors, hence the loose tolerance here.
        QVERIFY(qAbs(preview.scaleX - scale) < 1e-3);
        // Each axis has its own scale, taken from the whole-pixel size. In the "one pixel over"
        // row this is 999/1000 = 0.999, while the horizontal scale is 2880/2881, about 0.99965.
        QVERIFY(qAbs(preview.scaleY - double(expected.height()) / image.height()) < 1e-9);
    }

    // A photo larger than the screen previews on a reduced copy and applies with
    // one run at full size; the canvas shows the preview until then.
    void scaledApplyRunsOnceAtFullSize()
    {
        WidgetOptions options;
        options.scale = true;
        FixturePropertywidget f(options);
        const QScreen *screen = QGuiApplication::primaryScreen();
        // The limit depends on the machine's screen, so the photo is sized from it. Multiplying a
        // QSize by a factor rounds each side, as the rounding row of the size table expects.
        const QSize limit = screen->geometry().size() * screen->devicePixelRatio();
        // Both sides exceed the limit, and the width does so by more, so the width decides. With a
        // limit of 1440x900 the photo is 2881x903 and the preview 1440x451.
        const QSize photoSize(limit.width() * 2 + 1, limit.height() + 3);
        f.open(picture(10, photoSize));
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        QVERIFY(w->isPreviewScaled());
        QVERIFY(w->sourceImageSize().width() <= limit.width() && w->sourceImageSize().height() <= limit.height());
        QCOMPARE(w->sourceImageSize(), photoSize.scaled(limit, Qt::KeepAspectRatio));
        QVERIFY(qAbs(w->imageScaleX() - double(w->sourceImageSize().width()) / photoSize.width()) < 1e-9);
        QVERIFY(f.area()->previewItem()->isVisible());
        QVERIFY(f.area()->isDraftPreview());
        QCOMPARE(red(f.area()->previewItem()->resultImage()), invertedRed(10));

        const int before = f.history()->entryCount();
        w->applyButton()->click();
        // The full-size run is asynchronous, so the entry appears some time after the click.
        QVERIFY(LvTest::waitFor([&] { return f.history()->entryCount() == before + 1; }));
        // One run for the preview and one for the full-size picture; a second preview during apply
        // would make it 3.
        QCOMPARE(w->worker->runs.load(), 2);
        QVERIFY(w->calls.contains(QStringLiteral("started:full")));
        QCOMPARE(f.area()->qImage().size(), photoSize);
        QCOMPARE(red(f.area()->qImage()), invertedRed(10));
        QVERIFY(!w->isActive());
        QVERIFY(!f.box()->isVisible());
        QVERIFY(!f.area()->isWaiting());
        // The apply run does not reach onFilterFinished.
        QCOMPARE(w->results.size(), 1);
    }

    void unscaledApplyTakesThePreviewAndItsTime()
    {
        FixturePropertywidget f;
        // Fetching the widget from the box creates no run yet, which leaves time to slow the
        // worker down. The later `show()` has to return this same instance, or the delay would sit
        // on the wrong worker.
        f.open();
        // The run must be slow from its start, before the widget is shown.
        auto *w = static_cast<InvertWidget *>(f.box()->propertyWidget(QStringLiteral("Invert")));
        w->worker->sleepMs = 60;
        QCOMPARE(f.show(), w);
        QVERIFY(finishedCount(w, 1));
        QVERIFY(!w->isPreviewScaled());
        QCOMPARE(w->imageScaleX(), 1.0);
        QVERIFY(!f.area()->isDraftPreview());

        w->applyButton()->click();
        // There is no wait before this check: an unscaled preview already is the full result, so
        // the click records it before returning. The run count below stays at 1 for the same
        // reason.
        QCOMPARE(f.history()->entryCount(), 2);
        QCOMPARE(w->worker->runs.load(), 1);
        QCOMPARE(red(f.area()->qImage()), invertedRed(10));
        const HistoryManager::HistoryEntry &entry = f.history()->entry(1);
        QCOMPARE(entry.action, static_cast<HistoryAction *>(w));
        // The recorded time is that of the preview run, which slept 60 ms, and not the much
        // shorter time the click took.
        QVERIFY(entry.time >= 60);
        QCOMPARE(entry.property.time(), entry.time);
        QCOMPARE(entry.property.action(), QStringLiteral("Invert"));
        QCOMPARE(entry.property.value(QStringLiteral("level")).toInt(), 1);
        // Nothing of this widget's run stays with the entry.
        QVERIFY(!entry.property.contains(QStringLiteral("_maskSourcePtr")));
        QVERIFY(!entry.property.contains(QStringLiteral("_run")));
        QVERIFY(entry.imageChanged);
    }

    void enterAndLeaveGiveTheCanvasBack()
    {
        FixturePropertywidget f;
        f.open();
        GraphicsView *view = f.area()->graphicsView();
        // Taken before the tool is shown, since the tool replaces it and has to put this very
        // listener back.
        GraphicsEvent *mode = view->eventListener();
        QVERIFY(mode);
        // Drag scrolling and the cursor get known values here, and the tool sets different ones
        // below. Leaving them alone would let the test pass without anything being restored.
        view->setDragScrollingEnabled(false);
        view->setCursor(Qt::CrossCursor);
        InvertWidget *w = f.show();
        QCOMPARE(view->eventListener(), static_cast<GraphicsEvent *>(w));
        QVERIFY(!f.area()->imageItem()->decorationEnabled());
        QVERIFY(!f.area()->bottomFrame()->findChild<QFrame *>(QStringLiteral("menuFrame"))->isEnabled());
        QVERIFY(finishedCount(w, 1));
        w->setDragScrollingEnabled(true);
        w->setGraphicsViewCursor(Qt::PointingHandCursor);
        // Connected just before the tool is hidden, so the list holds what leaving sends: one
        // invalid value, which empties the readout.
        QList<QVariant> readouts;
        connect(w, &EditorPropertyWidget::infoUpdated, this,
                [&](const QString &, const QVariant &value) { readouts << value; });
        f.box()->hidePropertyWidget();
        QCOMPARE(view->eventListener(), mode);
        QVERIFY(f.area()->imageItem()->decorationEnabled());
        QVERIFY(!view->dragScrollingEnabled());
        QCOMPARE(view->cursor().shape(), Qt::CrossCursor);
        QVERIFY(f.area()->bottomFrame()->findChild<QFrame *>(QStringLiteral("menuFrame"))->isEnabled());
        QVERIFY(!f.area()->previewItem()->isVisible());
        QVERIFY(f.area()->imageItem()->isVisible());
        // Leaving also lets go of the source picture, so a closed tool does not keep a copy of it.
        QVERIFY(w->sourceImage().isNull());
        QCOMPARE(readouts.size(), 1);
        QVERIFY(!readouts.first().isValid());
    }

    // The frame gets the source histogram as its reference, then each result's
    // histogram, before the result reaches the widget.
    void histogramsComeBeforeTheResult()
    {
        WidgetOptions options;
        options.histogram = true;
        FixturePropertywidget f(options);
        f.hooks.withHistogram();
        f.open();
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        HistogramFrame *frame = f.area()->histogramFrame();
        QVERIFY(frame->isVisible());
        // All 400 * 300 = 120000 pixels fall into a single bin, 0 for the source and 255 for the
        // result, so the two histograms cannot be confused.
        QCOMPARE(w->sourceHistogram().bins(0)[0], 400u * 300u);
        QCOMPARE(w->resultHistogram().bins(0)[255], 400u * 300u);
        QCOMPARE(w->histogramBeforeResult, QList<bool>{true});
        HistogramFrame_Widget *drawing = frame->histogramWidget();
        // With the mode off the frame draws the result's histogram, with it on the source's. Each
        // check looks at both bins, so drawing the two on top of each other would fail as well.
        QVERIFY(drawing->barFraction(0, 255) > 0);
        QCOMPARE(drawing->barFraction(0, 0), 0.0f);
        drawing->setMode(true);
        QVERIFY(drawing->barFraction(0, 0) > 0);
        QCOMPARE(drawing->barFraction(0, 255), 0.0f);
        drawing->setMode(false);

        // A second run shows that the order holds for later results too, not just for the one that
        // follows opening.
        w->changeControl();
        QVERIFY(finishedCount(w, 2));
        QCOMPARE(w->histogramBeforeResult, (QList<bool>{true, true}));
        f.box()->hidePropertyWidget();
        QVERIFY(!frame->isVisible());
    }

    // The option asks for a histogram, but the worker hook of the previous test is left out. The
    // tool then switches the histogram off and its preview still runs to the end.
    void histogramStaysOffWithoutItsWorker()
    {
        WidgetOptions options;
        options.histogram = true;
        FixturePropertywidget f(options);
        f.open();
        InvertWidget *w = f.show();
        QVERIFY(!w->isHistogramEnabled());
        QVERIFY(finishedCount(w, 1));
        QVERIFY(!f.area()->histogramFrame()->isVisible());
    }

    void taskTimerRunsOnceAfterTheLastRequest()
    {
        FixturePropertywidget f;
        f.open();
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        QList<bool> tasks;
        connect(w, &EditorPropertyWidget::taskChanged, this, [&](bool running) { tasks << running; });
        // Each request restarts the timer. The requests come 20 ms apart, so no task may have
        // started by the end of the loop.
        for (int i = 0; i < 3; ++i) {
            w->requestTask();
            QTest::qWait(20);
        }
        QCOMPARE(w->calls.count(QStringLiteral("runTask")), 0);
        QVERIFY(LvTest::waitFor([&] { return w->calls.count(QStringLiteral("runTask")) == 1; }));
        QVERIFY(finishedCount(w, 2));
        // Leaves time for a surplus timer shot to show itself before the count is checked again.
        QTest::qWait(250);
        QCOMPARE(w->calls.count(QStringLiteral("runTask")), 1);
        // Three requests give one pair of signals, because the task is announced when it runs and
        // not when it is requested.
        QCOMPARE(tasks, (QList<bool>{true, false}));
        // A task run shows no busy overlay.
        QVERIFY(!f.area()->isWaiting());
    }

    void requestDuringARunWaitsForIt()
    {
        FixturePropertywidget f;
        f.open();
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        // The gate holds runs in the worker until they are released, which keeps the task running
        // for as long as the test needs.
        Gate gate(w->worker);
        w->requestTask();
        QVERIFY(LvTest::waitFor([&] { return w->worker->runs == 2; }));
        QVERIFY(w->isTaskRunning());
        w->requestTask();
        // The second request's timer has time to expire while the first run is still held. The
        // count must stay at 1, which shows that the request is kept back and not started beside
        // the running one.
        QTest::qWait(350);
        QCOMPARE(w->calls.count(QStringLiteral("runTask")), 1);
        // Two runs may pass: the held one and the one that was waiting for it.
        gate.release(2);
        QVERIFY(LvTest::waitFor([&] { return w->calls.count(QStringLiteral("runTask")) == 2; }));
        QVERIFY(finishedCount(w, 3));
        // Waited for separately, as the flag may drop a moment after the result has arrived.
        QVERIFY(LvTest::waitFor([&] { return !w->isTaskRunning(); }));
    }

    // Closing the widget while its task runs keeps the overlay up until that run
    // ends; the late result is not shown.
    void leaveDuringATaskWaitsForIt()
    {
        FixturePropertywidget f;
        f.open();
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        Gate gate(w->worker);
        w->requestTask();
        QVERIFY(LvTest::waitFor([&] { return w->worker->runs == 2; }));
        // Connected after the task has started, so the start signal is missed and the list should
        // hold just the final `false`.
        QList<bool> tasks;
        connect(w, &EditorPropertyWidget::taskChanged, this, [&](bool running) { tasks << running; });
        f.box()->hidePropertyWidget();
        QVERIFY(f.area()->isWaiting());
        gate.release();
        QVERIFY(LvTest::waitFor([&] { return !f.area()->isWaiting(); }));
        QCOMPARE(tasks, QList<bool>{false});
        // Still the opening preview alone: the task's result came after the tool was left and was
        // dropped.
        QCOMPARE(w->results.size(), 1);
        QVERIFY(!w->isTaskRunning());
    }

    // A preview that raised the overlay and a task run that did not, answered in
    // either overlap, leave the overlay down once both have arrived.
    void overlappingPreviewAndTaskKeepTheOverlayBalanced_data()
    {
        QTest::addColumn<bool>("taskFirst");
        QTest::newRow("preview, then task") << false;
        QTest::newRow("task, then preview") << true;
    }
    void overlappingPreviewAndTaskKeepTheOverlayBalanced()
    {
        QFETCH(bool, taskFirst);
        FixturePropertywidget f;
        f.open();
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        Gate gate(w->worker);
        if (taskFirst) {
            w->requestTask();
            // The task starts after a timer, so the test has to see it running before it changes
            // the control. Otherwise the preview would go first and both rows would test the same
            // order.
            QVERIFY(LvTest::waitFor([&] { return w->isTaskRunning(); }));
            w->changeControl();
        } else {
            w->changeControl();
            // The preview raises the overlay within the call itself, so no wait is needed.
            QVERIFY(f.area()->isWaiting());
            w->requestTask();
            QVERIFY(LvTest::waitFor([&] { return w->isTaskRunning(); }));
        }
        gate.release(2);
        // Three results: the opening preview, the second preview and the task.
        QVERIFY(finishedCount(w, 3));
        QVERIFY(LvTest::waitFor([&] { return !w->isTaskRunning(); }));
        QVERIFY(!f.area()->isWaiting());
        // The overlay still counts right afterwards.
        f.area()->showWaiting(true, 0);
        // If the runs above had lowered the overlay once too often, its count would be below zero
        // and this request would not bring it up.
        QVERIFY(f.area()->isWaiting());
        f.area()->hideWaiting();
        QVERIFY(!f.area()->isWaiting());
    }

    void cancelledPreviewGivesTheLastPropertyBack()
    {
        FixturePropertywidget f;
        f.open();
        InvertWidget *w = f.show();
        // Set after the tool is shown, so the opening preview is not affected and the next one can
        // be cancelled.
        w->cancelablePreviews = true;
        QVERIFY(finishedCount(w, 1));
        QCOMPARE(w->lastActionProperty().value(QStringLiteral("level")).toInt(), 1);
        Gate gate(w->worker);
        w->level = 2;
        w->changeControl();
        // The run has to have begun before the cancel is sent; the gate then keeps it from
        // finishing first.
        QVERIFY(LvTest::waitFor([&] { return w->worker->runs == 2; }));
        f.area()->processWaitingCancelRequested();
        gate.release();
        QVERIFY(finishedCount(w, 2));
        // A cancelled run still reports to the widget, here with the result 1.
        QCOMPARE(w->results.last(), 1);
        // The widget saw the cancelled run; the base kept the last completed one.
        QCOMPARE(w->finishedProperties.last().value(QStringLiteral("level")).toInt(), 2);
        QCOMPARE(w->lastActionProperty().value(QStringLiteral("level")).toInt(), 1);
        QVERIFY(!f.area()->isWaiting());
        // The control stands at 2, but the finished preview on the canvas was made with 1, so
        // apply has to record 1.
        w->applyButton()->click();
        QCOMPARE(recordedEntry(f.history()).value(QStringLiteral("level")).toInt(), 1);
    }

    // A full-size run that fails keeps the photo and the history; the widget stays
    // open and says so, and a later apply works. An OpenCL kernel that fails while
    // the CPU fallback is off fails the run: the unchanged photo is no result.
    void failedApplyKeepsThePhoto_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("null result") << QStringLiteral("fail");
        QTest::newRow("OpenCL kernel failure without the fallback") << QStringLiteral("failOnGpu");
    }
    void failedApplyKeepsThePhoto()
    {
        QFETCH(QString, how);
        // The controller is shared by all tests, so its settings must be put back. The guard also
        // runs when a failed check returns early, and because it is declared before the editor, it
        // runs after the editor is gone.
        FilterWorkerController *controller = FilterWorkerControllerHolder::instance()->controller();
        const bool openCl = controller->openClEnabled();
        const bool fallback = controller->openClFallbackEnabled();
        const auto restore = qScopeGuard([&] {
            controller->setOpenClEnabled(openCl);
            controller->setOpenClFallbackEnabled(fallback);
        });
        // With the fallback on, the kernel's CPU path could finish without an error, and the
        // untouched photo would pass for a result.
        controller->setOpenClEnabled(true);
        controller->setOpenClFallbackEnabled(false);
        WidgetOptions options;
        options.scale = true;
        FixturePropertywidget f(options);
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Twice the limit in both directions, so the preview is scaled and apply needs a run of
        // its own, which is the one made to fail.
        const QSize photoSize = screen->geometry().size() * screen->devicePixelRatio() * 2;
        f.open(picture(10, photoSize));
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        // Set once the preview is done, so that the preview succeeds and the failure hits the
        // full-size run.
        w->failFinal = how;
        w->applyButton()->click();
        // A failure adds no history entry to wait for, so the end of the final run is the signal.
        QVERIFY(LvTest::waitFor([&] { return !w->isFinalRun(); }));
        QVERIFY(toastShows(QStringLiteral("The tool could not be applied to the photo; it is unchanged.")));
        QVERIFY(!f.area()->isWaiting());
        QCOMPARE(f.history()->entryCount(), 1);
        QCOMPARE(red(f.area()->qImage()), 10);
        QVERIFY(w->isActive());
        QCOMPARE(f.box()->currentWidget(), w);
        QVERIFY(!w->isFinalRun());
        QVERIFY(f.area()->previewItem()->isVisible());
        // The failed run's parameters must not replace those of the last completed run, or the
        // next apply would start from them.
        QVERIFY(!w->lastActionProperty().contains(how));

        // The same open tool applies again without being reopened, which shows that the failure
        // left no state behind.
        w->failFinal.clear();
        w->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return f.history()->entryCount() == 2; }));
        QCOMPARE(red(f.area()->qImage()), invertedRed(10));
    }

    void maskedApplyBlendsAndRecordsTheMask()
    {
        WidgetOptions options;
        options.mask = true;
        FixturePropertywidget f(options);
        f.hooks.withMask();
        f.open();
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        // `value(0)` gives a null pointer when no control was created, which the next check turns
        // into a plain test failure instead of a crash.
        TestMaskControl *control = f.hooks.maskControls.value(0);
        QVERIFY(control);
        QVERIFY(control->calls.contains(QStringLiteral("enter:400x300")));
        control->activate(true);
        w->applyButton()->click();
        // The preview is unscaled, yet the click needs a wait here: the result first has to be
        // blended with the photo through the mask.
        QVERIFY(LvTest::waitFor([&] { return f.history()->entryCount() == 2; }));
        const QImage result = f.area()->qImage();
        // One pixel on each side of the mask: x = 10 takes the tool's result, x = 390 keeps the
        // photo's 10.
        QCOMPARE(qRed(result.pixel(10, 10)), invertedRed(10));
        QCOMPARE(qRed(result.pixel(390, 10)), 10);
        QCOMPARE(control->historyAdds, 1);
        const ActionProperty entry = recordedEntry(f.history());
        // The mask's parameters are stored in the entry, so a replay can build the same mask
        // again.
        QCOMPARE(entry.value(QStringLiteral("_mask")).toMap(), control->parameters);
        QVERIFY(!f.area()->isWaiting());
        QVERIFY(!w->isActive());
    }

    void failedMaskBlendKeepsThePhoto()
    {
        WidgetOptions options;
        options.mask = true;
        FixturePropertywidget f(options);
        f.hooks.withMask();
        f.open();
        InvertWidget *w = f.show();
        QVERIFY(finishedCount(w, 1));
        TestMaskControl *control = f.hooks.maskControls.value(0);
        // Makes the blend fail while the tool's own run succeeds, so the failure comes from the
        // second half of apply.
        control->parameters.insert(QStringLiteral("fail"), true);
        control->activate(true);
        w->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !w->isFinalRun(); }));
        QVERIFY(toastShows(QStringLiteral("The tool could not be applied to the photo; it is unchanged.")));
        QVERIFY(!f.area()->isWaiting());
        QCOMPARE(f.history()->entryCount(), 1);
        QCOMPARE(red(f.area()->qImage()), 10);
        QVERIFY(w->isActive());
        QVERIFY(f.area()->previewItem()->isVisible());
        // The tool stays open after the failure, so its mask control must not be told to leave.
        QVERIFY(!control->calls.contains(QStringLiteral("leave")));
        QVERIFY(!w->lastActionProperty().contains(QStringLiteral("_mask")));
        // Without the mask the same widget applies to the whole picture.
        control->activate(false);
        w->applyButton()->click();
        // With the mask off no blend is needed, and the unscaled preview is recorded within the
        // click again.
        QCOMPARE(f.history()->entryCount(), 2);
        QVERIFY(!recordedEntry(f.history()).contains(QStringLiteral("_mask")));
    }

    // Replays run the recorded action, through its recorded mask when it has one,
    // whether the widget is shown or not.
    void replaysFollowTheRecordedMask_data()
    {
        QTest::addColumn<bool>("withMask");
        QTest::addColumn<bool>("maskWorker");
        // The red value expected at x = 390, outside the mask: inverted without a mask, 10 with
        // one. The value -1 marks the row where the replay has to answer with a null picture.
        QTest::addColumn<int>("rightRed");
        QTest::newRow("no mask") << false << true << invertedRed(10);
        QTest::newRow("mask") << true << true << 10;
        QTest::newRow("mask without its worker") << true << false << -1;
    }
    void replaysFollowTheRecordedMask()
    {
        QFETCH(bool, withMask);
        QFETCH(bool, maskWorker);
        QFETCH(int, rightRed);
        FixturePropertywidget f;
        if (maskWorker)
            f.hooks.withMask();
        f.open();
        // Fetched from the box but not shown, so the replay has to work without the state that
        // entering the tool sets up.
        auto *w = static_cast<InvertWidget *>(f.box()->propertyWidget(QStringLiteral("Invert")));
        QVERIFY(!w->isActive());
        ActionProperty property(QStringLiteral("Invert"), QStringLiteral("Invert"), {{QStringLiteral("level"), 1}});
        if (withMask)
            property[QStringLiteral("_mask")] = QVariantMap{{QStringLiteral("split"), 0.25}};
        property.setFromHistory(true);
        w->historyAction(picture(10), property);
        QVERIFY(LvTest::waitFor([&] { return w->replayAnswers.size() == 1; }));
        const QImage answer = w->replayAnswers.first();
        QVERIFY(!f.area()->isWaiting());
        // The replay's picture goes back to its caller; it must not reach the widget as a preview
        // result.
        QCOMPARE(w->results.size(), 0);
        // A recorded mask that cannot be applied fails the replay. Answering with the unmasked
        // result would change parts of the photo the user had left out.
        if (rightRed < 0) {
            QVERIFY(answer.isNull());
            return;
        }
        QCOMPARE(qRed(answer.pixel(10, 10)), invertedRed(10));
        QCOMPARE(qRed(answer.pixel(390, 10)), rightRed);
    }

    // A failed replay still gives exactly one answer, a null picture, so the caller learns of the
    // failure, and the overlay comes down as after a success.
    void failedReplayAnswersNull()
    {
        FixturePropertywidget f;
        f.open();
        auto *w = static_cast<InvertWidget *>(f.box()->propertyWidget(QStringLiteral("Invert")));
        ActionProperty property(QStringLiteral("Invert"), {{QStringLiteral("fail"), true}});
        property.setFromHistory(true);
        w->historyAction(picture(10), property);
        QVERIFY(LvTest::waitFor([&] { return w->replayAnswers.size() == 1; }));
        QVERIFY(w->replayAnswers.first().isNull());
        QVERIFY(!f.area()->isWaiting());
    }

    // A tool opened by another one edits an action for it: apply hands the action
    // back, cancel and Escape hand nothing back, and closing the box closes both.
    void subPropertyWidgets()
    {
        FixturePropertywidget f;
        f.open();
        InvertWidget *parent = f.show();
        QVERIFY(finishedCount(parent, 1));
        const ActionProperty start(QStringLiteral("Invert"), {{QStringLiteral("level"), 3}});
        // The last argument is handed back unchanged with the close, which tells the parent which
        // request was answered.
        QVERIFY(parent->showSubPropertyWidget(QStringLiteral("InvertSub"), picture(50), start, 7));
        auto *sub = static_cast<InvertWidget *>(f.box()->subWidget());
        QVERIFY(sub && sub->isSubMode() && sub->isActive());
        // The parent stays active while hidden: it is still the tool being used and comes back
        // when the sub-widget closes.
        QVERIFY(parent->isActive());
        QVERIFY(!parent->isVisible());
        QVERIFY(finishedCount(sub, 1));
        QCOMPARE(sub->level, 3);
        // The sub-widget works on the picture it was given, with red 50, and not on the photo,
        // with red 10.
        QCOMPARE(red(sub->preview), invertedRed(50));

        sub->applyButton()->click();
        QCOMPARE(parent->subCloses.size(), 1);
        QCOMPARE(parent->subCloses.first().widget, static_cast<EditorPropertyWidget *>(sub));
        QVERIFY(parent->subCloses.first().accepted);
        QCOMPARE(parent->subCloses.first().property.value(QStringLiteral("level")).toInt(), 3);
        QVERIFY(!parent->subCloses.first().property.contains(QStringLiteral("_maskSourcePtr")));
        QCOMPARE(parent->subCloses.first().data, QVariant(7));
        // Applying the sub-widget changes neither the history nor the photo; what to do with the
        // action is left to the parent.
        QCOMPARE(f.history()->entryCount(), 1);
        QCOMPARE(red(f.area()->qImage()), 10);
        QVERIFY(!sub->isActive());
        QVERIFY(parent->isVisible());

        // The box reuses the same sub-widget, so the `sub` pointer stays valid for the openings
        // that follow.
        QVERIFY(parent->showSubPropertyWidget(QStringLiteral("InvertSub"), picture(50), start, 8));
        sub->cancelButton()->click();
        QCOMPARE(parent->subCloses.size(), 2);
        QVERIFY(!parent->subCloses.last().accepted);
        QVERIFY(parent->subCloses.last().property.isNull());
        QCOMPARE(parent->subCloses.last().data, QVariant(8));

        QVERIFY(parent->showSubPropertyWidget(QStringLiteral("InvertSub"), picture(50), start, 9));
        QVERIFY(f.box()->processEscapeKey());
        QCOMPARE(parent->subCloses.size(), 3);
        QVERIFY(parent->isActive());

        QVERIFY(parent->showSubPropertyWidget(QStringLiteral("InvertSub"), picture(50), start, 10));
        f.box()->hidePropertyWidget();
        // Closing the whole box is no answer to the parent, so the number of closes stays at 3.
        QCOMPARE(parent->subCloses.size(), 3);
        QVERIFY(!parent->isActive());
        QVERIFY(!sub->isActive());
        // Four openings, ended by apply, cancel, Escape and closing the box, each have to pair one
        // enter with one leave.
        QCOMPARE(sub->calls.count(QStringLiteral("enter")), 4);
        QCOMPARE(sub->calls.count(QStringLiteral("leave")), 4);
    }
};

LV_TEST_CLASS(TstPropertyWidget)
#include "tst_propertywidget.moc"
