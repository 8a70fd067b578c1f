// The warp panel as the user drives it from the basic mode: the working copy,
// reset with the canvas's commits, compare before and after the first render, the
// remembered background, and Apply on the full photo.
#include "BasicModeDoubles.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "EditorRotatePanel.h"
#include "EditorTransformPreviewWidget.h"
#include "EditorTransformRubberBand.h"
#include "EditorWarpPanel.h"
#include "FilterScaleWorker.h"
#include "FilterTransformWorker.h"
#include "GraphicsView.h"

#include <QCheckBox>
#include <QLabel>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>

using namespace BasicTest;

namespace WarpPanelTest {

// The real transform worker, keeping the parameters of every run; while held it
// waits for a release before it renders.
class RecordingWarp : public FilterTransformWorker
{
public:
    // A held run waits at the gate before it is recorded or counted, so from outside it shows as a
    // running task with runs still at 0. Once past the gate it hands over to the real worker
    // unchanged, so the results are true renders.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        // held is read once at the start of a run. Clearing it lets later runs through but does
        // not wake a run already waiting in acquire(); that one needs gate.release() as well.
        if (held)
            gate.acquire();
        {
            QMutexLocker lock(&mutex);
            seen << parameters;
        }
        // The count rises after the parameters are stored, so whoever sees run n can already read
        // its parameters. It rises before the rendering, so a count alone does not mean that the
        // image is ready.
        ++runs;
        return FilterTransformWorker::processImage(image, parameters, start, end);
    }
    // The list is copied under the lock, so the caller can read it on the GUI thread while a later
    // run appends.
    QList<QVariantMap> runParameters()
    {
        QMutexLocker lock(&mutex);
        return seen;
    }
    std::atomic<int> runs{0};
    std::atomic<bool> held{false};
    QSemaphore gate;

private:
    QMutex mutex;
    QList<QVariantMap> seen;
};

// Counts the scaling runs, which tells a photo that was scaled down to a working copy from one
// that was used at its own size.
class CountingScale : public FilterScaleWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        ++runs;
        return FilterScaleWorker::processImage(image, parameters, start, end);
    }
    std::atomic<int> runs{0};
};

// A warp panel with a fixed screen size, so the size of the working copy does not depend on the
// machine, and with workers whose runs can be counted.
class ScreenWarpPanel : public EditorWarpPanel
{
public:
    ScreenWarpPanel(QWidget *parent, const QMargins &margins, const QSize &screen, bool held)
        : EditorWarpPanel(parent, margins)
        , mScreen(screen)
    {
        worker = new RecordingWarp;
        // Set before the worker is registered, so that even the first render of the panel finds
        // the gate closed.
        worker->held = held;
        scale = new CountingScale;
        filterWorkerSet()->addWorker(QStringLiteral("Transform"), worker);
        filterWorkerSet()->addWorker(QStringLiteral("Scale"), scale);
    }
    RecordingWarp *worker;
    CountingScale *scale;

protected:
    QSize screenSize() const override { return mScreen; }

private:
    QSize mScreen;
};

// Enters the panel above under "Warp" for the life of the object.
class WarpPanelsOn
{
public:
    // The old entry is saved in the initialiser list, before add() replaces it. The new entry's
    // function captures this object, so the object has to outlive every use of the entry; the
    // tests declare it before Basic, which is therefore destroyed first.
    explicit WarpPanelsOn(const QSize &screen, bool held = false)
        : mSaved(EditorPanelRegistry::entry(QStringLiteral("Warp")))
    {
        EditorPanelRegistry::Entry entry;
        entry.create = [this, screen, held](QWidget *parent, const QMargins &margins, int) {
            auto *panel = new ScreenWarpPanel(parent, margins, screen, held);
            // Every creation moves last on, so after a second opening it points at the newer
            // panel.
            last = panel;
            return panel;
        };
        EditorPanelRegistry::add(QStringLiteral("Warp"), entry);
    }
    // Puts the saved entry back, so that the registry no longer holds a function pointing at this
    // object.
    ~WarpPanelsOn() { EditorPanelRegistry::add(QStringLiteral("Warp"), mSaved); }
    // Opens the panel from the catalogue; null unless its first render arrives.
    ScreenWarpPanel *open(Basic &b)
    {
        b.select(QStringLiteral("Warp"));
        // Both conditions are needed: the run is counted before it renders, and an idle panel with
        // no run has not started yet. A held worker never gets to 1, so a test that holds it
        // selects the panel itself and reads last.
        if (!last || !LvTest::waitFor([&] { return last->worker->runs.load() == 1 && !last->isTaskRunning(); }))
            return nullptr;
        return last;
    }
    QPointer<ScreenWarpPanel> last;

private:
    EditorPanelRegistry::Entry mSaved;
};

// A press, a move and a release on the preview between two scene points.
void dragWarpHandle(EditorTransformPreviewWidget *preview, const QPointF &from, const QPointF &to)
{
    // Scene points are turned into whole viewport pixels, so a handle can end up slightly off the
    // exact distance asked for.
    GraphicsView *view = preview->view();
    QWidget *port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
    const QPoint at = view->mapFromScene(to);
    // The move is built by hand to carry the left button as held while naming no button as
    // changed, which is how Qt describes a move during a drag. sendEvent delivers it at once, so
    // it is handled before the release.
    QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
}

// The handle on the top edge at one third.
QPointF topThird(EditorTransformPreviewWidget *preview)
{
    return preview->rubberBand()->getWarpControlPoint(8);
}

// runs is the total since the panel was created, not since the last action: the opening render is
// 1, so the first edit waits for 2. Once the count has gone past runs the wait can no longer
// succeed, so an action that renders twice can make it fail.
bool warpIdleAfter(ScreenWarpPanel *panel, int runs)
{
    return LvTest::waitFor([&] { return panel->worker->runs.load() == runs && !panel->isTaskRunning(); });
}

// Finds the label by its translated text. isVisible() also needs every parent to be visible, so
// the panel has to be on screen for this to return true.
bool beforeLabelShown(EditorPanel *panel)
{
    for (QLabel *label : panel->findChildren<QLabel *>())
        if (label->text() == QObject::tr("before") && label->isVisible())
            return true;
    return false;
}

} // namespace WarpPanelTest

using namespace WarpPanelTest;

// Each test sets up its own registry entry and its own Basic, so render counts start afresh every
// time.
class TstWarpPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip all the tests of the class.
    void initTestCase() { QVERIFY(loadTexts()); }

    void workingCopyFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("working");
        QTest::addColumn<int>("scaleRuns");
        // The screen 840 x 300 leaves 600 x 300 beside the controls.
        QTest::newRow("within the limit") << QSize(600, 240) << QSize(600, 240) << 0;
        // The width decides: 2400 to 600 is a quarter, and a quarter of 600 rows is 150.
        QTest::newRow("wider") << QSize(2400, 600) << QSize(600, 150) << 1;
        // The height decides: 500 columns would fit, but 1000 rows have to become 300, which takes
        // the width to 150.
        QTest::newRow("taller") << QSize(500, 1000) << QSize(150, 300) << 1;
    }
    void workingCopyFitsTheScreen()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, working);
        QFETCH(int, scaleRuns);
        WarpPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, photo));
        ScreenWarpPanel *panel = on.open(b);
        QVERIFY(panel);
        QCOMPARE(panel->workingImage().size(), working);
        QCOMPARE(panel->scale->runs.load(), scaleRuns);
        // The preview measures in pixels of the working copy, not of the photo.
        QCOMPARE(panel->previewWidget()->orgSize, working);
        QCOMPARE(panel->previewWidget()->rubberBand()->mode(), int(EditorTransformRubberBand::Warp));
        panel->reject();
    }

    void resetFollowsTheCommitsOfTheCanvas()
    {
        WarpPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenWarpPanel *panel = on.open(b);
        QVERIFY(panel);
        EditorTransformPreviewWidget *preview = panel->previewWidget();
        QVERIFY(!panel->resetButton()->isEnabled());
        const QPointF rest = topThird(preview);
        dragWarpHandle(preview, rest, rest + QPointF(0, 40));
        QVERIFY(warpIdleAfter(panel, 2));
        QVERIFY(panel->resetButton()->isEnabled());
        // The last recorded run is the one of the drag, since the wait above saw the second run
        // finish.
        const QVariantMap bent = panel->worker->runParameters().last().value("transformParameters").toMap();
        // The value is an offset from the handle's resting place, not a position; after the reset
        // below it is back at (0, 0).
        QVERIFY(bent.value("warptop1").toPointF().y() > 30);

        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QVERIFY(warpIdleAfter(panel, 3));
        QVERIFY(!panel->resetButton()->isEnabled());
        QCOMPARE(topThird(preview), rest);
        const QVariantMap back = panel->worker->runParameters().last().value("transformParameters").toMap();
        QCOMPARE(back.value("warptop1").toPointF(), QPointF(0, 0));
        // The check box renders too, but only the canvas enables reset.
        QTest::mouseClick(panel->keepOriginalBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, panel->keepOriginalBox()->height() / 2));
        QVERIFY(warpIdleAfter(panel, 4));
        QVERIFY(!panel->resetButton()->isEnabled());
        // The box starts checked, so a single click turns the option off.
        QCOMPARE(panel->worker->runParameters().last().value("keepOriginal").toBool(), false);
        panel->reject();
    }

    void compareShowsTheWorkingCopy()
    {
        WarpPanelsOn on(QSize(840, 300), true);
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        // Selected directly, because open() would wait for a first render that is being held back.
        b.select(QStringLiteral("Warp"));
        QPointer<ScreenWarpPanel> panel = on.last;
        QVERIFY(panel);
        // A failing check must not leave the worker waiting.
        const auto unblock = qScopeGuard([&] {
            // Runs before Basic is destroyed, as it was declared later. The panel may be gone by
            // then, hence the QPointer. If no run is waiting, the extra release only leaves the
            // semaphore with one permit more.
            if (panel) {
                panel->worker->held = false;
                panel->worker->gate.release();
            }
        });
        // The run has started and waits at the gate, so the checks that follow happen with
        // certainty before any result exists.
        QVERIFY(LvTest::waitFor([&] { return panel->isTaskRunning(); }));
        EditorTransformPreviewWidget *preview = panel->previewWidget();
        // Before the first render: the working copy, and nothing new on release.
        QTest::mousePress(panel->compareButton(), Qt::LeftButton);
        QVERIFY(beforeLabelShown(panel));
        QCOMPARE(preview->image(), panel->workingImage());
        QTest::mouseRelease(panel->compareButton(), Qt::LeftButton);
        QVERIFY(!beforeLabelShown(panel));
        QVERIFY(panel->resultImage().isNull());
        QCOMPARE(preview->image(), panel->workingImage());

        // Cleared before the release: the release frees only the waiting run, and the render of
        // the drag below would otherwise stop at the gate.
        panel->worker->held = false;
        panel->worker->gate.release();
        QVERIFY(warpIdleAfter(panel, 1));
        const QPointF rest = topThird(preview);
        dragWarpHandle(preview, rest, rest + QPointF(0, 40));
        QVERIFY(warpIdleAfter(panel, 2));
        const QImage result = panel->resultImage();
        // Without a visible difference between result and working copy, the two comparisons below
        // could not tell which image is shown.
        QVERIFY(result != panel->workingImage());
        QTest::mousePress(panel->compareButton(), Qt::LeftButton);
        QCOMPARE(preview->image(), panel->workingImage());
        QTest::mouseRelease(panel->compareButton(), Qt::LeftButton);
        QCOMPARE(preview->image(), result);
        panel->reject();
    }

    void cancelRemembersTheBackground()
    {
        // Clears any background remembered by an earlier test, so that the button starts out
        // opaque.
        CoConfig::deleteCategory(QStringLiteral("Editor"));
        WarpPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenWarpPanel *panel = on.open(b);
        QVERIFY(panel);
        QVERIFY(!panel->backgroundButton()->transparent());
        QTest::mouseClick(panel->backgroundButton()->transparentButton(), Qt::LeftButton);
        QVERIFY(warpIdleAfter(panel, 2));
        CoBrush sent;
        sent.restore(panel->worker->runParameters().last().value("backgroundBrush").toString());
        QCOMPARE(sent.opacity(), 0);
        // Cancelling drops the warp but still stores the background choice.
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QCOMPARE(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()).value("transparent").toBool(), true);
        // This runs the entry's function again and gives a new panel. The state of its button is
        // checked at once, without waiting for its render.
        b.select(QStringLiteral("Warp"));
        QVERIFY(on.last && on.last != panel);
        QVERIFY(on.last->backgroundButton()->transparent());
        on.last->reject();
    }

    void applyWarpsThePhotoAsOneStep()
    {
        CoConfig::deleteCategory(QStringLiteral("Editor"));
        WarpPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(2400, 1200)));
        // Taken before the panel opens. The count is also the index of the next entry, which is
        // how the new step is read below.
        const int entries = b.history()->entryCount();
        ScreenWarpPanel *panel = on.open(b);
        QVERIFY(panel);
        // Applying deletes the panel, so its end is followed through a guarded pointer.
        QPointer<EditorPanel> guard(panel);
        EditorTransformPreviewWidget *preview = panel->previewWidget();
        // With a transparent background the area that the warp uncovers shows up as alpha 0 in the
        // photo.
        QTest::mouseClick(panel->backgroundButton()->transparentButton(), Qt::LeftButton);
        QVERIFY(warpIdleAfter(panel, 2));
        // The top edge bent down by 60 of the copy's 300 rows at its first third.
        const QPointF rest = topThird(preview);
        dragWarpHandle(preview, rest, rest + QPointF(0, 60));
        QVERIFY(warpIdleAfter(panel, 3));
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == entries + 1; }));
        QVERIFY(deleted(guard));
        const ActionProperty property = b.history()->entry(entries).property;
        QCOMPARE(property.action(), QStringLiteral("Transform"));
        QCOMPARE(property.actionName(), QObject::tr("filter/warp"));
        // The previews carry fullSize, but the recorded step must not.
        QVERIFY(!property.parameters().contains("fullSize"));
        // The step keeps the rectangle of the working copy, so its offsets are in that scale. The
        // photo is four times as large each way: 60 rows there correspond to 240 here.
        QCOMPARE(property.value("orgRect").toRect(), QRect(0, 0, 600, 300));
        QCOMPARE(property.value("keepOriginal").toBool(), true);
        // On the photo the bent edge leaves the top at the first third uncovered;
        // the middle stays.
        const QImage photo = b.area()->qImage();
        QCOMPARE(photo.size(), QSize(2400, 1200));
        // Column 800 is a third of 2400, in line with the dragged handle, and row 40 is close
        // enough to the top to lie above the bent edge.
        QCOMPARE(qAlpha(photo.pixel(800, 40)), 0);
        QCOMPARE(qAlpha(photo.pixel(1200, 900)), 255);
    }

    // The previews of a session render on buffers the worker keeps; closing the
    // panel lets them go, cancelled or applied.
    void closingLetsTheWarpBuffersGo_data()
    {
        QTest::addColumn<bool>("apply");
        QTest::newRow("cancel") << false;
        QTest::newRow("apply") << true;
    }
    void closingLetsTheWarpBuffersGo()
    {
        QFETCH(bool, apply);
        WarpPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenWarpPanel *panel = on.open(b);
        QVERIFY(panel);
        RecordingWarp *worker = panel->worker;
        QVERIFY(worker->keepsWarpEngine());
        const QPointF rest = topThird(panel->previewWidget());
        dragWarpHandle(panel->previewWidget(), rest, rest + QPointF(0, 40));
        QVERIFY(warpIdleAfter(panel, 2));
        QVERIFY(worker->keepsWarpEngine());
        bool closed = false;
        bool kept = true;
        // The worker is asked while finished is being emitted, because it may not outlive the
        // closing panel. kept starts as true, so only a real answer from the worker can turn it to
        // false.
        connect(panel, &EditorPanel::finished, this, [&] {
            closed = true;
            kept = worker->keepsWarpEngine();
        });
        QTest::mouseClick(apply ? panel->applyButton() : panel->cancelButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return closed; }));
        QVERIFY(!kept);
    }

    void everyRenderOnScreenIsFullSize()
    {
        WarpPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenWarpPanel *panel = on.open(b);
        QVERIFY(panel);
        // The click goes 6 pixels from the left at half height, onto the box itself; the default
        // centre of the widget could miss both box and text.
        QTest::mouseClick(panel->keepOriginalBox(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, panel->keepOriginalBox()->height() / 2));
        QVERIFY(warpIdleAfter(panel, 2));
        const QPointF rest = topThird(panel->previewWidget());
        dragWarpHandle(panel->previewWidget(), rest, rest + QPointF(0, -30));
        QVERIFY(warpIdleAfter(panel, 3));
        // Holds three runs: the opening render, the check box and the drag.
        const QList<QVariantMap> runs = panel->worker->runParameters();
        for (const QVariantMap &run : runs)
            QCOMPARE(run.value("fullSize").toBool(), true);
        // Bent outward without keeping the size: the preview grows above the copy.
        QVERIFY(panel->resultImage().height() > panel->workingImage().height());
        panel->reject();
    }
};

LV_TEST_CLASS(TstWarpPanel)
#include "tst_warppanel.moc"
