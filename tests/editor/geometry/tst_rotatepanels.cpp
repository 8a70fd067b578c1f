// The rotate and straighten panels as the user drives them from the basic mode:
// angle folding and snapping, drags and gestures on the preview, the working copy,
// the preview's scale and grid, failed preview runs, apply, cancel and the
// remembered background.
#include "BasicModeDoubles.h"
#include "FakeDesktop.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorRotatePanel.h"
#include "EditorRotatePreviewWidget.h"
#include "EditorStraightenPanel.h"

#include <QCheckBox>
#include <QMutex>
#include <QNativeGestureEvent>
#include <QThread>

#include <cmath>

using namespace BasicTest;

// Named, as the lambdas of the test class capture its types.
namespace RotatePanelsTest {

// A stand-in for the rotate and straighten workers: records every run and answers
// a picture of the requested kind, or a null image while failing.
class RecordingWorker : public FilterWorker
{
public:
    // The picture's level tells which run it came from: the first run answers 110, the second 120,
    // the third 130. Tests read that level back with red() to see whose result is on show.
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        // The filter thread appends while the test thread reads, so both sides take the lock, and
        // runs() hands out a copy made under it.
        QMutexLocker lock(&mMutex);
        // Recorded before the failure check, so a failed run counts as well and the next good
        // picture skips a level.
        mRuns << parameters;
        if (fail)
            return QImage();
        return picture(100 + int(mRuns.size()) * 10, image.size());
    }
    // The parameters of every run so far (runs happen on the filter thread).
    QList<QVariantMap> runs() const
    {
        QMutexLocker lock(&mMutex);
        return mRuns;
    }
    // Atomic because the test thread flips it while the filter thread may be reading it.
    std::atomic<bool> fail{false};

private:
    mutable QMutex mMutex;
    QList<QVariantMap> mRuns;
};

// A stand-in for the scale worker that answers a picture of the requested size,
// after a pause when asked, and tells whether it was destroyed while running.
class ScaleRecorder : public FilterWorker
{
public:
    // Keeps the state of the run at the moment of destruction. The flag it writes is static, since
    // a test reads it when the recorder itself is gone.
    ~ScaleRecorder() override { destroyedWhileRunning = running.load(); }
    QImage processImage(const QImage &, const QVariantMap &parameters, int, int) override
    {
        // Set before the pause, so a test waiting for this flag acts while the run is still in
        // progress.
        running = true;
        const QSize size = parameters.value(QStringLiteral("size")).toSize();
        {
            // The lock covers the append alone. Held through the pause, it would make sizes()
            // block the test thread for as long.
            QMutexLocker lock(&mMutex);
            mSizes << size;
        }
        if (pauseMs)
            QThread::msleep(pauseMs);
        const QImage result = picture(77, size);
        running = false;
        return result;
    }
    QList<QSize> sizes() const
    {
        QMutexLocker lock(&mMutex);
        return mSizes;
    }
    // Plain int: PanelsOn sets it right after the panel is made, before a photo is scaled.
    int pauseMs = 0;
    std::atomic<bool> running{false};
    // Shared by all recorders and overwritten by each destructor, so a test that checks it resets
    // it first and reads it straight after the deletion it is about.
    static inline std::atomic<bool> destroyedWhileRunning{false};

private:
    mutable QMutex mMutex;
    QList<QSize> mSizes;
};

// A panel of the kind given on a screen of a known size, with the scale worker and
// the preview worker replaced by stand-ins.
template <class Panel>
class ScreenPanel : public Panel
{
public:
    ScreenPanel(QWidget *parent, const QMargins &margins, const QSize &screen, const QString &worker)
        : Panel(parent, margins)
        , mScreen(screen)
    {
        scale = new ScaleRecorder;
        preview = new RecordingWorker;
        Panel::filterWorkerSet()->addWorker(QStringLiteral("Scale"), scale);
        Panel::filterWorkerSet()->addWorker(worker, preview);
    }
    ScaleRecorder *scale;
    RecordingWorker *preview;

protected:
    // An invalid size, such as a default QSize(), falls back to the real screen. A call made from
    // the base constructor would not reach this override, so the given size counts from the end of
    // construction on.
    QSize screenSize() const override { return mScreen.isValid() ? mScreen : Panel::screenSize(); }

private:
    QSize mScreen;
};

// Enters panels of the given kind under id for the life of the object, on a screen
// of the given size (the real one when invalid), and keeps the last one made; the
// real entry comes back afterwards.
template <class Panel>
class PanelsOn
{
public:
    // The old entry is saved in the initialiser list, before the body replaces it. The new entry's
    // lambda captures this object, so it has to outlive the creation of any panel under the id.
    // The tests therefore declare it before their Basic, which is then destroyed first.
    PanelsOn(const QString &id, const QSize &screen, int scalePauseMs = 0)
        : mId(id)
        , mSaved(EditorPanelRegistry::entry(id))
    {
        EditorPanelRegistry::Entry entry;
        entry.create = [this, id, screen, scalePauseMs](QWidget *parent, const QMargins &margins, int) {
            auto *panel = new ScreenPanel<Panel>(parent, margins, screen, id);
            panel->scale->pauseMs = scalePauseMs;
            // Moves on to the newest panel each time the tool is chosen. As a QPointer it turns
            // null when that panel is deleted.
            last = panel;
            return panel;
        };
        EditorPanelRegistry::add(id, entry);
    }
    ~PanelsOn() { EditorPanelRegistry::add(mId, mSaved); }
    QPointer<ScreenPanel<Panel>> last;

private:
    QString mId;
    EditorPanelRegistry::Entry mSaved;
};

// Selects the tool and looks for its panel among the mode's children. Hidden ones are passed over,
// because a closed panel may still be there until it is deleted. Panel may be a base class such as
// EditorAnglePanel, as findChildren also matches derived classes. Null means that no such panel is
// visible.
template <class Panel>
Panel *openPanel(Basic &b, const QString &id)
{
    b.select(id);
    for (auto *panel : b.mode()->panelParentWidget(true)->findChildren<Panel *>())
        if (panel->isVisible())
            return panel;
    return nullptr;
}

// Mouse events on the preview as a drag delivers them: a press, moves with the left
// button held, a release.
void drag(QWidget *widget, const QList<QPoint> &points)
{
    // The list must not be empty, since first() and last() need an element. A single point gives a
    // press and a release without a move.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, points.first());
    for (int i = 1; i < points.size(); ++i) {
        // Built by hand because QTest::mouseMove takes no button. As in a real drag, the move
        // itself has no button of its own, but the left one is reported as held.
        QMouseEvent move(QEvent::MouseMove, points.at(i), widget->mapToGlobal(points.at(i)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, points.last());
}

// Sends one rotation step at the middle of the widget. The event is delivered synchronously, so
// the angle can be checked right after the call; a second gesture adds to the first.
void rotateGesture(QWidget *widget, double degrees)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QNativeGestureEvent gesture(Qt::RotateNativeGesture, nullptr, centre, centre,
                                QPointF(widget->mapToGlobal(centre.toPoint())),
                                degrees, 0, 0);
    QCoreApplication::sendEvent(widget, &gesture);
}

// A point at radius and angle (degrees, clockwise on screen) about the centre.
QPoint around(const QPoint &centre, double radius, double degrees)
{
    // Degrees to radians, so 90 becomes about 1.5708. Rounding to whole pixels costs accuracy at
    // small radii: half a pixel is about 0.03 degrees at radius 1000, but 0.3 at radius 100.
    const double a = degrees / 57.29577951308232;
    return centre + QPoint(int(std::lround(radius * std::cos(a))), int(std::lround(radius * std::sin(a))));
}

// The photo as opened is already one entry, so the first recorded action makes the count 2. If the
// count is not reached in time, settle() is skipped and the result is false.
bool recorded(Basic &b, int entries)
{
    return LvTest::waitFor([&] { return b.history()->entryCount() == entries; }) && b.settle();
}

// Counts the pixels of the area that have exactly this colour. QRect's bottom() and right() are
// the last row and column inside it, hence the inclusive loops; the area must lie within the
// image.
int sameCount(const QImage &image, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace RotatePanelsTest

using namespace RotatePanelsTest;

// Tests that need an editor or a preview make their own. What outlives a test is the panel
// registry, which PanelsOn puts back, the static flag of ScaleRecorder and the stored settings;
// the tests that check those last two reset them first.
class TstRotatePanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip all the other tests of the class.
    void initTestCase() { QVERIFY(loadTexts()); }

    // Folding adds or takes off whole turns until the angle lies in -180 to 180: 181 - 360 = -179,
    // and -725.5 + 720 = -5.5. Both ends of the range are kept as they are, although they mean the
    // same direction.
    void anglesFoldAndSnap_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("folded");
        QTest::newRow("180 stays") << 180.0 << 180.0;
        QTest::newRow("-180 stays") << -180.0 << -180.0;
        QTest::newRow("540") << 540.0 << 180.0;
        QTest::newRow("-190") << -190.0 << 170.0;
        QTest::newRow("181") << 181.0 << -179.0;
        QTest::newRow("360") << 360.0 << 0.0;
        QTest::newRow("-725.5") << -725.5 << -5.5;
    }
    void anglesFoldAndSnap()
    {
        QFETCH(double, angle);
        QFETCH(double, folded);
        // QCOMPARE allows doubles a difference relative to their size, so the row that folds to 0
        // passes on an exact 0 and not on a tiny remainder.
        QCOMPARE(EditorRotatePreviewWidget::fixAngle(angle), folded);
    }

    void rotateSliderTakesWholeDegrees()
    {
        Basic b;
        b.open(picture(10, QSize(300, 200)));
        auto *panel = openPanel<EditorRotatePanel>(b, QStringLiteral("Rotate"));
        QVERIFY(panel);
        // Halves go up, also below zero: -90.5 becomes -90 and -0.5 becomes 0. Rounding comes
        // before folding: 180.5 becomes 181, which folds to -179, while 180.4 stays at 180.
        const QList<QPair<double, double>> cases{{89.5, 90}, {-0.5, 0}, {89.49, 89}, {-90.5, -90}, {180.4, 180},
                                                  {180.5, -179}};
        for (const auto &c : cases) {
            panel->onAngleChanged(c.first);
            QCOMPARE(panel->angleBox()->value(), c.second);
            // The preview snaps to the slider.
            QCOMPARE(panel->previewWidget()->angle(), c.second);
        }
        panel->reject();
    }

    void dragAndGestureTurnTheRotatePreview()
    {
        Basic b;
        b.open(picture(10, QSize(300, 200)));
        auto *panel = openPanel<EditorRotatePanel>(b, QStringLiteral("Rotate"));
        QVERIFY(panel);
        EditorRotatePreviewWidget *preview = panel->previewWidget();
        const QPoint c = preview->contentsRect().center();

        // A quarter turn clockwise.
        drag(preview, {c + QPoint(100, 0), c + QPoint(0, 100)});
        QCOMPARE(panel->angleBox()->value(), 90.0);
        // On through 180: the angle continues from -179.
        drag(preview, {c + QPoint(0, 100), c + QPoint(-100, 0), c + QPoint(-100, -2)});
        // The turn to the left side brings 90 to 180, and two pixels up at 100 pixels from the
        // centre add about 1.15 degrees. The sum of 181.15 folds to -178.85, which the slider
        // rounds to -179.
        QCOMPARE(panel->angleBox()->value(), -179.0);
        QCOMPARE(preview->angle(), -179.0);

        // Steps below half a degree leave the slider, but add up.
        panel->angleBox()->setValue(0);
        // At a radius of 200, one pixel down is a turn of about 0.29 degrees, which rounds to 0 on
        // the slider.
        const QPoint start = around(c, 200, 0);
        drag(preview, {start, start + QPoint(0, 1)});
        QCOMPARE(panel->angleBox()->value(), 0.0);
        // The preview holds the fraction that the slider cannot show. If it snapped back to 0
        // here, slow drags would never get anywhere.
        QVERIFY(preview->angle() > 0.2 && preview->angle() < 0.5);
        drag(preview, {start + QPoint(0, 1), start + QPoint(0, 2)});
        // The second pixel brings the sum to about 0.57, which rounds to 1.
        QCOMPARE(panel->angleBox()->value(), 1.0);

        // Moves without a press and a press without a move change nothing.
        QMouseEvent move(QEvent::MouseMove, c + QPoint(0, 90), preview->mapToGlobal(c + QPoint(0, 90)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(preview, &move);
        QCOMPARE(panel->angleBox()->value(), 1.0);

        panel->angleBox()->setValue(0);
        rotateGesture(preview, 30);
        QCOMPARE(panel->angleBox()->value(), 30.0);
        rotateGesture(preview, 160);
        // 30 + 160 = 190, folded to -170.
        QCOMPARE(panel->angleBox()->value(), -170.0);
        panel->reject();
    }

    void dragAndGestureStraightenByAQuarter()
    {
        Basic b;
        b.open(picture(10, QSize(300, 200)));
        auto *panel = openPanel<EditorStraightenPanel>(b, QStringLiteral("Straighten"));
        QVERIFY(panel);
        EditorRotatePreviewWidget *preview = panel->previewWidget();
        const QPoint c = preview->contentsRect().center();

        // A pointer turn of 40 degrees (at a radius where whole pixels keep it close).
        drag(preview, {around(c, 1000, 0), around(c, 1000, 40)});
        // The picture turns by a quarter of the pointer's angle, so 40 degrees give 10.
        QCOMPARE(panel->angleBox()->value(), 10.0);
        QCOMPARE(preview->angle(), 10.0);
        // 130 more degrees would add 32.5 to the 10, but the angle stops at the limit of 15.
        drag(preview, {around(c, 1000, 40), around(c, 1000, 90), around(c, 1000, 170)});
        QCOMPARE(panel->angleBox()->value(), 15.0);
        // Back by 340 degrees, or -85 after the quartering, which ends at the lower limit. The
        // stops on the way keep each step below half a turn; straight from 170 to -170 would look
        // like 20 degrees forwards.
        drag(preview, {around(c, 1000, 170), around(c, 1000, 90), around(c, 1000, 0), around(c, 1000, -90),
                       around(c, 1000, -170)});
        QCOMPARE(panel->angleBox()->value(), -15.0);

        // The slider keeps two decimals of a finer turn.
        panel->angleBox()->setValue(0);
        // The rounded end point is (993, 122) from the centre, an angle of about 7.004 degrees. A
        // quarter of that is 1.751, so 1.75 on the slider.
        drag(preview, {around(c, 1000, 0), around(c, 1000, 7)});
        const double angle = panel->angleBox()->value();
        QVERIFY(angle > 1.7 && angle < 1.8);
        QCOMPARE(std::round(angle * 100) / 100, angle);
        QCOMPARE(preview->angle(), angle);

        panel->angleBox()->setValue(0);
        rotateGesture(preview, 40);
        QCOMPARE(panel->angleBox()->value(), 10.0);
        rotateGesture(preview, 40);
        // 10 + 10 would be 20, so the gesture meets the same limit as the drag.
        QCOMPARE(panel->angleBox()->value(), 15.0);
        panel->reject();
    }

    // The reserve comes off the screen's width, and the factor multiplies what is left: (1280 -
    // 241) * 2 = 2078. The height limit is the screen's full height. The photo shrinks in
    // proportion until both sides fit, and is not enlarged.
    void workingCopyFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("reserve");
        QTest::addColumn<QSize>("copy");
        const QSize screen(1280, 860);
        QTest::newRow("rotate") << QSize(4000, 3000) << screen << 1.0 << 241 << QSize(1039, 779);
        // One unit less reserve than in the rotate row makes the copy one pixel wider: 1040 by
        // 780.
        QTest::newRow("straighten") << QSize(4000, 3000) << screen << 1.0 << 240 << QSize(1040, 780);
        // The height of 1558.5 is cut to 1558, not rounded up.
        QTest::newRow("factor 2") << QSize(4000, 3000) << screen << 2.0 << 241 << QSize(2078, 1558);
        // Here the height decides: 1000 * 860 / 3000 = 286.67, cut to 286.
        QTest::newRow("tall") << QSize(1000, 3000) << screen << 1.0 << 241 << QSize(286, 860);
        // Exactly on both limits, so the photo keeps its size.
        QTest::newRow("inside") << QSize(1039, 860) << screen << 1.0 << 241 << QSize(1039, 860);
        // The height of 9.99 is cut to 9, so even a reduction by one pixel in width costs a whole
        // row.
        QTest::newRow("one pixel wider") << QSize(1040, 10) << screen << 1.0 << 241 << QSize(1039, 9);
    }
    void workingCopyFitsTheScreen()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, screen);
        QFETCH(double, factor);
        QFETCH(int, reserve);
        QFETCH(QSize, copy);
        QCOMPARE(EditorAnglePanel::workingSize(photo, screen, factor, reserve), copy);
    }

    void largePhotosAreScaledFirst()
    {
        PanelsOn<EditorRotatePanel> rotate(QStringLiteral("Rotate"), QSize(1280, 860));
        PanelsOn<EditorStraightenPanel> straighten(QStringLiteral("Straighten"), QSize(1280, 860));
        Basic b;
        b.open(picture(10, QSize(4000, 3000)));
        b.select(QStringLiteral("Rotate"));
        QVERIFY(rotate.last);
        // The preview run needs the working copy, so once it is recorded the scale run is over and
        // its sizes can be compared.
        QVERIFY(LvTest::waitFor([&] { return !rotate.last->preview->runs().isEmpty(); }));
        QCOMPARE(rotate.last->scale->sizes(), QList<QSize>{QSize(1039, 779)});
        QCOMPARE(rotate.last->workingImage().size(), QSize(1039, 779));
        QCOMPARE(rotate.last->previewWidget()->originalSize(), QSize(1039, 779));
        QCOMPARE(rotate.last->preview->runs().first().value("angle"), QVariant(0));
        // A pointer of its own to this panel, because rotate.last moves on when the tool is chosen
        // again. Waiting for the deletion keeps the second half of the test clear of the first
        // panel.
        QPointer<EditorPanel> closed = rotate.last.data();
        closed->reject();
        QVERIFY(deleted(closed));

        // A photo inside the limit is its own working copy; the rotate panel previews
        // it at once, the straighten panel shows it as it is.
        b.open(picture(20, QSize(1000, 700)));
        b.select(QStringLiteral("Rotate"));
        QVERIFY(LvTest::waitFor([&] { return !rotate.last->preview->runs().isEmpty(); }));
        QVERIFY(rotate.last->scale->sizes().isEmpty());
        QCOMPARE(rotate.last->workingImage().size(), QSize(1000, 700));
        rotate.last->reject();

        b.select(QStringLiteral("Straighten"));
        QVERIFY(straighten.last);
        QCOMPARE(red(straighten.last->previewWidget()->image()), 20);
        // A run that must not happen can't be waited for, so this gives a wrongly started one time
        // to show up.
        QTest::qWait(300);
        QVERIFY(straighten.last->preview->runs().isEmpty());
        straighten.last->angleBox()->setValue(2.5);
        QVERIFY(LvTest::waitFor([&] { return straighten.last->preview->runs().size() == 1; }));
        QCOMPARE(straighten.last->preview->runs().first().value("angle"), QVariant(2.5));
        straighten.last->reject();
    }

    void closingTheEditorWhileTheCopyIsMade()
    {
        // Clears what recorders of earlier tests may have left in the shared flag.
        ScaleRecorder::destroyedWhileRunning = false;
        // The pause of 300 ms keeps the scale run going while the window is torn down.
        PanelsOn<EditorRotatePanel> rotate(QStringLiteral("Rotate"), QSize(1280, 860), 300);
        Basic b;
        b.open(picture(10, QSize(4000, 3000)));
        b.select(QStringLiteral("Rotate"));
        QVERIFY(LvTest::waitFor([&] { return rotate.last->scale->running.load(); }));
        // The window goes with the panel on it: its worker outlives the run.
        b.window.reset();
        // Null shows that the panel was really destroyed, so the flag below was written by its
        // recorder.
        QVERIFY(rotate.last.isNull());
        QVERIFY(!ScaleRecorder::destroyedWhileRunning);
    }

    void cancelWhileTheCopyIsMadeStartsNoPreview()
    {
        PanelsOn<EditorRotatePanel> rotate(QStringLiteral("Rotate"), QSize(1280, 860), 200);
        Basic b;
        b.open(picture(10, QSize(4000, 3000)));
        b.select(QStringLiteral("Rotate"));
        // A copy of the pointer, so that the checks below stay with this panel.
        QPointer<ScreenPanel<EditorRotatePanel>> panel = rotate.last;
        QVERIFY(LvTest::waitFor([&] { return panel->scale->running.load(); }));
        // Fetched while the panel is sure to exist. The worker may go with the panel, which is why
        // it is read further down only if the panel is still there.
        RecordingWorker *preview = panel->preview;
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        // The panel closes once the copy is made, without a preview run.
        QVERIFY(LvTest::waitFor([&] { return panel.isNull() || !panel->isVisible(); }));
        if (panel)
            QVERIFY(preview->runs().isEmpty());
        QVERIFY(deleted(panel));
        // Just the entry of the opened photo: cancel recorded nothing.
        QCOMPARE(b.history()->entryCount(), 1);
    }

    void rotatePreviewKeepsItsScaleAtEveryAngle_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSize>("result");
        // The turned copy with keep-size on has the copy's size; off, its bounding box.
        QTest::newRow("0, keep size") << 0.0 << QSize(1039, 779);
        QTest::newRow("45, keep size") << 45.0 << QSize(1039, 779);
        // At 45 degrees the bounding box measures (1039 + 779) * 0.7071 = 1285.5 each way, rounded
        // to 1286. At 90 degrees the sides simply swap.
        QTest::newRow("45, bounding box") << 45.0 << QSize(1286, 1286);
        QTest::newRow("90, bounding box") << 90.0 << QSize(779, 1039);
    }
    void rotatePreviewKeepsItsScaleAtEveryAngle()
    {
        QFETCH(double, angle);
        QFETCH(QSize, result);
        // With true, the scale is taken from the copy's diagonal, so the picture fits at any angle
        // and does not grow or shrink while it turns. The straighten test below passes false and
        // gets a plain fit of width and height.
        EditorRotatePreviewWidget preview(true);
        preview.resize(700, 500);
        preview.setOriginalSize(QSize(1039, 779));
        preview.setAngle(angle);
        QImage image(result, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(0, 0, 255));
        preview.setImage(image);
        // min(W, H) over the diagonal of the copy, 1298.6 rounded.
        QCOMPARE(preview.displayScale(), 500.0 / 1299.0);
        // The scale applies to the result and not to the copy: 1039 by 779 is drawn as 400 by 300,
        // the bounding box of 1286 as 495.
        const QSize drawn(qRound(result.width() * 500.0 / 1299.0), qRound(result.height() * 500.0 / 1299.0));
        const QRect rect = preview.imageRect();
        QCOMPARE(rect.size(), drawn);
        // QRect::center() rounds down: a widget 700 wide has columns 0 to 699, whose middle is
        // 349, and rows 0 to 499 give 249.
        QCOMPARE(rect.center(), QPoint(349, 249));
        // The picture covers that rectangle and nothing beside it.
        const QImage shot = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb blue = qRgb(0, 0, 255);
        QCOMPARE(shot.pixel(rect.left() + 1, rect.top() + 1), blue);
        QCOMPARE(shot.pixel(rect.right() - 1, rect.bottom() - 1), blue);
        // At 45 degrees the picture comes close to the widget's edge; the guards keep the samples
        // inside the grabbed image.
        if (rect.left() > 0)
            QVERIFY(shot.pixel(rect.left() - 1, rect.center().y()) != blue);
        if (rect.top() > 0)
            QVERIFY(shot.pixel(rect.center().x(), rect.top() - 1) != blue);
    }

    void straightenPreviewShowsASmallerFrameSmaller()
    {
        EditorRotatePreviewWidget preview(false);
        preview.resize(600, 500);
        preview.setOriginalSize(QSize(1200, 800));
        preview.setImage(picture(10, QSize(1200, 800)));
        // The smaller of 600 / 1200 and 500 / 800 gives a scale of 0.5, so 600 by 400 with 50 rows
        // left free above and below.
        QCOMPARE(preview.imageRect(), QRect(0, 50, 600, 400));
        // A result 10 % smaller keeps the working copy's scale.
        preview.setImage(picture(10, QSize(1080, 720)));
        // Still at 0.5: 540 by 360, centred at (30, 70). Fitting each result afresh would fill the
        // width again and hide that the frame got smaller.
        QCOMPARE(preview.imageRect(), QRect(30, 70, 540, 360));
        // A copy that fits is shown at its size.
        preview.setOriginalSize(QSize(300, 200));
        preview.setImage(picture(10, QSize(300, 200)));
        // The scale stops at 1, so a small copy is not blown up.
        QCOMPARE(preview.imageRect(), QRect(150, 150, 300, 200));
    }

    void gridRunsThroughTheCentre()
    {
        EditorRotatePreviewWidget preview(true);
        preview.resize(700, 500);
        // A copy whose diagonal fits is drawn at its size.
        preview.setOriginalSize(QSize(300, 200));
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(0, 0, 255));
        preview.setImage(image);
        const QRect rect = preview.imageRect();
        // The diagonal of about 361 is below 500, so the scale is 1 and one picture pixel is one
        // screen pixel, which makes the line positions below exact.
        QCOMPARE(rect, QRect(200, 150, 300, 200));
        const QImage shot = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // White at alpha 160 over blue, and the grey shadow at alpha 128.
        auto isLight = [](QRgb p) { return qRed(p) > 140 && qBlue(p) > 240; };
        auto isShadow = [](QRgb p) { return qRed(p) > 50 && qRed(p) < 80 && qBlue(p) > 170 && qBlue(p) < 210; };

        // A column counts as a line when more than half of its pixels match. The grid rows
        // crossing it add only five light and five shadow pixels out of 200, far too few to make a
        // plain column pass.
        QList<int> lightColumns, shadowColumns;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            int light = 0, shade = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                light += isLight(shot.pixel(x, y));
                shade += isShadow(shot.pixel(x, y));
            }
            if (light > rect.height() / 2)
                lightColumns << x;
            if (shade > rect.height() / 2)
                shadowColumns << x;
        }
        // The centre column (349) and every 48 pixels from it, each with a shadow to its right.
        const QList<int> columns{205, 253, 301, 349, 397, 445, 493};
        QCOMPARE(lightColumns, columns);
        QList<int> shadows;
        for (int x : columns)
            shadows << x + 1;
        QCOMPARE(shadowColumns, shadows);

        QList<int> lightRows, shadowRows;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            int light = 0, shade = 0;
            for (int x = rect.left(); x <= rect.right(); ++x) {
                light += isLight(shot.pixel(x, y));
                shade += isShadow(shot.pixel(x, y));
            }
            if (light > rect.width() / 2)
                lightRows << y;
            if (shade > rect.width() / 2)
                shadowRows << y;
        }
        // The centre row (249) among them.
        QCOMPARE(lightRows, (QList<int>{153, 201, 249, 297, 345}));
        QCOMPARE(shadowRows, (QList<int>{154, 202, 250, 298, 346}));
        // Nothing beside the picture: the lines through the centre stop at its edges.
        const QRgb background = shot.pixel(0, 0);
        QCOMPARE(sameCount(shot, QRect(0, 0, 700, 150), background), 700 * 150);
        QCOMPARE(sameCount(shot, QRect(0, 249, 200, 1), background), 200);
        QCOMPARE(sameCount(shot, QRect(349, 351, 1, 149), background), 149);
    }

    void failedPreviewKeepsThePreviousOne()
    {
        PanelsOn<EditorRotatePanel> rotate(QStringLiteral("Rotate"), QSize());
        Basic b;
        b.open(picture(10, QSize(300, 200)));
        b.select(QStringLiteral("Rotate"));
        auto *panel = rotate.last.data();
        QVERIFY(LvTest::waitFor([&] { return red(panel->previewWidget()->image()) == 110; }));
        panel->preview->fail = true;
        panel->angleBox()->setValue(20);
        // A run is recorded as it begins, so the count alone does not show that its answer has
        // come back. The second condition waits for that.
        QVERIFY(LvTest::waitFor([&] { return panel->preview->runs().size() == 2 && !panel->isTaskRunning(); }));
        QCOMPARE(red(panel->previewWidget()->image()), 110);
        panel->preview->fail = false;
        QTest::mouseClick(panel->keepSizeBox(), Qt::LeftButton);
        // The failed run took level 120, so the third run's picture shows 130.
        QVERIFY(LvTest::waitFor([&] { return red(panel->previewWidget()->image()) == 130; }));
        QCOMPARE(panel->preview->runs().last().value("keepOriginalSize"), QVariant(false));
        // The angle set before the failure is still in force for the next run.
        QCOMPARE(panel->preview->runs().last().value("angle"), QVariant(20));
        panel->reject();
    }

    void applyHandsTheActionToTheBasicMode_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("nameKey");
        QTest::newRow("rotate") << "Rotate" << -30.0 << "rotate/title";
        QTest::newRow("straighten") << "Straighten" << 5.25 << "rotate/straighten";
    }
    void applyHandsTheActionToTheBasicMode()
    {
        QFETCH(QString, id);
        QFETCH(double, angle);
        QFETCH(QString, nameKey);
        Basic b;
        auto *full = new RecordingWorker;
        b.mode()->workerSet()->addWorker(id, full);
        b.open(picture(10, QSize(300, 200)));

        // At angle 0 Apply records nothing.
        QPointer<EditorAnglePanel> panel = openPanel<EditorAnglePanel>(b, id);
        QVERIFY(panel);
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(deleted(panel));
        // Leaves time for a run or an entry that should not come.
        QTest::qWait(200);
        QCOMPARE(b.history()->entryCount(), 1);
        QVERIFY(full->runs().isEmpty());

        panel = openPanel<EditorAnglePanel>(b, id);
        panel->angleBox()->setValue(angle);
        QTest::mouseClick(panel->keepSizeBox(), Qt::LeftButton);
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(recorded(b, 2));
        QVERIFY(deleted(panel));
        QCOMPARE(full->runs().size(), 1);
        // Entry 0 is the opened photo, so the action is entry 1.
        const ActionProperty property = b.history()->entry(1).property;
        QCOMPARE(property.action(), id);
        QCOMPARE(property.actionName(), QObject::tr(nameKey.toLatin1()));
        QCOMPARE(property.value("mode").toString(), id);
        // QVariant would convert an int or a string without complaint in the next check, so the
        // stored type is compared on its own.
        QCOMPARE(property.value("angle").userType(), int(QMetaType::Double));
        QCOMPARE(property.value("angle").toDouble(), angle);
        QCOMPARE(property.value("keepOriginalSize"), QVariant(false));
        // Straighten has no background to choose, so its action must not carry the key.
        QCOMPARE(property.contains("backgroundBrush"), id == QLatin1String("Rotate"));
        QCOMPARE(full->runs().first().value("angle").toDouble(), angle);
        // The mode's own run on the photo gave the picture.
        QCOMPARE(red(b.area()->qImage()), 110);
    }

    void backgroundIsRememberedOnEveryClose()
    {
        // Removes settings left by earlier panels; otherwise the defaults checked below could be
        // hidden by a stored value.
        CoConfig::deleteCategory(QStringLiteral("Editor"));
        const QString key = EditorRotatePanel::backgroundSettingKey();
        PanelsOn<EditorRotatePanel> rotate(QStringLiteral("Rotate"), QSize());
        Basic b;
        b.open(picture(10, QSize(300, 200)));
        b.select(QStringLiteral("Rotate"));
        auto *panel = rotate.last.data();
        QVERIFY(panel);
        // Nothing stored: an opaque white fill and no transparency.
        QVERIFY(!panel->backgroundButton()->transparent());
        QCOMPARE(panel->backgroundButton()->brush().color(), QColor(Qt::white));
        QCOMPARE(panel->backgroundButton()->brush().opacity(), 255);
        QVERIFY(LvTest::waitFor([&] { return panel->preview->runs().size() == 1; }));
        CoBrush sent;
        // The brush travels to the worker as a string, so it is restored into a CoBrush before its
        // parts are compared.
        sent.restore(panel->preview->runs().first().value("backgroundBrush").toString());
        QCOMPARE(sent.opacity(), 255);

        QTest::mouseClick(panel->backgroundButton()->transparentButton(), Qt::LeftButton);
        QVERIFY(panel->backgroundButton()->transparent());
        QVERIFY(LvTest::waitFor([&] { return panel->preview->runs().size() == 2; }));
        sent.restore(panel->preview->runs().last().value("backgroundBrush").toString());
        // Transparency is sent as an opacity of 0, while the colour stays as chosen.
        QCOMPARE(sent.opacity(), 0);
        QCOMPARE(sent.color(), QColor(Qt::white));
        // Cancelling during a run closes the panel after the run ends. The setting is read
        // straight after the click, so the panel has to be idle first.
        QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning(); }));
        // Cancel writes the setting too.
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QCOMPARE(CoConfig::mapValue(key).value("transparent").toBool(), true);

        b.select(QStringLiteral("Rotate"));
        QVERIFY(rotate.last != panel);
        // The new panel has read the stored setting, although the choice was made in a panel that
        // was cancelled.
        QVERIFY(rotate.last->backgroundButton()->transparent());
        rotate.last->reject();
    }

    void straightenHelpOpensItsPage()
    {
        Basic b;
        b.open(picture(10, QSize(300, 200)));
        auto *panel = openPanel<EditorStraightenPanel>(b, QStringLiteral("Straighten"));
        QVERIFY(panel);
        QVERIFY(panel->helpButton()->isVisible());
        {
            FakeDesktop desktop(FakeDesktop::Generic);
            QTest::mouseClick(panel->helpButton(), Qt::LeftButton);
            const QStringList opened = desktop.runs();
            QCOMPARE(opened.size(), 1);
            // Compares just the end of the address, so the test does not depend on the site in
            // front of it.
            QVERIFY2(opened.first().endsWith(QStringLiteral("help.php?id=editor_straighten")), qPrintable(opened.first()));
        }
        // The rotate panel shows no help button.
        panel->reject();
        auto *rotate = openPanel<EditorRotatePanel>(b, QStringLiteral("Rotate"));
        QVERIFY(rotate);
        // Makes sure the loop below has buttons to look at; over an empty list it would pass
        // without checking anything.
        QVERIFY(rotate->findChildren<CoIconButton *>().size() > 0);
        for (CoIconButton *button : rotate->findChildren<CoIconButton *>())
            QVERIFY(button->iconName() != QLatin1String("editor_help"));
        rotate->reject();
    }

    void catalogueOffersBothTools()
    {
        Basic b;
        b.open();
        QVERIFY(b.mode()->canRun(QStringLiteral("Rotate")));
        QVERIFY(b.mode()->canRun(QStringLiteral("Straighten")));
    }
};

LV_TEST_CLASS(TstRotatePanels)
#include "tst_rotatepanels.moc"
