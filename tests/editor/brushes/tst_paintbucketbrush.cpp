// The paint bucket brush in the editor's brush mode: its page, the jobs its clicks
// and settings request, undo and redo from the dialog, strokes before and after
// the engine has a controller, and the remembered fill.
#include "BrushEditor.h"

#include "BlendModeComboBox.h"
#include "BrushPaintBucketEngine.h"
#include "CoBrushButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBrushControlFrame.h"
#include "EditorBrushEngineContext.h"
#include "EditorBrushPaintBucket.h"
#include "LvTest.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

using namespace BrushTest;

namespace {

constexpr int kBucketType = 4;
// Written with the alpha byte, so it compares directly with QImage::pixel(). 0x5a, 0x96, 0xe6 is
// 90, 150, 230.
const QRgb kBucketSky = 0xff5a96e6u;
const QRgb kBucketGrass = 0xff28a03cu;

// Sky over grass, 400 x 300.
QImage bucketLandscape()
{
    QImage photo(400, 300, QImage::Format_ARGB32_Premultiplied);
    photo.fill(kBucketGrass);
    // Sky fills rows 0 to 149 and grass rows 150 to 299, so (100, 50) and (100, 250) lie well
    // inside each half.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 400; ++x)
            photo.setPixel(x, y, kBucketSky);
    return photo;
}

// The editor with the paint bucket chosen from the dialog's brush list.
struct BucketEditor
{
    BrushEditor editor{bucketLandscape()};
    // Null until open() succeeds, like page. The accessors below use page without a check, so each
    // test verifies open() first.
    EditorBrushPaintBucket *brush = nullptr;
    QWidget *page = nullptr;

    // The order matters: entering the editor makes the dialog available, clicking the button
    // selects the brush, and only then can the brush and its page be looked up. Returns false at
    // the first step that fails.
    bool open()
    {
        editor.enter();
        EditorBrushPropertyDialog *dialog = editor.dialog();
        if (!dialog)
            return false;
        CoIconButton *button = dialog->brushButton(kBucketType);
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        // The cast gives null when the click selected another kind of brush, so a wrong button
        // stops the test here.
        brush = qobject_cast<EditorBrushPaintBucket *>(editor.layer()->brush());
        if (!brush)
            return false;
        // The page is found through the translated text of its "contiguous" box, whose parent
        // widget it is. This works only while the text matches what the page shows.
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            if (box->text() == EditorBrushPaintBucket::tr("filteroption/contiguous"))
                page = box->parentWidget();
        return page != nullptr;
    }
    // Found by position among the page's children: slider 0 is the tolerance, slider 1 the
    // opacity, and the check boxes below work the same way. Reordering the page would swap them.
    // value() gives null when there are too few.
    CoSliderBox *tolerance() const { return page->findChildren<CoSliderBox *>().value(0); }
    CoSliderBox *opacity() const { return page->findChildren<CoSliderBox *>().value(1); }
    QCheckBox *contiguous() const { return page->findChildren<QCheckBox *>().value(0); }
    QCheckBox *blurMask() const { return page->findChildren<QCheckBox *>().value(1); }
    BlendModeComboBox *blend() const { return page->findChild<BlendModeComboBox *>(); }
    CoBrushButton *fillButton() const { return page->findChild<CoBrushButton *>(); }
    QImage result() const { return editor.engine()->context()->resultImage(); }
    // A click is a stroke with a single point, sent through the editor like a real one.
    bool click(const QPoint &pixel) const { return editor.stroke({pixel}); }
    // Fills, undo and redo run as jobs, so wait for this before reading the result image or the
    // engine's lists.
    bool idle() const { return waitIdle(*editor.engine()); }
    void clickButton(QAbstractButton *button) const
    {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    // On the box itself: a check box takes clicks on its indicator and text only.
    void clickBox(QCheckBox *box) const
    {
        // Six pixels from the left edge at half height, which falls on the indicator; the centre
        // of a wide box could miss both indicator and text.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }
};

// Most tests drive the brush through the real dialog with BucketEditor; a few build the brush
// alone. The spy on workerProcessRequested shows whether an action asked for a job or was handled
// at once, and the engine's lists and the result image show what came of it.
class TstPaintBucketBrush : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Loaded once before all tests, because open() looks for a translated text.
        QVERIFY(EditorTest::loadTexts());
        CoBrush::useShippedLibraries();
    }
    // Runs before each test. The brush remembers its fill in the settings, so without this a
    // colour or opacity from one test would be the starting fill of the next.
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    void identity()
    {
        EditorBrushPaintBucket brush;
        QCOMPARE(brush.flags(), 0x8E);
        QCOMPARE(brush.defaultBrushMode(), 2);
        QCOMPARE(brush.blockSize(QSize(4000, 3000)), QSize(512, 512));
        QCOMPARE(brush.iconName(), QStringLiteral("editor_bucket"));
        QCOMPARE(brush.configName(), QStringLiteral("PaintBucket"));
        QCOMPARE(brush.name(), QStringLiteral("Paint Bucket"));
    }

    void pageStartsFromTheEngine()
    {
        BucketEditor b;
        QVERIFY(b.open());
        QCOMPARE(b.editor.layer()->brushMode(), int(EditorBrush::PickMode));
        QCOMPARE(b.tolerance()->value(), 50.0);
        QVERIFY(b.contiguous()->isChecked());
        // Blur is on for a new brush here, unlike in the engine tests, whose fixture switches it
        // off.
        QVERIFY(b.blurMask()->isChecked());
        QCOMPARE(BlendModeComboBox::indexToBlendMode(b.blend()->currentIndex()), 0);
        QCOMPARE(b.opacity()->value(), 100.0);
        QVERIFY(b.tolerance()->isEnabled());
        // The add mode disables what only the pick mode uses.
        b.clickButton(b.editor.dialog()->addButton());
        QVERIFY(!b.tolerance()->isEnabled());
        QVERIFY(!b.contiguous()->isEnabled());
        // The add mode asks for a "controller" job, as strokeModeGetsAController shows; let it end
        // before switching back.
        QVERIFY(b.idle());
        b.clickButton(b.editor.dialog()->pickButton());
        QCOMPARE(b.editor.layer()->brushMode(), int(EditorBrush::PickMode));
        QVERIFY(b.contiguous()->isEnabled());
    }

    // A click fills the sky; undo and redo from the dialog.
    void clickFillsThenUndoRedo()
    {
        BucketEditor b;
        QVERIFY(b.open());
        QSignalSpy jobs(b.brush, &EditorBrush::workerProcessRequested);
        QVERIFY(b.click(QPoint(100, 50)));
        QCOMPARE(jobs.count(), 1);
        const QVariantMap job = jobs.first().first().toMap();
        QCOMPARE(job.value("cmd").toString(), QStringLiteral("mouseRelease"));
        QCOMPARE(job.value("point").toPoint(), QPoint(100, 50));
        QCOMPARE(b.brush->engine()->undoCount(), 1);
        // With the settings cleared, the brush starts with an opaque white fill.
        QCOMPARE(b.result().pixel(100, 50), 0xffffffffu);
        QCOMPARE(b.result().pixel(100, 250), kBucketGrass);
        QVERIFY(b.editor.engine()->isModified());
        b.clickButton(b.editor.dialog()->undoButton());
        // The button only starts the undo; the picture is right once the job has ended.
        QVERIFY(b.idle());
        QCOMPARE(b.result().pixel(100, 50), kBucketSky);
        b.clickButton(b.editor.dialog()->redoButton());
        QVERIFY(b.idle());
        QCOMPARE(b.result().pixel(100, 50), 0xffffffffu);
    }

    void settingsRequestARefreshOnlyAfterAFill()
    {
        BucketEditor b;
        QVERIFY(b.open());
        QSignalSpy jobs(b.brush, &EditorBrush::workerProcessRequested);
        // Nothing is filled yet, so the value reaches the engine but there is nothing to render
        // again and no job is asked for.
        b.tolerance()->setValue(30);
        QCOMPARE(b.brush->engine()->tolerance(), 30);
        QCOMPARE(jobs.count(), 0);
        QVERIFY(b.click(QPoint(100, 50)));
        // Drops the click's own job, so that the next count belongs to the slider alone.
        jobs.clear();
        b.tolerance()->setValue(60);
        QCOMPARE(jobs.count(), 1);
        QCOMPARE(jobs.first().first().toMap().value("cmd").toString(), QStringLiteral("refresh"));
        QVERIFY(b.idle());
        QCOMPARE(b.brush->engine()->undoList().last().toMap().value("tolerance").toInt(), 60);
        // The opacity re-renders the fill at once.
        b.opacity()->setValue(50);
        // 50 percent of 255 is 127.5, cut down to 127.
        QCOMPARE(b.brush->fill().opacity(), 127);
        QVERIFY(b.idle());
        const QRgb half = b.result().pixel(100, 50);
        // White at 127 / 255 over the sky gives about 172 in red and 242 in blue. Unchanged sky
        // has blue 230 and fails the first test; opaque white has red 255 and fails the second.
        QVERIFY2(qBlue(half) > qBlue(kBucketSky) && qRed(half) < 200, qPrintable(QString::number(half, 16)));
    }

    // The same colour again changes nothing and asks for no job.
    void sameColourAgain()
    {
        BucketEditor b;
        QVERIFY(b.open());
        QVERIFY(b.click(QPoint(100, 50)));
        QSignalSpy jobs(b.brush, &EditorBrush::workerProcessRequested);
        CoBrush same = b.brush->fill();
        // Only the opacity differs. The brush keeps its own 255, so the opacity sent by the button
        // does not count as a change.
        same.setOpacity(30);
        // The button's signal is sent directly, which stands in for choosing a colour by hand.
        emit b.fillButton()->brushChanged(same);
        QCOMPARE(jobs.count(), 0);
        QCOMPARE(b.brush->fill().opacity(), 255);
        CoBrush red(QColor(255, 0, 0), QString(), 255);
        emit b.fillButton()->brushChanged(red);
        QCOMPARE(jobs.count(), 1);
        QVERIFY(b.idle());
        QCOMPARE(b.result().pixel(100, 50), 0xffff0000u);
        for (const QVariant &record : b.brush->engine()->undoList())
            QCOMPARE(record.toMap().value("brush").toString(), red.save());
    }

    // The fill and its opacity are remembered for the next brush object.
    void fillSurvivesANewBrush()
    {
        {
            // The inner block destroys the whole editor before the next brush is built, so the
            // fill can only come from the settings.
            BucketEditor b;
            QVERIFY(b.open());
            emit b.fillButton()->brushChanged(CoBrush(QColor(10, 200, 30), QString(), 255));
            b.opacity()->setValue(50);
        }
        EditorBrushPaintBucket next;
        QCOMPARE(next.fill().color().rgb(), qRgb(10, 200, 30));
        QCOMPARE(next.fill().opacity(), 127);
        // The engine must have the remembered opacity as well, or the first fill would be painted
        // with a different one.
        QCOMPARE(next.engine()->brush().opacity(), 127);
    }

    // Release in the pick mode asks for a fill job; in the add mode, once the
    // engine has a controller, a stroke is drawn at once.
    void releaseByMode()
    {
        BucketEditor b;
        QVERIFY(b.open());
        QSignalSpy jobs(b.brush, &EditorBrush::workerProcessRequested);
        b.brush->processCommand(EditorBrush::ReleaseCommand, QPoint(12, 34));
        QCOMPARE(jobs.count(), 1);
        QCOMPARE(jobs.first().first().toMap().value("point").toPoint(), QPoint(12, 34));
        QVERIFY(b.idle());
        jobs.clear();
        b.clickButton(b.editor.dialog()->addButton());
        // No wait comes before this check: the controller is there from the fill job above, so
        // switching to the add mode asks for none and the job count stays 0.
        QVERIFY(b.brush->engine()->controller());
        QVERIFY(b.editor.stroke({QPoint(200, 200), QPoint(260, 210)}));
        QCOMPARE(jobs.count(), 0);
        // The fill from the release and the stroke just drawn.
        QCOMPARE(b.brush->engine()->undoCount(), 2);
        // The midpoint of the line from (200, 200) to (260, 210).
        QCOMPARE(b.result().pixel(230, 205), 0xffffffffu);
    }

    // Choosing a stroke mode hands the engine a controller through a job, so that
    // the first stroke is drawn at once.
    void strokeModeGetsAController()
    {
        BucketEditor b;
        QVERIFY(b.open());
        QSignalSpy jobs(b.brush, &EditorBrush::workerProcessRequested);
        b.clickButton(b.editor.dialog()->addButton());
        // Unlike in releaseByMode, no fill has run yet, so the mode switch itself has to ask for
        // the controller.
        QCOMPARE(jobs.count(), 1);
        QCOMPARE(jobs.first().first().toMap().value("cmd").toString(), QStringLiteral("controller"));
        QVERIFY(b.idle());
        QVERIFY(b.brush->engine()->controller());
        QVERIFY(b.editor.stroke({QPoint(200, 200), QPoint(230, 200), QPoint(260, 210)}));
        // Still only the controller job: the stroke was drawn without one.
        QCOMPARE(jobs.count(), 1);
        QCOMPARE(b.brush->engine()->undoCount(), 1);
        QCOMPARE(b.result().pixel(200, 200), 0xffffffffu);
        // The middle of the second segment, from (230, 200) to (260, 210), so the move in between
        // was drawn too.
        QCOMPARE(b.result().pixel(245, 205), 0xffffffffu);
        QCOMPARE(b.result().pixel(100, 250), kBucketGrass);
    }

    // A stroke made while the engine has no controller waits in the brush and runs
    // as one "press" job after its release.
    void strokeBeforeAController()
    {
        EditorBrushPaintBucket brush;
        QImage source = bucketLandscape();
        QImage result = source.copy();
        brush.prepare(&source, &result);
        brush.processCommand(EditorBrush::ModeCommand, int(EditorBrush::PlusMode));
        // Created after the mode change, so only jobs asked for by the stroke are counted.
        QSignalSpy jobs(&brush, &EditorBrush::workerProcessRequested);
        brush.processCommand(EditorBrush::PressCommand, QPoint(200, 200));
        brush.processCommand(EditorBrush::MoveCommand, QPoint(230, 200));
        QCOMPARE(jobs.count(), 0);
        brush.processCommand(EditorBrush::ReleaseCommand, QPoint(260, 210));
        QCOMPARE(jobs.count(), 1);
        const QVariantMap job = jobs.first().first().toMap();
        QCOMPARE(job.value("cmd").toString(), QStringLiteral("press"));
        // The request alone paints nothing. No editor is connected here, so the test hands the job
        // back itself below.
        QCOMPARE(result, source);
        FilterWorkerController controller(2);
        // The brush must have the controller before it gets the job; the waiting stroke is then
        // drawn inside processCommand().
        brush.setWorkerController(&controller);
        brush.processCommand(EditorBrush::WorkerProcessCommand, job);
        QCOMPARE(brush.engine()->undoCount(), 1);
        // The midpoints of both segments are white, so press, move and release points were all
        // kept while waiting.
        QCOMPARE(result.pixel(215, 200), 0xffffffffu);
        QCOMPARE(result.pixel(245, 205), 0xffffffffu);
        QCOMPARE(result.pixel(300, 210), kBucketGrass);
        // Later strokes draw at once.
        brush.processCommand(EditorBrush::PressCommand, QPoint(100, 250));
        brush.processCommand(EditorBrush::ReleaseCommand, QPoint(110, 250));
        QCOMPARE(jobs.count(), 1);
        QCOMPARE(brush.engine()->undoCount(), 2);
        // The controller is declared after the brush and so is destroyed before it. Clearing the
        // pointer keeps the engine from holding a dead one.
        brush.engine()->setController(nullptr);
    }

    // Applying gives the history a state whose replay on the photo makes the same
    // picture, as undo and redo of the editor and projects replay it.
    void historyReplay()
    {
        BucketEditor b;
        QVERIFY(b.open());
        QVERIFY(b.click(QPoint(100, 50)));
        emit b.fillButton()->brushChanged(CoBrush(QColor(200, 0, 0), QString(), 255));
        // The colour change renders the first fill again as a job; it has to end before the next
        // click adds a second fill.
        QVERIFY(b.idle());
        QVERIFY(b.click(QPoint(100, 250)));
        QSignalSpy applied(b.editor.engine(), &EditorBrushEngine::brushChanged);
        b.editor.engine()->apply();
        QVERIFY(QTest::qWaitFor([&] { return applied.count() == 1; }, 10000));
        const QImage image = applied.first().at(0).value<QImage>();
        const QVariantMap state = applied.first().at(1).toMap();
        // 0xc8 is 200: the first fill took the new colour, and the second was made with it.
        QCOMPARE(image.pixel(100, 50), 0xffc80000u);
        QCOMPARE(image.pixel(100, 250), 0xffc80000u);
        QVERIFY(state.value("brushParameters").toMap().contains("data"));
        QSignalSpy restored(b.editor.engine(), &EditorBrushEngine::restored);
        // Starts from a fresh landscape, so the picture can only come from the state, and it must
        // match the applied image pixel for pixel.
        b.editor.engine()->restore(bucketLandscape(), state);
        QVERIFY(QTest::qWaitFor([&] { return restored.count() == 1; }, 10000));
        QCOMPARE(restored.first().first().value<QImage>(), image);
    }

    // After undoing to a fill made without contiguous, the box shows it without
    // reporting a click.
    void undoShowsTheContiguousSetting()
    {
        BucketEditor b;
        QVERIFY(b.open());
        b.clickBox(b.contiguous());
        QVERIFY(!b.brush->engine()->contiguous());
        QVERIFY(b.click(QPoint(100, 50)));
        QVERIFY(b.click(QPoint(100, 250)));
        // Refreshes the second fill, so the list now holds one record with contiguous off and then
        // one with it on.
        b.clickBox(b.contiguous());
        QVERIFY(b.idle());
        QVERIFY(b.contiguous()->isChecked());
        QCOMPARE(b.brush->engine()->undoList().last().toMap().value("contiguous").toBool(), true);
        // Created after the test's own clicks on the box, so that it counts only what the undo
        // causes.
        QSignalSpy clicked(b.contiguous(), &QCheckBox::clicked);
        QCOMPARE(b.brush->engine()->undoCount(), 2);
        QVERIFY(b.editor.dialog()->undoButton()->isEnabled());
        b.clickButton(b.editor.dialog()->undoButton());
        QVERIFY(b.idle());
        QCOMPARE(b.brush->engine()->undoCount(), 1);
        // The box may follow slightly later than the job, so it is polled rather than read once.
        QVERIFY(QTest::qWaitFor([&] { return !b.contiguous()->isChecked(); }, 5000));
        QVERIFY(!b.brush->engine()->contiguous());
        // Qt sends clicked() for a user's click but not for setChecked(). A click reported here
        // would look like a new setting made by the user.
        QCOMPARE(clicked.count(), 0);
    }
};

} // namespace

LV_TEST_CLASS(TstPaintBucketBrush)
#include "tst_paintbucketbrush.moc"
