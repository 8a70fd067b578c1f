// The stretch panel as the user drives it from the basic mode: the working copy with
// the band at the sixths, sliders that follow the band, preview runs only on
// release, lines moved onto the stretched band, compare, failed runs, and Apply on
// the full photo.
#include "BasicModeDoubles.h"

#include "CoSliderBox.h"
#include "EditorStretchPanel.h"
#include "EditorStretchPreviewWidget.h"
#include "EditorStretchRubberBand.h"
#include "FilterStretchWorker.h"
#include "GraphicsView.h"

#include <QMutex>

using namespace BasicTest;

namespace StretchPanelTest {

// Counts the runs of the real worker and answers a null image while failing.
class CountingStretch : public FilterStretchWorker
{
public:
    // Counts first, then either fails or hands the unchanged arguments to the real worker, so
    // previews and Apply get genuine stretch results.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        ++runs;
        // The count has already gone up here, so a failing run is counted too and a test can wait
        // for it in the same way as for a good one.
        if (fail)
            return QImage();
        return FilterStretchWorker::processImage(image, parameters, start, end);
    }
    // Atomic, because a test polls the count and sets the flag while a run may be busy on another
    // thread.
    std::atomic<int> runs{0};
    std::atomic<bool> fail{false};
};

// The panel on a screen of a known size, with a counting worker.
class ScreenStretchPanel : public EditorStretchPanel
{
public:
    ScreenStretchPanel(QWidget *parent, const QMargins &margins, const QSize &screen)
        : EditorStretchPanel(parent, margins)
        , mScreen(screen)
    {
        // Every panel makes its own worker, so the count starts at zero each time the tool is
        // opened.
        worker = new CountingStretch;
        filterWorkerSet()->addWorker(QStringLiteral("Stretch"), worker);
    }
    CountingStretch *worker;

protected:
    // Bounds the working copy whatever monitor the test runs on: with 840 x 300, a photo of 2400 x
    // 1200 comes down to 600 x 300, and one of 600 x 300 keeps its size.
    QSize screenSize() const override { return mScreen; }

private:
    QSize mScreen;
};

// Enters the panel above under "Stretch" for the life of the object.
class StretchPanelsOn
{
public:
    // The current entry is saved in the initialiser list, before the body replaces it; the
    // destructor puts it back.
    explicit StretchPanelsOn(const QSize &screen)
        : mSaved(EditorPanelRegistry::entry(QStringLiteral("Stretch")))
    {
        EditorPanelRegistry::Entry entry;
        // The lambda keeps this, so the object has to outlive every opening of the tool that goes
        // through this entry.
        entry.create = [this, screen](QWidget *parent, const QMargins &margins, int) {
            auto *panel = new ScreenStretchPanel(parent, margins, screen);
            // Names the newest panel only; a second opening replaces the pointer to the first.
            last = panel;
            return panel;
        };
        EditorPanelRegistry::add(QStringLiteral("Stretch"), entry);
    }
    ~StretchPanelsOn() { EditorPanelRegistry::add(QStringLiteral("Stretch"), mSaved); }
    // Opens the panel from the catalogue; null unless its working copy arrives.
    ScreenStretchPanel *open(Basic &b)
    {
        b.select(QStringLiteral("Stretch"));
        if (!last || !LvTest::waitFor([&] { return !last->workingImage().isNull(); }))
            return nullptr;
        return last;
    }
    // A QPointer turns null when the panel is deleted, so a test that closes the panel is not left
    // with a dangling pointer.
    QPointer<ScreenStretchPanel> last;

private:
    EditorPanelRegistry::Entry mSaved;
};

// A drag on the preview between scene points; the release is optional.
void dragPreview(EditorStretchPreviewWidget *preview, const QList<QPointF> &scenePoints, bool release = true)
{
    GraphicsView *view = preview->view();
    QWidget *port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scenePoints.first()));
    // Starts at the second point, since the press used the first. A list of one point therefore
    // sends no move and makes a plain click.
    for (int i = 1; i < scenePoints.size(); ++i) {
        const QPoint at = view->mapFromScene(scenePoints.at(i));
        // Built by hand so that the move reports the left button as held; the button of a move
        // event itself is NoButton. sendEvent delivers it at once, so each move is handled before
        // the next is sent.
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
    }
    if (release)
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scenePoints.last()));
}

// The slider's middle against the band's middle on screen, in screen pixels.
int horizontalOffset(EditorStretchPanel *panel)
{
    EditorStretchPreviewWidget *preview = panel->previewWidget();
    const QVariantMap band = preview->parameters().value("parameters").toMap();
    // The band values count from the centre with the sign turned round: rightPoint 100 is a line
    // at scene x -100. Hence the minus before the mean; the position of the band item is added to
    // reach scene coordinates.
    const double middle = -(band.value("leftPoint").toDouble() + band.value("rightPoint").toDouble()) / 2
                          + preview->rubberBand()->pos().x();
    const QPoint onScreen = preview->view()->mapFromScene(QPointF(middle, 0));
    // Both middles are mapped into the panel's coordinates, as the viewport and the slider have
    // different parents' origins. A positive result means the slider lies to the right of the
    // band.
    const int bandX = preview->view()->viewport()->mapTo(panel, onScreen).x();
    const int sliderX = panel->horizontalBox()->mapTo(panel, panel->horizontalBox()->rect().center()).x();
    return sliderX - bandX;
}

// The same measure for rows; a positive result means the slider lies below the band's middle.
int verticalOffset(EditorStretchPanel *panel)
{
    EditorStretchPreviewWidget *preview = panel->previewWidget();
    const QVariantMap band = preview->parameters().value("parameters").toMap();
    const double middle = -(band.value("topPoint").toDouble() + band.value("bottomPoint").toDouble()) / 2
                          + preview->rubberBand()->pos().y();
    const QPoint onScreen = preview->view()->mapFromScene(QPointF(0, middle));
    const int bandY = preview->view()->viewport()->mapTo(panel, onScreen).y();
    const int sliderY = panel->verticalBox()->mapTo(panel, panel->verticalBox()->rect().center()).y();
    return sliderY - bandY;
}

} // namespace StretchPanelTest

using namespace StretchPanelTest;

// Each test creates StretchPanelsOn before Basic. Locals are destroyed in reverse order, so the
// editor is gone before the registry gets its former entry back.
class TstStretchPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(loadTexts()); }

    void openingShowsTheCopyWithTheBandAtTheSixths()
    {
        StretchPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(2400, 1200)));
        QVERIFY(b.mode()->canRun(QStringLiteral("Stretch")));
        b.select(QStringLiteral("Stretch"));
        QVERIFY(on.last);
        ScreenStretchPanel *panel = on.last;
        QVERIFY(LvTest::waitFor([&] { return !panel->workingImage().isNull(); }));
        // The height decides: 1200 rows to 300 is a quarter, and 2400 columns become 600.
        QCOMPARE(panel->workingImage().size(), QSize(600, 300));
        QCOMPARE(panel->previewWidget()->image().size(), QSize(600, 300));
        const QVariantMap band = panel->previewWidget()->parameters().value("parameters").toMap();
        // A sixth of 300 rows is 50 and a sixth of 600 columns is 100, both measured from the
        // centre. The upper line is thus at row 150 - 50 = 100.
        QCOMPARE(band.value("bottomPoint").toDouble(), 50.0);
        QCOMPARE(band.value("rightPoint").toDouble(), 100.0);
        QCOMPARE(panel->verticalBox()->value(), 100.0);
        QCOMPARE(panel->horizontalBox()->value(), 100.0);
        // One pixel is allowed because scene points and widget centres are rounded to whole
        // pixels.
        QVERIFY(qAbs(horizontalOffset(panel)) <= 1);
        QVERIFY(qAbs(verticalOffset(panel)) <= 1);
        // Gives a run that was started late the time to show up in the count; opening alone must
        // not start one.
        QTest::qWait(300);
        QCOMPARE(panel->worker->runs.load(), 0);
        panel->reject();
    }

    void slidersFollowTheDragAndRunsWaitForTheRelease()
    {
        StretchPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenStretchPanel *panel = on.open(b);
        QVERIFY(panel);
        EditorStretchPreviewWidget *preview = panel->previewWidget();
        // Taken before the drag, to tell afterwards that the sliders moved with a band that is
        // still held.
        const int x0 = panel->horizontalBox()->x();
        const int y0 = panel->verticalBox()->y();
        // The band dragged right and down, still held.
        dragPreview(preview, {QPointF(0, 0), QPointF(60, 20), QPointF(120, 40)}, false);
        QVERIFY(panel->horizontalBox()->x() > x0);
        QVERIFY(panel->verticalBox()->y() > y0);
        QVERIFY(qAbs(horizontalOffset(panel)) <= 1);
        QTest::qWait(300);
        QCOMPARE(panel->worker->runs.load(), 0);
        // Released at the point of the last move, so the release alone can be what starts the run.
        QTest::mouseRelease(preview->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                            preview->view()->mapFromScene(QPointF(120, 40)));
        // The count goes up at the start of a run, so the end of the task is awaited as well;
        // otherwise the preview could still be the old one.
        QVERIFY(LvTest::waitFor([&] { return panel->worker->runs.load() == 1 && !panel->isTaskRunning(); }));
        panel->reject();
    }

    void afterAStretchTheLinesLieOnTheStretchedBand()
    {
        StretchPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenStretchPanel *panel = on.open(b);
        QVERIFY(panel);
        EditorStretchPreviewWidget *preview = panel->previewWidget();
        // No mouse is involved here: the new value by itself leads to a run.
        panel->verticalBox()->setValue(200);
        QVERIFY(LvTest::waitFor([&] { return panel->worker->runs.load() == 1 && !panel->isTaskRunning(); }));
        // Rows 100 to 199 doubled: 400 rows, the band from row 100 to 299.
        QCOMPARE(preview->image().size(), QSize(600, 400));
        const QVariantMap band = preview->parameters().value("parameters").toMap();
        // Centre minus point gives a row of the image, so the lines are checked at 100 and 300,
        // with 300 the first row below the band.
        const double centerY = band.value("center").toPointF().y();
        QCOMPARE(centerY - band.value("bottomPoint").toDouble(), 100.0);
        QCOMPARE(centerY - band.value("topPoint").toDouble(), 300.0);
        QVERIFY(qAbs(verticalOffset(panel)) <= 1);

        // Compare shows the unstretched copy and leaves the band.
        panel->compareImage(true);
        QCOMPARE(preview->image().size(), QSize(600, 300));
        // The band must stay that of the stretched image although the shown copy is 100 rows
        // shorter.
        QCOMPARE(preview->parameters().value("parameters").toMap(), band);
        panel->compareImage(false);
        QCOMPARE(preview->image().size(), QSize(600, 400));
        QCOMPARE(preview->parameters().value("parameters").toMap(), band);

        // A click that moves nothing still runs the preview again: the same band.
        dragPreview(preview, {QPointF(290, -190)});
        // The second run must begin from the unstretched copy again. Doubling the 200 band rows of
        // the 400-row preview would give 600 rows.
        QVERIFY(LvTest::waitFor([&] { return panel->worker->runs.load() == 2 && !panel->isTaskRunning(); }));
        QCOMPARE(preview->image().size(), QSize(600, 400));
        panel->reject();
    }

    void aFailedRunKeepsPreviewBandAndSliders()
    {
        StretchPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenStretchPanel *panel = on.open(b);
        QVERIFY(panel);
        EditorStretchPreviewWidget *preview = panel->previewWidget();
        // Takes the upper line at its opening place, 50 above the centre, and pulls it 30 further
        // up. The state kept later thus differs from the opening state.
        dragPreview(preview, {QPointF(0, -50), QPointF(0, -80)});
        QVERIFY(LvTest::waitFor([&] { return panel->worker->runs.load() == 1 && !panel->isTaskRunning(); }));
        const QVariantMap band = preview->parameters().value("parameters").toMap();
        const QImage shown = preview->image();
        const QPoint slider = panel->verticalBox()->pos();
        // Set only after the first run has ended, so that run yields the good preview to compare
        // with.
        panel->worker->fail = true;
        panel->verticalBox()->setValue(150);
        QVERIFY(LvTest::waitFor([&] { return panel->worker->runs.load() == 2 && !panel->isTaskRunning(); }));
        QCOMPARE(preview->image(), shown);
        QCOMPARE(preview->parameters().value("parameters").toMap(), band);
        QCOMPARE(panel->verticalBox()->pos(), slider);
        // The value the user set stays, even though its run brought no image; only the slider's
        // position is held back.
        QCOMPARE(panel->verticalBox()->value(), 150.0);
        panel->reject();
    }

    void applyStretchesTheSameBandOfThePhoto()
    {
        StretchPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(2400, 1200)));
        const int entries = b.history()->entryCount();

        // Both scales at 100: Apply closes without an action.
        b.select(QStringLiteral("Stretch"));
        // A second pointer to this panel, because on.last will name the next one after the tool is
        // opened again.
        QPointer<EditorPanel> panel = on.last.data();
        QVERIFY(LvTest::waitFor([&] { return !on.last->workingImage().isNull(); }));
        QTest::mouseClick(on.last->applyButton(), Qt::LeftButton);
        QVERIFY(deleted(panel));
        // Leaves time for a history entry that would arrive late, before the count is compared.
        QTest::qWait(200);
        QCOMPARE(b.history()->entryCount(), entries);

        b.select(QStringLiteral("Stretch"));
        panel = on.last.data();
        QVERIFY(LvTest::waitFor([&] { return !on.last->workingImage().isNull(); }));
        on.last->verticalBox()->setValue(200);
        QVERIFY(LvTest::waitFor([&] { return on.last->worker->runs.load() == 1 && !on.last->isTaskRunning(); }));
        QTest::mouseClick(on.last->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == entries + 1; }));
        QVERIFY(deleted(panel));
        // Entries are counted from zero, so the old count is the index of the new entry.
        const ActionProperty property = b.history()->entry(entries).property;
        QCOMPARE(property.action(), QStringLiteral("Stretch"));
        QCOMPARE(property.actionName(), QObject::tr("filter/stretch"));
        // The entry records the size of the working copy, not of the photo, so the marked
        // positions are scaled by 4 on the photo. The last row's index is itself multiplied, 199 x
        // 4 = 796, which makes 397 rows and not 400.
        QCOMPARE(property.value("orgRect").toRect(), QRect(0, 0, 600, 300));
        // Working rows 100 to 199, on the photo 400 to 796 (397 rows), doubled.
        QVERIFY(LvTest::waitFor([&] { return b.area()->qImage().size() == QSize(2400, 1200 + 397); }));
    }
};

LV_TEST_CLASS(TstStretchPanel)
#include "tst_stretchpanel.moc"
